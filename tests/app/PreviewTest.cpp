// The main window's preview on the manual clock with a scripted loader client and the fake
// audio engine: play, pause and stop against the storyboard, single-slide mode, full-screen
// viewing by preview code, the progress label, where the end of a track goes, and re-creating
// the preview player from inside its own handlers.
#include <gtest/gtest.h>

#include <cstring>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

#include "app/FormView.h"
#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "app/api/EndTrackRoute.h"
#include "app/api/SharedBassPlayer.h"
#include "audio/BassPlayer.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/SystemTimer.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/GlTest.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/ScriptedSlideSource.h"

namespace {

// Two bitmaps are equal when their sizes match and their pixel bytes are the same; other settings,
// such as Resampler, do not count. An empty bitmap never reaches memcmp, so its Bits() pointer
// need not be valid.
bool operator==(const TBitmap32& A, const TBitmap32& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  // The factors are widened before the multiplication, so a large bitmap cannot overflow int.
  const size_t n = size_t(A.Width()) * size_t(A.Height());
  return n == 0 || std::memcmp(A.Bits(), B.Bits(), n * sizeof(TColor32)) == 0;
}

class PreviewTest : public ::testing::Test {
 protected:
  // The order matters: the fake engine's factory is in place before bass.Init(), and the shared
  // player and display size are set before the harness builds the form.
  void SetUp() override {
    fake = std::make_shared<TFakeAudioEngine>();
    fake->AddFile("/m/a.mp3", 600000);
    fake->AddFile("/m/b.mp3", 600000);
    // The lambda captures this, so the previous factory is kept and put back in TearDown;
    // otherwise the global factory would point into a destroyed fixture.
    previousFactory = SetAudioEngineFactory([this](const QString&) -> std::shared_ptr<TAudioEngine> { return fake; });
    bass.Init();
    SetSharedBassPlayer(&bass);
    SetDisplaySize(TPoint{1280, 720});
    H = std::make_unique<TMainFormHarness>(OpenGLPlayerFactory());
    H->Form->SetPlaybackSeams(H->Clock, [this] {
      auto s = std::make_unique<TScriptedSource>();
      // Ownership leaves with the returned unique_ptr; sources keeps a bare pointer for
      // inspection. An entry is valid as long as its owner keeps the source, which is why Source()
      // reads just the latest one.
      sources.push_back(s.get());
      return s;
    });
    // The seams are handed over after the form has been built, so the panel is built again for its
    // player to take up the manual clock and the scripted source.
    H->Form->RecreatePlayer();
  }
  void TearDown() override {
    // The form goes first, while the shared player, the display size and the factory it was built
    // with are still in place.
    H.reset();
    SetSharedBassPlayer(nullptr);
    SetDisplaySize(std::nullopt);
    SetAudioEngineFactory(previousFactory);
  }
  TSlideShow& Show() { return SlideShow(); }
  TMainForm& Form() { return *H->Form; }
  TTimeLine& Board() { return *H->Form->TimeLineWidget(); }
  // Looked up on each call, because RecreatePlayer replaces the object. A reference held across a
  // re-creation must not be used again.
  TPlayerSlideShow& Player() { return *H->Form->SlideShowPlayer(); }
  TScriptedSource& Source() { return *sources.back(); }
  QToolButton* PlayButton() { return H->Find<QToolButton>(QStringLiteral("ButtonPlay")); }

  // Appends to the slides already there, so a test that wants a fresh show calls ClearSlides
  // first. With the defaults a slide takes 3000 + 1000 = 4000 ms. The buttons are refreshed at the
  // end because ClickPlay requires Play to be enabled.
  void AddSlides(int Count, int Time = 3000, int EffectTime = 1000) {
    for (int i = 0; i < Count; ++i) {
      auto s = std::make_unique<TSlide>();
      s->SetEffectIndex(0);
      s->TimeDelay = Time;
      s->EffectDelay = EffectTime;
      Show().AddSlide(std::move(s), false);
    }
    Form().UpdateNavigationButtons();
    QApplication::processEvents();
  }
  // The names must match files registered with the fake engine in SetUp. Each track lasts 600000
  // ms, far longer than the three-slide show that uses them, so a track ends when the test calls
  // OnEndPlaying.
  void AddTracks() {
    for (const char* f : {"/m/a.mp3", "/m/b.mp3"}) {
      auto t = std::make_unique<TSoundObject>();
      t->Params.FileName = QString::fromLatin1(f);
      t->Params.CutBegin = 0;
      t->Params.CutEnd = 600000;
      t->Params.Duration = 600000;
      Show().Tracks.push_back(std::move(t));
    }
  }
  // Ticks every 50 ms; transitions run on the same clock.
  void Run(TPlayerSlideShow& P, TOpenGLPlayer& Surface, int Ms) {
    // Ms is in effect rounded up to a multiple of 50: 4100 gives 82 steps, 4110 would give 83. The
    // clock moves before the surface and the duration timer are served, so both see the new time.
    for (int t = 0; t < Ms; t += 50) {
      H->Clock.Advance(50);
      Surface.FrameTick();
      // Stands in for the timer's own event. The state is read again at each step because the
      // frame before it may have stopped or locked the timer.
      if (P.DurationTimer().Enabled() && !P.DurationTimer().Lock()) P.DurationTimerTick();
    }
  }
  void Run(int Ms) { Run(Player(), *Form().PlayerSlideShow(), Ms); }
  // The button toggles: a click during a show stops it. A failed ASSERT here returns from this
  // helper but not from the calling test.
  void ClickPlay() {
    ASSERT_TRUE(PlayButton()->isEnabled());
    PlayButton()->click();
    QApplication::processEvents();
  }
  // Counts over the whole call log, which is not cleared between the cases of a test. A test with
  // several cases therefore compares the count before and after.
  int ModalCount(const QString& Name) const {
    int n = 0;
    for (const TUiCall& c : H->Ui.Calls)
      if (c.Kind == TUiCallKind::RunModal && c.Text == Name) ++n;
    return n;
  }

