/*
 * Runs a slide show's model: it edits the objects on each slide, chooses transitions, keeps
 * automatic captions in line with a template, and renders slides to bitmaps. Rendering asks a
 * replaceable compositor to fill a layered view, then flattens canvas and layers into a picture of
 * the asked size. Transition changes pass through TSlide::SetEffectIndex, which keeps the slide's
 * delay and the frame duration in the parent show in step. Template and background settings belong
 * to the show and reach a slide when the functions here copy them into it.
 */
#include "show/SlideShow.h"

#include <algorithm>
#include <atomic>

#include "controls/core/IStoryboard.h"
#include "foundation/CaptionMacros.h"
#include "foundation/Helpers.h"
#include "foundation/ProjectFile.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"
#include "show/ShowBitmaps.h"
#include "show/ShowRandom.h"
#include "show/SlideCompositor.h"
#include "show/SlideThumbnails.h"

namespace {

// One slot for the whole process, returned by reference so that the same function serves reading
// and installing. Null means that nothing is installed.
ISlideCompositor*& InstalledCompositor() {
  static ISlideCompositor* compositor = nullptr;
  return compositor;
}

// This module's own compositor: the routines of SlideCompositor.h.
class TOwnCompositor : public ISlideCompositor {
 public:
  // The leading :: in these overrides is essential: without it the name would find the member
  // itself and the call would recurse without end.
  void PrepareSlideView(TLayerImage32& View, int Height, TSlideShow& Show, TSlide* Slide) override {
    ::PrepareSlideView(View, Height, Show, Slide);
  }
  void ComposeSlideObjects(TLayerImage32& View, TSize ViewSize, TSlideShow& Show, TSlide* Slide, TIOParamsVals* Info,
                           bool WithTheme, bool UseTargetSize, int SlideCount) override {
    ::ComposeSlideObjects(View, ViewSize, Show, Slide, Info, WithTheme, UseTargetSize, SlideCount);
  }
};

}  // namespace

// Gives a usable compositor in any case: the installed one if there is one, otherwise the module's
// own.
ISlideCompositor* SlideCompositor() {
  static TOwnCompositor own;
  return InstalledCompositor() != nullptr ? InstalledCompositor() : &own;
}

// Only the pointer is kept, so the caller owns the compositor and must keep it alive while it is
// installed. Passing null brings back the module's own.
void SetSlideCompositor(ISlideCompositor* Compositor) { InstalledCompositor() = Compositor; }

// TSlide -----------------------------------------------------------------------------------

namespace {
// Atomic, so slides made on different threads still get different numbers. Relaxed order is enough
// because only uniqueness matters.
std::atomic<uint64_t> gNextSlideSerial{1};
}  // namespace

TSlide::TSlide() : FSerial(gNextSlideSerial.fetch_add(1, std::memory_order_relaxed)) {
  // Set directly, not through the setter: a new slide has no show and no frame yet.
  if (Random(10) > 6) {
    FEffectIndex = kMaskTransition;
    EffectMask = RandomEntry(RandomMaskTransitions);
  } else {
    EffectMask = -1;
    FEffectIndex = RandomEntry(RandomPlainTransitions);
  }
}

TSlide::~TSlide() = default;

// The slide keeps ownership; the pointer is valid until that object is deleted.
TSlideObject* TSlide::GetObject(int Index) const {
  return Index >= 0 && Index < GetCountObjects() ? Objects[size_t(Index)].get() : nullptr;
}

int TSlide::AddObject(std::unique_ptr<TSlideObject> SlideObject) {
  // Null is refused here, which lets the loops over Objects dereference entries without checking
  // them.
  if (!SlideObject) return -1;
  Objects.push_back(std::move(SlideObject));
  return GetCountObjects() - 1;
}

bool TSlide::DeleteObject(int Index) {
  if (Index < 0 || Index >= GetCountObjects()) return false;
  // Later objects move down by one, so indexes found before this call may no longer fit.
  Objects.erase(Objects.begin() + Index);
  return true;
}

void TSlide::DeleteTextObjects() {
  std::erase_if(Objects, [](const auto& o) { return o->ObjectType() == otText; });
}

// Gives the first match; a slide can hold several objects of one type, such as captions.
int TSlide::FindObject(int ObjectType) const {
  for (int i = 0; i < GetCountObjects(); ++i)
    if (Objects[size_t(i)]->ObjectType() == ObjectType) return i;
  return -1;
}

