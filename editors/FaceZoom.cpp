/*
 * Gives photo slides a pan and zoom worked out from the faces in their pictures. ApplyZoomFaces
 * picks the slides by mode and hands them to TRun::ZoomSlide, where Examine loads, resizes and
 * searches the picture and ComputeFaceZoom does the geometry alone. The run shares one work bitmap
 * between slides and a black list that spares known pictures another search. A slide without a
 * usable face still gets an enabled effect, with the default placement.
 */
#include "editors/FaceZoom.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

#include <algorithm>
#include <exception>

#include "app/api/EditorFactory.h"
#include "controls/core/IProgress.h"
#include "controls/core/IStoryboard.h"
#include "editors/FaceDetect.h"
#include "foundation/BitmapUtils.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "platform/core/Math.h"
#include "platform/ui/WaitCursor.h"
#include "show/SlideShow.h"

namespace {
constexpr int kDetectionSide = 800;
constexpr int kFaceMargin = 10;

// Value is written only on success, so a caller's preset survives a text that is not a number.
bool IsWholeNumber(const QString& Text, int* Value) {
  bool Ok = false;
  const int v = Text.toInt(&Ok);
  if (Ok && Value) *Value = v;
  return Ok;
}

// Closes a gap at one end while the other end overhangs, by the smaller of the two.
void CloseGapAtStart(int& Pos, int Size, int Canvas) {
  // Pos 100, Size 720, Canvas 800: the gap is 100 and the overhang 20, so Pos becomes 80 and the
  // far edge meets the canvas. Taking the smaller of the two keeps the shift from opening a new
  // gap at the other end.
  if (Pos > 0 && Pos + Size > Canvas) Pos -= std::min(Pos, Pos + Size - Canvas);
}
void CloseGapAtEnd(int& Pos, int Size, int Canvas) {
  if (Pos < 0 && Pos + Size < Canvas) Pos += std::min(-Pos, Canvas - (Pos + Size));
}
// Gaps of at most 2.5 percent of the picture's size are closed; a picture smaller than the
// canvas is centred.
void TidyAxis(int& Pos, int Size, int Canvas) {
  const double Snap = Size * 2.5 / 100.0;
  if (Pos > 0 && Pos <= Snap) Pos = 0;
  if (Pos + Size < Canvas && Canvas - (Pos + Size) <= Snap) Pos = Canvas - Size;
  // This overrides both snaps above, so they count only for a picture at least as large as the
  // canvas.
  if (Canvas > Size) Pos = (Canvas - Size) / 2;
}

void WriteEffects(TImageObject& Image, const TFaceZoomPlacement& P) {
  TEffectsObject& E = Image.EffectsObject();
  E.PanZoomEnabled = true;
  E.PanValueX = P.Found ? P.PanX : 0;
  E.PanValueY = P.Found ? P.PanY : 0;
  E.ZoomValue = P.Found ? P.Zoom : 10;
  E.PanZoomDynamic = esPreDynamic;
  E.IsDefault = false;
}
}  // namespace

int ZoomFaceStrength(const QString& Stored, int Current) { return SmallZoomFromZoomFace(Stored, Current); }

int ZoomFaceButton(const QString& Stored) {
  int v = 0;
  if (!IsWholeNumber(Stored, &v)) return 3;
  return v >= 1 && v <= 3 ? v : 2;
}

std::vector<bool> StoryboardSelection(const TSlideShow& Show) {
  std::vector<bool> Result;
  if (!Show.TimeLine) return Result;
  TFrameList& Frames = Show.TimeLine->FrameList();
  Result.reserve(size_t(Frames.Count()));
  for (int i = 0; i < Frames.Count(); ++i) Result.push_back(Frames.GetFrame(i)->Select());
  return Result;
}

TPoint FaceDetectionSize(int W, int H) {
  if (W <= 0 || H <= 0) return {0, 0};
  // 3200 x 2400 gives 800 x 600; a smaller picture is enlarged, 400 x 300 to 800 x 600 too.
  const double s = W > H ? double(kDetectionSide) / W : double(kDetectionSide) / H;
  return {Round(W * s), Round(H * s)};
}