  std::shared_ptr<TFakeAudioEngine> fake;
  TAudioEngineFactory previousFactory;
  TBassPlayer bass;
  // Declared after bass and fake, so it is destroyed before them even if TearDown has not reset
  // it.
  std::unique_ptr<TMainFormHarness> H;
  std::vector<TScriptedSource*> sources;
};

TEST_F(PreviewTest, PlayerIsBoundToTheWindow) {
  TPlayerSlideShow& p = Player();
  EXPECT_EQ(p.ImageTE, Form().PlayerSlideShow());
  // TimeLine holds an interface pointer, whose address may differ from that of the widget; the
  // cast makes both sides the same type.
  EXPECT_EQ(p.TimeLine, static_cast<IStoryboard*>(&Board()));
  EXPECT_EQ(p.BassPlayer, &bass);
  EXPECT_EQ(p.TransitionList, &Form().TransitionList1());
  EXPECT_EQ(Form().TransitionList1().TransitionCount(), 47);
  // Index 46 is the last of the 47 transitions. The downcast is unchecked, so this line depends on
  // the mask transition keeping that place in the list.
  EXPECT_EQ(p.MaskTransition, static_cast<TBmpMaskTransition*>(Form().TransitionList1().Transitions(46)));
  TOpenGLPlayer* s = Form().PlayerSlideShow();
  EXPECT_EQ(s->Color, clBlack);
  EXPECT_EQ(s->PictureMode, fcpmCenterStretch);
  EXPECT_EQ(s->BackgroundOptions.PictureMode, fcpmCenter);
  EXPECT_FALSE(s->BackgroundOptions.Picture.Empty());
  // The code survives re-creation.
  Form().SetPreviewCode(pcTheme);
  Form().RecreatePlayer();
  EXPECT_EQ(Form().PreviewCode(), pcTheme);
  EXPECT_EQ(Form().PlayerSlideShow()->Tag, pcTheme);
}

TEST_F(PreviewTest, PlayStopAndPlayAgainFollowTheSelectedFrame) {
  AddSlides(6);
  {
    SCOPED_TRACE("nothing selected: from the first slide");
    Board().DeselectAll(-1);
    // Frame -1 means no selection, and the show then falls back to slide 0.
    Board().SelectFrame(-1, false);
    ClickPlay();
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(Player().CurrentSlideIndex(), 0);
    EXPECT_TRUE(PlayButton()->isChecked());
    EXPECT_EQ(PlayButton()->toolTip(), CAPTION_PAUSE);
    H->Click(QStringLiteral("ButtonStop"));
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_FALSE(PlayButton()->isChecked());
    EXPECT_EQ(PlayButton()->toolTip(), CAPTION_PLAY);
  }
  {
    SCOPED_TRACE("the fifth selected: from it, and Stop selects it again");
    Board().SelectFrame(4, false);
    ClickPlay();
    EXPECT_EQ(Player().CurrentSlideIndex(), 4);
    EXPECT_EQ(Source().From, 4);
    // 4100 ms is one slide's 3000 + 1000 ms and 100 ms more, enough to pass from slide 4 to slide
    // 5.
    Run(4100);
    EXPECT_EQ(Player().CurrentSlideIndex(), 5);
    EXPECT_EQ(Board().FrameIndex(), 5);  // the storyboard follows the show
    H->Click(QStringLiteral("ButtonStop"));
    // Stop returns to frame 4, where this show began, although the storyboard had moved on to 5.
    // The next block shows the contrast: a second Play leaves the selection on the slide being
    // shown.
    EXPECT_EQ(Board().FrameIndex(), 4);
    EXPECT_EQ(Form().PreviewCode(), pcSlide);
  }
  {
    SCOPED_TRACE("Play, Play again stops on the slide shown; a third Play starts there");
    Board().SelectFrame(1, false);
    ClickPlay();
    Run(4100);
    ASSERT_EQ(Player().CurrentSlideIndex(), 2);
    ClickPlay();
    EXPECT_FALSE(Player().IsPlaying());
    EXPECT_FALSE(PlayButton()->isChecked());
    EXPECT_EQ(Board().FrameIndex(), 2);
    ClickPlay();
    EXPECT_TRUE(Player().IsPlaying());
    EXPECT_EQ(Player().CurrentSlideIndex(), 2);
    // The third Play begins at the start of slide 2, not at the point inside it where the second
    // Play cut the show off.
    EXPECT_EQ(Player().TimePosition(), Show().GetDurationShow(2));
  }
}

TEST_F(PreviewTest, PlayStopsASingleSlideAndStartsTheShow) {
  AddSlides(3);
  // Single-slide mode is entered on slide 1 while frame 0 is selected below. The later index of 0
  // thus proves that Play follows the selection and does not carry on from the single slide.
  Player().StartSlide(Show().GetSlide(1), true, true);
  ASSERT_TRUE(Player().IsModeSlide());
  Board().SelectFrame(0, false);
  ClickPlay();
  EXPECT_FALSE(Player().IsModeSlide());
  EXPECT_TRUE(Player().IsPlaying());
  EXPECT_EQ(Player().CurrentSlideIndex(), 0);
  EXPECT_TRUE(PlayButton()->isChecked());
}

TEST_F(PreviewTest, FullscreenAndCommandsKnowThePlayerPlays) {
  AddSlides(2);
  // The preview is put into its state without a picture first, so that Playing and the full-screen
  // button have to follow the player.
  Form().SetPreviewCode(pcNothing);
  Form().RecreatePlayer();
  ClickPlay();
  ASSERT_TRUE(Player().IsPlaying());
  EXPECT_TRUE(Form().CommandInputs().Playing);
  EXPECT_TRUE(H->Find<QToolButton>(QStringLiteral("ButtonFullscreen"))->isEnabled());
  // A tab change stops the preview.
  Form().SetActivePage(1);
  QApplication::processEvents();
  EXPECT_FALSE(Player().IsPlaying());
  EXPECT_FALSE(Form().CommandInputs().Playing);
}

// The total is 3 x (SlideMs + 1000), and the position borrows its format. For 1199000 the total is
// 3600000 ms, 1:00:00, and slide 2 starts at 2400000 ms, which is written 0:40:00 and not 40:00.
// For 179000 the same sums give 540000 and 360000 ms, so 9:00 and 6:00 need no hours.
TEST_F(PreviewTest, ProgressLabelTakesTheShapeOfTheTotal) {
  struct TCase {
    const char* Name;
    int SlideMs;  // three slides, each with a transition of 1000 ms
    int BarWidth;
    const char* Label;
  };
  // Slide 2 starts at 2 x (SlideMs + 1000).
  const TCase cases[] = {
      {"total 9:00 (4 characters)", 179000, 900, "6:00 / 9:00"},
      {"total 59:57 (5 characters)", 1198000, 900, "39:58 / 59:57"},
      {"total 1:00:00 (7 characters)", 1199000, 900, "0:40:00 / 1:00:00"},
      {"total 30:00:00 (8 characters)", 35999000, 900, "20:00:00 / 30:00:00"},
      {"a narrow bar shows the position alone", 1199000, 360, "0:40:00"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Show().ClearSlides();
    AddSlides(3, c.SlideMs, 1000);
    // The window width is the sum of the left pane (345), 4 for the splitter handle and the wanted
    // bar width; setSizes then divides it in the same proportion.
    H->Form->resize(345 + 4 + c.BarWidth, 730);
    auto* Split = H->Find<QSplitter>(QStringLiteral("SplitterLeft"));
    Split->setSizes({345, c.BarWidth});
    QApplication::processEvents();
    // The label drops the total below a width of 370. This confirms that the layout really landed
    // on the intended side of that limit, since the label check would otherwise test the wrong
    // case.
    ASSERT_EQ(H->Find<QWidget>(QStringLiteral("PanelPlayerBottom"))->width() >= 370, c.BarWidth >= 370);
    Form().UpdateDurationProject(false);
    Board().SelectFrame(2, false);
    ClickPlay();
    ASSERT_TRUE(Player().IsPlaying());
    EXPECT_EQ(H->Find<QLabel>(QStringLiteral("LabelTime"))->text(), QString::fromLatin1(c.Label));
    // Without this the next case's ClickPlay would stop the running show instead of starting one.
    Form().SlideShowStop(false);
  }
}

TEST_F(PreviewTest, DoubleClickOpensTheWindowTheCodeAsksFor) {
  AddSlides(5);
  Board().SelectFrame(2, false);
  Form().SelectSlide(2, true, false);
  ASSERT_TRUE(Form().PreviewHasPicture());
  struct TCase {
    const char* Name;
    int Code;
    const char* Window;
    int StartSlide;  // for the show window: where its show starts
  };
  const TCase cases[] = {
      {"a slide plays the show from it", pcSlide, "FormView", 2},
      {"a transition plays from the slide it leads to", pcTransition, "FormView", 3},
      {"a browser picture opens the preview window", pcBrowserPicture, "PreviewForm", -1},
      {"a template opens the preview window", pcTemplate, "PreviewForm", -1},
      {"a theme opens the preview window", pcTheme, "PreviewForm", -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Board().SelectFrame(2, false);
    Form().SelectSlide(2, false, false);
    // Set after the selection, so that selecting a slide cannot overwrite the code under test.
    Form().SetPreviewCode(c.Code);
    // Starts at -2, a value that no case expects and that differs from a player's -1, so a
    // callback that never ran cannot pass for a result.
    int started = -2;
    bool hadStoryboard = false;
    bool previewOpen = false;
    // The queued callback runs in place of the modal loop and gets the window as its argument. It
    // writes to locals of this iteration by reference, so it has to be consumed by the double
    // click below.
    H->Ui.QueueModal([&](QObject* W) {
      if (auto* V = dynamic_cast<TFormView*>(W)) {
        hadStoryboard = V->Player()->TimeLine != nullptr;
        // The start timer's handler is called directly, so the show begins without waiting. With
        // slide 2 selected, pcSlide starts at 2 and pcTransition at 2 + 1 = 3.
        V->TimerStartShowTimer();
        started = V->Player()->CurrentSlideIndex();
      }
      // The form reports its preview window while that window is open; the check after the double
      // click expects null again.
      if (auto* P = dynamic_cast<TPreviewForm*>(W)) previewOpen = Form().OpenPreviewForm() == P;
      return 0;
    });
    const int before = ModalCount(QString::fromLatin1(c.Window));
    Form().PreviewImageDblClick();
    EXPECT_EQ(ModalCount(QString::fromLatin1(c.Window)), before + 1);
    if (c.StartSlide >= 0) {
      EXPECT_TRUE(hadStoryboard);
      EXPECT_EQ(started, c.StartSlide);
    } else {
      EXPECT_TRUE(previewOpen);
    }
    EXPECT_EQ(Form().OpenPreviewForm(), nullptr);
  }
  {
    SCOPED_TRACE("the logo alone: nothing opens");
    Form().SetPreviewCode(pcNothing);
    Form().PanelRightResize();
    ASSERT_FALSE(Form().PreviewHasPicture());
    // The size of the whole log is compared, so a UI call of any kind would be noticed, not just a
    // modal window.
    const size_t calls = H->Ui.Calls.size();
    Form().PreviewImageDblClick();
    EXPECT_EQ(H->Ui.Calls.size(), calls);
  }
}

TEST_F(PreviewTest, ViewFromTheStartOrFromTheSelectedSlide) {
  AddSlides(4);
  Board().SelectFrame(2, false);
  for (const char* Item : {"ItemView", "ItemViewFromSlide", "ViewItem3"}) {
    SCOPED_TRACE(Item);
    int started = -1;
    H->Ui.QueueModal([&](QObject* W) {
      auto* V = dynamic_cast<TFormView*>(W);
      if (!V) return 0;
      V->TimerStartShowTimer();
      started = V->Player()->CurrentSlideIndex();
      return 0;
    });
    QAction* A = H->Action(QString::fromLatin1(Item));
    ASSERT_NE(A, nullptr);
    // QAction::trigger does nothing on a disabled action, so the item is enabled whatever state
    // the form has given it.
    A->setEnabled(true);
    A->trigger();
    // ItemView ignores the selection and starts at 0; the other two start at the selected frame,
    // 2.
    EXPECT_EQ(started, QLatin1String(Item) == QLatin1String("ItemView") ? 0 : 2);
  }
}

TEST_F(PreviewTest, EndOfTrackGoesToTheWindowOnTop) {
  AddSlides(3);
  AddTracks();
  Board().SelectFrame(0, false);
  ClickPlay();
  ASSERT_EQ(Player().CurrentTrack(), 0);
  {
    SCOPED_TRACE("a settings dialog on top repaints its list only");
    int repaints = 0;
    // The route takes over the end-of-track notice for as long as this object lives. It leaves
    // with the block, and the last block checks that the preview player gets the notice again.
    TEndTrackRoute Settings([&](TBassPlayer*) { ++repaints; });
    bass.OnEndPlaying(&bass);
    EXPECT_EQ(repaints, 0);  // queued: it arrives from the event loop
    QApplication::processEvents();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(Player().CurrentTrack(), 0);
  }
  {
    SCOPED_TRACE("the show window on top continues its own player's music");
    // The starting values differ from the expected results, and mainTrack differs from mainBefore,
    // so the checks fail if the callback never runs.
    int mainTrack = -1, mainBefore = -2, viewTrack = -1, viewBefore = -1;
    H->Ui.QueueModal([&](QObject* W) {
      auto* V = dynamic_cast<TFormView*>(W);
      if (!V) return 0;
      V->show();
      V->TimerStartShowTimer();
      viewBefore = V->Player()->CurrentTrack();
      mainBefore = H->Form->SlideShowPlayer()->CurrentTrack();
      bass.OnEndPlaying(&bass);
      // The notice is queued, so it has to be delivered here, while the show window is still open
      // and on top.
      QApplication::processEvents();
      viewTrack = V->Player()->CurrentTrack();
      mainTrack = H->Form->SlideShowPlayer()->CurrentTrack();
      V->close();
      return 0;
    });
    H->Trigger(QStringLiteral("ItemView"));
    EXPECT_EQ(viewBefore, 0);
    EXPECT_EQ(viewTrack, 1);
    EXPECT_EQ(mainTrack, mainBefore);
  }
  {
    SCOPED_TRACE("nothing on top: the preview player goes on with the next track");
    Board().SelectFrame(0, false);
    ClickPlay();
    ASSERT_EQ(Player().CurrentTrack(), 0);
    bass.OnEndPlaying(&bass);
    QApplication::processEvents();
    EXPECT_EQ(Player().CurrentTrack(), 1);
  }
}

TEST_F(PreviewTest, RecreatingFromThePanelsOwnDoubleClickIsSafe) {
  AddSlides(3);
  Board().SelectFrame(1, false);
  Form().SelectSlide(1, true, false);
  // QPointer turns null when the widget is destroyed, which lets the test see the moment of
  // deletion. oldSurface is a plain pointer and is used for its address alone.
  QPointer<QWidget> oldWidget = Form().Player();
  ASSERT_NE(oldWidget, nullptr);
  TOpenGLPlayer* oldSurface = Form().PlayerSlideShow();
  H->Ui.QueueModal([](QObject*) { return 0; });
  // A real double click on the surface's widget: the handler opens and closes the show window
  // and re-creates the panel while the widget's own event handler is still running.
  const QPointF at(oldWidget->width() / 2.0, oldWidget->height() / 2.0);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, oldWidget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
  // sendEvent is synchronous: the window has been opened and closed and the panel re-created by
  // the time it returns. Deleting the old widget at once would destroy it under its own running
  // handler, hence the deferred deletion checked below.
  QApplication::sendEvent(oldWidget, &dbl);
  EXPECT_EQ(ModalCount(QStringLiteral("FormView")), 1);
  EXPECT_NE(Form().PlayerSlideShow(), oldSurface);
  EXPECT_NE(Form().Player(), oldWidget.data());
  EXPECT_TRUE(oldWidget);  // still alive until the event loop runs
  EXPECT_FALSE(oldWidget->isVisible());
  // Asks for DeferredDelete by name, because processEvents does not normally deliver deletions
  // posted outside a running event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(oldWidget);
  // The new panel answers.
  EXPECT_EQ(Form().PlayerSlideShow()->Tag, pcSlide);
  EXPECT_TRUE(Form().Player()->isVisible());
}

TEST_F(PreviewTest, FiftyRecreationsLeaveOneSurface) {
  VARNETT_GL_CONTEXT_OR_SKIP(context);
  // SetUp has already re-created the panel once. Pending deletions are flushed first so that the
  // base count holds no surface that is about to go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const int base = TOpenGLPlayer::LiveCount();
  ASSERT_TRUE(Form().PlayerSlideShow()->OpenGL().Textures().Count() == 0);
  for (int i = 0; i < 50; ++i) {
    // GL is initialised in each round, so each re-creation discards a surface that holds GL state
    // and not just an idle one.
    Form().PlayerSlideShow()->InitOpenGL();
    Form().RecreatePlayer();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TOpenGLPlayer::LiveCount(), base);
  // The last surface was created after the final InitOpenGL call, so it must not inherit the
  // initialised state of the one before.
  EXPECT_FALSE(Form().PlayerSlideShow()->Init());
}

TEST_F(PreviewTest, TheLogoOpensTheSiteAndShowsTheHand) {
  Form().SetPreviewCode(pcNothing);
  Form().RecreatePlayer();
  ASSERT_FALSE(Form().PreviewHasPicture());
  Form().PreviewImageEnter();
  EXPECT_EQ(Form().Player()->cursor().shape(), Qt::PointingHandCursor);
  // The log size before the click is also the index of the first call that the click adds.
  const size_t before = H->Ui.Calls.size();
  Form().PreviewImageClick();
  ASSERT_GT(H->Ui.Calls.size(), before);
  EXPECT_EQ(H->Ui.Calls[before].Kind, TUiCallKind::OpenDocument);
  EXPECT_EQ(H->Ui.Calls[before].Text, WebSiteAddress);
  // Once a slide's picture is shown, the same two handlers must give the plain arrow and open
  // nothing.
  AddSlides(1);
  Form().SelectSlide(0, true, false);
  const size_t calls = H->Ui.Calls.size();
  Form().PreviewImageEnter();
  EXPECT_EQ(Form().Player()->cursor().shape(), Qt::ArrowCursor);
  Form().PreviewImageClick();
  EXPECT_EQ(H->Ui.Calls.size(), calls);
}

}  // namespace

// The show window on the main window's services.
class FormViewTest : public PreviewTest {
 protected:
  // The window reads the show's settings in UpdateWindowParams, so tests change them before
  // calling this. The form is passed as the owner, yet the unique_ptr ends the window inside the
  // test, before TearDown ends the form.
  std::unique_ptr<TFormView> MakeView() {
    auto V = std::make_unique<TFormView>(Form().PlaybackServices(), H->Form.get());
    // The cursor position comes from the fixture instead of the real pointer, so a mouse moved on
    // the desktop cannot disturb a test.
    V->CursorPos = [this] { return Mouse; };
    V->UpdateWindowParams();
    return V;
  }
  // Sends the press and the release together. With AutoRepeat both are marked as repeats of a held
  // key, which the window is expected to ignore.
  void Key(TFormView& V, int KeyCode, bool AutoRepeat = false) {
    QKeyEvent Press(QEvent::KeyPress, KeyCode, Qt::NoModifier, QString(), AutoRepeat);
    QApplication::sendEvent(&V, &Press);
    QKeyEvent Release(QEvent::KeyRelease, KeyCode, Qt::NoModifier, QString(), AutoRepeat);
    QApplication::sendEvent(&V, &Release);
  }
  void MoveMouse(QWidget* Over, QPoint To) {
    // The position is stored before the event goes out, because the window asks CursorPos while
    // handling it. The event's local point stays at (5, 5) and plays no part in telling whether
    // the mouse moved.
    Mouse = To;
    QMouseEvent Move(QEvent::MouseMove, QPointF(5, 5), QPointF(To), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Over, &Move);
  }
  void RunView(TFormView& V, int Ms) { Run(*V.Player(), *V.OpenGLPlayer(), Ms); }
  QPoint Mouse{100, 100};
};

// The picture is the largest one of its proportion that fits inside the margins, centred. Margins
// of 40 and 20 on 1280 x 720 leave 1200 x 680; 16:9 at 1200 wide is 675 high, and the 5 spare rows
// put the top at 20 + 5 / 2 = 22. For 4:3 at 720 high the width is 960, and (1280 - 960) / 2 =
// 160.
TEST_F(FormViewTest, GeometryFromTheShowSettings) {
  AddSlides(2);
  struct TCase {
    const char* Name;
    bool FullScreen;
    TScreenProportion Proportion;
    int BorderW, BorderH;
    QSize Client;
    QRect Picture;
  };
  const TCase cases[] = {
      {"full screen, 4:3 on a 16:9 display", true, sp4_3, 0, 0, QSize(1280, 720), QRect(160, 0, 960, 720)},
      {"full screen, 16:9 with margins", true, sp16_9, 40, 20, QSize(1280, 720), QRect(40, 22, 1200, 675)},
      {"windowed 800 x 600, 16:9", false, sp16_9, 0, 0, QSize(800, 600), QRect(0, 75, 800, 450)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Show().FullScreen = c.FullScreen;
    Show().WindowWidth = 800;
    Show().WindowHeight = 600;
    Show().SetScreenProportion(c.Proportion);
    Show().BorderWidth = c.BorderW;
    Show().BorderHeight = c.BorderH;
    Show().WindowTitle = QStringLiteral("Отпуск 2026");
    auto V = MakeView();
    EXPECT_EQ(V->windowTitle(), QStringLiteral("Отпуск 2026"));
    EXPECT_EQ(V->size(), c.Client);
    EXPECT_EQ(bool(V->windowFlags() & Qt::FramelessWindowHint), c.FullScreen);
    EXPECT_EQ(V->Image32Preview()->geometry(), c.Picture);
    EXPECT_EQ(V->OpenGLPlayerWidget()->geometry(), c.Picture);
    EXPECT_EQ(V->OpenGLPlayer()->Width(), c.Picture.width());
    auto* Bar = V->findChild<QWidget*>(QStringLiteral("PanelPlayer"));
    // QRect::bottom() is top + height - 1, so 1 is added to get the true edge, which lies 15
    // pixels above the bottom of the window.
    EXPECT_EQ(Bar->geometry().bottom() + 1, c.Client.height() - 15);
    EXPECT_EQ(Bar->x(), (c.Client.width() - Bar->width()) / 2);
  }
}

TEST_F(FormViewTest, StartsAMomentAfterItIsShownWithTheBarWhenAsked) {
  AddSlides(3);
  for (const bool ShowBar : {false, true}) {
    SCOPED_TRACE(ShowBar ? "with the bar" : "without the bar");
    Show().ShowPlayer = ShowBar;
    auto V = MakeView();
    V->show();
    auto* Timer = V->findChild<QTimer*>(QStringLiteral("TimerStartShow"));
    EXPECT_TRUE(Timer->isActive());
    EXPECT_EQ(Timer->interval(), 100);
    EXPECT_FALSE(V->Player()->IsPlaying());
    // Up to here nothing plays; the 100 ms timer's handler is what starts the show and hides the
    // loading panel.
    V->TimerStartShowTimer();
    EXPECT_TRUE(V->Player()->IsPlaying());
    EXPECT_TRUE(V->Player()->IsPreviewMode());
    EXPECT_FALSE(V->findChild<QWidget*>(QStringLiteral("PanelLoading"))->isVisible());
    EXPECT_EQ(V->findChild<QWidget*>(QStringLiteral("PanelPlayer"))->isVisible(), ShowBar);
    V->close();
    EXPECT_FALSE(V->Player()->IsPlaying());
  }
}

// A positive mode hides the cursor after that many milliseconds and brings it back on a move; -1
// leaves it visible throughout; 0 keeps it hidden even when the mouse moves. The last two use a 55
// ms interval for their single tick.
TEST_F(FormViewTest, CursorModesOnInjectedTicksAndPositions) {
  AddSlides(2);
  struct TCase {
    int Mode;
    int Interval;
    bool HiddenAfterTick;
    bool HiddenAfterMove;
  };
  const TCase cases[] = {{3000, 3000, true, false}, {-1, 55, false, false}, {0, 55, true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    Show().CursorMode = c.Mode;
    auto V = MakeView();
    auto* Panel = V->findChild<QWidget*>(QStringLiteral("PanelMain"));
    auto* Timer = V->findChild<QTimer*>(QStringLiteral("CursorTimer"));
    EXPECT_EQ(Timer->interval(), c.Interval);
    EXPECT_TRUE(Timer->isActive());
    V->CursorTimerTimer();
    EXPECT_FALSE(Timer->isActive());
    const Qt::CursorShape AfterTick = c.HiddenAfterTick ? Qt::BlankCursor : Qt::ArrowCursor;
    EXPECT_EQ(Panel->cursor().shape(), AfterTick);
    EXPECT_EQ(V->OpenGLPlayerWidget()->cursor().shape(), AfterTick);
    // A move event where the mouse already was is no movement.
    MoveMouse(V->OpenGLPlayerWidget(), Mouse);
    EXPECT_EQ(Panel->cursor().shape(), AfterTick);
    // Sent to the viewport, since a scroll area receives its mouse events there. Mouse keeps its
    // new value for the next case, so the checks compare with Mouse and not with fixed numbers.
    MoveMouse(V->Image32Preview()->viewport(), Mouse + QPoint(7, 3));
    const Qt::CursorShape AfterMove = c.HiddenAfterMove ? Qt::BlankCursor : Qt::ArrowCursor;
    EXPECT_EQ(Panel->cursor().shape(), AfterMove);
    EXPECT_EQ(V->CursorRules().OldPos(), (TPoint{Mouse.x(), Mouse.y()}));
    // The move restarts the countdown for a positive mode; in the other two the cursor no longer
    // changes, so the timer stays off.
    EXPECT_EQ(Timer->isActive(), c.Mode > 0);
  }
}

TEST_F(FormViewTest, KeysAndClicksAdvanceAManualShowAndEscapeCloses) {
  AddSlides(4);
  Show().AutoMode = false;
  auto V = MakeView();
  V->show();
  V->TimerStartShowTimer();
  // In preview mode the clock runs; the show window plays as the built show would on a click.
  ASSERT_EQ(V->Player()->CurrentSlideIndex(), 0);
  // A repeat from a held key must not advance the show; the separate press after it does.
  Key(*V, Qt::Key_Space, true);
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 0);
  Key(*V, Qt::Key_Space);
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 1);
  // Gives the 1000 ms transition into slide 1 time to finish before the click.
  RunView(*V, 1100);
  QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(V->findChild<QWidget*>(QStringLiteral("PanelMain")), &Release);
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 2);
  Key(*V, Qt::Key_Escape, true);
  EXPECT_TRUE(V->isVisible());
  Key(*V, Qt::Key_Escape);
  EXPECT_FALSE(V->isVisible());
  EXPECT_FALSE(V->Player()->IsPlaying());
}

TEST_F(FormViewTest, DoubleClickAndTheEndOfTheShowClose) {
  AddSlides(2);
  {
    auto V = MakeView();
    V->show();
    V->TimerStartShowTimer();
    QMouseEvent Dbl(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    // The event goes to a label deep in the window, which shows that a double click closes it from
    // a child widget too.
    QApplication::sendEvent(V->findChild<QWidget*>(QStringLiteral("LabelLoading")), &Dbl);
    EXPECT_FALSE(V->isVisible());
  }
  {
    auto V = MakeView();
    V->show();
    V->TimerStartShowTimer();
    // Two slides last 2 x 4000 = 8000 ms. The window is still open after 7000 ms and has closed
    // itself by 8100 ms.
    RunView(*V, 7000);
    EXPECT_TRUE(V->isVisible());
    RunView(*V, 1100);
    EXPECT_FALSE(V->isVisible());
  }
}

TEST_F(FormViewTest, TheBarPausesWithoutClosingAndMovesAbout) {
  AddSlides(4);
  Show().ShowPlayer = true;
  auto V = MakeView();
  V->show();
  V->TimerStartShowTimer();
  RunView(*V, 4100);
  ASSERT_EQ(V->Player()->CurrentSlideIndex(), 1);
  const auto Click = [&](const char* Name) {
    auto* B = V->findChild<QToolButton*>(QString::fromLatin1(Name));
    ASSERT_NE(B, nullptr);
    B->click();
  };
  Click("ButtonPause");
  EXPECT_TRUE(V->isVisible());
  EXPECT_TRUE(V->Player()->IsPaused());
  // Longer than a whole slide's 4000 ms, so a show that kept running during the pause would have
  // moved on.
  RunView(*V, 5000);
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 1);
  Click("ButtonPlay");
  RunView(*V, 3000);
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 2);
  Click("ButtonEnd");
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 3);
  Click("ButtonBegin");
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 0);
  // Stop on the bar leaves the show paused on the first slide and the window open, unlike Escape,
  // which closes it.
  Click("ButtonStop");
  EXPECT_EQ(V->Player()->CurrentSlideIndex(), 0);
  EXPECT_TRUE(V->isVisible());
  EXPECT_TRUE(V->Player()->IsPaused());
}

