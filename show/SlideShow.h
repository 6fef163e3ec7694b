#pragma once
// The open slideshow in memory: TSlideShow with its settings, slides (TSlide, each owning its
// slide objects), music tracks, theme frame, automatic caption template and default motion
// effects. The storyboard and the progress dialog are borrowed through their widget-free
// interfaces and are null in temporary shows; every use tests for that.

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/gfx/Bitmap32.h"
#include "show/ShowTypes.h"
#include "show/SlideObjects.h"
#include "show/ThemeObject.h"
#include "show/Transitions.h"

class TSlideShow;
class IStoryboard;
class IProgress;
class TFrame;
class TMusicTrack;
class TBassPlayer;
class TSlideThumbnailer;
class TSimploXML;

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
  // Never the same for two slides of the process: what names a slide to work done elsewhere.
  uint64_t Serial() const { return FSerial; }

  // The slide and its objects as the children of XML (a "Slide" element). Objects read are
  // appended to those the slide holds.
  static const TShowFieldTable<TSlide>& Fields();
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode);
  // The same with the draw for a missing or unknown transition made already (in project mode):
  // a project read on several threads draws on one, in document order.
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode, int DrawnTransition);
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const;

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
  uint64_t FSerial;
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

  // Editing, with the storyboard kept in step (one frame per slide, frame i showing slide i).
  int AddSlide(std::unique_ptr<TSlide> Slide, bool CheckAutoText);
  int AddSlideImage(const QString& FileName);
  // -1 (and no message) for an index outside 0 .. CountSlides-1 or a missing file.
  int InsertSlide(int Index, const QString& FileName);
  // -1 for no slide or an index outside 0 .. CountSlides; the slide then stays the caller's
  // (it is handed back through Slide).
  int InsertSlide(int Index, std::unique_ptr<TSlide>& Slide);
  bool DeleteSlide(int Index);
  void MoveSlide(int OldIndex, int NewIndex);
  void ClearSlides();
  // Takes the slide order from the storyboard's frames after a drag.
  void UpdateFromTimeLine();
  // Frame Index gets a new thumbnail, its flags and its transition cell.
  void RepaintSlideVideoLine(int Index, bool RepaintEffect);
  void UpdatePictureInSlides(const QString& PictureName);
  void StretchAllSlides(bool IgnoreUserPositions);
  void FitAllSlides();
  // Rescales captions and placed photos to the new canvas height.
  void SetScreenProportion(TScreenProportion Value);
  void ApplyThemeOnAllSlides();
  void NewProject();

  // Music tracks, with the storyboard's music bar kept in step.
  int AddTrack(std::unique_ptr<TMusicTrack>& Track);
  int AddTrack(const QString& FileName, TBassPlayer& BassPlayer);
  bool InsertTrack(int Index, std::unique_ptr<TMusicTrack>& Track);
  bool DeleteTrack(int Index);
  bool DuplicateTrack(int Index);
  // False for an index outside 0 .. count-1 (either of them).
  bool MoveTrack(int OldIndex, int NewIndex);
  void ClearMusic();
  // The start time of slide ToSlide (clamped to the count); the whole show for a negative one.
  int GetDurationShow(int ToSlide) const;
  void SyncMusic();
  void SetDefaultTimeOnAllSlides();
  void SetDefaultEffectTimeOnAllSlides();

  // The project text (root "VarnettProject"): written UTF-16LE with a byte-order mark and CR LF
  // after every line. A failed save shows MSG_ERROR_WRITE and leaves the old file, FileProject
  // and Modified alone.
  bool SaveToFile(const QString& FileName);
  void SaveToStream(QIODevice& Stream, const QString& Folder, TShowModeXML Mode) const;
  void SaveToText(QString& Text, const QString& Folder, TShowModeXML Mode) const;
  // Empty on success, else the message to show. A failed load leaves the open project as it
  // was; a cancelled one leaves the empty project.
  QString LoadFromFile(const QString& FileName);
  // Throw EProjectFormatError for a text that is not a project, before anything changes.
  void LoadFromStream(QIODevice& Stream, const QString& Folder, TShowModeXML Mode);
  void LoadFromText(const QString& Text, const QString& Folder, TShowModeXML Mode);
  // Takes over the project of Other (its slides and tracks move here) as a load does, making
  // the storyboard's items; Other is left without slides.
  void TakeProject(TSlideShow& Other) { TakeProjectFrom(Other); }
  static const TShowFieldTable<TSlideShow>& SettingsFields();
  void ReadSettings(const TElementDocXML* Element, const QString& Folder);
  void ReadSlide(const TElementDocXML* Element, const QString& Folder, TShowModeXML Mode);
  void ReadMusicTrack(const TElementDocXML* Element, const QString& Folder, TShowModeXML Mode);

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
  // The clock a load reads to space its event passes; the system clock when null (borrowed).
  const IClock* LoadClock = nullptr;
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
  // A slide joining the show: numbered, the themed rule, the show's default effects.
  void AdoptSlide(TSlide& Slide);
  // The themed rule applies while a frame is set that does not allow every transition.
  bool ThemeRestrictsTransitions() const { return !ThemeName().isEmpty() && !Theme.AllEffectsUsed; }
  // Takes over a project read into a temporary show, then makes the storyboard's items; their
  // thumbnails follow in the background.
  void TakeProjectFrom(TSlideShow& Other);
  // LoadFromText's steps after the text was checked, with Parse filling the document.
  void ReadProject(const std::function<bool(TSimploXML&)>& Parse, const QString& Folder, TShowModeXML Mode);
  void Renumber(int From);
  // The thumbnail and frame of slide Index, put into the storyboard at Index.
  void MakeFrame(int Index);
  // Background thumbnails for every slide (the frames show their placeholder until then);
  // Forget drops the pending one of a slide drawn here or gone.
  void StartThumbnails();
  void ForgetThumbnail(const TSlide& Slide);

  // Last, so it goes first: its workers are joined before the slides go.
  std::unique_ptr<TSlideThumbnailer> FThumbnailer;

 public:
  // Slides whose storyboard picture is still being made in the background.
  int PendingThumbnails() const;
  // The background thumbnail filler, made on first use.
  TSlideThumbnailer& Thumbnails();
  // Ends the filler and joins its threads (the window goes); cells left keep their placeholder.
  void StopThumbnails();
};