TImageObject* TSlide::ImageObject() const { return ObjectAs<TImageObject>(FindObject(otImage)); }

int TSlide::FingObjText(const QString& ObjTextVal) const {
  for (int i = 0; i < GetCountObjects(); ++i)
    if (const auto* text = ObjectAs<TTextObject>(i); text != nullptr && text->Text == ObjTextVal) return i;
  return -1;
}

bool TSlide::SetObjText(const QString& ObjTextVal, const QString& NewText) {
  // A text that is not found comes back as index -1 and ends as a null pointer. With several
  // captions of the same text, only the first is changed.
  auto* text = ObjectAs<TTextObject>(FingObjText(ObjTextVal));
  if (text == nullptr) return false;
  text->Text = NewText;
  return true;
}

QString TSlide::GetObjFontByIdx(int ObjIDX) const {
  const auto* text = ObjectAs<TTextObject>(ObjIDX);
  return text != nullptr ? text->FontName : QStringLiteral("Arial");
}

int TSlide::FoundAutoText() const {
  for (int i = 0; i < GetCountObjects(); ++i)
    if (const auto* text = ObjectAs<TTextObject>(i); text != nullptr && text->AutoText) return i;
  return -1;
}

bool TSlide::EffectsEnabled() const {
  const TImageObject* image = ImageObject();
  return image != nullptr && image->EffectsObject().IsActive();
}

// Rescales captions, and photos with a user position, by K; Left stays as it is. With K 0.75 a Top
// of 400 becomes 300. Other photos are skipped because GetLocation derives their place from the
// canvas.
void TSlide::CalcPositions(double K) {
  for (auto& object : Objects) {
    if (auto* text = dynamic_cast<TTextObject*>(object.get())) {
      text->Top = Round(text->Top * K);
      text->Width = Round(text->Width * K);
      text->Height = Round(text->Height * K);
    } else if (auto* image = dynamic_cast<TImageObject*>(object.get()); image != nullptr && image->UserPosition) {
      image->Top = Round(image->Top * K);
      image->Width = Round(image->Width * K);
      image->Height = Round(image->Height * K);
    }
  }
}

void TSlide::SetEffectIndex(int Value) {
  // Setting the same index again must not reset the slide's delay.
  if (Value == FEffectIndex) return;
  const int index = Parent != nullptr ? Parent->IndexOf(this) : -1;
  // Leaving "no transition" gives the frame the show's default interval again, while entering it
  // below sets the fixed delay. Since the values differ, one call takes at most one of the two
  // branches. A slide without a parent changes only its own fields.
  if (FEffectIndex == kNoTransition) {
    EffectDelay = -1;
    if (Parent != nullptr) Parent->SetFrameEffectDuration(index, Parent->DefaultEffectInterval);
  }
  if (Value == kNoTransition) {
    EffectDelay = kNoTransitionDelay;
    if (Parent != nullptr) Parent->SetFrameEffectDuration(index, kNoTransitionDelay);
  }
  FEffectIndex = Value;
}

// TSlideShow -------------------------------------------------------------------------------

TSlideShow::TSlideShow() {
  ScreenProportion = GetDefaultScreenProportion();
  ResetAutoTextTemplate(*this);
}

TSlideShow::~TSlideShow() {
  // The body runs before the members are destroyed, so the timeline is emptied while the slides
  // still exist.
  if (TimeLine != nullptr) {
    TimeLine->Clear();
    TimeLine->TrackList().Clear();
  }
}

TSlide* TSlideShow::GetSlide(int Index) const {
  return Index >= 0 && Index < CountSlides() ? Slides[size_t(Index)].get() : nullptr;
}

TSoundObject* TSlideShow::GetTrack(int Index) const {
  return Index >= 0 && Index < CountTracks() ? Tracks[size_t(Index)].get() : nullptr;
}

int TSlideShow::IndexOf(const TSlide* Slide) const {
  if (Slide == nullptr) return -1;
  // Renumber keeps every slide's own number; the walk serves a slide not (yet) renumbered.
  const int hint = Slide->IndexSlide;
  // The number is trusted only if that place really holds this slide, so a stale one costs a walk
  // but cannot give a wrong index.
  if (hint >= 0 && hint < CountSlides() && Slides[size_t(hint)].get() == Slide) return hint;
  for (int i = 0; i < CountSlides(); ++i)
    if (Slides[size_t(i)].get() == Slide) return i;
  return -1;
}