TFaceZoomPlacement ComputeFaceZoom(const TRect& Base, const TFloatRect& Face, int Wd, int Hd, TPoint Canvas, int Z) {
  TFaceZoomPlacement P;
  const int Wc = Canvas.X, Hc = Canvas.Y;
  const int L0 = Base.Left, T0 = Base.Top, W0 = Base.Width(), H0 = Base.Height();
  if (Wd <= 0 || Hd <= 0 || Wc <= 0 || Hc <= 0) return P;

  // Size test on the box rounded side by side.
  const int rL = Round(Face.Left), rT = Round(Face.Top), rR = Round(Face.Right), rB = Round(Face.Bottom);
  // An all-zero box measures 0 percent, so a picture without a face leaves here as well. On 800 x
  // 600 the box needs at least 24 x 18 pixels. Passing also makes both rounded sides positive,
  // which the division for FaceAspect relies on.
  if (double(rR - rL) / Wd * 100 < 3 || double(rB - rT) / Hd * 100 < 3) {
    P.TooSmall = true;
    return P;
  }

  // The full zoom: the face box fitted to the canvas, centred on it.
  const int fw = Round(double(Face.Right) - Face.Left), fh = Round(double(Face.Bottom) - Face.Top);
  if (fw <= 0 || fh <= 0) {
    P.TooSmall = true;
    return P;
  }
  const double FaceAspect = double(rR - rL) / double(rB - rT);
  const double CanvasAspect = double(Wc) / Hc;
  // Detection pixels per canvas pixel along the side that limits the fit. Dividing the box by k
  // makes that side fill the canvas while the other stays within it.
  const double k =
      FaceAspect >= CanvasAspect ? (double(Face.Right) - Face.Left) / Wc : (double(Face.Bottom) - Face.Top) / Hc;
  const TRect FR = FitRectAligned(TRect(0, 0, Wc, Hc), Round(fw / k), Round(fh / k), kAlignCenter, kAlignCenter);
  const double t = double(FR.Width()) / fw;
  const int Wz = Round(Wd * t), Hz = Round(Hd * t);
  // Puts the centre of the face box on the canvas centre. With canvas, base and detection picture
  // all 800 x 600 and a face from 300, 200 to 500, 350, k is 0.25 and t is 4: the picture grows to
  // 3200 x 2400 at -1200, -800.
  const int Lz = Round(Wc / 2.0 - fw * t / 2 - Round(rL * t));
  const int Tz = Round(Hc / 2.0 - fh * t / 2 - Round(rT * t));

  int W1 = Wz, H1 = Hz, L1 = Lz, T1 = Tz;
  // A full zoom smaller than the base on both sides is not blended; the size test further down
  // then rejects it.
  if (!(Wz < W0 && Hz < H0)) {
    // Z percent of the way from the base to the full zoom, then the edges tidied.
    W1 = Round(W0 + double((Wz - W0) * Z) / 100);
    H1 = Round(H0 + double((Hz - H0) * Z) / 100);
    L1 = L0 + Round(double((Lz - L0) * Z) / 100);
    T1 = T0 + Round(double((Tz - T0) * Z) / 100);
    CloseGapAtStart(L1, W1, Wc);
    CloseGapAtStart(T1, H1, Hc);
    CloseGapAtEnd(L1, W1, Wc);
    CloseGapAtEnd(T1, H1, Hc);
    TidyAxis(L1, W1, Wc);
    TidyAxis(T1, H1, Hc);
  }
  // Here both Found and TooSmall stay false, so the slide gets the default zoom but its picture
  // does not join the black list.
  if (W1 < W0 || H1 < H0 || W0 <= 0 || H0 <= 0) return P;

  const double tz = double(W1) / W0;
  // Where the picture would lie if the base simply grew about its own centre. Pan is the remaining
  // shift in percent of the base size. The example above at Z 50 gives 2000 x 1500 at -600, -400
  // against -600, -450: PanX 0, PanY 8, Zoom 150.
  const int cx = L0 - (W1 - W0) / 2, cy = T0 - (H1 - H0) / 2;
  P.Found = true;
  P.PanX = Round(double(L1 - cx) / W0 * 100);
  P.PanY = Round(double(T1 - cy) / H0 * 100);
  P.Zoom = Round(tz * 100 - 100);
  return P;
}

namespace {
struct TRun {
  TSlideShow& Show;
  IFaceDetector* Detector;
  QStringList& BlackList;
  TBitmap32 Work;
  TPoint Canvas;
  int Z;

  // One photo slide; true when it was given a pan and zoom.
  void ZoomSlide(TSlide& Slide) {
    TImageObject* Image = Slide.ImageObject();
    if (!Image) return;
    const QString F = Image->FileName;
    TFaceZoomPlacement P;
    // A listed picture is not loaded again; P keeps its defaults and is written all the same.
    if (!BlackList.contains(F)) P = Examine(*Image);
    WriteEffects(*Image, P);
    if (Show.TimeLine) {
      if (TFrame* Frame = Show.TimeLine->FrameList().GetFrame(Show.IndexOf(&Slide)))
        Frame->SetDuration(Show.SlideTimeDelay(Slide));
    }
  }

