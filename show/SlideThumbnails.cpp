#include "show/SlideThumbnails.h"

#include <QThread>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "controls/core/IStoryboard.h"
#include "foundation/BitmapUtils.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "imaging/Effects.h"
#include "imaging/strLayer.h"
#include "platform/gfx/Layers.h"
#include "platform/gfx/Resample.h"
#include "platform/gfx/Transfer.h"
#include "show/CompositorParts.h"
#include "show/ShowBitmaps.h"
#include "show/SlideShow.h"

namespace {

// The background at the thumbnail's size. A tiled picture keeps its tiles' share of the
// canvas, and a stretched one is decoded only as large as the thumbnail needs.
void DrawThumbnailBackground(const TBackgroundObject& Background, TBitmap32& Out, int W, int H, TPoint Canvas) {
  if (Background.FillStyle != fsPicture) {
    Background.DrawToBitmap(Out, W, H);
    return;
  }
  if (!Out.SetSize(W, H) || Out.Empty()) return;
  Out.Clear(clBlack32);
  TBitmap32 picture;
  if (Background.PictureStyle == psTexture) {
    if (show::LoadLimitedPicture(picture, Background.PictureName) && Canvas.X > 0 && Canvas.Y > 0) {
      picture.DrawMode = TDrawMode::dmOpaque;
      picture.MasterAlpha = 255;
      picture.Resampler = TResamplerType::rtLinear;
      const double sx = double(W) / Canvas.X, sy = double(H) / Canvas.Y;
      const int pw = picture.Width(), ph = picture.Height();
      for (int i = 0; i <= Canvas.X / pw + 1; ++i)
        for (int j = 0; j <= Canvas.Y / ph + 1; ++j) {
          const TRect r(int(i * pw * sx), int(j * ph * sy), int((i + 1) * pw * sx), int((j + 1) * ph * sy));
          if (!r.IsEmpty() && r.Left < W && r.Top < H) DrawTo(picture, Out, r);
        }
    }
  } else if (LoadPictureToBitmap32(&picture, Background.PictureName, nullptr, W, H).isEmpty() && !picture.Empty()) {
    picture.DrawMode = TDrawMode::dmOpaque;
    picture.MasterAlpha = 255;
    picture.Resampler = TResamplerType::rtLinear;
    DrawTo(picture, Out, Out.BoundsRect());
  }
  show::SetOpaque(Out);
}

template <class T>
std::unique_ptr<T> CopyObject(const TSlideObject& Source) {
  auto copy = std::make_unique<T>();
  T::Fields().Copy(*copy, static_cast<const T&>(Source));
  return copy;
}

TFloatRect ScaledRect(const TFloatRect& R, double SX, double SY) {
  return FloatRect(float(R.Left * SX), float(R.Top * SY), float(R.Right * SX), float(R.Bottom * SY));
}

}  // namespace

std::shared_ptr<const TThumbnailScene> MakeThumbnailScene(const TSlideShow& Show, TSize Size) {
  auto scene = std::make_shared<TThumbnailScene>();
  scene->Width = std::max(0, Size.cx);
  scene->Height = std::max(0, Size.cy);
  scene->Canvas = GetCanvasSize(Show.ScreenProportion);
  scene->ImageBorder = Show.ImageBorder;
  scene->ImageBorderWidth = Show.ImageBorderWidth;
  scene->ImageBorderColor = Show.ImageBorderColor;
  scene->ShowBackground = CreateShowBackground(Show);
  const TBitmap32* frame = Show.Theme.Bitmap();
  if (frame != nullptr && !frame->Empty() && !Show.ThemeName().isEmpty() && scene->Width > 0 && scene->Height > 0) {
    // The frame is scaled once for the whole fill, as the cell painting scales it: draft.
    Resample(*frame, scene->ThemeFrame, scene->Width, scene->Height, TResamplerType::rtDraft);
    scene->ThemeFrame.DrawMode = frame->DrawMode;
    scene->ThemeFrame.CombineMode = frame->CombineMode;
    scene->ThemeWindow = ScaledRect(Show.Theme.FrameLocation, double(scene->Canvas.X) / frame->Width(),
                                    double(scene->Canvas.Y) / frame->Height());
  }
  return scene;
}