QString TSlideShow::ProjectName() const {
  if (FileProject.isEmpty()) return CAPTION_DEF_PROJECT_NAME;
  return ExtractFileNameWithoutExt(FileProject);
}

bool TSlideShow::IsOpenGLMode() const {
  return std::any_of(Slides.begin(), Slides.end(), [](const auto& slide) {
    const TImageObject* image = slide->ImageObject();
    return image != nullptr && image->EffectsObject().IsOpenGLMode();
  });
}

bool TSlideShow::FoundImageInSlideShow(const QString& FileName) const {
  return std::any_of(ImageFiles.begin(), ImageFiles.end(),
                     [&](const QString& entry) { return SameTextAscii(entry, FileName); });
}

int TSlideShow::FadersEnabled() const {
  if (!FaderEnabled) return 0;
  if (!AutoMode) return 1;
  // The || is evaluated before the ?:, so either an exit at the end or starting music is enough
  // for 2. This line is reached only in automatic mode; manual mode has already returned 1.
  return EventEndShow == eesExit || BeginPlayMusic ? 2 : 1;
}

bool TSlideShow::DrawSlide(TBitmap32& Bitmap, int Index, int W, int H, bool Preview) {
  return DrawSlide(Bitmap, GetSlide(Index), W, H, Preview, true);
}

// Returns true on every path. If nothing could be composed the picture is black, and if memory for
// it cannot be had Bitmap is left empty.
bool TSlideShow::DrawSlide(TBitmap32& Bitmap, TSlide* Slide, int W, int H, bool Preview, bool DrawTheme) {
  W = std::max(0, W);
  H = std::max(0, H);
  TLayerImage32 view;
  if (ISlideCompositor* compositor = SlideCompositor()) {
    try {
      compositor->PrepareSlideView(view, -1, *this, Slide);
      TIOParamsVals info;
      compositor->ComposeSlideObjects(view, TSize{W, H}, *this, Slide, &info, DrawTheme, Preview, CountSlides());
    } catch (...) {
      // A failing compositor leaves the layers made so far: the slide is drawn partly.
    }
  }
  TBitmap32 picture;
  if (!picture.SetSize(W, H)) {
    Bitmap.SetSize(0, 0);
    return true;
  }
  picture.Clear(clBlack32);
  const TBitmap32& canvas = view.Bitmap();
  if (!canvas.Empty() && !picture.Empty()) {
    // Works on a copy, so the draw settings below do not alter the view's own canvas.
    TBitmap32 source = canvas;
    source.DrawMode = TDrawMode::dmOpaque;
    source.MasterAlpha = 255;
    source.Resampler = TResamplerType::rtDraft;
    DrawTo(source, picture, picture.BoundsRect());
    // Layers are placed in canvas pixels and need the same scaling as the canvas. From 1600 x 1200
    // to 400 x 300 both factors are 0.25, so a layer at 800 lands at 200. The check for an empty
    // canvas above also protects these divisions.
    ViewMapping mapping;
    mapping.ScaleX = double(W) / canvas.Width();
    mapping.ScaleY = double(H) / canvas.Height();
    mapping.ImageRect = picture.BoundsRect();
    view.Layers().PaintAll(picture, mapping);
  }
  view.Layers().Clear();
  Bitmap = std::move(picture);
  show::SetOpaque(Bitmap);
  return true;
}

// Transitions ------------------------------------------------------------------------------

void TSlideShow::SetEffect(int Index, const TTransitionChoice& Choice) {
  TSlide* slide = GetSlide(Index);
  if (slide == nullptr) return;
  // Mask and passes are set directly because SetEffectIndex returns early for an unchanged index;
  // a new mask for the same transition still takes effect. The frame is synchronised last, when
  // all three values are in place.
  slide->EffectMask = Choice.EffectMask;
  slide->Effect2Passes = Choice.Ef2Passes;
  slide->SetEffectIndex(Choice.Effect);
  SyncFrameTransition(Index);
  Modified = true;
}