// The error of a text that is not a project; its message is MSG_BAD_PROJECT_FORMAT.
class EProjectFormatError : public std::runtime_error {
 public:
  EProjectFormatError();
};

// The error of a project text cut short (its root never closed); its message is
// MSG_PROJECT_DAMAGED.
class EProjectDamagedError : public std::runtime_error {
 public:
  EProjectDamagedError();
};

// Project files larger than this are refused before they are read. Reading takes about seven
// times the file's size in memory; a project of 16,000 slides, each with a photo, a caption and
// effects, is 43 MiB, so 256 MiB is far above any real project and still readable.
inline constexpr int64_t kProjectFileLimit = int64_t(256) << 20;

// A new slide equal to Slide (through its XML, no folder), with its Parent but not in its show.
std::unique_ptr<TSlide> DuplicateSlide(const TSlide* Slide);
// Dest takes Source's values and copies of its objects after its own.
void CopySlide(const TSlide* Source, TSlide* Dest);

// The storyboard frame of a slide (durations, transition cell, flags, name, thumbnail).
std::unique_ptr<TFrame> CreateTimelineFrame(TSlide* Slide, TSlideShow& Show, const TBitmap32& Bitmap);
// New thumbnails for every frame, with the progress dialog from three slides on.
void RepaintAllSlides(TSlideShow& Show, bool RepaintEffect);
// Value above 0 becomes the default display time of every slide; every photo takes the
// show's default effects.
void ApplyDefaultsToAllSlides(TSlideShow& Show, int Value);

// The process-wide show, the open project for the whole run (made on first use).
TSlideShow& SlideShow();

// The show's automatic caption.
void ResetAutoTextTemplate(TSlideShow& Show);
void ApplyAutoTextTemplate(const TSlideShow& Show, TTextObject* TextObject);
bool AllSlidesHaveAutoText(const TSlideShow& Show);

// An edited background for the slide: it replaces the slide's own (or, without one, stands
// beside the show's) when it shows something else or Force is set; otherwise it is dropped
// and the slide keeps following what it followed. True when it was taken.
bool ReplaceSlideBackground(TSlide& Slide, const TSlideShow& Show, std::unique_ptr<TBackgroundObject> Bkgnd,
                            bool Force);
// The slide's photo object, added empty when it has none.
TImageObject& SlideImageObject(TSlide& Slide);
