// Editing the slide list with the storyboard kept in step, the whole-show layout operations and
// a new project.
#include <QCoreApplication>
#include <QFileInfo>

#include "controls/core/IProgress.h"
#include "controls/core/IStoryboard.h"
#include "foundation/Helpers.h"
#include "foundation/ProjectFile.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/SlideThumbnails.h"

namespace {

// The ImageFiles entry of a slide: its photo's name as stored, or empty.
QString ImageEntry(const TSlide& Slide) {
  const TImageObject* image = Slide.ImageObject();
  return image != nullptr ? image->FileName : QString();
}

void ShowFileNotFound() { ShowMessageBox(MSG_FILE_NOT_FOUND, MB_OK | MB_ICONERROR); }

// A new slide holding one photo, made as the show makes slides from files.
std::unique_ptr<TSlide> SlideFromPicture(const TSlideShow& Show, const QString& FileName) {
  auto slide = std::make_unique<TSlide>();
  auto image = std::make_unique<TImageObject>();
  image->FileName = FileName;
  image->Stretch = !Show.ThemeName().isEmpty() || Show.IsStretchMode();
  // The slide gets a copy of the show's effects. IsDefault is set after Assign so that it holds
  // whatever was copied, and it lets AdoptSlide refresh the effects later.
  image->EffectsObject().Assign(&Show.EffectsObject);
  image->EffectsObject().IsDefault = true;
  slide->AddObject(std::move(image));
  slide->Name = FileName.mid(LastPathSeparator(FileName) + 1);
  return slide;
}

}  // namespace

std::unique_ptr<TFrame> CreateTimelineFrame(TSlide* Slide, TSlideShow& Show, const TBitmap32& Bitmap) {
  auto frame = std::make_unique<TFrame>(Show.TimeLine != nullptr ? &Show.TimeLine->FrameList() : nullptr);
  if (Slide == nullptr) return frame;
  frame->SetEffectGroup(TransitionGroup(Slide->TransitionChoice()));
  frame->SetEffectIndex(TransitionShownIndex(Slide->TransitionChoice()));
  frame->SetEffectDuration(Show.SlideEffectDelay(*Slide));
  frame->SetDuration(Show.SlideTimeDelay(*Slide));
  frame->TextEnabled = Slide->IsTextFound();
  frame->StarEnabled = Slide->EffectsEnabled();
  frame->Name = Slide->Name;
  // The frame only points to the slide and does not own it. UpdateFromTimeLine uses this pointer
  // to find the slide again after frames were reordered, so the frame must go before its slide
  // does.
  frame->DataPointer = Slide;
  frame->SetBitmap32(Bitmap);
  return frame;
}

// The slide must already be in Slides, since it is drawn and looked up by index. Without a
// timeline nothing happens, which lets the editing methods run without one.
void TSlideShow::MakeFrame(int Index) {
  if (TimeLine == nullptr) return;
  const TSize size = TimeLine->GetPreviewFrameSize();
  TBitmap32 thumbnail;
  DrawSlide(thumbnail, Index, size.cx, size.cy, true);
  auto frame = CreateTimelineFrame(GetSlide(Index), *this, thumbnail);
  if (Index >= TimeLine->FrameList().Count())
    TimeLine->AddFrame(std::move(frame));
  else
    TimeLine->InsertFrame(Index, std::move(frame));
}

TSlideThumbnailer& TSlideShow::Thumbnails() {
  // Made on first use; ForgetThumbnail and PendingThumbnails work without creating it.
  if (!FThumbnailer) FThumbnailer = std::make_unique<TSlideThumbnailer>(*this);
  return *FThumbnailer;
}

void TSlideShow::StopThumbnails() { FThumbnailer.reset(); }

void TSlideShow::StartThumbnails() {
  if (TimeLine != nullptr) Thumbnails().Start();
}

void TSlideShow::ForgetThumbnail(const TSlide& Slide) {
  if (FThumbnailer) FThumbnailer->Forget(Slide);
}

int TSlideShow::PendingThumbnails() const { return FThumbnailer ? FThumbnailer->PendingCount() : 0; }

// Callers pass the first index that changed: after an insertion at 3 only slides from 3 on need a
// new number. Parent is set too, which ties a newly added slide to this show.
void TSlideShow::Renumber(int From) {
  for (int i = std::max(0, From); i < CountSlides(); ++i) {
    Slides[size_t(i)]->IndexSlide = i;
    Slides[size_t(i)]->Parent = this;
  }
}