TSlideSnapshot SnapshotSlide(const TSlide& Slide, int SlideCount) {
  TSlideSnapshot s;
  s.Name = Slide.Name;
  s.IndexSlide = Slide.IndexSlide;
  s.SlideCount = SlideCount;
  s.ThemeEnabled = Slide.ThemeEnabled;
  for (const auto& object : Slide.Objects) {
    switch (object->ObjectType()) {
      case otBackground:
        s.Objects.push_back(CopyObject<TBackgroundObject>(*object));
        break;
      case otImage: {
        auto image = CopyObject<TImageObject>(*object);
        image->EffectsObject().Assign(&static_cast<const TImageObject&>(*object).EffectsObject());
        s.Objects.push_back(std::move(image));
        break;
      }
      case otText:
        s.Objects.push_back(CopyObject<TTextObject>(*object));
        break;
      default:
        break;  // nothing a thumbnail shows
    }
  }
  return s;
}

TBitmap32 ComposeSlideThumbnail(const TThumbnailScene& Scene, TSlideSnapshot& Slide) {
  const int W = Scene.Width, H = Scene.Height;
  const TPoint C = Scene.Canvas;
  TBitmap32 picture;
  if (W <= 0 || H <= 0 || C.X <= 0 || C.Y <= 0 || !picture.SetSize(W, H)) return picture;
  picture.Clear(clBlack32);

  const TBackgroundObject* background = Scene.ShowBackground.get();
  const TImageObject* firstPhoto = nullptr;
  for (const auto& object : Slide.Objects) {
    if (background == Scene.ShowBackground.get() && object->ObjectType() == otBackground)
      background = static_cast<const TBackgroundObject*>(object.get());
    if (firstPhoto == nullptr && object->ObjectType() == otImage)
      firstPhoto = static_cast<const TImageObject*>(object.get());
  }
  if (background != nullptr) DrawThumbnailBackground(*background, picture, W, H, C);
  picture.DrawMode = TDrawMode::dmOpaque;

  // The layers stand where the canvas has them and are painted scaled, as the full-size
  // composition would be, but onto the thumbnail alone.
  TLayerCollection layers;
  TIOParamsVals info;
  const QString photoName = firstPhoto != nullptr ? firstPhoto->FileName : QString();
  for (const auto& object : Slide.Objects) {
    if (auto* image = dynamic_cast<TImageObject*>(object.get())) {
      if (image->FileName.isEmpty()) continue;
      TBitmap32 photo;
      show::LoadSlidePhoto(photo, *image, true, &info, W, H);
      TEffectsObject& effects = image->EffectsObject();
      if (!effects.EffectsValues.isEmpty()) {
        TEffectsManager manager;
        manager.LoadFromString(effects.EffectsValues);
        manager.Prepare(TPoint{photo.Width(), photo.Height()});
        manager.OnPaint(photo, {esNoDynamic, esPostDynamic}, false);
      }
      const TFloatRect location = show::PhotoLocation(*image, Scene.ImageBorder, Scene.ImageBorderWidth, photo.Width(),
                                                      photo.Height(), float(C.X), float(C.Y));
      auto* layer = layers.Add<TBitmapLayer>();
      photo.Resampler = TResamplerType::rtDraft;
      layer->Bitmap() = std::move(photo);
      layer->Tag = 1;
      layer->SetScaled(true);
      layer->SetCropped(true);
      layer->SetLocation(location);
      if (Scene.ImageBorder) {
        const float B = float(Scene.ImageBorderWidth);
        auto* border = layers.Add<TBitmapLayer>();
        border->Bitmap().SetSize(10, 10);
        border->Bitmap().Clear(Color32FromColor(Scene.ImageBorderColor));
        border->SetLocation(FloatRect(location.Left - B, location.Top - B, location.Right + B, location.Bottom + B));
        border->SetIndex(layer->Index());
        border->SetScaled(true);
        border->SetCropped(true);
      }
    } else if (auto* text = dynamic_cast<TTextObject*>(object.get())) {
      auto* layer = layers.Add<TstrLayer>();
      show::PlaceCaptionLayer(*layer, *text, Slide.IndexSlide, Slide.SlideCount, Slide.Name, photoName, &info, C.X);
    }
  }
  ViewMapping mapping;
  mapping.ScaleX = double(W) / C.X;
  mapping.ScaleY = double(H) / C.Y;
  mapping.ImageRect = picture.BoundsRect();
  layers.PaintAll(picture, mapping);

  if (Slide.ThemeEnabled && !Scene.ThemeFrame.Empty()) {
    // The slide goes into the frame's window and the frame over it; black shows around.
    TBitmap32 inner = std::move(picture);
    picture.SetSize(W, H);
    picture.Clear(clBlack32);
    inner.DrawMode = TDrawMode::dmOpaque;
    inner.Resampler = TResamplerType::rtDraft;
    const TFloatRect window = FitRectF(Scene.ThemeWindow, C.X, C.Y);
    DrawTo(inner, picture, FloatRectToRect(ScaledRect(window, mapping.ScaleX, mapping.ScaleY)));
    DrawTo(Scene.ThemeFrame, picture, 0, 0);
  }
  show::SetOpaque(picture);
  return picture;
}

