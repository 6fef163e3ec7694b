/*
 * Checks the main window from the outside: that its named controls, menus and actions exist, that
 * captions, shortcuts and sizes match the design, and that commands follow the state of the
 * project. Tests of the window build a harness, reach its parts by object name and act on its
 * form. Slides go straight into the shared SlideShow() project rather than through the window, so
 * a test that adds some builds its harness first, then selects a slide or asks for a refresh, and
 * reads the widgets last. Small helpers write gradient pictures as slide input and measure how
 * varied a screenshot is. The last test runs the same interface against a recording fake and
 * against the real window.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <map>
#include <set>

#include "app/CommandState.h"
#include "app/MainForm.h"
#include "app/MainLayout.h"
#include "app/ShellPictures.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/TestEnv.h"

namespace {

// Writes a 320 by 240 PNG into the test folder, blending diagonally from A to B, and returns its
// path for AddSlideImage. The blend gives a picture many colours, which a flat fill would not. A
// second call with the same name replaces the first file, so callers that need several pictures
// number them.
QString WritePicture(const QString& Name, QColor A, QColor B) {
  QImage I(320, 240, QImage::Format_RGB32);
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      // t runs from 0 at the top left, which is pure A, to (319 + 239) / 560, about 0.996, at the
      // bottom right, so B is approached but not quite reached. The cast to double matters:
      // integer division would give 0 at every pixel.
      const double t = double(x + y) / (I.width() + I.height());
      I.setPixelColor(x, y,
                      QColor::fromRgbF(A.redF() * (1 - t) + B.redF() * t, A.greenF() * (1 - t) + B.greenF() * t,
                                       A.blueF() * (1 - t) + B.blueF() * t));
    }
  const QString Path = testenv::TestDir() + QLatin1Char('/') + Name;
  I.save(Path, "PNG");
  return Path;
}

// The colours of a picture: how many there are and the share of the commonest.
std::pair<size_t, double> ColourSpread(const QImage& Shot) {
  // Keyed by pixel value, so the size of the map is the number of distinct colours. Three red
  // pixels and one blue one give {2, 0.75}.
  std::map<QRgb, int> Counts;
  // In RGB32 the alpha byte reads as opaque for every pixel, so two pixels that differ in nothing
  // but alpha count as one colour.
  const QImage I = Shot.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) ++Counts[I.pixel(x, y)];
  int Most = 0;
  for (const auto& [c, n] : Counts) Most = std::max(Most, n);
  // A null image gives a count of 0 and a share of 0.0 / 0, which is NaN. Comparisons with NaN are
  // false, so the smoke test's upper limit on the share would fail too, not pass by accident.
  return {Counts.size(), double(Most) / (I.width() * I.height())};
}

// Does nothing unless the variable is set, so ordinary runs leave no screenshots. The folder it
// names has to exist already, because QImage::save does not create one, and the result of the save
// does not affect the test.
void SaveShot(const QImage& Shot, const QString& Name) {
  const QByteArray Dir = qgetenv("VARNETT_SCREENSHOTS");
  if (!Dir.isEmpty()) Shot.save(QString::fromLocal8Bit(Dir) + QLatin1Char('/') + Name);
}

TEST(MainForm, EveryNamedComponentExists) {
  TMainFormHarness H;
  // These names are an interface: the other tests find the controls by the same strings, so
  // renaming an object means changing it here as well. EXPECT is used in the loops so that one run
  // reports all the missing names, each printed with its failure.
  const QStringList Widgets = {"StatusBar",
                               "TimeLine",
                               "MainPanel",
                               "SplitterLeft",
                               "PanelRight",
                               "PageControl1",
                               "TabSheet1",
                               "TabSheet2",
                               "PageTemplates",
                               "TabSheet5",
                               "TabSheet4",
                               "PanelPlayerTop",
                               "ButtonProportions",
                               "ButtonStretch",
                               "SettingsButton",
                               "PanelOpenGL",
                               "Image32Preview",
                               "PanelLoading",
                               "PanelPlayerBottom",
                               "ButtonPlay",
                               "ButtonStop",
                               "ButtonFullscreen",
                               "LabelTime",
                               "ImageTimeBg",
                               "ButtonEditSlideBig",
                               "ImagePlayerBgFront",
                               "ImageLogoEn",
                               "ImageLogoRus",
                               "ImageAddedImage",
                               "ButtonEditSlideBigEn",
                               "Image32TimeLine1",
                               "ShellPanel",
                               "ShellTreeView1",
                               "FavoritesButton",
                               "Splitter1",
                               "Panel1",
                               "ImageBrowser",
                               "ImageBrowserPanel",
                               "BackButton",
                               "NextButton",
                               "EditSlidesPanel",
                               "AddButton",
                               "DeleteButton",
                               "AddAllButton",
                               "DelAllButton",
                               "Panel2",
                               "EffectsButton1",
                               "EffectsButton2",
                               "EffectsButton3",
                               "EffectPages",
                               "EffectBrowser1",
                               "EffectBrowser2",
                               "EffectBrowser3",
                               "EffectsPanel",
                               "ApplyEffectButton",
                               "ButtonRandomTransitions",
                               "PanelTemplates1",
                               "ButtonSavers1",
                               "ButtonSavers2",
                               "ButtonSavers3",
                               "BrowserTemplates",
                               "LabelEmptyTemplates",
                               "PanelTemplates2",
                               "AddTemplateButton",
                               "NewTemplateButton",
                               "EditTemplateButton",
                               "DeleteTemplatelButton",
                               "Panel8",
                               "ThemesBox",
                               "ThemesBrowser",
                               "Panel10",
                               "ApplyThemeButton",
                               "DeleteThemeButton",
                               "ButtonSave1",
                               "ButtonSave2",
                               "ButtonSave3",
                               "ButtonSave4",
                               "MainMenu"};
  for (const QString& N : Widgets) EXPECT_NE(H.Find<QWidget>(N), nullptr) << N.toStdString();
  const QStringList Menus = {"MenuFile",           "MenuEdit",         "MenuProject",      "MenuSlide",
                             "MenuSettings",       "MenuHelp",         "ItemOldProjects",  "ItemLanguage",
                             "VideoLinePopupMenu", "EditItem1",        "TimeDelayItem1",   "EffectDelayItem1",
                             "TimeDelayItem2",     "EffectDelayItem2", "ImageBrowserMenu", "FavoritesMenu",
                             "PopupMenuMusic"};
  for (const QString& N : Menus) EXPECT_NE(H.Find<QMenu>(N), nullptr) << N.toStdString();
  // Every name of the state table is a control or an item.
  for (const QString& N : NavigationStateNames()) EXPECT_TRUE(H.Find<QWidget>(N) || H.Action(N)) << N.toStdString();
  // Numbered runs are sampled, not listed in full: OldProjectItem1 and OldProjectItem10 stand for
  // those between them, as do LangItem0 and LangItem7.
  const QStringList Items = {"ItemNewProject",
                             "ItemTemplateProject",
                             "ItemMasterSlideShowNull",
                             "ItemOpenProject",
                             "OldProjectItem1",
                             "OldProjectItem10",
                             "ItemAddTemplate",
                             "ItemClose",
                             "ItemClearApp",
                             "LangItem0",
                             "LangItem7",
                             "ItemShowStartForm",
                             "TimeDelay1",
                             "TimeDelay5",
                             "N110",
                             "N210",
                             "N310",
                             "N42",
                             "N52",
                             "ClearEffectItem1",
                             "SetEffectItem1",
                             "AddImageItem1",
                             "ItemPasteEmpty2",
                             "SettingsFileItem",
                             "ItemMusicAdd",
                             "ItemMusicMove1",
                             "ItemMusicMove2"};
  for (const QString& N : Items) EXPECT_NE(H.Action(N), nullptr) << N.toStdString();
  // The loop above looks names up as plain QWidget, which accepts a widget of any class. These two
  // casts also pin the class: SelectEffect's test switches pages of EffectPages as a
  // QStackedWidget.
  EXPECT_TRUE(qobject_cast<QStackedWidget*>(H.Find<QWidget>("EffectPages")));
  EXPECT_TRUE(qobject_cast<QCommandLinkButton*>(H.Find<QWidget>("ButtonSave1")));
}

TEST(MainForm, DesignCaptionsShortcutsAndTabs) {
  TMainFormHarness H;
  auto* Tabs = H.Find<QTabWidget>("PageControl1");
  ASSERT_NE(Tabs, nullptr);
  // ASSERT, because the loop below reads tabs 0 to 4 and the comparison means nothing with another
  // number of tabs.
  ASSERT_EQ(Tabs->count(), 5);
  // The two trailing spaces belong to the expected captions; trimming them here or in the window
  // makes the comparison fail.
  const QStringList Captions = {"Фотографии  ", "Переходы  ", "Заставки  ", "Оформление  ", "Создать  "};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Tabs->tabText(i), Captions[i]);
  struct TCase {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
  };
  const TCase Cases[] = {{"ItemNewProject", "Новый проект", "Ctrl+N"},
                         {"ItemOpenProject", "Открыть проект", "Ctrl+O"},
                         {"ItemSaveProject", "Сохранить проект", "Ctrl+S"},
                         {"ItemSaveVideo", "Создать видео слайд-шоу", "F9"},
                         {"ItemSaveExe", "Создать EXE слайд-шоу", "F12"},
                         {"ItemClearSlides", "Очистить список слайдов", "Ctrl+Del"},
                         {"ItemViewFromSlide", "Просмотр с выделенного слайда", "Ctrl+F5"},
                         {"ItemSettings2", "Музыка проекта", "Ctrl+M"},
                         {"SettingsItem", "Настройки проекта", "Ctrl+P"},
                         {"ItemHelp", "Справочная система...", "F1"},
                         // Shared keys are only shown: the window-level action carries them.
                         {"MoveBeginItem2", "Переместить в начало\tCtrl+Home", ""},
                         {"AddImageItem2", "Добавить изображения\tIns", ""},
                         {"SelectAllItem", "Выделить все\tCtrl+A", ""},
                         {"DeleteFileItem", "Удалить\tDel", ""}};
  for (const TCase& C : Cases) {
    QAction* A = H.Action(C.Name);
    ASSERT_NE(A, nullptr) << C.Name;
    EXPECT_EQ(A->text(), QString::fromUtf8(C.Caption)) << C.Name;
    // toString gives the portable form of the sequence, such as "Ctrl+Del", so the table does not
    // depend on how the platform or the language spells its keys.
    EXPECT_EQ(A->shortcut().toString(), QString::fromLatin1(C.Shortcut)) << C.Name;
  }
  // The expected caption is computed from the project's current proportion, so a changed default
  // does not break this check; a button that fails to follow the project does.
  EXPECT_EQ(H.Find<QPushButton>("ButtonProportions")->text(), ProportionCaption(SlideShow().ScreenProportion));
  EXPECT_EQ(H.Form->minimumSize(), QSize(700, 580));
  EXPECT_EQ(H.Find<QWidget>("TimeLine")->height(), 203);
  EXPECT_EQ(H.Find<QWidget>("StatusBar")->height(), 20);
  EXPECT_EQ(H.Find<QWidget>("ButtonSave1")->size(), QSize(527, 70));
}

TEST(MainForm, NoShortcutIsAmbiguous) {
  TMainFormHarness H;
  // Maps each key sequence to the names of the actions that carry it. If two actions both held
  // Ctrl+S, its list would have two names and the check would print both. Qt triggers neither
  // action when a shortcut is ambiguous, so such a clash would silently disable the key.
  std::map<QString, QStringList> Owners;
  for (QAction* A : H.Form->findChildren<QAction*>())
    for (const QKeySequence& K : A->shortcuts()) Owners[K.toString()] << A->objectName();
  for (const auto& [Key, Names] : Owners)
    EXPECT_EQ(Names.size(), 1) << Key.toStdString() << ": " << Names.join(',').toStdString();
  // The shared keys have their one window-level action each.
  for (const char* K : {"Ctrl+Home", "Ctrl+End", "Ins", "Del", "Ctrl+A"}) EXPECT_EQ(Owners[K].size(), 1) << K;
}

TEST(MainForm, SharedKeysPickTheirItemByContext) {
  struct TCase {
    TSharedKey Key;
    bool Browser, Track;
    const char* Target;
  };
  // The two flags are the context the key is pressed in, Browser first and Track second. The row
  // with both set shows the precedence for Ctrl+End: the track wins and ItemMusicMove2 is chosen.
  // Delete with Browser set goes to DeleteFileItem.
  const TCase Cases[] = {
      {TSharedKey::CtrlHome, false, false, "MoveBeginItem2"}, {TSharedKey::CtrlHome, false, true, "ItemMusicMove1"},
      {TSharedKey::CtrlEnd, false, false, "MoveEndItem2"},    {TSharedKey::CtrlEnd, true, true, "ItemMusicMove2"},
      {TSharedKey::Insert, false, false, "AddImageItem2"},    {TSharedKey::Insert, false, true, "ItemMusicAdd"},
      {TSharedKey::Delete, true, false, "DeleteFileItem"},    {TSharedKey::Delete, false, false, ""},
      {TSharedKey::CtrlA, true, false, "SelectAllItem"},      {TSharedKey::CtrlA, false, true, ""},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(SharedKeyTarget(C.Key, {C.Browser, C.Track}), QString::fromLatin1(C.Target)) << int(C.Key);

  // Through the window: Insert with no track selected triggers the picture-adding item.
  TMainFormHarness H;
  // The lambda runs inside trigger(), on the same thread, so the counter is up to date on the next
  // line. Expecting exactly 1 catches a key that is wired twice as well as one that is not wired
  // at all.
  int Added = 0;
  QObject::connect(H.Action("AddImageItem2"), &QAction::triggered, [&] { ++Added; });
  H.Action("KeyInsert")->trigger();
  EXPECT_EQ(Added, 1);
}

TEST(MainForm, EmptyProjectStates) {
  TMainFormHarness H;
  // With no slides, playing and making a video are disabled, while saving the project stays
  // enabled. A change to the state table that ties saving to the slide count would fail here.
  EXPECT_EQ(H.Find<QLabel>("StatusPanel0")->text(), CAPTION_COUNT_NULL);
  EXPECT_FALSE(H.Find<QWidget>("ButtonSave1")->isEnabled());
  EXPECT_FALSE(H.Action("ItemSaveVideo")->isEnabled());
  EXPECT_TRUE(H.Action("ItemSaveProject")->isEnabled());
  EXPECT_FALSE(H.Find<QWidget>("ButtonPlay")->isEnabled());
  EXPECT_EQ(H.Form->windowTitle(), SlideShow().ProjectName() + " - " + ProductName);
  EXPECT_EQ(H.Form->PreviewCode(), 0);
}

TEST(MainForm, SlidesEnableCommandsAndSelectionDrawsThePreview) {
  TMainFormHarness H;
  for (int i = 0; i < 3; ++i)
    ASSERT_GE(SlideShow().AddSlideImage(WritePicture(QStringLiteral("p%1.png").arg(i), Qt::red, Qt::blue)), 0);
  // The slides were added to the project directly, so the test asks the window to recompute its
  // enabled states and status text before reading them.
  H.Form->UpdateNavigationButtons();
  EXPECT_TRUE(H.Find<QWidget>("ButtonSave1")->isEnabled());
  EXPECT_TRUE(H.Find<QWidget>("ButtonPlay")->isEnabled());
  EXPECT_EQ(H.Find<QLabel>("StatusPanel0")->text(), "Всего слайдов 3");
  // The time line's selection and the window's slide are set by separate calls, both with indexes
  // from 0. The status text counts from 1, so index 1 of three slides reads as 2 of 3.
  H.Form->TimeLineWidget()->SelectFrame(1, false);
  H.Form->SelectSlide(1, true, false);
  // The 2 is a state code and not the slide's number: MainFormApi gets the same value after
  // selecting slide 0.
  EXPECT_EQ(H.Form->PreviewCode(), 2);
  EXPECT_EQ(H.Find<QLabel>("StatusPanel0")->text(), "Слайд: 2 из 3");
  EXPECT_TRUE(H.Find<QWidget>("ButtonFullscreen")->isEnabled());
  H.Form->SelectSlide(7, true, false);  // out of range: nothing happens
  EXPECT_EQ(H.Form->PreviewCode(), 2);
}

TEST(MainForm, SelectEffectPicksTheGalleryPage) {
  TMainFormHarness H;
  ASSERT_GE(SlideShow().AddSlideImage(WritePicture("a.png", Qt::green, Qt::black)), 0);
  auto* Pages = H.Find<QStackedWidget>("EffectPages");
  // Each of the three galleries gets 20 blank cells, so the highest item expected below, 11,
  // exists to be selected.
  for (int i = 0; i < 20; ++i)
    for (int g = 1; g <= 3; ++g) H.Find<TThumbGrid>(QStringLiteral("EffectBrowser%1").arg(g))->AppendItem({});
  H.Form->TimeLineWidget()->SelectFrame(0, false);
  TSlide* S = SlideShow().GetSlide(0);
  struct TCase {
    int Index, Mask;
    bool TwoPass;
    int Page, Item;
  };
  // A two-pass effect goes to page 2, one with a mask to page 1, and the rest to page 0. On page 1
  // the item is the mask, so effect 46 with mask 7 selects item 7. On page 2 effect 4 is item 4
  // but effect 12 is item 11, so the item there cannot be taken straight from the effect's index.
  const TCase Cases[] = {{12, -1, true, 2, 11}, {4, -1, true, 2, 4}, {46, 7, false, 1, 7}, {3, -1, false, 0, 3}};
  for (const TCase& C : Cases) {
    // One slide is reused for all the cases, so all three fields are set each time; a mask or
    // two-pass flag left from the case before would lead to the wrong page.
    S->SetEffectIndex(C.Index);
    S->EffectMask = C.Mask;
    S->Effect2Passes = C.TwoPass;
    H.Form->SelectEffect(true);
    EXPECT_EQ(H.Form->ActivePage(), 1);
    EXPECT_EQ(Pages->currentIndex(), C.Page);
    // Pages count from 0 and the browsers' names from 1, hence the + 1: page 2 holds
    // EffectBrowser3.
    EXPECT_EQ(H.Find<TThumbGrid>(QStringLiteral("EffectBrowser%1").arg(C.Page + 1))->SelectedItem(), C.Item);
  }
}

TEST(MainForm, MusicPopupEnablesByTrack) {
  TMainFormHarness H;
  // The items are read after the menu's about-to-show step, and ASSERT stops the test if that step
  // could not be run. With no track in the project, deleting and clearing are off and adding is
  // on.
  ASSERT_TRUE(H.AboutToShow("PopupMenuMusic"));
  EXPECT_FALSE(H.Action("ItemMusicDel")->isEnabled());
  EXPECT_FALSE(H.Action("ItemMusicClear")->isEnabled());
  EXPECT_TRUE(H.Action("ItemMusicAdd")->isEnabled());
}

TEST(MainForm, GalleriesFollowTheirWidth) {
  TMainFormHarness H;
  H.Form->PageControl1Resize();
  auto* G = H.Find<TThumbGrid>("ImageBrowser");
  // The expected layout is worked out from the width the gallery really has after the resize, so
  // the test holds for any window size. Reading the width before PageControl1Resize could compare
  // against an outdated layout.
  const TGalleryColumns Want = GalleryColumns(G->width(), H.Form->ScrollBarWidth(), 140);
  EXPECT_EQ(G->HorizBorder(), Want.Border);
  EXPECT_EQ(G->GridWidth(), Want.GridWidth);
  // These two browsers sit on different pages of the stack, so at least one of them is not
  // showing; its border has to match all the same.
  EXPECT_EQ(H.Find<TThumbGrid>("EffectBrowser3")->HorizBorder(), H.Find<TThumbGrid>("EffectBrowser1")->HorizBorder());
}

TEST(MainForm, ShellPicturesAreDrawnAndOverridable) {
  for (const QString& N : ShellPictureNames()) {
    const QImage I = DrawnShellPicture(N);
    ASSERT_FALSE(I.isNull()) << N.toStdString();
    // More than one colour means something was drawn: a blank or plainly filled picture has
    // exactly one.
    EXPECT_GT(ColourSpread(I).first, 1u) << N.toStdString();
  }
  EXPECT_EQ(DrawnShellPicture("Marker").size(), QSize(16, 16));
  EXPECT_TRUE(DrawnShellPicture("NoSuchPicture").isNull());
  testenv::ProgramFolderAt Program(testenv::TestDir() + "/prog/");
  QDir().mkpath(testenv::TestDir() + "/prog/Skin");
  // The size is deliberately unlike the drawn Marker's 16 by 16, so the size alone tells whether
  // ShellPicture returned the file from the Skin folder or the built-in drawing.
  QImage Red(5, 7, QImage::Format_ARGB32);
  Red.fill(Qt::red);
  Red.save(testenv::TestDir() + "/prog/Skin/Marker.png");
  EXPECT_EQ(ShellPicture("Marker").size(), QSize(5, 7));
}

// The window as a user first sees it, empty and with slides; the pictures are written where
// VARNETT_SCREENSHOTS points. Offscreen here; the gl-window run repeats it on a display.
TEST(MainFormSmoke, WindowPaintsItsRegions) {
  // Each round builds its own harness and window, so the round with slides does not start from the
  // widgets of the empty one.
  for (int Slides : {0, 4}) {
    // With slides the real player control shows the preview.
    TMainFormHarness H(Slides > 0 ? OpenGLPlayerFactory() : TMainFormHarness::FailingFactory());
    EXPECT_EQ(H.Form->Player() != nullptr, Slides > 0);
    // One colour pair per slide: the loop below indexes this table by slide number, so raising the
    // 4 above needs more rows here.
    const QColor Colours[][2] = {
        {Qt::red, Qt::yellow}, {Qt::blue, Qt::cyan}, {Qt::darkGreen, Qt::white}, {Qt::magenta, Qt::black}};
    for (int i = 0; i < Slides; ++i)
      ASSERT_GE(SlideShow().AddSlideImage(WritePicture(QStringLiteral("s%1.png").arg(i), Colours[i][0], Colours[i][1])),
                0);
    if (Slides > 0) {
      H.Form->TimeLineWidget()->SelectFrame(1, false);
      H.Form->SelectSlide(1, true, false);
      H.Form->UpdateDurationProject(true);
    }
    H.Form->UpdateNavigationButtons();
    // Lets pending layout and paint events run before the grab, so that the picture shows the
    // state after the updates above.
    QApplication::processEvents();
    const QImage Shot = H.Form->grab().toImage();
    SaveShot(Shot, QStringLiteral("main-%1.png").arg(Slides));
    const auto [Count, Most] = ColourSpread(Shot);
    // An unpainted window would be a single colour with a share of 1.0 and fail both limits. They
    // are loose on purpose, so fonts and styles may differ between machines without breaking the
    // test.
    EXPECT_GT(Count, 50u);
    EXPECT_LT(Most, 0.95);
  }
}

}  // namespace

#include "tests/support/FakeMainForm.h"

namespace {
// The editors' view of the window: the fake records refreshes in order with their arguments,
// and the real window answers the same members.
TEST(MainFormApi, FakeAndWindowAnswerTheEditorsMembers) {
  TFakeMainForm Fake;
  // The calls go through the interface, as an editor would make them. The fake writes flags as 1
  // or 0, so SelectSlide(3, true, false) is recorded as "SelectSlide(3,1,0)", while CountOf takes
  // the bare name without arguments.
  IMainForm& F = Fake;
  F.SelectSlide(3, true, false);
  F.UpdateDurationProject(true);
  F.UpdateNavigationButtons();
  EXPECT_EQ(Fake.Calls,
            (std::vector<QString>{"SelectSlide(3,1,0)", "UpdateDurationProject(1)", "UpdateNavigationButtons"}));
  EXPECT_EQ(Fake.CountOf("SelectSlide"), 1);

  TMainFormHarness H;
  IMainForm& W = *H.Form;
  EXPECT_EQ(W.OpenImageDialog().Name, "OpenImageDialog");
  EXPECT_TRUE(W.OpenMusicDialog().MultiSelect);
  EXPECT_EQ(W.SmallZoom(), 0);
  // Compares identity: the interface must hand out the window's own time line and not another
  // object. The cast brings both sides to IStoryboard pointers, since a base class may sit at a
  // different address within the widget.
  EXPECT_EQ(&W.TimeLine(), static_cast<IStoryboard*>(H.Form->TimeLineWidget()));
  W.SetActivePage(2);
  EXPECT_EQ(W.ActivePage(), 2);
  W.PageTemplatesShow(3);
  EXPECT_EQ(W.ActiveSaversButton(), 3);
  EXPECT_TRUE(H.Find<QPushButton>("ButtonSavers3")->isChecked());
  // isVisible is true only when all the parents are showing too, so the label's tab has to be the
  // current one at this point.
  EXPECT_TRUE(H.Find<QLabel>("LabelEmptyTemplates")->isVisible());
  // Changing tabs stops the transition timer of the preview.
  H.Find<QTimer>("TimerRunTransition")->start();
  // The window is on page 2 from the lines above, so going to page 0 is a real change of tab,
  // which is what has to stop the timer.
  W.SetActivePage(0);
  EXPECT_FALSE(H.Find<QTimer>("TimerRunTransition")->isActive());
  // The deferred storyboard selection draws the selected slide.
  ASSERT_GE(SlideShow().AddSlideImage(WritePicture("t.png", Qt::red, Qt::green)), 0);
  H.Form->TimeLineWidget()->SelectFrame(0, false);
  // Firing the timer by hand avoids waiting for its interval. SelectSlide is not called on this
  // window, so the preview code checked next shows that the deferred path did the drawing.
  ASSERT_TRUE(H.FireTimer("SelectFrameTimer"));
  EXPECT_EQ(W.PreviewCode(), 2);
}
}  // namespace