void TSlideShow::AdoptSlide(TSlide& Slide) {
  if (ThemeRestrictsTransitions()) ApplyThemedTransition(Slide);
  // A photo whose effects were changed by hand (IsDefault false) keeps them; the others take the
  // show's current ones.
  if (TImageObject* image = Slide.ImageObject(); image != nullptr && image->EffectsObject().IsDefault)
    image->EffectsObject().Assign(&EffectsObject);
}

int TSlideShow::AddSlide(std::unique_ptr<TSlide> Slide, bool CheckAutoText) {
  if (!Slide) {
    ShowFileNotFound();
    return -1;
  }
  Slides.push_back(std::move(Slide));
  const int index = CountSlides() - 1;
  TSlide& slide = *Slides.back();
  // The slide needs its number and parent before the steps below. MakeFrame comes last so that the
  // thumbnail shows the auto text, transition and effects just applied.
  Renumber(index);
  AdoptSlide(slide);
  // ImageFiles runs parallel to Slides, so a slide without a photo still gets an entry, an empty
  // one.
  ImageFiles.append(ImageEntry(slide));
  if (CheckAutoText) UpdateAutoText(index, true);
  MakeFrame(index);
  Modified = true;
  return index;
}

int TSlideShow::AddSlideImage(const QString& FileName) {
  if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) {
    ShowFileNotFound();
    return -1;
  }
  Slides.push_back(SlideFromPicture(*this, FileName));
  const int index = CountSlides() - 1;
  Renumber(index);
  UpdateAutoText(index, true);
  // AdoptSlide is not needed here: SlideFromPicture has just copied the show's effects, which
  // leaves only the transition.
  if (ThemeRestrictsTransitions()) ApplyThemedTransition(*Slides.back());
  ImageFiles.append(FileName);
  MakeFrame(index);
  Modified = true;
  return index;
}

int TSlideShow::InsertSlide(int Index, const QString& FileName) {
  // An index equal to the slide count is refused here, unlike in the overload below, so a picture
  // goes to the end through AddSlideImage.
  if (Index < 0 || Index >= CountSlides() || FileName.isEmpty() || !QFileInfo(FileName).isFile()) return -1;
  Slides.insert(Slides.begin() + Index, SlideFromPicture(*this, FileName));
  Renumber(Index);
  UpdateAutoText(Index, true);
  if (ThemeRestrictsTransitions()) ApplyThemedTransition(*Slides[size_t(Index)]);
  ImageFiles.insert(Index, FileName);
  MakeFrame(Index);
  Modified = true;
  return Index;
}

// The pointer is taken by reference so that a refused slide stays with the caller; after success
// the caller's pointer is empty.
int TSlideShow::InsertSlide(int Index, std::unique_ptr<TSlide>& Slide) {
  if (!Slide || Index < 0 || Index > CountSlides()) return -1;
  Slides.insert(Slides.begin() + Index, std::move(Slide));
  TSlide& slide = *Slides[size_t(Index)];
  Renumber(Index);
  UpdateAutoText(Index, true);
  AdoptSlide(slide);
  ImageFiles.insert(Index, ImageEntry(slide));
  MakeFrame(Index);
  Modified = true;
  return Index;
}

bool TSlideShow::DeleteSlide(int Index) {
  if (Index < 0 || Index >= CountSlides()) return false;
  // The thumbnailer and the frame both refer to the slide, so they let go of it before the erase
  // below destroys it.
  ForgetThumbnail(*Slides[size_t(Index)]);
  if (TimeLine != nullptr) TimeLine->DelFrame(Index);
  if (Index < ImageFiles.size()) ImageFiles.removeAt(Index);
  Slides.erase(Slides.begin() + Index);
  Renumber(Index);
  Modified = true;
  return true;
}

void TSlideShow::MoveSlide(int OldIndex, int NewIndex) {
  if (OldIndex == NewIndex || OldIndex < 0 || OldIndex >= CountSlides() || NewIndex < 0 || NewIndex >= CountSlides())
    return;
  if (TimeLine != nullptr) TimeLine->MoveFrame(OldIndex, NewIndex);
  if (OldIndex < ImageFiles.size() && NewIndex < ImageFiles.size()) ImageFiles.move(OldIndex, NewIndex);
  auto slide = std::move(Slides[size_t(OldIndex)]);
  // NewIndex is the final position, counted after the removal: moving 0 to 2 in A B C D leaves B C
  // D, then gives B C A D. The frame and the ImageFiles entry move by the same pair of indexes.
  Slides.erase(Slides.begin() + OldIndex);
  Slides.insert(Slides.begin() + NewIndex, std::move(slide));
  Renumber(0);
  Modified = true;
}

