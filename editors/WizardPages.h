#pragma once
// The pages both slideshow wizards carry: the gallery of whole-show templates, the photo grid
// and the music list with its play mode, over the wizard's temporary project. Each wizard adds
// its own pages, steps and page refresh.

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>
#include <memory>
#include <vector>

#include "audio/SoundParams.h"
#include "editors/WizardCore.h"
#include "show/ShowTemplates.h"

class IMainForm;
class TSlideShow;
class TThumbGrid;
class TBassPlayer;
class MusicListWidget;
class TFormCutMusic;

// The dialog results the wizards answer.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;

class TWizardPages : public QDialog {
  Q_OBJECT

 public:
  TWizardPages(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent);
  ~TWizardPages() override;

  // Fills the gallery (its page stays) or, without templates, starts on the page after it;
  // then the modal run. The dialog result.
  int ShowModalEx(bool ShowTemplates);
  // Escape and the title bar's close cancel, as the "Cancel" button does.
  void reject() override;

  // Gallery.
  void ListTemplates1Click(int Category);
  void ListTemplates2Click();
  void ClearTemplates();
  void FillTemplates(int Category);
  const QStringList& Templates() const { return FTemplates; }
  const TInfoTemplateDynArray& TemplatesInfo() const { return FTemplatesInfo; }
  // The preview of template Index at most 128 x 128; null where the folder has none.
  const QImage& TemplatePreview(int Index) const { return FTemplatesPreview[size_t(Index)]; }
  const QString& ActiveTemplate() const { return FActiveTemplate; }

  // Photo page.
  void ButtonAdd1Click();
  void ButtonAdd2Click();
  void ButtonDelClick();
  void ButtonClearClick();
  void ImageBrowserDblClick();
  // The photo grid's menu at At (global): its items follow the page's buttons.
  void PopupPhotoMenu(const QPoint& At);
  QMenu& PopupMenuImageBrowser() { return *FPopupMenuImageBrowser; }
  void AddPhotos(const QStringList& Files);
  QStringList Photos() const;
  int PhotoCount() const;
  TThumbGrid& ImageBrowser() { return *FImageBrowser; }

  // Music page.
  void AddMusicTrack(const TSoundParams& Track);
  void UpdateMusicTime();
  // Redraws the list's play and stop marks (a track ended); how often it was asked to.
  void RepaintMusicList();
  int MusicRepaints() const { return FMusicRepaints; }
  const std::vector<TSoundParams>& Tracks() const;
  MusicListWidget& MusicList() { return *FMusicList; }
  TWizardMusic MusicSettings() const;

  TSlideShow& TemplateShow() { return *FTemplateShow; }
  QStackedWidget& Pages() { return *FPages; }
  int ModalResult() const { return FModalResult; }
  virtual void UpdatePage() = 0;
  virtual bool BuildTemporaryShow() = 0;
  virtual void CreateSlideShow() = 0;
  virtual void ButtonNextClick() = 0;
  virtual void ButtonBackClick() = 0;

 protected:
  // The temporary project from the photos: the active template's when it exists, else a plain
  // show (the open project's proportion with KeepProportion). False (reported) on an error.
  bool BuildFromPhotos(bool KeepProportion, const std::function<void(const QStringList&)>& Fill);
  // The build's hand-over; the dialog result follows it (OK closes, None keeps the wizard).
  // AfterLoad runs once the open project holds the new show, before the wizard closes.
  void FinishShow(const std::function<void()>& AfterLoad = {});
  // Leaving the photo page forward: the temporary project, then the music page.
  bool LeavePhotoPage(int MusicPage);
  void SetNextButton(bool Finish, bool Enabled);
  void UpdatePhotoButtons();
  void SetHeader(const QString& Caption);
  // Stops a music preview (the shared player).
  void ClosePlayer();

  QWidget* MakeTemplatesPage();
  QWidget* MakeImagesPage();
  QWidget* MakeMusicPage();
  void AddBottomButtons();

  // UpdatingComponents while a page refresh runs, cleared also on an error.
  struct TUpdating {
    explicit TUpdating(bool& Flag) : FFlag(Flag) { FFlag = true; }
    ~TUpdating() { FFlag = false; }
    TUpdating(const TUpdating&) = delete;
    TUpdating& operator=(const TUpdating&) = delete;
    bool& FFlag;
  };

  IMainForm& FMainForm;
  TSlideShow& FShow;
  bool FUsingTemplates = true;
  QString FActiveTemplate;
  QStringList FTemplates;
  TInfoTemplateDynArray FTemplatesInfo;
  std::vector<QImage> FTemplatesPreview;
  std::unique_ptr<TSlideShow> FTemplateShow;
  bool UpdatingComponents = false;
  int FModalResult = mrNone;
  QString FFolderTitle;
  int FPageWithoutTemplates = 0;
  int FMusicRepaints = 0;

  QLabel* LabelPage = nullptr;
  QStackedWidget* FPages = nullptr;
  QPushButton* ButtonNext = nullptr;
  QPushButton* ButtonBack = nullptr;
  QPushButton* ButtonClose = nullptr;
  QListWidget* ListTemplates1 = nullptr;
  QListWidget* ListTemplates2 = nullptr;
  QLabel* PanelInfo1 = nullptr;
  TThumbGrid* FImageBrowser = nullptr;
  QPushButton* ButtonAdd1 = nullptr;
  QPushButton* ButtonAdd2 = nullptr;
  QPushButton* ButtonDel = nullptr;
  QPushButton* ButtonClear = nullptr;
  QPushButton* BtnPanelAddImg = nullptr;
  QMenu* FPopupMenuImageBrowser = nullptr;
  QAction* ItemAdd1 = nullptr;
  QAction* ItemAdd2 = nullptr;
  QAction* ItemDel = nullptr;
  QAction* ItemClear = nullptr;
  // The shared player, or one of the wizard's own when the main window lent none.
  std::unique_ptr<TBassPlayer> FOwnPlayer;
  MusicListWidget* FMusicList = nullptr;
  std::unique_ptr<TFormCutMusic> FCutMusic;
  QCheckBox* CheckRandom = nullptr;
  QCheckBox* CheckRepeat = nullptr;
  QCheckBox* CheckReplay = nullptr;
  QCheckBox* CheckFaders = nullptr;
  QDoubleSpinBox* EditFader1 = nullptr;
  QDoubleSpinBox* EditFader2 = nullptr;
};
