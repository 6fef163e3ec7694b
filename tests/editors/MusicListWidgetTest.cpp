/*
 * Drives the music list widget through its buttons, mouse zones and keys and checks the tracks,
 * the row selection, the labels and the player. Most tests use a fixture with a fake audio engine
 * and scripted answers to dialogs, so an answer must be queued before the click that asks for it.
 * The widget reads the show's length and slide count through callbacks, which the tests steer by
 * changing fixture members. One test runs the program's own engine with and without a sound
 * output, and the last covers the key filter of a text field.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>

#include "audio/BassPlayer.h"
#include "editors/MusicListWidget.h"
#include "foundation/Texts.h"
#include "tests/editors/AudioTestSupport.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"
#include "tests/support/WavFixture.h"

namespace {
using audiotest::Wav;

// Files a, b and c exist on disk and are also registered with the fake engine, which reports the
// lengths given here. The engine reports c as 0 long, the case of a track whose length is unknown
// or empty when it is added.
struct MusicList : audiotest::TFakePlayerTest {
  int64_t showMs = 60000;
  int slides = 10;
  QString a, b, c;

  void SetUp() override {
    TFakePlayerTest::SetUp();
    a = Wav(QStringLiteral("a.wav"));
    b = Wav(QStringLiteral("b.wav"));
    c = Wav(QStringLiteral("c.wav"));
    fake->AddFile(a, 60000);
    fake->AddFile(b, 30000);
    fake->AddFile(c, 0);
  }

  // Static, so that the sound test, which does not use this fixture, can build the same policy.
  static TFileDialogSpec MainDialog() {
    TFileDialogSpec d;
    d.Name = QStringLiteral("OpenMusicDialog");
    d.MultiSelect = true;
    return d;
  }
  std::unique_ptr<MusicListWidget> Make(TMusicListPolicy p = TMusicListPolicy::Settings(MainDialog())) {
    // The callbacks read the members at the time of the call, so a test can change showMs or
    // slides after the widget is made. They capture the fixture, so the widget must not outlive
    // it.
    p.ShowDuration = [this] { return showMs; };
    p.SlideCount = [this] { return slides; };
    auto w = std::make_unique<MusicListWidget>(player, std::move(p));
    w->resize(500, 300);
    return w;
  }
  // The values are file, full length, start and end of the part to play. Here c has 40000, unlike
  // in the engine, because SetTracks takes the records as they are given.
  std::vector<TSoundParams> Three() { return {{a, 60000, 0, 60000}, {b, 30000, 0, 30000}, {c, 40000, 0, 40000}}; }
};

// Delivers the event synchronously, so the result can be checked on the next line. The type can be
// changed to send a move instead of a press.
void Press(QWidget* target, QPoint p, QEvent::Type type = QEvent::MouseButtonPress) {
  QMouseEvent e(type, QPointF(p), target->mapToGlobal(QPointF(p)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &e);
}
}  // namespace

TEST_F(MusicList, DeletingSelectsByPosition) {
  // Of three rows, deleting the middle one keeps position 1, deleting the last steps back to 1,
  // and deleting the first leaves nothing selected. GoBottomButton is disabled in all three cases,
  // since the selection is then the last row or none.
  struct {
    int Selected;
    int ExpectSelected;
    QStringList Left;
  } cases[] = {{1, 1, {}}, {2, 1, {}}, {0, -1, {}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Selected);
    auto w = Make();
    w->SetTracks(Three());
    w->SetItemIndex(k.Selected);
    w->ButtonDeleteMusicClick();
    EXPECT_EQ(w->Count(), 2);
    EXPECT_EQ(w->ListBoxMusic->count(), 2);
    EXPECT_EQ(w->ItemIndex(), k.ExpectSelected);
    EXPECT_TRUE(w->TracksChanged());
    EXPECT_EQ(w->ButtonDeleteMusic->isEnabled(), k.ExpectSelected >= 0);
    EXPECT_EQ(w->GoTopButton->isEnabled(), k.ExpectSelected > 0);
    EXPECT_FALSE(w->GoBottomButton->isEnabled());
  }
  // The middle of three: the former third, now last, is selected.
  auto w = Make();
  w->SetTracks(Three());
  w->SetItemIndex(1);
  w->ButtonDeleteMusicClick();
  EXPECT_EQ(w->Tracks[1].FileName, c);
  // The only track: the empty list shows the large add button.
  w->SetTracks({{a, 60000, 0, 60000}});
  w->SetItemIndex(0);
  w->ButtonDeleteMusicClick();
  EXPECT_EQ(w->Count(), 0);
  EXPECT_FALSE(w->ButtonAddMusic->isHidden());
  EXPECT_FALSE(w->ButtonClearMusic->isEnabled());
  // Nothing selected: nothing removed.
  w->SetTracks(Three());
  w->ButtonDeleteMusicClick();
  EXPECT_EQ(w->Count(), 3);
}

TEST_F(MusicList, AddingReportsWhatCouldNotBeOpened) {
  const QString bad = Wav(QStringLiteral("bad.wav"));
  // The broken file stands between two good ones below, which shows that a failure does not end
  // the adding.
  fake->AddBrokenFile(bad, AudioError::FileForm);
  struct {
    bool Wizard;
    QString Line;
  } cases[] = {{false, bad + QStringLiteral(" (41)")}, {true, bad}};
  // Both policies list the failed file in a single message; the settings list adds the engine's
  // error code, the wizard gives the name alone.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Wizard);
    // The scripted service is shared by both rounds, so the earlier message has to go before
    // messages are counted.
    ui.Calls.clear();
    auto w = Make(k.Wizard ? TMusicListPolicy::Wizard() : TMusicListPolicy::Settings(MainDialog()));
    ui.QueueOpen({a, bad, c});
    w->ButtonAddMusicClick();
    ASSERT_EQ(w->Count(), 2);
    EXPECT_EQ(w->Tracks[0], (TSoundParams{a, 60000, 0, 60000}));
    EXPECT_EQ(w->Tracks[1], (TSoundParams{c, 0, 0, 0}));  // a track of length 0 is added
    // The last track added becomes the selected one.
    EXPECT_EQ(w->ItemIndex(), 1);
    EXPECT_TRUE(w->ButtonAddMusic->isHidden());
    const auto msgs = ui.Messages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].Text, MSG_NOT_ADD_FILES + QStringLiteral("\n\n") + k.Line);
    EXPECT_EQ(msgs[0].Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_EQ(w->TotalDurationLabel->text(), CAPTION_DURATION_MUSIC + QStringLiteral(" 0:01:00"));
  }
  // A cancelled dialog changes nothing.
  auto w = Make();
  // No file was queued, so the scripted dialog answers as if it had been cancelled.
  w->ButtonAddMusicClick();
  EXPECT_EQ(w->Count(), 0);
  EXPECT_FALSE(w->TracksChanged());
}

// Music is added on the real engine whether or not a sound output opens: with SDL's dummy
// driver it also plays; with no driver at all the tracks stay, playing says once that the
// sound output is unavailable, and nothing blames the file.
TEST(MusicListSound, TracksAreAddedWithTheDummyDriverAndWithNone) {
  const QByteArray Saved = qgetenv("SDL_AUDIODRIVER");
  // The destructor puts the saved driver back even when an ASSERT leaves the test early.
  struct TRestore {
    QByteArray Driver;
    ~TRestore() { qputenv("SDL_AUDIODRIVER", Driver); }
  } Restore{Saved};
  const TAudioEngineFactory Previous = SetAudioEngineFactory({});  // the program's own engine
  // 4000 samples at 8000 per second last 500 ms, the length expected of the tracks below.
  const QString Song = testenv::WriteFile(
      QStringLiteral("song.wav"), fixtures::PcmWav(8000, 1, 4000, [](int64_t i, int) { return (i % 40) / 40.0; }));
  for (const bool Driver : {true, false}) {
    SCOPED_TRACE(Driver ? "dummy driver" : "no driver");
    // SDL reads this variable when its audio starts, so it has to be set before Init.
    qputenv("SDL_AUDIODRIVER", Driver ? "dummy" : "no-such-driver");
    TScriptedUiService Ui;
    TUiServiceScope Scope(&Ui);
    TBassPlayer Player;
    EXPECT_EQ(Player.Init(), Driver);
    MusicListWidget List(Player, TMusicListPolicy::Settings(MusicList::MainDialog()));
    Ui.QueueOpen({Song, Song});
    List.ButtonAddMusicClick();
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Tracks[0], (TSoundParams{Song, 500, 0, 500}));
    EXPECT_TRUE(Ui.Messages().empty());
    List.PlayPauseMusic(0);
    // Without a driver the track is opened but does not play.
    EXPECT_EQ(Player.Mode(), Driver ? bsmPlay : bsmOpen);
    List.PlayPauseMusic(0);
    // This makes three requests in all: play, pause and the other track. Without an output each
    // would have reason to complain, yet one message is allowed.
    List.PlayPauseMusic(1);
    const auto Messages = Ui.Messages();
    if (Driver) {
      EXPECT_TRUE(Messages.empty());
    } else {
      ASSERT_EQ(Messages.size(), 1u);
      EXPECT_EQ(Messages[0].Text, MSG_NO_SOUND_OUTPUT);
      EXPECT_EQ(Messages[0].Flags, MB_OK | MB_ICONWARNING);
    }
    EXPECT_EQ(List.Count(), 2);
    Player.Close();
  }
  SetAudioEngineFactory(Previous);
}

TEST_F(MusicList, TotalsCountTheCutPartsAndTheSyncButtonNeedsBoth) {
  auto w = Make();
  w->SetTracks({{a, 60000, 5000, 50000}, {b, 300000, 100000, 260000}});
  // The cut parts count, not the full lengths: 45000 + 160000 = 205000 ms, which is 3:25.
  EXPECT_EQ(w->TotalDuration(), 205000);
  EXPECT_EQ(w->TotalDurationLabel->text(), QStringLiteral("Общая длительность музыки:  0:03:25"));
  EXPECT_EQ(w->ShowDurationLabel->text(), QStringLiteral("Длительность слайд-шоу:  0:01:00"));
  EXPECT_TRUE(w->MusicSyncButton->isEnabled());
  showMs = 0;
  // The callback does not announce a change, so the labels and the button need this call after
  // showMs is set.
  w->CalcTotalDuration();
  EXPECT_FALSE(w->MusicSyncButton->isEnabled());
  showMs = 60000;
  // The file is 60000 long but its part runs from 0 to 0, so the music total is 0 and there is
  // nothing to match the show to.
  w->SetTracks({{a, 60000, 0, 0}});
  EXPECT_FALSE(w->MusicSyncButton->isEnabled());
}

TEST_F(MusicList, SynchronisingAsksAndThenShowsTheMusicLength) {
  auto w = Make();
  w->SetTracks({{a, 90000, 0, 90000}});
  ui.QueueAnswer(IDNO);
  w->MusicSyncButtonClick();
  EXPECT_FALSE(w->SyncMusic);
  ui.QueueAnswer(IDYES);
  w->MusicSyncButtonClick();
  EXPECT_TRUE(w->SyncMusic);
  // The label now shows the music's 90 seconds, although the callback still answers 60000.
  EXPECT_EQ(w->ShowDurationLabel->text(), CAPTION_DURATION_SHOW + QStringLiteral(" 0:01:30"));
  const auto msgs = ui.Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].Text, MSG_MUSIC_SYNC_TEXT_1 + QStringLiteral("\n\n") + MSG_MUSIC_SYNC_TEXT_2);
  EXPECT_EQ(msgs[0].Flags, MB_YESNO | MB_ICONQUESTION);
  // No slides: no question.
  slides = 0;
  auto v = Make();
  v->SetTracks({{a, 90000, 0, 90000}});
  v->MusicSyncButtonClick();
  // The count is still the two questions from above, so none was asked for a show without slides.
  EXPECT_EQ(ui.Messages().size(), 2u);
}

TEST_F(MusicList, PlayColumnPlaysStopsAndPlaysAgainFromTheStart) {
  auto w = Make();
  w->SetTracks(Three());
  w->show();
  const QRect r0 = w->ListBoxMusic->ItemRect(0);
  // The first row's rectangle also contains the header band at its top, so the click is measured
  // from the bottom. An x of 10 lies in the play column.
  Press(w->ListBoxMusic->viewport(), QPoint(10, r0.bottom() - 5));
  EXPECT_EQ(player.FileName(), a);
  EXPECT_EQ(player.Mode(), bsmPlay);
  EXPECT_EQ(player.Volume(), 100);
  Press(w->ListBoxMusic->viewport(), QPoint(10, r0.bottom() - 5));
  EXPECT_NE(player.Mode(), bsmPlay);
  player.SetPosition(0);
  Press(w->ListBoxMusic->viewport(), QPoint(10, r0.bottom() - 5));
  EXPECT_EQ(player.Mode(), bsmPlay);
  EXPECT_EQ(player.Position(), 0);
  // Another track switches the player over.
  w->PlayPauseMusic(1);
  EXPECT_EQ(player.FileName(), b);
  EXPECT_EQ(player.Mode(), bsmPlay);
  // A vanished file is skipped by the settings list.
  w->Tracks[2].FileName = testenv::TestDir() + QStringLiteral("/gone.wav");
  w->PlayPauseMusic(2);
  // The player keeps the track it had, so the missing file was not even opened.
  EXPECT_EQ(player.FileName(), b);
}

TEST_F(MusicList, ZonesCursorAndKeys) {
  auto w = Make();
  w->SetTracks(Three());
  w->show();
  auto* vp = w->ListBoxMusic->viewport();
  const int R = vp->width();
  const QRect r1 = w->ListBoxMusic->ItemRect(1);
  // The first row is 24 pixels taller than the others because it carries the header band.
  EXPECT_EQ(w->ListBoxMusic->ItemRect(0).height(), 48);
  EXPECT_EQ(r1.height(), 24);
  struct {
    int X;
    bool Hand;
  } zones[] = {{0, true}, {24, true}, {25, false}, {R / 2, false}, {R - 101, false}, {R - 100, true}, {R - 1, true}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.X);
    Press(vp, QPoint(z.X, r1.center().y()), QEvent::MouseMove);
    EXPECT_EQ(vp->cursor().shape(), z.Hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  // Below the last row: no item, normal cursor.
  Press(vp, QPoint(5, w->ListBoxMusic->ItemRect(2).bottom() + 20), QEvent::MouseMove);
  EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
  // The length column opens the trimming window at the row.
  TFormCutMusic cut(player, w.get());
  w->SetCutMusicForm(&cut);
  Press(vp, QPoint(R - 50, r1.center().y()));
  EXPECT_TRUE(cut.isVisible());
  // The window ends flush with the right edge of the row and overlaps the row's bottom by 12
  // pixels.
  EXPECT_EQ(cut.geometry().right() + 1, vp->mapToGlobal(QPoint(r1.right() + 1, 0)).x());
  EXPECT_EQ(cut.y(), vp->mapToGlobal(QPoint(0, r1.bottom() + 1)).y() - 12);
  cut.ButtonCancelClick();
  // Keys.
  w->SetItemIndex(1);
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(w->ListBoxMusic, &del);
  EXPECT_EQ(w->Count(), 2);
  // Delete alone removes the selected row, while Ctrl+Delete clears the list and asks first, so a
  // Yes must be waiting.
  ui.QueueAnswer(IDYES);
  QKeyEvent clear(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
  QApplication::sendEvent(w->ListBoxMusic, &clear);
  EXPECT_EQ(w->Count(), 0);
  ui.QueueOpen({a});
  QKeyEvent ins(QEvent::KeyPress, Qt::Key_Insert, Qt::ShiftModifier);
  QApplication::sendEvent(w->ListBoxMusic, &ins);
  EXPECT_EQ(w->Count(), 1);
  // The trimming window goes away before the list does, so the list must let go of its pointer.
  w->SetCutMusicForm(nullptr);
}

TEST_F(MusicList, MovingSwapsRecordsAndRows) {
  auto w = Make();
  w->SetTracks(Three());
  w->SetItemIndex(2);
  // Despite its name the button moves the track up by one place, from 2 to 1, and the selection
  // follows it.
  w->GoTopButtonClick();
  EXPECT_EQ(w->Tracks[1].FileName, c);
  EXPECT_EQ(w->ListBoxMusic->item(1)->text(), c);
  EXPECT_EQ(w->ItemIndex(), 1);
  w->GoBottomButtonClick();
  w->GoBottomButtonClick();  // already last: nothing
  EXPECT_EQ(w->Tracks[2].FileName, c);
  EXPECT_EQ(w->ItemIndex(), 2);
  // Repainting must be on again after the moves, or the list would no longer show changes.
  EXPECT_TRUE(w->updatesEnabled());
  // Clearing asks; No keeps the list.
  ui.QueueAnswer(IDNO);
  w->ButtonClearMusicClick();
  EXPECT_EQ(w->Count(), 3);
  EXPECT_EQ(ui.Messages().back().Text, MSG_CLEAR_MUSIC);
}

TEST_F(MusicList, TheEmptyListPaintsTheHeaderBandAndRowsTheirColours) {
  EXPECT_EQ(MusicHeaderDarkGrey(), QColor(98, 98, 98));
  // Allows 3 steps per channel, as the exact shades of a gradient depend on how it is painted. The
  // flat lines are compared exactly.
  auto near = [](QRgb p, QColor c) {
    return std::abs(qRed(p) - c.red()) <= 3 && std::abs(qGreen(p) - c.green()) <= 3 &&
           std::abs(qBlue(p) - c.blue()) <= 3;
  };
  auto w = Make();
  w->show();
  QImage empty = w->ListBoxMusic->viewport()->grab().toImage();
  EXPECT_TRUE(near(empty.pixel(10, 0), QColor(132, 132, 132)));  // gradient top
  EXPECT_TRUE(near(empty.pixel(10, 22), QColor(98, 98, 98)));
  EXPECT_EQ(QColor(empty.pixel(10, 23)), QColor(68, 68, 68));  // the band's bottom line
  EXPECT_EQ(QColor(empty.pixel(24, 12)), QColor(68, 68, 68));  // the separator
  w->SetTracks(Three());
  w->SetItemIndex(1);
  QImage rows = w->ListBoxMusic->viewport()->grab().toImage();
  // Row 1 is sampled rather than row 0, whose top is covered by the header band.
  const QRect r1 = w->ListBoxMusic->ItemRect(1);
  EXPECT_TRUE(near(rows.pixel(200, r1.top()), QColor(253, 233, 154)));  // selected: light yellow on top
  EXPECT_TRUE(near(rows.pixel(200, r1.bottom()), QColor(242, 157, 72)));
  EXPECT_EQ(QColor(rows.pixel(200, w->ListBoxMusic->ItemRect(2).top() + 2)),
            w->ListBoxMusic->palette().color(QPalette::Base));
}

TEST(FaderFilter, OnlyNumbersTypeAndAChangeChecksTheBox) {
  QLineEdit e;
  QCheckBox box;
  InstallFaderFilter(&e, &box);
  // The key code is 0, so the filter has to judge the typed character. It looks at one character
  // at a time: "1,." gets through although it is no number.
  for (const char* t : {"1", ",", ".", "x", "-", " "}) {
    QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(t));
    QApplication::sendEvent(&e, &k);
  }
  EXPECT_EQ(e.text(), QStringLiteral("1,."));
  EXPECT_TRUE(box.isChecked());
  // Backspace carries a control character that is no digit, and must still pass, or the field
  // could not be corrected.
  QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  QApplication::sendEvent(&e, &back);
  EXPECT_EQ(e.text(), QStringLiteral("1,"));
}
