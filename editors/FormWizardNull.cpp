/*
 * Runs a wizard that first asks for a kind of show (1 to 3) and keeps it in FKind, which steers
 * the later steps. Next and Back both go through WhichTabINneed, which asks a free function of the
 * same name for the move, carries it out and then refreshes the page. BuildTemporaryShow fills
 * FTemplateShow from the photos; CreateSlideShow applies the settings page to it and calls
 * FinishShow, after which face zoom may run on the open project. The radio buttons are read by
 * position, so their order is part of the logic.
 */
#include "editors/FormWizardNull.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/api/IMainForm.h"
#include "editors/FaceZoom.h"
#include "editors/FormFaceZoom.h"
#include "editors/RandomEffects.h"
#include "editors/WizardTitlePages.h"
#include "editors/faces/FaceDetector.h"
#include "foundation/AppData.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "platform/ui/WaitCursor.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"

namespace {

// The group must already have its layout, as AddGroup gives it. Adding the button there makes the
// group its parent, and radio buttons with one parent exclude each other, so each group holds its
// own single choice.
QRadioButton* AddChoice(QGroupBox* Group, const QString& Caption, const QString& Name, bool Checked) {
  auto* Button = new QRadioButton(Caption);
  Button->setObjectName(Name);
  Button->setChecked(Checked);
  Group->layout()->addWidget(Button);
  return Button;
}

QGroupBox* AddGroup(QLayout* Layout, const QString& Caption, const char* Name) {
  auto* Group = new QGroupBox(Caption);
  Group->setObjectName(QString::fromLatin1(Name));
  Group->setLayout(new QVBoxLayout);
  Layout->addWidget(Group);
  return Group;
}

// The number (1-based) of the first checked button, 0 for none.
template <size_t N>
int FirstChecked(const std::array<QRadioButton*, N>& Buttons) {
  for (size_t i = 0; i < N; ++i)
    if (Buttons[i]->isChecked()) return int(i) + 1;
  return 0;
}

}  // namespace

TFormWizardNull::TFormWizardNull(IMainForm& MainForm, TSlideShow& Show, QWidget* Parent)
    : TWizardPages(MainForm, Show, Parent), FRandom([](int n) { return Random(n); }) {
  setObjectName(QStringLiteral("FormWizardNull"));
  setWindowTitle(CAPTION_WIZ_FORM);
  FFolderTitle = DIR_SELECT_PHOTOS_LBL;
  FTitlePages = new TWizardTitlePages(Show, TAppDataManager(RegistryProductName).ApplicationDataPath(), this);
  FTitlePages->OnUpdatePage = [this] { UpdatePage(); };
  // Tells the title pages which of their two pages is current; 0 stands for neither.
  FTitlePages->ActivePage = [this] {
    const int Page = FPages->currentIndex();
    return Page == wpTitleSlide || Page == wpFinalSlide ? Page : 0;
  };
  // Pages are picked by index, so the order of adding must match the wp constants and kHeaders in
  // UpdatePage: kind, title, final, templates, images, music, settings.
  FPages->addWidget(MakeKindPage());
  FPages->addWidget(MakeSlidePage(TWizardTitlePages::kTitle, CheckBoxShowTitleSlide));
  FPages->addWidget(MakeSlidePage(TWizardTitlePages::kFinal, CheckBoxFinalSlide));
  // Each page reads its template the first time it is shown.
  connect(FPages, &QStackedWidget::currentChanged, this, [this](int Page) {
    // Runs inside setCurrentIndex, so these calls are done before the UpdatePage that ends the
    // step.
    if (Page == wpTitleSlide) FTitlePages->PageTitleSlideShow();
    if (Page == wpFinalSlide) FTitlePages->PageFinalSlideShow();
  });
  FPages->addWidget(MakeTemplatesPage());
  FPages->addWidget(MakeImagesPage());
  FPages->addWidget(MakeMusicPage());
  FPages->addWidget(MakeSettingsPage());
  AddBottomButtons();
  FPageWithoutTemplates = wpTitleSlide;
  FPages->setCurrentIndex(wpSelectType);
  UpdatePage();
  // UpdatePage stops after the header while FKind is 0, so the buttons are hidden here; ChooseKind
  // shows them.
  ButtonNext->hide();
  ButtonBack->hide();
  LocalizeForm(this, QStringLiteral("TFormWizardNull"));
}

TFormWizardNull::~TFormWizardNull() = default;

