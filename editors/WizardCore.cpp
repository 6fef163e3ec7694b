/*
 * Turns wizard choices into page moves, timings and transitions, then swaps the finished project
 * into the open show. Page order lives in one table that WhichTabINneed searches. HandOverShow
 * passes the temporary project through text into a scratch show, sets the open project aside in
 * TKeptProject, and moves the scratch one in before PutMusic and RefreshMainForm run. An exception
 * after the old project was set aside moves it back, so the order of those steps decides what can
 * be undone.
 */
#include "editors/WizardCore.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "app/api/IMainForm.h"
#include "controls/core/IStoryboard.h"
#include "controls/core/StoryboardItems.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/TypeName.h"
#include "platform/ui/UiService.h"
#include "show/NamedErrors.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"
#include "show/Transitions.h"

namespace {

// One page of one wizard kind, with the move for each direction. The pair Kind and Page is the
// key, so a pair must not be listed twice: the search stops at the first match.
struct TStepRow {
  int Kind, Page;
  TWizardMove Forward, Back;
};
constexpr TWizardMove PageMove(int Page) { return {TWizardStep::Page, Page}; }
// Carries wpMusic as its page although the step is PhotoStep, so the caller knows where to go once
// the temporary project is built.
constexpr TWizardMove kPhotoStep{TWizardStep::PhotoStep, wpMusic};
constexpr TWizardMove kBuild{TWizardStep::Build, -1};

// For example, kind 2 on wpImages goes forward to the photo step and back to wpTemplates. The
// first page gives the same target both ways, so a caller cannot tell from the move that nothing
// lies before it. The rows with kBuild must agree with WizardLastPage.
constexpr TStepRow kSteps[] = {
    {1, wpSelectType, PageMove(wpTitleSlide), PageMove(wpTitleSlide)},
    {1, wpTitleSlide, PageMove(wpFinalSlide), PageMove(wpSelectType)},
    {1, wpFinalSlide, PageMove(wpImages), PageMove(wpTitleSlide)},
    {1, wpImages, kPhotoStep, PageMove(wpFinalSlide)},
    {1, wpMusic, PageMove(wpSettings), PageMove(wpImages)},
    {1, wpSettings, kBuild, PageMove(wpMusic)},
    {2, wpSelectType, PageMove(wpTemplates), PageMove(wpTemplates)},
    {2, wpTemplates, PageMove(wpImages), PageMove(wpSelectType)},
    {2, wpImages, kPhotoStep, PageMove(wpTemplates)},
    {2, wpMusic, kBuild, PageMove(wpImages)},
    {3, wpSelectType, PageMove(wpImages), PageMove(wpImages)},
    {3, wpImages, kPhotoStep, PageMove(wpSelectType)},
    {3, wpMusic, kBuild, PageMove(wpImages)},
};

constexpr int kSlideSpeed[] = {1000, 2000, 3000, 5000, 8000};
constexpr int kTransSpeed[] = {500, 1000, 2000, 3000, 5000};

// The static inside the function gives one shared probe, and returning a reference lets
// SetHandOverProbe assign to it.
std::function<void()>& HandOverProbe() {
  static std::function<void()> Probe;
  return Probe;
}

// The open project as it was, kept while the new one goes in.
struct TKeptProject {
  // Filled by TakeProject; the file name and the Modified flag below are copied separately and put
  // back by hand on a rollback.
  TSlideShow Show;
  QString FileProject;
  bool Modified = false;
};

void PutMusic(TSlideShow& Show, IMainForm& MainForm, const TWizardMusic& Music) {
  Show.RandomMusic = Music.RandomMusic;
  Show.RepeatMusic = Music.RepeatMusic;
  Show.BeginPlayMusic = Music.BeginPlayMusic;
  Show.FaderEnabled = Music.FaderEnabled;
  // Seconds become thousandths: 2.5 gives 2500. Rounding keeps a product just under a whole number
  // from losing one.
  Show.FaderIn = int(std::lround(Music.FaderIn * 1000));
  Show.FaderOut = int(std::lround(Music.FaderOut * 1000));
  // Cleared first, so the wizard's tracks replace whatever the show held instead of following it.
  Show.ClearMusic();
  for (const TSoundParams& Params : Music.Tracks) {
    try {
      auto Track = std::make_unique<TMusicTrack>(&MainForm.TimeLine().TrackList());
      Track->FileName = Params.FileName;
      Track->Duration = Params.Duration;
      Track->CutBegin = Params.CutBegin;
      Track->CutEnd = Params.CutEnd;
      Show.AddTrack(Track);  // a missing file is reported by the model and left out
    } catch (const std::exception&) {
      // One track that cannot be taken leaves the others.
    }
  }
  // Runs after the loop, when the tracks are already in the show.
  if (Music.SyncMusic) Show.SyncMusic();
}

// Used after a successful hand-over and after a rollback, so the window follows whichever project
// ended up open. Frame 0 is selected only when the timeline has a frame.
void RefreshMainForm(IMainForm& MainForm) {
  MainForm.SetActivePage(0);
  MainForm.UpdateScreenProportions();
  MainForm.UpdateDurationProject(true);
  MainForm.UpdateNavigationButtons();
  MainForm.UpdateApplicationTitle();
  MainForm.UpdateFontBottomText();
  if (MainForm.TimeLine().FrameList().Count() > 0) MainForm.TimeLine().SelectFrame(0, true);
}

}  // namespace

