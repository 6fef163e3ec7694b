// The self-running show's player: what it does before its window opens, the screen saver's
// end, and the real "Blank1.dat" playing a show the builder made from it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>

#include <sys/stat.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>

#include "export/ExeBuilder.h"
#include "export/ShowPlayer.h"
#include "export/player/ShowWindow.h"
#include "foundation/CaptionMacros.h"
#include "foundation/Localization.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "imaging/FontManager.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

// The target already holds an older icon and has no Masks folder, so one call has to replace a
// file and also create a folder.
TEST(ShowPlayer, WritesItsDataTreeOverAnyOldCopy) {
  testenv::WriteFile("from/Resources/Masks/0.jpg", "MASK0");
  testenv::WriteFile("from/Resources/Show.ico", "ICON");
  testenv::WriteFile("to/Resources/Show.ico", "OLD");
  const QString to = testenv::TestDir() + "/to";
  QString error;
  ASSERT_TRUE(WriteDataTree(testenv::TestDir() + "/from", to, error)) << error.toStdString();
  EXPECT_EQ(testenv::ReadFile(to + "/Resources/Masks/0.jpg"), "MASK0");
  EXPECT_EQ(testenv::ReadFile(to + "/Resources/Show.ico"), "ICON");
  // The message is compared whole, with the path exactly as the caller passed it, so a new wording
  // has to be entered here too.
  EXPECT_FALSE(WriteDataTree(testenv::TestDir() + "/none", to, error));
  EXPECT_EQ(error, "The program's data is missing: " + testenv::TestDir() + "/none");
}

TEST(ShowPlayer, PasswordPromptAnswers) {
  TScriptedUiService ui;
  // The scope is declared after the service it points to, so it is destroyed first and its pointer
  // stays good for its whole life.
  TUiServiceScope scope(&ui);
  EXPECT_TRUE(AskShowPassword("", "Show"));
  EXPECT_TRUE(ui.Calls.empty());  // no password: no prompt

  // Each queued answer serves one prompt. The comparison respects letter case: "secret" opens the
  // show and "Secret" does not.
  ui.QueuePassword("secret");
  EXPECT_TRUE(AskShowPassword("secret", "My show"));
  ui.QueuePassword("Secret");
  EXPECT_FALSE(AskShowPassword("secret", "My show"));
  // Nothing is queued any more, so the scripted prompt returns Result 0. The show is refused as
  // after a wrong answer, but without a message.
  EXPECT_FALSE(AskShowPassword("secret", "My show"));  // cancelled
  const auto prompts = ui.CallsOf(TUiCallKind::AskPassword);
  // Four calls give three prompts, because the empty password did not ask.
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0].Text, "Введите пароль для просмотра слайд-шоу:");
  EXPECT_EQ(prompts[0].Caption, "My show");
  EXPECT_EQ(prompts[2].Result, 0);
  // Only the wrong answer says so.
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, "Неверный пароль.");
  EXPECT_EQ(ui.Messages()[0].Flags, MB_ICONERROR);
}

TEST(ShowPlayer, LanguageOfTheShowTranslatesThePrompt) {
  const QString lang = testenv::WriteFile(
      "Lang/English.ini", "[Player]\r\nPLAYER_PASSWORD_PROMPT=Enter the password:\r\nPLAYER_PASSWORD_WRONG=Wrong.\r\n");
  // A failed load must leave the current texts alone, so the prompt is still the built-in one.
  EXPECT_FALSE(LoadShowLanguage(testenv::TestDir() + "/Lang/Missing.ini"));
  EXPECT_EQ(PLAYER_PASSWORD_PROMPT, "Введите пароль для просмотра слайд-шоу:");
  ASSERT_TRUE(LoadShowLanguage(lang));
  EXPECT_EQ(LanguageFileName, lang);
  EXPECT_EQ(PLAYER_PASSWORD_PROMPT, "Enter the password:");
  EXPECT_EQ(PLAYER_PASSWORD_WRONG, "Wrong.");
  // The texts are globals shared by the whole test program. Left in English, they would break the
  // password test above if it ran afterwards.
  RestoreBuiltInTexts();
}

TEST(ShowPlayer, WindowIconIsTheShowsWhenItIsAnIcon) {
  const QString good = testenv::WriteFile("show.ico", fixtures::TinyIcon());
  // The extension is right but the bytes are not an icon, so this file shows that the content
  // decides.
  const QString bad = testenv::WriteFile("bad.ico", "not an icon");
  EXPECT_EQ(ShowWindowIconFile(good, ":/builtin.ico"), good);
  EXPECT_EQ(ShowWindowIconFile(bad, ":/builtin.ico"), ":/builtin.ico");
  EXPECT_EQ(ShowWindowIconFile(testenv::TestDir() + "/none.ico", ":/builtin.ico"), ":/builtin.ico");
  EXPECT_EQ(ShowWindowIconFile("", ":/builtin.ico"), ":/builtin.ico");
  // The icon the player carries is one.
  EXPECT_EQ(ShowWindowIconFile(testenv::SourceDir() + "/data/Resources/Show.ico", ""),
            testenv::SourceDir() + "/data/Resources/Show.ico");
}