QWidget* TFormWizardNull::MakeKindPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("SelectTypeNull"));
  auto* Column = new QVBoxLayout(Page);
  const auto Add = [&](const char* Name, const QString& Caption, const QString& Hint, int Kind) {
    auto* Button = new QCommandLinkButton(Caption, Hint);
    Button->setObjectName(QString::fromLatin1(Name));
    Column->addWidget(Button);
    // Kind is captured by value because the handler outlives this function; it is the number that
    // FKind later holds.
    connect(Button, &QCommandLinkButton::clicked, this, [this, Kind] { ChooseKind(Kind); });
    return Button;
  };
  ButtonSave1 = Add("ButtonSave1", QStringLiteral("Авторское слайд-шоу"),
                    QStringLiteral("Создавайте слайд-шоу с уникальными настройками"), 1);
  ButtonSave2 = Add("ButtonSave2", QStringLiteral("Слайд-шоу по шаблону"),
                    QStringLiteral("Выбирайте один из готовых шаблонов"), 2);
  ButtonSave3 = Add("ButtonSave3", QStringLiteral("Быстрое слайд-шоу "),
                    QStringLiteral("Эффектное слайд-шоу с типовыми эффектами"), 3);
  Column->addStretch(1);
  return Page;
}

// Box refers to a member of the wizard: this is how CheckBoxShowTitleSlide and CheckBoxFinalSlide
// get set, and BuildTemporaryShow and the effects range depend on them later.
QWidget* TFormWizardNull::MakeSlidePage(int Page, QCheckBox*& Box) {
  QWidget* Widget = FTitlePages->Page(Page, FPages);
  Box = FTitlePages->Controls(Page).UseBox;
  return Widget;
}

QWidget* TFormWizardNull::MakeSettingsPage() {
  auto* Page = new QWidget;
  Page->setObjectName(QStringLiteral("PageSettingShow"));
  auto* Grid = new QHBoxLayout(Page);
  auto* Left = new QVBoxLayout;
  auto* Right = new QVBoxLayout;
  Grid->addLayout(Left);
  Grid->addLayout(Right);
  QGroupBox* Effects = AddGroup(Left, QStringLiteral("Эффекты:"), "GroupEffects1");
  const QString EffectNames[] = {QStringLiteral("Не использовать эффекты"), QStringLiteral("Случайные эффекты"),
                                 QStringLiteral("Приближение/отдаление и панорамы"),
                                 QStringLiteral("Только художественные эффекты"),
                                 QStringLiteral("Эффекты приближения лиц")};
  // Position plus one is the number CreateSlideShow switches on, so captions and cases must move
  // together. The third is ticked at first, giving 3 and the panorama presets.
  for (int i = 0; i < 5; ++i)
    RBSEff[size_t(i)] = AddChoice(Effects, EffectNames[i], QStringLiteral("RBSEff%1").arg(i + 1), i == 2);
  QGroupBox* Speed = AddGroup(Left, QStringLiteral("Темп (скорость) слайд-шоу:"), "GroupSpeed");
  const QString SpeedNames[] = {QStringLiteral("Очень быстрый"), QStringLiteral("Быстрый"), QStringLiteral("Умеренный"),
                                QStringLiteral("Нормальный"), QStringLiteral("Медленный")};
  for (int i = 0; i < 5; ++i)
    RBSSpeed[size_t(i)] = AddChoice(Speed, SpeedNames[i], QStringLiteral("RBSSpeed%1").arg(i + 1), i == 3);
  QGroupBox* Align = AddGroup(Right, QStringLiteral("Положение фото:"), "sGroupAlign");
  RadioFit1 = AddChoice(Align, QStringLiteral("Уместить фото на экране"), QStringLiteral("RadioFit1"), true);
  RadioFit2 = AddChoice(Align, QStringLiteral("Растянуть фото на весь экран"), QStringLiteral("RadioFit2"), false);
  QGroupBox* Trans = AddGroup(Right, QStringLiteral("Переходы:"), "sGroupTransitions");
  const QString TransNames[] = {QStringLiteral("Использовать все возможные"), QStringLiteral("Только растворение"),
                                QStringLiteral("Только градиентные")};
  for (int i = 0; i < 3; ++i)
    RadioTrans[size_t(i)] = AddChoice(Trans, TransNames[i], QStringLiteral("RadioTrans%1").arg(i + 1), i == 0);
  Right->addStretch(1);
  return Page;
}

void TFormWizardNull::ChooseKind(int Kind) {
  // Set first, as both the choice of the move and UpdatePage depend on it. The buttons are shown
  // last, since UpdatePage hides them on the kind page.
  FKind = Kind;
  WhichTabINneed(true);
  ButtonNext->show();
  ButtonBack->show();
}

