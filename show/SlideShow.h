#pragma once
// The open slideshow in memory: TSlideShow with its settings, slides (TSlide, each owning its
// slide objects), music tracks, theme frame, automatic caption template and default motion
// effects. The storyboard and the progress dialog are borrowed through their widget-free
// interfaces and are null in temporary shows; every use tests for that.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap32.h"
#include "show/ShowTypes.h"
#include "show/SlideObjects.h"
#include "show/ThemeObject.h"
#include "show/Transitions.h"

class TSlideShow;
class IStoryboard;
class IProgress;
class TFrame;

class TSlide {
 public:
  // Draws the slide's random transition (three times in ten the mask transition).
  TSlide();
  ~TSlide();
  TSlide(const TSlide&) = delete;
  TSlide& operator=(const TSlide&) = delete;

  int GetCountObjects() const { return int(Objects.size()); }
  TSlideObject* GetObject(int Index) const;
  // The object at Index when it is of kind T, else null.
  template <class T>
  T* ObjectAs(int Index) const {
    return dynamic_cast<T*>(GetObject(Index));
  }
  // Appends and owns it; the index, or -1 for none.
  int AddObject(std::unique_ptr<TSlideObject> SlideObject);
  bool DeleteObject(int Index);
  void ClearObjects() { Objects.clear(); }
  void DeleteTextObjects();
  int FindObject(int ObjectType) const;
  // The first photo of the slide, or null.
  TImageObject* ImageObject() const;
  int FingObjText(const QString& ObjTextVal) const;
  bool SetObjText(const QString& ObjTextVal, const QString& NewText);
  QString GetObjFontByIdx(int ObjIDX) const;
  int FoundAutoText() const;
  bool IsTextFound() const { return FindObject(otText) >= 0; }
  bool EffectsEnabled() const;
  // Captions and user-placed photos: Top, Width and Height times K (Left stays: the canvas
  // is always 1600 wide).
  void CalcPositions(double K);

  int EffectIndex() const { return FEffectIndex; }
  // Keeps EffectDelay (and the storyboard cell) in step for "no transition".
  void SetEffectIndex(int Value);
  TTransitionChoice TransitionChoice() const { return {FEffectIndex, EffectMask, Effect2Passes}; }

  TSlideShow* Parent = nullptr;
  std::vector<std::unique_ptr<TSlideObject>> Objects;
  QString Name;
  int TimeDelay = -1;
  int EffectDelay = -1;
  int EffectMask = -1;
  bool Effect2Passes = false;
  bool ThemeEnabled = true;
  int IndexSlide = -1;
  QString MaskFileName;

 private:
  int FEffectIndex = 0;
};

class TSlideShow {
 public:
  TSlideShow();
  ~TSlideShow();
  TSlideShow(const TSlideShow&) = delete;
  TSlideShow& operator=(const TSlideShow&) = delete;

  int CountSlides() const { return int(Slides.size()); }
  int CountTracks() const { return int(Tracks.size()); }
  int GetCountSlides() const { return CountSlides(); }
  int GetCountTracks() const { return CountTracks(); }
  TSlide* GetSlide(int Index) const;
  TSoundObject* GetTrack(int Index) const;
  int IndexOf(const TSlide* Slide) const;

  // The project file's name without folder and extension; the default name when unsaved.
  QString ProjectName() const;
  bool IsOpenGLMode() const;
  // A stored photo name, compared ignoring the case of A to Z.
  bool FoundImageInSlideShow(const QString& FileName) const;
  int FadersEnabled() const;

  // A slide's effective display and transition time: its own when above 0, else the show's
  // default. Every consumer (model, storyboard frames, player, music plan) asks here.
  int SlideTimeDelay(const TSlide& Slide) const { return Slide.TimeDelay > 0 ? Slide.TimeDelay : DefaultInterval; }
  int SlideEffectDelay(const TSlide& Slide) const {
    return Slide.EffectDelay > 0 ? Slide.EffectDelay : DefaultEffectInterval;
  }