TEST(ShowPlayer, ScreenSaverEndsOnInput) {
  struct TCase {
    QEvent::Type Type;
    TPoint Moved;
    bool Ends;
  };
  // Movement is judged for each axis by itself, with 5 as the limit and the sign ignored. {4, -4}
  // is about 5.7 long in a straight line, yet neither axis reaches 5, so the saver goes on; {0,
  // -5} ends it. Releasing a key ends it too, but releasing a mouse button does not.
  const TCase cases[] = {
      {QEvent::KeyPress, {0, 0}, true},
      {QEvent::KeyRelease, {0, 0}, true},
      {QEvent::MouseButtonPress, {0, 0}, true},
      {QEvent::MouseButtonDblClick, {0, 0}, true},
      {QEvent::Wheel, {0, 0}, true},
      {QEvent::MouseMove, {0, 0}, false},
      {QEvent::MouseMove, {4, -4}, false},
      {QEvent::MouseMove, {5, 0}, true},
      {QEvent::MouseMove, {0, -5}, true},
      {QEvent::Paint, {0, 0}, false},
      {QEvent::MouseButtonRelease, {0, 0}, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ScreenSaverEnds(int(c.Type), c.Moved), c.Ends) << int(c.Type) << " " << c.Moved.X << "," << c.Moved.Y;
}

// Gives each window test a windowed 400 x 200 show with 4:3 slides and a single slide. The window
// takes the show by reference to the fixture's member, so a test can still change the show's
// fields before it creates the window.
class ShowWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed display size keeps the results independent of the machine that runs the tests.
    SetDisplaySize(TPoint{1600, 1200});
    show.NewProject();
    show.ScreenProportion = sp4_3;
    show.FullScreen = false;
    show.WindowWidth = 400;
    show.WindowHeight = 200;
    show.WindowTitle = "Holiday";
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    // No test creates this file, so the window has to open and play although the slide's picture
    // cannot be loaded.
    image->FileName = testenv::TestDir() + "/missing.jpg";
    slide->AddObject(std::move(image));
    show.AddSlide(std::move(slide), false);
  }
  // The display size outlives the fixture, so the override is taken back here or later tests would
  // see it.
  void TearDown() override { SetDisplaySize(std::nullopt); }

  TScriptedUiService ui;
  TUiServiceScope scope{&ui};
  TSlideShow show;
};

TEST_F(ShowWindowTest, ScreenSaverQuitsOnASyntheticKey) {
  TShowWindow window(show, true, QString());
  int finished = 0;
  // Counting the calls, instead of setting a flag, also catches a window that reports its end
  // twice.
  window.OnFinished = [&] { ++finished; };
  window.show();
  QCoreApplication::processEvents();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&window, &press);
  // The window may need several turns of the event loop to close. The loop stops as soon as it is
  // hidden and gives up after 20 turns, so a window that stays open fails the test instead of
  // hanging it.
  for (int i = 0; i < 20 && window.isVisible(); ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(finished, 1);
}