void TFormWizardNull::ButtonNextClick() {
  ButtonNext->setEnabled(false);
  WhichTabINneed(true);
}

void TFormWizardNull::ButtonBackClick() { WhichTabINneed(false); }

int TFormWizardNull::WhichTabINneed(bool ForwardButton) {
  // Whatever the step did, the page is refreshed and a music preview stops.
  struct TAfterStep {
    TFormWizardNull& W;
    ~TAfterStep() {
      W.UpdatePage();
      W.ClosePlayer();
    }
  } After{*this};
  // The leading colons pick the free function; without them the name would mean this method. It
  // returns the move, which the switch below carries out.
  const TWizardMove Move = ::WhichTabINneed(FKind, FPages->currentIndex(), ForwardButton);
  switch (Move.Step) {
    case TWizardStep::Page:
      FPages->setCurrentIndex(Move.Page);
      break;
    case TWizardStep::PhotoStep:
      LeavePhotoPage(wpMusic);
      break;
    case TWizardStep::Build:
      CreateSlideShow();
      break;
    case TWizardStep::None:
      break;
  }
  return 0;
}

void TFormWizardNull::UpdatePage() {
  const TUpdating Updating(UpdatingComponents);
  const int Page = FPages->currentIndex();
  static const QString* const kHeaders[] = {&CAPTION_WIZ_PAGE_01, &CAPTION_WIZ_PAGE_02, &CAPTION_WIZ_PAGE_03,
                                            &CAPTION_WIZ_PAGE_1,  &CAPTION_WIZ_PAGE_2,  &CAPTION_WIZ_PAGE_3,
                                            &CAPTION_WIZ_PAGE_06};
  SetHeader(*kHeaders[Page]);
  if (!ButtonNext || FKind == 0) return;
  if (Page == wpSelectType) {
    ButtonBack->setEnabled(false);
    ButtonNext->hide();
    ButtonBack->hide();
    return;
  }
  // Tested before the lines below, so the last page keeps Back enabled even without templates.
  const bool Finish = Page == WizardLastPage(FKind);
  if (Finish) {
    SetNextButton(true, true);
    ButtonBack->setEnabled(true);
    return;
  }
  ButtonBack->setEnabled(Page == wpTemplates || FUsingTemplates);
  // Of the pages that get this far, only the photo page can hold the user back: with 0 photos this
  // passes false, elsewhere true.
  SetNextButton(false, Page != wpImages || PhotoCount() > 0);
  if (Page == wpTemplates) PanelInfo1->setVisible(FTemplates.isEmpty());
  if (Page == wpImages) UpdatePhotoButtons();
}

int TFormWizardNull::GetSlideSpeedSetting() const { return SlideSpeedSetting(FirstChecked(RBSSpeed)); }
int TFormWizardNull::GetTransSpeedSetting() const { return TransSpeedSetting(FirstChecked(RBSSpeed)); }
int TFormWizardNull::GetSettingEffect() const { return FirstChecked(RBSEff); }

void TFormWizardNull::SaveWizardSlide(int Index, int Kind) {
  FTitlePages->SaveWizardSlide(*FTemplateShow, Index, Kind);
}

bool TFormWizardNull::BuildTemporaryShow() {
  // Kinds 2 and 3 take the photos alone; title and final slides belong to kind 1.
  if (FKind != 1)
    return BuildFromPhotos(true, [this](const QStringList& Files) {
      for (const QString& File : Files) FTemplateShow->AddSlideImage(File);
    });
  const QString Template = FActiveTemplate;
  FActiveTemplate.clear();  // an author's show is never poured into a template
  // Slides are appended in the order title, photos, final: in an empty show, 10 photos with both
  // boxes ticked make 12 slides, the photos at indexes 1 to 10. AddSlide takes over the new slide,
  // and the index it returns tells SaveWizardSlide which one to fill.
  const bool Built = BuildFromPhotos(true, [this](const QStringList& Files) {
    if (CheckBoxShowTitleSlide->isChecked())
      SaveWizardSlide(FTemplateShow->AddSlide(std::make_unique<TSlide>(), false), 1);
    for (const QString& File : Files) FTemplateShow->AddSlideImage(File);
    if (CheckBoxFinalSlide->isChecked()) SaveWizardSlide(FTemplateShow->AddSlide(std::make_unique<TSlide>(), false), 2);
  });
  // Put back so that the user's choice of template survives for a later build of another kind.
  FActiveTemplate = Template;
  return Built;
}