void TSlideShow::ApplyEffectOnAllSlides(const TTransitionChoice& Choice) {
  if (Choice.Effect < 0) return;
  // SetEffect raises Modified for each slide; the earlier state is put back so that this bulk
  // change does not mark the show as modified.
  const bool modified = Modified;
  for (int i = 0; i < CountSlides(); ++i) SetEffect(i, Choice);
  Modified = modified;
}

void TSlideShow::ApplyRandomTransitions() {
  Randomize();
  for (int i = 0; i < CountSlides(); ++i) {
    TSlide& slide = *Slides[size_t(i)];
    int transition, mask;
    // With a theme the transition comes from the theme mapping, and a mask is drawn only if that
    // gives the mask transition. Without one, half the draws are plain and half use a mask.
    if (!ThemeName().isEmpty()) {
      transition = MapToThemedTransition(-1);
      mask = transition == kMaskTransition ? RandomEntry(RandomMaskTransitions) : -1;
    } else if (Random(2) == 0) {
      // The draw stays below kNoTransition, so "no transition" is not picked.
      transition = Random(kNoTransition);
      mask = -1;
    } else {
      transition = kMaskTransition;
      mask = Random(kMaskCount);
    }
    slide.EffectMask = mask;
    slide.Effect2Passes = false;
    slide.SetEffectIndex(transition);
    SyncFrameTransition(i);
  }
}

void TSlideShow::ApplyThemedTransition(TSlide& Slide) {
  // A slide already using a mask transition keeps it together with its mask.
  if (Slide.EffectIndex() == kMaskTransition) return;
  Slide.EffectMask = -1;
  Slide.Effect2Passes = false;
  Slide.SetEffectIndex(MapToThemedTransition(Slide.EffectIndex()));
  // The mask was reset to -1 above, so a mapping that ends at the mask transition needs a new one.
  if (Slide.EffectIndex() == kMaskTransition) Slide.EffectMask = RandomEntry(RandomMaskTransitions);
}

void TSlideShow::ReplaceThemeEffects() {
  for (auto& slide : Slides) ApplyThemedTransition(*slide);
}

// Theme ------------------------------------------------------------------------------------

void TSlideShow::SetThemeName(const QString& Value) {
  // The same name, ignoring ASCII case, neither rebuilds the bitmap nor marks the show as
  // modified.
  if (SameTextAscii(Value, Theme.FileName)) return;
  Theme.FileName = Value;
  Theme.CreateBitmap();
  Modified = true;
}

// Automatic caption ------------------------------------------------------------------------

void ResetAutoTextTemplate(TSlideShow& Show) {
  Show.AutoTextPosition = 0;
  TTextObject& t = Show.AutoText;
  t.FontName = QStringLiteral("Arial");
  t.Height = 72;
  t.FontBold = t.FontItalic = t.FontUnderline = false;
  t.Angle = 0;
  t.Shadow = true;
  // The text is the caption prefix followed by the first macro in the form [&name]. Without any
  // macro names the previous text stays.
  if (!MacroNames.isEmpty()) t.Text = CAPTION_SLIDE_NUM + QStringLiteral("[&") + MacroNames.first() + "]";
  t.BkgndStyle = TBackground::bgColor;
  t.Color1 = TColor32(0xFFFFFF00u);
  t.Color2 = TColor32(0xFFFFFFFFu);
  t.TextureName.clear();
  t.DrawContur = true;
  t.ConturWidth = 2.0f;
  t.ColorContur = TColor32(0xFF7F7F7Fu);
  t.AlignHorz = TAlignH::aCenter;
}