// A pair that is not in the table, such as kind 3 on wpTemplates, gives the default move: step
// None, page -1.
TWizardMove WhichTabINneed(int Kind, int Page, bool Forward) {
  for (const TStepRow& Row : kSteps)
    if (Row.Kind == Kind && Row.Page == Page) return Forward ? Row.Forward : Row.Back;
  return {};
}

int WizardLastPage(int Kind) {
  switch (Kind) {
    case 1:
      return wpSettings;
    case 2:
    case 3:
      return wpMusic;
    default:
      return -1;
  }
}

// Pace 1 reads index 0 and pace 5 index 4; pace 2 gives 2000 here and 1000 for the transition.
int SlideSpeedSetting(int Pace) { return Pace >= 1 && Pace <= 5 ? kSlideSpeed[Pace - 1] : 0; }
int TransSpeedSetting(int Pace) { return Pace >= 1 && Pace <= 5 ? kTransSpeed[Pace - 1] : 0; }

// Ten slides with both title and final give 1 to 8. Two slides with both give 1 to 0, which is
// reversed, so the range becomes 0 to 1. No slides give 0 to -1, an empty range for a counting
// loop.
TSlideRange WizardEffectsRange(int Count, bool TitleSlide, bool FinalSlide) {
  TSlideRange Range{TitleSlide ? 1 : 0, FinalSlide ? Count - 2 : Count - 1};
  if (Range.Last < Range.First) Range = {0, Count - 1};
  return Range;
}

void ApplyOneTransition(TSlideShow& Show) {
  for (int i = 0; i < Show.CountSlides(); ++i) Show.SetEffect(i, TTransitionChoice{0, -1, false});
}

void ApplyGradientTransition(TSlideShow& Show, const std::function<int(int)>& Random) {
  const int n = int(GradientMaskList.size());
  for (int i = 0; i < Show.CountSlides(); ++i) {
    // The clamp keeps the index inside the list even if Random returns n itself.
    const int Draw = std::clamp(Random(n), 0, n - 1);
    // The list's number less one is what the choice takes, so an entry of 5 is passed as 4.
    Show.SetEffect(i, TTransitionChoice{kMaskTransition, GradientMaskList[size_t(Draw)] - 1, false});
  }
}