// The filler -------------------------------------------------------------------------------

TSlideThumbnailer::TSlideThumbnailer(TSlideShow& Show, int Workers) : FShow(Show) {
  if (Workers <= 0) Workers = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
  // The first worker starts the others: starting four threads here cost the opening of a
  // project a third of a millisecond on the window's thread. Shutdown joins the first before
  // the rest, so every slot is filled by the time it is joined.
  FWorkers.resize(size_t(Workers));
  FWorkers[0] = std::thread([this] {
    for (size_t i = 1; i < FWorkers.size(); ++i) {
      try {
        FWorkers[i] = std::thread([this] { Execute(); });
      } catch (const std::system_error&) {
        break;  // fewer workers: the queue waits a little longer
      }
    }
    Execute();
  });
}

TSlideThumbnailer::~TSlideThumbnailer() {
  try {
    Shutdown();
  } catch (...) {
    // Nothing may escape a destructor; the workers are joined or gone either way.
  }
}

void TSlideThumbnailer::Shutdown() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
    FQueue.clear();
  }
  FWake.notify_all();
  for (std::thread& t : FWorkers)
    if (t.joinable()) t.join();
}

void TSlideThumbnailer::Reset() {
  ++FGeneration;
  FPending.clear();
  FInFlight.clear();
  FCursor = 0;
  FScene.reset();
  std::lock_guard lock(FMutex);
  FQueue.clear();
}

void TSlideThumbnailer::Start() {
  Reset();
  if (FShow.TimeLine == nullptr) return;
  FScene = MakeThumbnailScene(FShow, FShow.TimeLine->GetPreviewFrameSize());
  FPending.reserve(FShow.Slides.size());
  for (const auto& slide : FShow.Slides) FPending.insert(slide->Serial());
  Pump();
}

void TSlideThumbnailer::Forget(const TSlide& Slide) {
  FPending.erase(Slide.Serial());
  FInFlight.erase(Slide.Serial());
}