void TFormWizardNull::ApplyEffects(const QString& PresetsFile, TSlideRange Range) {
  try {
    ApplyRandomEffects(*FTemplateShow, PresetsFile, Range.First, Range.Last, FRandom);
  } catch (const std::exception&) {
    // The show goes on without effects.
  }
}

void TFormWizardNull::CreateSlideShow() {
  TWaitCursor Wait;
  TSlideShow& Temp = *FTemplateShow;
  // FTemplateShow must have been built by now. The two boxes are the same ones BuildTemporaryShow
  // read for kind 1, so they must not change between the build and this step.
  const TSlideRange Range =
      WizardEffectsRange(Temp.CountSlides(), CheckBoxShowTitleSlide->isChecked(), CheckBoxFinalSlide->isChecked());
  if (FKind == 1) {
    // The pace as the new show's defaults: slides added with -1 follow them.
    Temp.DefaultInterval = GetSlideSpeedSetting();
    Temp.DefaultEffectInterval = GetTransSpeedSetting();
    switch (GetSettingEffect()) {
      case 2:
        ApplyEffects(EffectsPresetsFile(), Range);
        break;
      case 3:
        ApplyEffects(PanoramPresetsFile(), Range);
        break;
      case 4:
        ApplyEffects(CreativPresetsFile(), Range);
        break;
      // Choices 1 and 5 end here: 1 wants no effects, and 5 waits for the callback given to
      // FinishShow below.
      default:
        break;
    }
    // Indexes count from 0 here, so these are the second and third buttons; with the first one the
    // transitions stay as the steps above left them.
    if (RadioTrans[1]->isChecked()) ApplyOneTransition(Temp);
    if (RadioTrans[2]->isChecked()) ApplyGradientTransition(Temp, FRandom);
    if (RadioFit1->isChecked()) Temp.FitAllSlides();
    if (RadioFit2->isChecked()) Temp.StretchAllSlides(true);
  } else if (FKind == 3) {
    // The whole show, as this kind gets no title or final slide: 8 slides give 0 to 7, both ends
    // included.
    ApplyEffects(EffectsPresetsFile(), TSlideRange{0, Temp.CountSlides() - 1});
  }
  // Face zoom works on the loaded open project, so a finish that loaded nothing skips it.
  FinishShow([this] {
    if (FKind == 1 && GetSettingEffect() == 5) ApplyZoomFaseSEnd();
  });
}

void TFormWizardNull::ApplyZoomFaseSEnd() {
  // Counted again, because face zoom runs on FShow and not on the temporary show.
  const TSlideRange Range =
      WizardEffectsRange(FShow.CountSlides(), CheckBoxShowTitleSlide->isChecked(), CheckBoxFinalSlide->isChecked());
  TFormFaceZoom Options(this);
  // On cancel the finished show stays without zoom.
  if (UiService().RunModal(&Options) != QDialog::Accepted) return;
  hide();
  TFaceZoomOptions Run;
  Run.AllSlide = fzmRange;
  Run.StartIdx = Range.First;
  Run.EndIdx = Range.Last;
  QString Stored;
  try {
    // The dialog stored the clicked button under this key, so the strength comes back through the
    // settings; the check box below is read directly.
    Stored = ReadUserSetting(QStringLiteral("ZoomFace"));
  } catch (const std::exception&) {
    // Unreadable settings: the main window's strength stands.
  }
  Run.ZoomPercent = ZoomFaceStrength(Stored, FMainForm.SmallZoom());
  Run.RaiseSlideTimes = Options.CkeckBoxTimeSlide->isChecked();
  // A detector already set is used as it is. Otherwise one is created once and owned by
  // FOwnDetector, while FaceDetector only points at it.
  if (!FaceDetector) {
    if (!FOwnDetector) FOwnDetector = CreateCascadeFaceDetector();
    FaceDetector = FOwnDetector.get();
  }
  TWaitCursor Wait;
  const TFaceZoomReport Report =
      ApplyZoomFaces(FShow, Run, FaceDetector, FMainForm.BlackFaceList(), FShow.ProgressForm);
  // A raised default slide time lengthens the project the main window shows.
  if (Report.IntervalRaised) FMainForm.UpdateDurationProject(true);
  // The slides done before an error keep their zoom; the user learns why the rest have none.
  if (!Report.Error.isEmpty()) ShowMessageBox(Report.Error, MB_OK | MB_ICONERROR);
}