TEST_F(FormViewTest, ThePlayerAndItsSurfaceGoWithTheWindow) {
  AddSlides(2);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const int base = TOpenGLPlayer::LiveCount();
  {
    auto V = MakeView();
    EXPECT_EQ(TOpenGLPlayer::LiveCount(), base + 1);
    V->show();
    V->TimerStartShowTimer();
  }
  // The count is compared without flushing deferred deletions: the surface has to go together with
  // the window's destructor.
  EXPECT_EQ(TOpenGLPlayer::LiveCount(), base);
}

TEST_F(PreviewTest, PreviewWindowShowsWhatThePreviewShows) {
  AddSlides(3);
  Board().SelectFrame(1, false);
  Form().SelectSlide(1, true, false);
  {
    SCOPED_TRACE("a theme: the main preview's picture, drawn with the draft resampler");
    Form().SetPreviewCode(pcTheme);
    // A copy, so that after a slide has been drawn into the open window the test can still tell
    // that the main preview did not change.
    const TBitmap32 Main = Form().PreviewPicture();
    // Set inside the callback and checked after it, because the expectations in there prove
    // nothing if no preview window was opened.
    bool checked = false;
    H->Ui.QueueModal([&](QObject* W) {
      auto* P = dynamic_cast<TPreviewForm*>(W);
      if (!P) return 0;
      checked = true;
      EXPECT_EQ(P->MainWindow, H->Form.get());
      EXPECT_TRUE(P->Image32()->Bitmap() == Main);
      EXPECT_EQ(P->Image32()->Bitmap().Resampler, TResamplerType::rtDraft);
      EXPECT_FALSE(P->ImageTransitions()->Visible());
      EXPECT_EQ(P->findChild<QPushButton*>(QStringLiteral("ButtonClose"))->text(), CAPTION_CLOSE);
      // A slide selected while the window is open is drawn into it at the screen's width.
      Form().SelectSlide(2, false, false);
      // 1280 x 720 is the display size given in SetUp, so the picture is drawn for the screen and
      // not for the smaller panel.
      EXPECT_EQ(P->Image32()->Bitmap().Width(), 1280);
      EXPECT_EQ(P->Image32()->Bitmap().Height(), 720);
      EXPECT_TRUE(Form().PreviewPicture() == Main);
      return 0;
    });
    Form().PreviewImageDblClick();
    EXPECT_TRUE(checked);
  }
  {
    SCOPED_TRACE("a transition: the surface shows and runs 200 ms after the window opens");
    Show().ClearSlides();
    QApplication::processEvents();
    Form().SelectSlide(0, false, false);
    Form().SetPreviewCode(pcTransition);
    bool ran = false;
    H->Ui.QueueModal([&](QObject* W) {
      auto* P = dynamic_cast<TPreviewForm*>(W);
      if (!P) return 0;
      P->show();
      EXPECT_FALSE(P->Image32()->isVisible());
      EXPECT_TRUE(P->ImageTransitions()->Visible());
      EXPECT_TRUE(P->findChild<QTimer*>(QStringLiteral("TimerRunTransitions"))->isActive());
      // What the gallery's routine does with the window open: prepare, not run.
      P->ImageTransitions()->PrepareTransition(Form().TransitionList1().Transitions(0));
      P->ImageTransitions()->SetPicture(Form().PreviewPicture());
      EXPECT_FALSE(P->ImageTransitions()->TransitionExecuting());
      // Calls the handler in place of the 200 ms wait. The transition is idle just before and
      // executing just after, so it is this handler that starts it.
      P->TimerRunTransitionsTimer();
      ran = P->ImageTransitions()->TransitionExecuting();
      return 0;
    });
    Form().PreviewImageDblClick();
    EXPECT_TRUE(ran);
  }
}

TEST_F(PreviewTest, PreviewWindowClosesByButtonClickAndEscape) {
  AddSlides(1);
  Form().SelectSlide(0, true, false);
  Form().SetPreviewCode(pcTheme);
  // One window serves all three blocks: closing it merely hides it, and it can be shown again. It
  // lives on the stack and so is gone before TearDown destroys the form it was given.
  TPreviewForm P(Form().PlaybackServices(), H->Form.get());
  // Loaded by hand, since the window is not opened through the form's double click here.
  P.LoadPreview(Form());
  {
    P.show();
    auto* B = P.findChild<QPushButton*>(QStringLiteral("ButtonClose"));
    B->click();
    EXPECT_FALSE(P.isVisible());
    EXPECT_EQ(P.result(), 2);
  }
  {
    P.show();
    QKeyEvent Esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&P, &Esc);
    EXPECT_FALSE(P.isVisible());
  }
  {
    P.show();
    QMouseEvent Release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(P.Image32()->viewport(), &Release);
    EXPECT_FALSE(P.isVisible());
  }
}