int TSlideThumbnailer::NextPending() {
  const int count = FShow.CountSlides();
  const auto waiting = [&](int i) { return FPending.count(FShow.Slides[size_t(i)]->Serial()) > 0; };
  if (FShow.TimeLine != nullptr) {
    const auto [first, last] = FShow.TimeLine->VisibleFrames();
    for (int i = std::max(0, first); i <= std::min(last, count - 1); ++i)
      if (waiting(i)) return i;
  }
  // The rest in order; one more pass from the start finds those moved behind the cursor.
  for (int pass = 0; pass < 2; ++pass) {
    for (; FCursor < count; ++FCursor)
      if (waiting(FCursor)) return FCursor;
    FCursor = 0;
  }
  FPending.clear();  // what is left names no slide of the show
  return -1;
}

void TSlideThumbnailer::Pump() {
  if (!FScene) return;
  if (FShow.TimeLine == nullptr) {
    Reset();  // no storyboard any more: nothing to make pictures for
    return;
  }
  while (int(FInFlight.size()) < WorkerCount() && !FPending.empty()) {
    const int index = NextPending();
    if (index < 0) break;
    const TSlide& slide = *FShow.Slides[size_t(index)];
    TJob job;
    job.Generation = FGeneration.load();
    job.Serial = slide.Serial();
    job.Ticket = FNextTicket++;
    job.Scene = FScene;
    job.Slide = SnapshotSlide(slide, FShow.CountSlides());
    FPending.erase(job.Serial);
    FInFlight[job.Serial] = job.Ticket;
    {
      std::lock_guard lock(FMutex);
      FQueue.push_back(std::move(job));
    }
    FWake.notify_one();
  }
  if (FPending.empty() && FInFlight.empty()) FScene.reset();
}

void TSlideThumbnailer::Execute() {
  for (;;) {
    TJob job;
    {
      std::unique_lock lock(FMutex);
      FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
      if (FStop) return;
      job = std::move(FQueue.front());
      FQueue.pop_front();
    }
    TResult result{job.Generation, job.Serial, job.Ticket, TBitmap32()};
    // A job of a fill that was dropped meanwhile is not worth composing.
    if (job.Generation == FGeneration.load()) {
      try {
        if (OnComposeStart) OnComposeStart(job.Serial);
        result.Picture = ComposeSlideThumbnail(*job.Scene, job.Slide);
      } catch (...) {
        // A slide that cannot be drawn keeps the placeholder; the others go on.
      }
      ++FComposed;
    }
    job = TJob();  // the copies go now, on this thread
    bool wake = false;
    {
      std::lock_guard lock(FMutex);
      if (FStop) return;
      FResults.push_back(std::move(result));
      wake = !FDrainQueued;
      FDrainQueued = true;
    }
    if (wake) QMetaObject::invokeMethod(this, &TSlideThumbnailer::DrainResults, Qt::QueuedConnection);
  }
}

void TSlideThumbnailer::DrainResults() {
  std::deque<TResult> ready;
  {
    std::lock_guard lock(FMutex);
    ready.swap(FResults);
    FDrainQueued = false;
  }
  bool stored = false;
  for (TResult& r : ready) {
    const bool current = r.Generation == FGeneration.load();
    const auto flight = FInFlight.find(r.Serial);
    if (current && flight != FInFlight.end() && flight->second == r.Ticket) {
      FInFlight.erase(flight);
      try {
        Store(r);
        stored = true;
      } catch (...) {
        // Storing is best effort; the cell keeps its placeholder.
      }
    }
    if (OnResult) OnResult();
  }
  if (stored && FShow.TimeLine != nullptr) FShow.TimeLine->InvalidateComponent(true);
  Pump();
}

void TSlideThumbnailer::Store(TResult& Result) {
  if (FShow.TimeLine == nullptr || Result.Picture.Empty()) return;
  // Found again by serial: the slide may have moved, and a deleted one is not found at all.
  for (int i = 0; i < FShow.CountSlides(); ++i) {
    TSlide* slide = FShow.Slides[size_t(i)].get();
    if (slide->Serial() != Result.Serial) continue;
    TFrame* frame = FShow.TimeLine->FrameList().GetFrame(i);
    if (frame != nullptr && frame->DataPointer == slide) frame->SetBitmap32(Result.Picture);
    return;
  }
}