  TFaceZoomPlacement Examine(TImageObject& Image) {
    TFaceZoomPlacement None;
    // The loader answers with an error text, so anything but empty is a failure. Such a file is
    // not black-listed and is tried again next time.
    if (!LoadPictureToBitmap32(&Work, Image.FileName, nullptr, kDetectionSide, kDetectionSide).isEmpty()) return None;
    const int W = Work.Width(), H = Work.Height();
    if (W <= 0 || H <= 0) return None;
    const TPoint Det = FaceDetectionSize(W, H);
    TRect Base;
    if (Image.UserPosition)
      Base = TRect(Image.Left, Image.Top, Image.Left + Image.Width, Image.Top + Image.Height);
    else if (Image.Stretch)
      Base = FitRectCentered(TRect(0, 0, Canvas.X, Canvas.Y), W, H);
    else
      Base = FitRectAligned(TRect(0, 0, Canvas.X, Canvas.Y), W, H, kAlignCenter, kAlignCenter);
    if (Base.Width() <= 0 || Base.Height() <= 0) return None;

    ResizeBitmap32(&Work, Det.X, Det.Y, true, TResamplerType::rtDraft);
    const TFloatRect Face = DetectFaceRect(Detector, Work, kFaceMargin);
    const TFaceZoomPlacement P = ComputeFaceZoom(Base, Face, Det.X, Det.Y, Canvas, Z);
    if (P.TooSmall) {
      BlackList.append(Image.FileName);
      return P;
    }
    // Pan and zoom are percentages of Base, so the same rectangle has to be stored with the
    // picture.
    Image.Left = Base.Left;
    Image.Top = Base.Top;
    Image.Width = Base.Width();
    Image.Height = Base.Height();
    return P;
  }
};
}  // namespace

TFaceZoomReport ApplyZoomFaces(TSlideShow& Show, const TFaceZoomOptions& Options, IFaceDetector* Detector,
                               QStringList& BlackList, IProgress* Progress) {
  TFaceZoomReport Report;
  const int Z = Options.ZoomPercent < 1 || Options.ZoomPercent > 100 ? 50 : Options.ZoomPercent;
  if (Show.DefaultInterval < 4000 && Options.RaiseSlideTimes) {
    Show.DefaultInterval = 5000;
    Report.IntervalRaised = true;
  }
  TWaitCursor Wait;
  TRun Run{Show, Detector, BlackList, TBitmap32(), GetCanvasSize(Show.ScreenProportion), Z};
  const int Count = Show.CountSlides();
  const int Mode = Options.AllSlide;

  bool Long = false;
  switch (Mode) {
    case fzmAllSlides:
      Long = Count > 3;
      break;
    case fzmRange:
      // Both ends count, so a difference above 2 means four slides or more, the same threshold as
      // for all slides.
      Long = Options.EndIdx - Options.StartIdx > 2;
      break;
    case fzmSelected:
      Long = std::count(Options.Selection.begin(), Options.Selection.end(), true) > 2;
      break;
    default:
      break;
  }
  IProgress* Bar = Mode == fzmAllSlides || Mode == fzmRange || Mode == fzmSelected ? Progress : nullptr;
  if (Bar) Bar->SetSettingsDlg(nullptr, true);

  // The bar after slide Index; false when the user asked to stop.
  auto Step = [&](int Index) {
    if (!Bar) return true;
    // The loop holds the thread, so a click on the stop button gets through only where events are
    // processed, which is in a long run.
    if (Long) {
      if (!Bar->Visible()) Bar->Show();
      QCoreApplication::processEvents();
    }
    // Progress is the place in the whole show, not in the chosen range: index 5 of 10 slides shows
    // 60.
    Bar->SetPosition(Count > 0 ? Round(double(Index + 1) / Count * 100) : 0);
    if (Bar->Stop()) Report.Stopped = true;
    return !Report.Stopped;
  };
  auto Zoom = [&](int Index) {
    TSlide* Slide = Show.GetSlide(Index);
    // A slide without a picture is neither counted nor followed by a bar step.
    if (!Slide || !Slide->ImageObject()) return false;
    Run.ZoomSlide(*Slide);
    ++Report.SlidesDone;
    return true;
  };

  try {
    switch (Mode) {
      case fzmAllSlides:
        for (int i = 0; i < Count; ++i)
          if (Zoom(i) && !Step(i)) break;
        break;
      case fzmOneSlide:
        Zoom(Options.SlideIndex);
        break;
      case fzmRange:
        for (int i = std::max(Options.StartIdx, 0); i <= Options.EndIdx && i < Count; ++i)
          if (Zoom(i) && !Step(i)) break;
        break;
      case fzmSelected:
        for (int i = 0; i < int(Options.Selection.size()); ++i) {
          // The step comes first here, so the bar also moves over unselected frames and a stop
          // takes effect before the next slide is changed.
          if (!Step(i)) break;
          if (Options.Selection[size_t(i)]) Zoom(i);
        }
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    Report.Error = QString::fromLocal8Bit(e.what());
  } catch (...) {
    Report.Error = QStringLiteral("unknown error");
  }
  if (Progress && Bar) Progress->Hide();
  // A stop or an exception leaves the slides already done changed, so the mark is set after
  // either.
  Show.Modified = true;
  return Report;
}
