#pragma once
// What both slideshow wizards decide without widgets: the page sequence of the new-slideshow
// wizard, the pace and effects range of the settings page, the transitions applied to a whole
// new show, the photo and template look-ups, and the hand-over of the finished temporary project
// to the open one.

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <vector>

#include "audio/SoundParams.h"

class IMainForm;
class TSlideShow;

// Pages of the new-slideshow wizard.
enum TWizardNullPage {
  wpSelectType = 0,
  wpTitleSlide = 1,
  wpFinalSlide = 2,
  wpTemplates = 3,
  wpImages = 4,
  wpMusic = 5,
  wpSettings = 6,
};

// One step of the page sequence: stay, show a page, leave the photo page (build the temporary
// project, then the music page) or build the show.
enum class TWizardStep { None, Page, PhotoStep, Build };
struct TWizardMove {
  TWizardStep Step = TWizardStep::None;
  int Page = -1;  // for Page
  friend bool operator==(const TWizardMove&, const TWizardMove&) = default;
};
// Kind 1 author's show, 2 show by template, 3 quick show.
TWizardMove WhichTabINneed(int Kind, int Page, bool Forward);
// The last page of a kind (the one carrying the finish), -1 for no kind.
int WizardLastPage(int Kind);

// The pace choices 1 ("very fast") .. 5 ("slow"); 0 for none, giving 0.
int SlideSpeedSetting(int Pace);
int TransSpeedSetting(int Pace);

// The slides the effects of the new show cover: the title and final slides left out, the whole
// show when that leaves nothing.
struct TSlideRange {
  int First = 0;
  int Last = -1;
  friend bool operator==(const TSlideRange&, const TSlideRange&) = default;
};
TSlideRange WizardEffectsRange(int Count, bool TitleSlide, bool FinalSlide);

// Every slide on the dissolve, or on the mask transition with a mask drawn per slide by
// Random(n) (0 .. n-1) from the gradient list.
void ApplyOneTransition(TSlideShow& Show);
void ApplyGradientTransition(TSlideShow& Show, const std::function<int(int)>& Random);

// The pictures directly in Folder (extension in any case among the picture extensions), in
// natural order.
QStringList PicturesInFolder(const QString& Folder);

// The template categories of the gallery, "All" first.
QStringList WizardTemplateCategories();
// The whole-show template files (".template", sub-folders included) of Category (0 every
// category, 1 .. 7 one), under the program folder's templates, then under DataFolder's; each
// root's in natural order.
QStringList FindWizardTemplates(const QString& DataFolder, int Category);

// The play mode and tracks of the music page.
struct TWizardMusic {
  bool RandomMusic = false;
  bool RepeatMusic = false;
  bool BeginPlayMusic = false;
  bool FaderEnabled = true;
  double FaderIn = 3;  // seconds
  double FaderOut = 3;
  bool SyncMusic = false;
  std::vector<TSoundParams> Tracks;
};
// Sum of the tracks' trimmed lengths, ms.
int64_t WizardMusicTotal(const std::vector<TSoundParams>& Tracks);

// "Kind: message" for an error, the kind readable.
QString ExceptionClassName(const std::exception& E);
// MSG_ERROR_READ, a line break, "!", the error's kind, ": " and its message.
QString WizardErrorText(const std::exception& E);

enum class THandOverResult { Loaded, NothingLoaded, Failed };
// Puts the temporary project into the open Show: its text is read into a scratch show first and
// only a show with a slide replaces the open one; then the music, the main window's refresh,
// frame 0 and Modified. A failure (reported with WizardErrorText) or a show without slides
// leaves Show, its file name and Modified as they were.
THandOverResult HandOverShow(const TSlideShow& Temporary, TSlideShow& Show, IMainForm& MainForm,
                             const TWizardMusic& Music);
// Called inside the hand-over once the new project is in (tests raise from it).
void SetHandOverProbe(std::function<void()> Probe);