QStringList PicturesInFolder(const QString& Folder) {
  QStringList Files;
  // Hidden and system files are listed too; sub-folders are not entered. A folder that does not
  // exist gives an empty list.
  const QFileInfoList Entries = QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& Entry : Entries)
    if (ImageExtensions().contains(QLatin1Char('.') + Entry.suffix().toLower())) Files.append(Entry.filePath());
  std::sort(Files.begin(), Files.end(), [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
  return Files;
}

QStringList WizardTemplateCategories() {
  return {QStringLiteral("Все"),        QStringLiteral("Простые "),     QStringLiteral("Старинные"),
          QStringLiteral("Свадебные "), QStringLiteral("Путешествия "), QStringLiteral("Детские "),
          QStringLiteral("Модерн"),     QStringLiteral("Праздничные")};
}

QStringList FindWizardTemplates(const QString& DataFolder, int Category) {
  QStringList Result;
  for (const QString& Root : ShowTemplateRoots(DataFolder)) {
    // The category number is the sub-folder's name, so category 3 searches "3/" under the root,
    // while 0 searches the whole root. The root must already end in a slash.
    const QString Folder = Category > 0 ? Root + QString::number(Category) + QLatin1Char('/') : Root;
    if (!QFileInfo(Folder).isDir()) continue;
    QStringList Found;
    FindFilesByExt(Folder, Found, {QStringLiteral(".template")}, true);
    // Sorted before being appended, so the templates of one root stay together and the order of
    // the roots is kept.
    std::sort(Found.begin(), Found.end(), [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
    Result += Found;
  }
  return Result;
}

int64_t WizardMusicTotal(const std::vector<TSoundParams>& Tracks) {
  int64_t Total = 0;
  // A track cut from 5000 to 65000 adds 60000, whatever its full duration.
  for (const TSoundParams& Track : Tracks) Total += Track.CutEnd - Track.CutBegin;
  return Total;
}

QString ExceptionClassName(const std::exception& E) {
  if (const auto* Named = dynamic_cast<const ENamedError*>(&E)) return Named->ClassName();
  // typeid on a reference to a polymorphic class gives the thrown object's real type, not
  // std::exception.
  return ReadableTypeName(typeid(E));
}

QString WizardErrorText(const std::exception& E) {
  return MSG_ERROR_READ + QStringLiteral("\r\n!") + ExceptionClassName(E) + QStringLiteral(": ") +
         QString::fromUtf8(E.what());
}

void SetHandOverProbe(std::function<void()> Probe) { HandOverProbe() = std::move(Probe); }

THandOverResult HandOverShow(const TSlideShow& Temporary, TSlideShow& Show, IMainForm& MainForm,
                             const TWizardMusic& Music) {
  // Declared outside the try so the handler can see it. While it is null the open show has not
  // been touched and needs no rollback.
  std::unique_ptr<TKeptProject> Kept;
  try {
    QString Text;
    Temporary.SaveToText(Text, QString(), smxFileProject);
    if (Text.isEmpty()) return THandOverResult::NothingLoaded;
    // A text that cannot be read, or one without slides, spoils only this scratch show.
    TSlideShow Scratch;
    Scratch.LoadFromText(Text, QString(), smxFileProject);
    if (Scratch.CountSlides() == 0) return THandOverResult::NothingLoaded;

    Kept = std::make_unique<TKeptProject>();
    Kept->FileProject = Show.FileProject;
    Kept->Modified = Show.Modified;
    IStoryboard* Board = Show.TimeLine;
    Show.TimeLine = nullptr;  // the kept project needs no storyboard items
    Kept->Show.TakeProject(Show);
    // The storyboard pointer is put back before the new project is taken, so Show is joined to its
    // timeline again when the content arrives.
    Show.TimeLine = Board;
    Show.TakeProject(Scratch);
    // The new show has no file yet; keeping the old name would tie it to the previous project's
    // file.
    Show.FileProject.clear();
    if (HandOverProbe()) HandOverProbe()();
    PutMusic(Show, MainForm, Music);
    RefreshMainForm(MainForm);
    Show.Modified = true;
    return THandOverResult::Loaded;
  } catch (const std::exception& E) {
    if (Kept) {
      // A second failure during the rollback is caught here so that the first error still reaches
      // the user.
      try {
        Show.TakeProject(Kept->Show);
        Show.FileProject = Kept->FileProject;
        Show.Modified = Kept->Modified;
        RefreshMainForm(MainForm);
      } catch (const std::exception&) {
        // The message below still tells what went wrong.
      }
    }
    ShowMessageBox(WizardErrorText(E), MB_OK | MB_ICONINFORMATION);
    return THandOverResult::Failed;
  }
}