void TSlideShow::ClearSlides() {
  // Reset while the slides still exist, as the thumbnailer works on them.
  if (FThumbnailer) FThumbnailer->Reset();
  Slides.clear();
  ImageFiles.clear();
  if (TimeLine != nullptr) TimeLine->Clear();
  Modified = true;
}

void TSlideShow::UpdateFromTimeLine() {
  Modified = true;
  if (TimeLine == nullptr || TimeLine->FrameList().Count() != CountSlides()) return;
  // Only a true permutation of our own slides is taken: anything else would lose or double one.
  std::vector<std::unique_ptr<TSlide>> order(Slides.size());
  std::vector<bool> taken(Slides.size(), false);
  std::vector<int> from(Slides.size(), -1);
  for (int i = 0; i < CountSlides(); ++i) {
    const int j = IndexOf(static_cast<const TSlide*>(TimeLine->FrameList().GetFrame(i)->DataPointer));
    // Nothing has been moved yet, so a frame with an unknown or repeated slide leaves the show as
    // it was. Equal counts without repeats prove that each slide occurs once.
    if (j < 0 || taken[size_t(j)]) return;
    taken[size_t(j)] = true;
    from[size_t(i)] = j;
  }
  // from[i] is the old index of the slide now at i: frames in the order C A B give 2, 0, 1.
  for (size_t i = 0; i < order.size(); ++i) order[i] = std::move(Slides[size_t(from[i])]);
  Slides = std::move(order);
  ImageFiles.clear();
  for (const auto& slide : Slides) ImageFiles.append(ImageEntry(*slide));
  Renumber(0);
}

void TSlideShow::RepaintSlideVideoLine(int Index, bool /*RepaintEffect*/) {
  TSlide* slide = GetSlide(Index);
  TFrame* frame = FrameAt(Index);
  if (slide == nullptr || frame == nullptr) return;
  // Whatever the thumbnailer holds for this slide is dropped, because the frame gets a freshly
  // drawn picture here.
  ForgetThumbnail(*slide);
  const TSize size = TimeLine->GetPreviewFrameSize();
  TBitmap32 thumbnail;
  DrawSlide(thumbnail, Index, size.cx, size.cy, true);
  frame->SetBitmap32(thumbnail);
  frame->StarEnabled = slide->EffectsEnabled();
  frame->TextEnabled = slide->IsTextFound();
  SyncFrameTransition(Index);
}

void RepaintAllSlides(TSlideShow& Show, bool RepaintEffect) {
  IProgress* progress = Show.ProgressForm;
  if (progress != nullptr) {
    progress->SetSettingsDlg(nullptr, false);
    if (Show.CountSlides() > 2) progress->Show();
  }
  // Taken once, although processEvents below can let other code change the show;
  // RepaintSlideVideoLine returns when an index has no slide or frame.
  const int count = Show.CountSlides();
  for (int i = 0; i < count; ++i) {
    try {
      Show.RepaintSlideVideoLine(i, RepaintEffect);
    } catch (...) {
      // One slide that cannot be drawn does not stop the others.
    }
    // Reports the start of each step: four slides give 0, 25, 50 and 75.
    if (progress != nullptr) progress->SetPosition(Round(double(i) / count * 100));
    // Lets the window handle input, without which a press on the stop button would not be seen by
    // the check below.
    QCoreApplication::processEvents();
    if (progress != nullptr && progress->Stop()) break;
  }
  if (progress != nullptr) progress->Hide();
}

void TSlideShow::UpdatePictureInSlides(const QString& PictureName) {
  // Several slides may use the same picture, so the search does not end at the first match.
  for (int i = 0; i < ImageFiles.size(); ++i)
    if (SameTextAscii(ImageFiles[i], PictureName)) RepaintSlideVideoLine(i, false);
  if (TimeLine == nullptr || !TimeLine->Focused()) return;
  // The selection handler is called again for the selected frame, but only while the timeline has
  // the focus and the frame itself, not its effect, is selected.
  const TFrame* selected = FrameAt(TimeLine->FrameIndex());
  if (selected != nullptr && !selected->SelectEffect() && TimeLine->OnSelectFrame())
    TimeLine->OnSelectFrame()(TimeLine);
}