TEST_F(ShowWindowTest, ShowKeepsPlayingOnAKeyAndClosesOnEscape) {
  TShowWindow window(show, false, QString());
  int finished = 0;
  window.OnFinished = [&] { ++finished; };
  window.show();
  QCoreApplication::processEvents();
  // The same letter that ends a screen saver must not end an ordinary show, which this window is
  // because its second argument is false. Both keys are sent as releases.
  QKeyEvent a(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(&window, &a);
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(finished, 0);
  QKeyEvent esc(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&window, &esc);
  for (int i = 0; i < 20 && window.isVisible(); ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(finished, 1);
}

TEST_F(ShowWindowTest, StartSizesByTheShowAndHidesTheCursor) {
  // A border of 10 on both sides leaves 400 - 20 = 380 by 200 - 20 = 180. The height is the
  // tighter limit for 4:3, so the view is 180 * 4 / 3 = 240 wide and starts at (400 - 240) / 2 =
  // 80.
  show.BorderWidth = 10;
  show.BorderHeight = 10;
  show.CursorMode = 0;  // hidden at once
  TShowWindow window(show, false, QString());
  window.Start();
  EXPECT_EQ(window.windowTitle(), "Holiday");
  EXPECT_EQ(window.size(), QSize(400, 200));
  EXPECT_FALSE(window.windowFlags() & Qt::FramelessWindowHint);
  // 4:3 inside the 380 x 180 left by the borders, centred.
  EXPECT_EQ(window.View()->geometry(), QRect(80, 10, 240, 180));
  EXPECT_EQ(window.Surface().Width(), 240);
  EXPECT_EQ(window.Surface().Height(), 180);
  EXPECT_TRUE(window.Player().IsPlaying());
  // The cursor is hidden from the event loop and not inside Start, so the test keeps handling
  // events until it happens, for five seconds at most.
  QElapsedTimer waited;
  waited.start();
  while (!window.CursorHidden() && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(window.CursorHidden());
  EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);
  window.close();
  // Closing only hides the window object here, so its player can still be asked and must have
  // stopped.
  EXPECT_FALSE(window.Player().IsPlaying());
}

// The real player built from this tree: a two-slide show with short times that exits at its
// end, built by the show builder, played offscreen to the end.
TEST(PlayerProgram, BuiltShowPlaysToItsEndAndExits) {
  const QString bin = QCoreApplication::applicationDirPath();
  // Makes the folder of the test program the program folder for the rest of this test;
  // "Blank1.dat" is taken from there as well.
  testenv::ProgramFolderAt folder(bin + "/");
  CreateFontManager();
  InitCaptionMacros();
  SetDisplaySize(TPoint{1600, 1200});
  TSlideShow show;
  show.NewProject();
  show.ScreenProportion = sp16_9;
  show.FullScreen = false;
  show.WindowWidth = 320;
  show.WindowHeight = 180;
  // The player has to quit by itself after the last slide, because nobody closes its window and
  // the test waits for the process to end.
  show.EventEndShow = eesExit;
  show.CursorMode = 0;
  for (int i = 0; i < 2; ++i) {
    const QString photo = testenv::TestDir() + QString("/p%1.png").arg(i);
    ASSERT_TRUE(SaveBitmap32ToFile(fixtures::Solid(160, 90, i ? Color32(0, 200, 0) : clBlue32), photo));
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = photo;
    // The second slide adds pan and zoom and a different transition, so the two slides do not take
    // the same way through the player.
    if (i == 1) {
      image->EffectsObject().IsDefault = false;
      image->EffectsObject().PanZoomEnabled = true;
      image->EffectsObject().ZoomValue = 20;
    }
    slide->AddObject(std::move(image));
    slide->SetEffectIndex(i == 0 ? 0 : 45);
    slide->EffectMask = -1;
    // 400 ms of display and 300 ms of transition make 700 ms a slide, hence the lower bound of 2 *
    // 700 = 1400 ms checked below.
    slide->TimeDelay = 400;
    slide->EffectDelay = 300;
    show.AddSlide(std::move(slide), false);
  }
  const QString target = testenv::TestDir() + "/out/show.exe";
  QDir().mkpath(testenv::TestDir() + "/out");
  TExeBuilder builder;
  ASSERT_TRUE(builder.BuildExe(bin + "/Blank1.dat", &show, target));
  SetDisplaySize(std::nullopt);

  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // With these two settings the child process needs neither a display nor a sound device.
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("SDL_AUDIODRIVER", "dummy");
  env.remove("VARNETT_DATA");  // the player's own data is compiled in
  run.setProcessEnvironment(env);
  QElapsedTimer took;
  took.start();
  run.start(target, {});
  // A player that hangs fails here after a minute. The elapsed time has only a lower bound, so a
  // slow machine does not fail the test.
  ASSERT_TRUE(run.waitForFinished(60000));
  // It played: the show's two slides take 1400 ms.
  EXPECT_GE(took.elapsed(), 1400);
  const QString err = QString::fromLocal8Bit(run.readAllStandardError());
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
}

}  // namespace

// The show's icon name came from outside: a device, a pipe or a huge file is no icon, refused
// at once (a link to /dev/zero used to grow without end, a pipe to wait for a writer).
TEST(ShowPlayer, HostileIconFilesGiveTheBuiltInIcon) {
  const QString dir = testenv::TestDir();
  const QString zero = dir + "/zero.ico", pipe = dir + "/pipe.ico", huge = dir + "/huge.ico";
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody does
  // here. The file type therefore has to be checked before an ordinary open.
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file begins with a valid icon, so only its size of 1 GiB can be the reason to refuse it.
    ASSERT_GT(f.write(fixtures::TinyIcon()), 0);
    ASSERT_TRUE(f.resize(int64_t(1) << 30));  // sparse
  }
  // The device is tried both through a link and by its own name, and a folder is refused like the
  // others.
  for (const QString& name : {zero, pipe, huge, dir, QString("/dev/zero")})
    EXPECT_EQ(ShowWindowIconFile(name, ":/builtin.ico"), ":/builtin.ico") << name.toStdString();
}