void ApplyAutoTextTemplate(const TSlideShow& Show, TTextObject* TextObject) {
  if (TextObject == nullptr) return;
  const TTextObject& t = Show.AutoText;
  const int H = GetCanvasSize(Show.ScreenProportion).Y, h = t.Height;
  static constexpr TAlignH kAligns[3] = {TAlignH::aCenter, TAlignH::aLeft, TAlignH::aRight};
  const int place = Show.AutoTextPosition;
  // Places 0 to 8 split into a row (top, bottom, middle) and an alignment (centre, left, right).
  // With H 1200 and h 72, place 5 is row 1 and right-aligned, so Top is 1200 - 72 - 96 = 1032;
  // place 7 is the middle row, left-aligned, with Top 564. Any other place leaves the caption's
  // Top and alignment alone.
  if (place >= 0 && place <= 8) {
    const int row = place / 3;
    TextObject->Top = row == 0 ? 96 : row == 1 ? H - h - 96 : (H - h) / 2;
    TextObject->AlignHorz = kAligns[place % 3];
  }
  // This mark is how FoundAutoText recognises the caption; without it the next update could add a
  // second one.
  TextObject->AutoText = true;
  TextObject->FontName = t.FontName;
  TextObject->Height = t.Height;
  TextObject->FontBold = t.FontBold;
  TextObject->FontItalic = t.FontItalic;
  TextObject->FontUnderline = t.FontUnderline;
  TextObject->Angle = t.Angle;
  TextObject->Shadow = t.Shadow;
  TextObject->Text = t.Text;
  TextObject->BkgndStyle = t.BkgndStyle;
  TextObject->Color1 = t.Color1;
  TextObject->Color2 = t.Color2;
  TextObject->TextureName = t.TextureName;
  TextObject->IndexGradient = t.IndexGradient;
  TextObject->DrawContur = t.DrawContur;
  TextObject->ConturWidth = t.ConturWidth;
  TextObject->ColorContur = t.ColorContur;
}

void TSlideShow::UpdateAutoText(int SlideIndex, bool IgnoreAutoText) {
  // An existing automatic caption is refreshed while the feature is on and deleted when it is off.
  // A missing one is created only if addMissing says so.
  const auto treat = [this](TSlide& slide, bool addMissing) {
    const int found = slide.FoundAutoText();
    if (found >= 0) {
      if (AutoTextEnabled)
        ApplyAutoTextTemplate(*this, slide.ObjectAs<TTextObject>(found));
      else
        slide.DeleteObject(found);
    } else if (addMissing) {
      auto caption = std::make_unique<TTextObject>();
      ApplyAutoTextTemplate(*this, caption.get());
      slide.AddObject(std::move(caption));
    }
  };
  // A valid index treats that slide alone and adds a missing caption whenever the feature is on.
  // Any other index, such as -1, treats all slides, and then IgnoreAutoText must be set as well
  // for missing captions to be added.
  if (TSlide* slide = GetSlide(SlideIndex)) {
    treat(*slide, AutoTextEnabled);
    return;
  }
  for (auto& slide : Slides) treat(*slide, IgnoreAutoText && AutoTextEnabled);
}

// True for a show without slides.
bool AllSlidesHaveAutoText(const TSlideShow& Show) {
  return std::all_of(Show.Slides.begin(), Show.Slides.end(),
                     [](const auto& slide) { return slide->FoundAutoText() >= 0; });
}

// The process-wide show --------------------------------------------------------------------

TSlideShow& SlideShow() {
  static TSlideShow show;
  return show;
}

// Bkgnd must not be null. On false the slide is unchanged and the object passed in is destroyed.
bool ReplaceSlideBackground(TSlide& Slide, const TSlideShow& Show, std::unique_ptr<TBackgroundObject> Bkgnd,
                            bool Force) {
  const int OldIndex = Slide.FindObject(otBackground);
  std::unique_ptr<TBackgroundObject> ShowBkgnd;
  const TBackgroundObject* Old = OldIndex >= 0 ? Slide.ObjectAs<TBackgroundObject>(OldIndex) : nullptr;
  // A slide without its own background shows the show's, so that is what the new one is compared
  // with. ShowBkgnd keeps this temporary object alive while Old points to it.
  if (Old == nullptr) {
    ShowBkgnd = CreateShowBackground(Show);
    Old = ShowBkgnd.get();
  }
  // The comparison has to come before the deletion, because Old may point to the very object that
  // is deleted.
  if (Bkgnd->EqualsObj(Old) && !Force) return false;
  if (OldIndex >= 0) Slide.DeleteObject(OldIndex);
  Slide.AddObject(std::move(Bkgnd));
  return true;
}

TImageObject& SlideImageObject(TSlide& Slide) {
  if (TImageObject* Image = Slide.ImageObject()) return *Image;
  auto New = std::make_unique<TImageObject>();
  // The reference stays valid after the move: only the owning pointer changes hands, not the
  // object.
  TImageObject& Image = *New;
  Slide.AddObject(std::move(New));
  return Image;
}
