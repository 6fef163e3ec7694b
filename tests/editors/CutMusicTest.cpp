/*
 * Tests the music trimming window and the conversion between milliseconds and the text of its time
 * fields. The window is given a track record by LoadParams, edits go to the bar and to the
 * window's own copy returned by Params, and only saving writes them back to the record. However it
 * is closed, it releases the player and tells its opener. The player runs on a fake audio engine
 * that is told each file's length, and the progress timer's handler is called by hand, so the
 * tests need neither sound nor waiting.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDataStream>
#include <QMouseEvent>

#include "audio/BassPlayer.h"
#include "editors/CutMusicTime.h"
#include "editors/FormCutMusic.h"
#include "tests/support/FakeAudioEngine.h"
#include "tests/support/TestEnv.h"

// Only text of exactly eight characters is read; other lengths give 0. Hours have no limit, but
// minutes and seconds stop at 59, so " 0:75:80" becomes 59 * 60 + 59 = 3599 seconds.
TEST(ParseTimeHMS, TheFieldTextAsTheMaskShowsIt) {
  struct {
    const char* Text;
    int64_t Ms;
  } cases[] = {
      {" 0:03:25", 205000},    // a blank before a one-digit hour
      {"0:75:80 ", 0},         // seconds "0 " is not a number: 0:59 minutes, 0 seconds
      {" 0:75:80", 3599000},   // minutes and seconds above 59 count 59
      {"12:00:00", 43200000},  // hours are not limited
      {"99:59:59", 359999000},
      {"  :  :  ", 0},        // an empty field
      {" 1:  :05", 3605000},  // an empty part counts 0
      {" 1:x5:05", 3605000},  // so does one that is not a number
      {"0:03:25", 0},         // 7 characters
      {"", 0},
      {"100:00:00", 0},       // 9 characters
      {" 1: 2: 3", 3723000},  // leading blanks in every part
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTimeHMS(QString::fromUtf8(c.Text)), c.Ms) << c.Text;
}

TEST(ParseTimeHMS, FieldTextsReadBack) {
  for (int64_t ms : {int64_t(0), int64_t(205000), int64_t(43200000), int64_t(3599000)})
    EXPECT_EQ(ParseTimeHMS(CutTimeFieldText(ms)), ms);
  // The label's form has no leading blank and is seven characters here, so it must not be fed to
  // ParseTimeHMS, which would return 0. The field's form is padded to eight.
  EXPECT_EQ(CutTimeText(3725000), QStringLiteral("1:02:05"));
  EXPECT_EQ(CutTimeFieldText(205000), QStringLiteral(" 0:03:25"));
}

namespace {
// Counts the window's calls and keeps their sequence, 'c' for closed and 'r' for repaint, so that
// a test can check the order too.
struct TOpener : ICutMusicOpener {
  int Closed = 0, Repainted = 0;
  std::vector<char> Order;
  void CutMusicClosed() override {
    ++Closed;
    Order.push_back('c');
  }
  void RepaintMusicList() override {
    ++Repainted;
    Order.push_back('r');
  }
};

// A short PCM WAV header with no samples: the fake engine gives the length; the window only
// needs the file to exist.
QString WriteWav(const QString& name) {
  QByteArray wav;
  QDataStream out(&wav, QIODevice::WriteOnly);
  // WAV numbers are little-endian, while QDataStream writes big-endian by default. The tags go
  // through writeRawData because the stream operator would put a length before them.
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("RIFF", 4);
  // The RIFF size counts all that follows it: 4 for "WAVE", 24 for the format chunk and 8 for the
  // empty data chunk's header, 36 in all.
  out << quint32(36);
  out.writeRawData("WAVEfmt ", 8);
  // A 16-byte format chunk: PCM, 2 channels, 44100 Hz, 44100 * 4 bytes a second, 4 bytes per
  // sample frame, 16 bits.
  out << quint32(16) << quint16(1) << quint16(2) << quint32(44100) << quint32(44100 * 4) << quint16(4) << quint16(16);
  out.writeRawData("data", 4);
  out << quint32(0);
  return testenv::WriteFile(name, wav);
}

struct CutMusic : ::testing::Test {
  std::shared_ptr<TFakeAudioEngine> fake = std::make_shared<TFakeAudioEngine>();
  TAudioEngineFactory previous;
  TBassPlayer player;
  TOpener opener;
  QString song, other;

  void SetUp() override {
    song = WriteWav(QStringLiteral("song.wav"));
    other = WriteWav(QStringLiteral("other.wav"));
    fake->AddFile(song, 900000);
    fake->AddFile(other, 120000);
    // The factory is global, so the old one is kept for TearDown. The swap must come before Init,
    // or the player would start on the real engine.
    previous = SetAudioEngineFactory([this](const QString&) -> std::shared_ptr<TAudioEngine> { return fake; });
    ASSERT_TRUE(player.Init());
  }
  void TearDown() override { SetAudioEngineFactory(previous); }

  // The order is file, full length, begin and end of the cut, all in milliseconds.
  TSoundParams Track(const QString& file, int64_t len, int64_t b, int64_t e) { return {file, len, b, e}; }
};

// The texts are compared as displayed, so the blank before a one-digit hour is part of the
// expected value.
void ExpectFields(const TFormCutMusic& w, const char* begin, const char* end) {
  EXPECT_EQ(w.EditBeginTime->displayText(), QString::fromUtf8(begin));
  EXPECT_EQ(w.EditEndTime->displayText(), QString::fromUtf8(end));
}
}  // namespace

TEST_F(CutMusic, ReopeningAfterAnotherTrackShowsExactlyTheRecordsMarkers) {
  TFormCutMusic w(player, &opener);
  EXPECT_EQ(w.size(), QSize(495, 135));
  TSoundParams first = Track(other, 120000, 0, 60000);
  w.LoadParams(&first);
  EXPECT_EQ(w.ProgressBar->Max(), 120000);
  ExpectFields(w, " 0:00:00", " 0:01:00");
  // 10:00 to 12:00 lies wholly past the last track's end marker.
  TSoundParams second = Track(song, 900000, 600000, 720000);
  // A begin marker is held 50 ms before the end marker. Were the begin set while the old end of
  // 60000 still stood, 600000 would shrink to 59950, so the old markers must not limit the new
  // ones.
  w.LoadParams(&second);
  EXPECT_EQ(w.ProgressBar->Max(), 900000);
  EXPECT_EQ(w.ProgressBar->CutBegin(), 600000);
  EXPECT_EQ(w.ProgressBar->CutEnd(), 720000);
  ExpectFields(w, " 0:10:00", " 0:12:00");
  // And back to the short one.
  w.LoadParams(&first);
  EXPECT_EQ(w.ProgressBar->CutBegin(), 0);
  EXPECT_EQ(w.ProgressBar->CutEnd(), 60000);
  EXPECT_EQ(player.FileName(), other);
  EXPECT_EQ(player.Volume(), 100);
}

TEST_F(CutMusic, ABeginTypedPastTheEndStopsFiftyMillisecondsBeforeIt) {
  TFormCutMusic w(player, &opener);
  TSoundParams t = Track(song, 900000, 0, 120000);
  w.LoadParams(&t);
  // Setting the text is enough to move the marker, without Enter or leaving the field. Five
  // minutes are 300000, past the end at 120000, so the begin stops at 119950.
  w.EditBeginTime->setText(QStringLiteral(" 0:05:00"));
  EXPECT_EQ(w.ProgressBar->CutBegin(), 120000 - 50);
  EXPECT_EQ(w.ProgressBar->CutEnd(), 120000);
  EXPECT_EQ(w.Params().CutBegin, 120000 - 50);
  EXPECT_EQ(t.CutBegin, 0);  // nothing written before saving
}

TEST_F(CutMusic, ResetIsOnlyOfferedWhileTrimmed) {
  TFormCutMusic w(player, &opener);
  TSoundParams t = Track(song, 900000, 1000, 800000);
  w.LoadParams(&t);
  w.show();
  // The button's state and the labels are refreshed by the timer's handler, so it is run after
  // each change before they are checked.
  w.TimerProgressTimer();
  EXPECT_TRUE(w.ButtonClear->isEnabled());
  EXPECT_EQ(w.LabelDuration->text(), QStringLiteral("0:15:00"));
  // The cut lasts 800000 - 1000 = 799000 ms, which is 13 minutes 19 seconds.
  EXPECT_EQ(w.LabelCutTime->text(), QStringLiteral("0:13:19"));
  w.ButtonClearClick();
  w.TimerProgressTimer();
  EXPECT_FALSE(w.ButtonClear->isEnabled());
  ExpectFields(w, " 0:00:00", " 0:15:00");
  EXPECT_EQ(w.Params().CutEnd, 900000);
  w.ButtonCancelClick();
}

TEST_F(CutMusic, TheTimerFollowsThePlayerAndAnErrorStopsIt) {
  TFormCutMusic w(player, &opener);
  TSoundParams t = Track(song, 900000, 0, 900000);
  w.LoadParams(&t);
  w.show();
  EXPECT_TRUE(w.TimerProgress.isActive());
  w.ButtonPlayClick();
  w.TimerProgressTimer();
  EXPECT_TRUE(w.ButtonPlay->Down());
  // The position goes from the player to the bar on the next tick, and the cut button then takes
  // 42000 as the begin.
  player.SetPosition(42000);
  w.TimerProgressTimer();
  EXPECT_EQ(w.ProgressBar->Position(), 42000);
  w.ButtonCutLeftClick();
  EXPECT_EQ(w.Params().CutBegin, 42000);
  w.ButtonPlayClick();  // down: pauses
  w.TimerProgressTimer();
  EXPECT_FALSE(w.ButtonPlay->Down());
  // Without the audio library the player throws: the timer ends for good.
  player.FreeBass();
  w.TimerProgressTimer();
  EXPECT_FALSE(w.TimerProgress.isActive());
  w.ButtonCancelClick();
}

// Each way of closing runs with its own opener, window and record, so the counts start from zero.
// The end is typed as 0:02:00, and the record must read 120000 after saving but still 900000 after
// the other three.
TEST_F(CutMusic, SaveWritesBackCancelAndHideDoNot) {
  struct {
    const char* Name;
    int How;  // 0 save, 1 cancel, 2 hide, 3 a click outside
    bool Written;
    int Repaints;
  } cases[] = {{"save", 0, true, 0}, {"cancel", 1, false, 1}, {"hide", 2, false, 1}, {"outside", 3, false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOpener o;
    TFormCutMusic w(player, &o);
    TSoundParams t = Track(song, 900000, 0, 900000);
    w.LoadParams(&t);
    w.show();
    w.EditEndTime->setText(QStringLiteral(" 0:02:00"));
    switch (c.How) {
      case 0:
        w.ButtonSaveClick();
        break;
      case 1:
        w.ButtonCancelClick();
        break;
      case 2:
        w.hide();
        break;
      default: {
        // The point lies outside the window and the event is sent straight to it, as no real mouse
        // is involved.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(-20, -20), w.mapToGlobal(QPointF(-20, -20)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
      }
    }
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(t.CutEnd, c.Written ? 120000 : 900000);
    // Closing by a button also hides the window, and that must not report the same close a second
    // time.
    EXPECT_EQ(o.Closed, 1);  // one refresh per close
    EXPECT_EQ(o.Repainted, c.Repaints);
    if (c.Repaints) {
      EXPECT_EQ(o.Order, (std::vector<char>{'c', 'r'}));
    }
    EXPECT_EQ(player.Mode(), bsmClose);
    // The same window serves the next track.
    TSoundParams next = Track(other, 120000, 1000, 2000);
    w.LoadParams(&next);
    w.show();
    w.ButtonSaveClick();
    // The second close must be reported again, so whatever keeps a close from counting twice has
    // to start afresh when the window is reused.
    EXPECT_EQ(o.Closed, 2);
  }
}

TEST_F(CutMusic, AMissingFileLeavesThePlayerAndTheBar) {
  TFormCutMusic w(player, &opener);
  TSoundParams t = Track(song, 900000, 0, 300000);
  w.LoadParams(&t);
  TSoundParams gone = Track(testenv::TestDir() + QStringLiteral("/gone.wav"), 5000, 0, 5000);
  // A file that does not exist must leave the previous track loaded as a whole: player, bar length
  // and both fields.
  w.LoadParams(&gone);
  EXPECT_EQ(player.FileName(), song);
  EXPECT_EQ(w.ProgressBar->Max(), 900000);
  ExpectFields(w, " 0:00:00", " 0:05:00");
}

TEST_F(CutMusic, EditorsWindowTheTrimmingWindowDraws) {
  TFormCutMusic w(player, &opener);
  // Both markers lie well inside the bar, at 1/15 and 2/3 of its length, so both edges of the fill
  // can be seen.
  TSoundParams t = Track(song, 900000, 60000, 600000);
  w.LoadParams(&t);
  w.show();
  const QImage img = w.grab().toImage();
  // The rows 44 and 56 read below are tied to this size, so a different one ends the test here.
  ASSERT_EQ(img.size(), QSize(495, 135));
  int changes = 0;
  // Counts colour changes between neighbours along one row. An evenly filled row gives 0, while a
  // fill that begins and ends inside the bar gives at least 2.
  for (int x = 1; x < img.width(); ++x) changes += img.pixel(x, 44) != img.pixel(x - 1, 44);
  EXPECT_GE(changes, 2);  // the bar's fill across the track
  int black = 0;          // and the two black markers below it
  for (int x = 0; x < img.width(); ++x) black += img.pixel(x, 56) == qRgb(0, 0, 0);
  EXPECT_GE(black, 4);
  w.ButtonCancelClick();
}