  // Renders a slide (by index: none out of range) into Bitmap, W x H, opaque. Always true: a
  // compositor error leaves what was drawn.
  bool DrawSlide(TBitmap32& Bitmap, int Index, int W, int H, bool Preview);
  bool DrawSlide(TBitmap32& Bitmap, TSlide* Slide, int W, int H, bool Preview, bool DrawTheme);

  // Transitions.
  // Slide Index takes the choice (nothing outside 0 .. count-1); its frame follows; modified.
  void SetEffect(int Index, const TTransitionChoice& Choice);
  // Every slide takes the choice, frames included (nothing for a negative transition).
  void ApplyEffectOnAllSlides(const TTransitionChoice& Choice);
  void ApplyRandomTransitions();
  // Maps every slide not on the mask transition into the themed set; frames not updated.
  void ReplaceThemeEffects();
  // The themed transition rule for one slide.
  void ApplyThemedTransition(TSlide& Slide);

  // Automatic caption: add, restyle or remove it on one slide, or on all for an index out
  // of range (a missing one is added then only with IgnoreAutoText).
  void UpdateAutoText(int SlideIndex, bool IgnoreAutoText);

  // The theme frame's picture file; setting another name (A to Z ignoring case) loads it and
  // marks the project modified.
  const QString& ThemeName() const { return Theme.FileName; }
  void SetThemeName(const QString& Value);

  std::vector<std::unique_ptr<TSlide>> Slides;
  std::vector<std::unique_ptr<TSoundObject>> Tracks;
  bool Modified = false;
  QString FileProject;
  bool AutoMode = true;
  bool RandomSlides = false;
  bool ShowPlayer = false;
  int CursorMode = 3000;
  TEventEndShow EventEndShow = eesExit;
  int DefaultEffectInterval = 2000;
  int DefaultInterval = 3000;
  bool FullScreen = true;
  uint16_t WindowWidth = 800;
  uint16_t WindowHeight = 600;
  TScreenProportion ScreenProportion = sp4_3;
  uint16_t BorderWidth = 0;
  uint16_t BorderHeight = 0;
  QString WindowTitle;
  QString IconName;
  bool ImageBorder = false;
  TColor ImageBorderColor{0xFFFFFF};
  int ImageBorderWidth = 10;
  TFillStyle FillStyle = fsOneColor;
  TColor FillColor1{0};
  TColor FillColor2{0x808080};
  TGradientStyle GradientStyle = TGradientStyle::gsButterfly;
  QString PictureName;
  TPictureStyle PictureStyle = psStretch;
  bool RandomMusic = false;
  bool RepeatMusic = false;
  bool BeginPlayMusic = false;
  bool FaderEnabled = false;
  int FaderIn = 0;
  int FaderOut = 0;
  QString Password;  // asked when a built show starts; kept as stored
  bool AutoTextEnabled = false;
  int AutoTextPosition = 0;
  TTextObject AutoText;
  IStoryboard* TimeLine = nullptr;  // borrowed
  bool StretchMode = false;
  bool IsStretchMode() const { return StretchMode; }
  TResamplerType OpenGLResampler = TResamplerType::rtDraft;
  TEffectsObject EffectsObject;
  IProgress* ProgressForm = nullptr;  // borrowed
  // One entry per slide: the file name of its photo as stored, or empty.
  QStringList ImageFiles;
  TThemeObject Theme;

 private:
  friend class TSlide;
  // The storyboard cell of slide Index follows its transition / its transition time.
  void SyncFrameTransition(int Index);
  void SetFrameEffectDuration(int Index, int Duration);
  // The storyboard's frame Index; null without a storyboard or out of range.
  TFrame* FrameAt(int Index) const;
};

// The process-wide show, the open project for the whole run (made on first use).
TSlideShow& SlideShow();

// The show's automatic caption.
void ResetAutoTextTemplate(TSlideShow& Show);
void ApplyAutoTextTemplate(const TSlideShow& Show, TTextObject* TextObject);
bool AllSlidesHaveAutoText(const TSlideShow& Show);