void TSlideShow::StretchAllSlides(bool IgnoreUserPositions) {
  Modified = true;
  StretchMode = true;
  // Photos placed by the user are left alone unless IgnoreUserPositions is set; FitAllSlides makes
  // no such exception.
  for (auto& slide : Slides)
    if (TImageObject* image = slide->ImageObject(); image != nullptr && (!image->UserPosition || IgnoreUserPositions)) {
      image->Stretch = true;
      image->UserPosition = false;
    }
}

void TSlideShow::FitAllSlides() {
  Modified = true;
  StretchMode = false;
  for (auto& slide : Slides)
    if (TImageObject* image = slide->ImageObject()) {
      image->Stretch = false;
      image->UserPosition = false;
    }
}

void TSlideShow::SetScreenProportion(TScreenProportion Value) {
  if (Value == ScreenProportion) return;
  // Computed before ScreenProportion is overwritten, as it needs the old height. From 4:3 to 16:9
  // it is 900 / 1200 = 0.75, so an AutoText.Height of 40 becomes 30. The canvas width is the same
  // for all proportions, so one vertical factor is enough.
  const double K = double(GetCanvasSize(Value).Y) / GetCanvasSize(ScreenProportion).Y;
  ScreenProportion = Value;
  AutoText.Height = Round(AutoText.Height * K);
  for (auto& slide : Slides) slide->CalcPositions(K);
}

void ApplyDefaultsToAllSlides(TSlideShow& Show, int Value) {
  // A Value of 0 or less leaves all times as they are, and only the photo effects are reset to the
  // show's.
  if (Value > 0) Show.DefaultInterval = Value;
  for (int i = 0; i < Show.CountSlides(); ++i) {
    TSlide& slide = *Show.Slides[size_t(i)];
    if (TImageObject* image = slide.ImageObject()) {
      image->EffectsObject().Assign(&Show.EffectsObject);
      image->EffectsObject().IsDefault = true;
    }
    if (Value > 0) {
      // The slide gives up its own time, and its frame is given the new duration directly.
      slide.TimeDelay = -1;
      if (TFrame* frame = Show.TimeLine != nullptr ? Show.TimeLine->FrameList().GetFrame(i) : nullptr)
        frame->SetDuration(Value);
    }
  }
}

void TSlideShow::ApplyThemeOnAllSlides() {
  for (auto& slide : Slides) {
    // A theme object of the slide's own is removed, and the slide is switched to draw the theme of
    // the show.
    slide->DeleteObject(slide->FindObject(otTheme));
    slide->ThemeEnabled = true;
  }
}

void TSlideShow::NewProject() {
  ClearSlides();
  ClearMusic();
  ImageFiles.clear();
  // Must follow ClearSlides, which sets Modified; a new project starts unchanged.
  Modified = false;
  FileProject.clear();
  StretchMode = false;
  AutoMode = true;
  RandomSlides = false;
  ShowPlayer = false;
  CursorMode = 3000;
  EventEndShow = eesExit;
  DefaultInterval = 3000;
  DefaultEffectInterval = 2000;
  FullScreen = true;
  WindowWidth = 800;
  WindowHeight = 600;
  // Assigned directly, without the rescaling of SetScreenProportion: no slides are left to scale,
  // and the auto text template is reset further down.
  ScreenProportion = GetDefaultScreenProportion();
  BorderWidth = BorderHeight = 0;
  WindowTitle.clear();
  IconName.clear();
  ImageBorder = false;
  ImageBorderColor = TColor(0xFFFFFF);
  ImageBorderWidth = 10;
  FillStyle = fsOneColor;
  FillColor1 = TColor(0);
  FillColor2 = TColor(0x808080);
  GradientStyle = TGradientStyle::gsDiagonalRB;
  PictureName.clear();
  PictureStyle = psStretch;
  RandomMusic = RepeatMusic = BeginPlayMusic = FaderEnabled = false;
  FaderIn = FaderOut = 3000;
  Password.clear();
  SetThemeName(QString());
  Theme.FreeBitmap();
  AutoTextEnabled = false;
  ResetAutoTextTemplate(*this);
  EffectsObject.Assign(nullptr);
}
