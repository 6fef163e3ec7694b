// The slide loader: the record codec, the player's client against a peer of the test on a
// socketpair, the server in-process, and the real program on a two-slide project.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>

#include <cstring>
#include <deque>
#include <thread>

#include "foundation/CaptionMacros.h"
#include "foundation/Localization.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "imaging/FontManager.h"
#include "platform/ui/UiService.h"
#include "playback/SlideLoaderServer.h"
#include "playback/SlideLoaderSocket.h"
#include "playback/StorageImages.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

using namespace slideloader;
using fixtures::Int32LE;
using fixtures::Int64LE;
using fixtures::SpinUntil;

namespace {

// Lays the 20 header bytes out by hand, little-endian: message at 0, kind at 4, data at 8 as 64
// bits, payload size at 16. It doesn't go through EncodeRecord, so the codec is compared with
// bytes it didn't make itself.
QByteArray Header(uint32_t message, int32_t kind, int64_t data, uint32_t count) {
  return Int32LE(int32_t(message)) + Int32LE(kind) + Int64LE(data) + Int32LE(int32_t(count));
}

QByteArray Utf16(const QString& s) { return EncodeText(s); }

// A W x H picture whose every pixel differs.
TBitmap32 Gradient(int w, int h) {
  // Pixel (x, y) is 0x80000000 plus its running index, so a 3 x 2 picture holds 0x80000000 to
  // 0x80000005 and a swapped row or shifted column shows up in a byte comparison.
  TBitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetPixel(x, y, TColor32(0x80000000u | uint32_t(y * w + x)));
  return b;
}

// Drains the reader and encodes each record again, so a list of records can be compared as plain
// bytes. It stops at an error just as it does at the end of the data, and the error text is
// dropped.
std::vector<QByteArray> AllRecords(TRecordReader& reader) {
  std::vector<QByteArray> out;
  TLoaderRecord r;
  QString error;
  while (reader.Next(r, error) == TRecordReader::rrRecord) out.push_back(EncodeRecord(r));
  return out;
}

}  // namespace

// Each case pairs a record with its exact wire bytes and checks both directions. The announcement
// is spelled in raw hex to pin the byte order: 0x12345678 travels as 78 56 34 12 and four zero
// bytes. The text case shows that the count is in bytes and the text UTF-16 with no terminator:
// two characters, count 4.
TEST(SlideLoaderCodec, RecordsByTable) {
  struct Case {
    TLoaderRecord record;
    QByteArray bytes;
  };
  const Case cases[] = {
      {{kMsgRequest, 0, 0, {}}, Header(0x8001, 0, 0, 0)},
      {{kMsgAnnounce, 0, 0x12345678, {}}, QByteArray::fromHex("02800000 00000000 7856341200000000 00000000")},
      {{kMsgClose, 0, 0, {}}, Header(0x10, 0, 0, 0)},
      {{kMsgCopyData, kSetupSize, 0, EncodeInt32s({1000, 562, 1, 0})},
       Header(0x4A, 0, 0, 16) + Int32LE(1000) + Int32LE(562) + Int32LE(1) + Int32LE(0)},
      {{kMsgCopyData, kSetupOrder, 3, EncodeInt32s({2, -1})}, Header(0x4A, 1, 3, 8) + Int32LE(2) + Int32LE(-1)},
      {{kMsgCopyData, kSetupText, -2, Utf16(QStringLiteral("Яx"))},
       Header(0x4A, 2, -2, 4) + QByteArray::fromHex("2f047800")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeRecord(c.record).toHex(), c.bytes.toHex());
    // Read back whole, and byte by byte.
    TRecordReader whole;
    whole.Append(c.bytes);
    TLoaderRecord r;
    QString error;
    ASSERT_EQ(whole.Next(r, error), TRecordReader::rrRecord);
    EXPECT_EQ(r, c.record);
    EXPECT_EQ(whole.Next(r, error), TRecordReader::rrNeedMore);
    TRecordReader split;
    // Each proper prefix of the record must give rrNeedMore, including the one that lacks just the
    // last byte. A reader that reported a record too early, or lost bytes between two Append
    // calls, would fail here.
    for (qsizetype i = 0; i + 1 < c.bytes.size(); ++i) {
      split.Append(c.bytes.mid(i, 1));
      ASSERT_EQ(split.Next(r, error), TRecordReader::rrNeedMore) << i;
    }
    split.Append(c.bytes.right(1));
    ASSERT_EQ(split.Next(r, error), TRecordReader::rrRecord);
    EXPECT_EQ(r, c.record);
  }
  // Several records in one piece come out in order.
  TRecordReader reader;
  // A record without payload comes first, so its end has to be found from a count of zero before
  // the next header is read.
  reader.Append(cases[0].bytes + cases[3].bytes + cases[5].bytes);
  EXPECT_EQ(AllRecords(reader), (std::vector<QByteArray>{cases[0].bytes, cases[3].bytes, cases[5].bytes}));
}

// Checks that a header is judged as soon as it is complete, before its payload arrives, and that
// the failure sticks. The limit kMaxPayload is 268435456, so one byte more is refused. The count
// 0xFFFFFFFF must be handled as unsigned: as a signed number it would be -1 and pass a test for
// too large.
TEST(SlideLoaderCodec, BrokenStreamsAndPayloads) {
  struct Case {
    QByteArray bytes;
    QString error;
  };
  for (const Case& c : {Case{Header(0x1234, 0, 0, 0), "unknown message $1234"},
                        Case{Header(0x4A, 0, 0, kMaxPayload + 1), "a record of 268435457 bytes"},
                        Case{Header(0x4A, 0, 0, 0xFFFFFFFFu), "a record of 4294967295 bytes"}}) {
    TRecordReader reader;
    reader.Append(c.bytes);
    TLoaderRecord r;
    QString error;
    EXPECT_EQ(reader.Next(r, error), TRecordReader::rrError);
    EXPECT_EQ(error, c.error);
    // Nothing after a broken header is trusted, not even a good record.
    reader.Append(Header(0x8001, 0, 0, 0));
    EXPECT_EQ(reader.Next(r, error), TRecordReader::rrError);
    EXPECT_TRUE(reader.Failed());
  }
  // The largest payload allowed is announced without error; the reader waits for it.
  TRecordReader big;
  // Just the header is appended here, so no 256 MB buffer is needed to check that the limit itself
  // is still allowed.
  big.Append(Header(0x4A, 0, 0, kMaxPayload));
  TLoaderRecord r;
  QString error;
  EXPECT_EQ(big.Next(r, error), TRecordReader::rrNeedMore);

  std::vector<int32_t> values;
  // The list decoder takes whole 4-byte values and the text decoder whole 2-byte units, so 7 and 3
  // bytes are refused rather than rounded down.
  EXPECT_FALSE(DecodeInt32s(QByteArray(7, 'x'), values));
  EXPECT_TRUE(DecodeInt32s(Int32LE(-7) + Int32LE(9), values));
  EXPECT_EQ(values, (std::vector<int32_t>{-7, 9}));
  QString text;
  EXPECT_FALSE(DecodeText(QByteArray(3, 'x'), text));
  EXPECT_TRUE(DecodeText(QByteArray::fromHex("41001f04"), text));
  EXPECT_EQ(text, QStringLiteral("AП"));
}

// A picture reply carries its width in Data and no height; the height follows from the payload
// size. For 800 pixels a row is 3200 bytes, so 1440000 bytes make 450 rows, while 1440004 leave a
// rest and are refused.
TEST(SlideLoaderCodec, PictureRepliesByTable) {
  struct Case {
    int64_t width;
    qsizetype bytes;
    bool ok;
    int height;
    QString error;
  };
  // The largest side allowed is 16384. The width 1 << 33 must be tested as 64 bits: cut to 32 bits
  // it would become 0, and with its empty payload it would pass for the valid empty picture. A
  // width with no bytes, such as 5 and 0, is a valid picture of height 0.
  const Case cases[] = {
      {800, 1440000, true, 450, ""},
      {3, 36, true, 3, ""},
      {0, 0, true, 0, ""},
      {5, 0, true, 0, ""},
      {800, 1440004, false, 0, "1440004 bytes are no whole rows of 800 pixels"},
      {800, 1439999, false, 0, "1439999 bytes are no whole rows of 800 pixels"},
      {0, 16, false, 0, "a picture of no width with 16 bytes"},
      {-4, 16, false, 0, "a picture -4 pixels wide"},
      {TBitmap32::kMaxSide + 1, (TBitmap32::kMaxSide + 1) * 4, false, 0, "a picture 16385 pixels wide"},
      {int64_t(1) << 33, 0, false, 0, "a picture 8589934592 pixels wide"},
      {1, 4 * (TBitmap32::kMaxSide + 1), false, 0, "a picture of 1 x 16385 pixels"},
  };
  for (const Case& c : cases) {
    TLoaderRecord r{kMsgCopyData, kReplyPicture, c.width, QByteArray(c.bytes, '\x7f')};
    // The target starts as 2 x 2 so the checks below can tell that a refused reply empties it
    // instead of leaving the old picture in place.
    TBitmap32 b(2, 2);
    QString error;
    EXPECT_EQ(DecodePicture(r, b, error), c.ok) << c.width << " " << c.bytes;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(b.Height(), c.ok ? c.height : 0);
    EXPECT_EQ(b.Empty(), !c.ok || c.height == 0);
    if (c.ok && c.height > 0) {
      EXPECT_EQ(b.Width(), c.width);
    }
  }
  // Pixels travel as B, G, R, A from the top row.
  const TBitmap32 g = Gradient(3, 2);
  const TLoaderRecord reply = PictureReply(g);
  EXPECT_EQ(reply.Data, 3);
  // The first two pixels, 0x80000000 and 0x80000001, give 00 00 00 80 and 01 00 00 80: the lowest
  // byte goes first and alpha last.
  EXPECT_EQ(reply.Payload.left(8).toHex(), QByteArray("0000008001000080"));
  TBitmap32 back;
  QString error;
  ASSERT_TRUE(DecodePicture(reply, back, error));
  EXPECT_EQ(std::vector<TColor32>(back.Bits(), back.Bits() + 6), std::vector<TColor32>(g.Bits(), g.Bits() + 6));
  // An empty bitmap goes out as width 0 without payload, the form the table above accepts. Senders
  // and readers rely on this pair to pass on an empty layer.
  EXPECT_EQ(PictureReply(TBitmap32()), (TLoaderRecord{kMsgCopyData, kReplyPicture, 0, {}}));
}

// Follows the byte count still queued in the socket through three situations: an empty queue, a
// record waiting ahead of a picture, and a peer that doesn't read. The far end is read only
// afterwards, and it must then show the five records whole and in the order they were sent.
TEST(SlideLoaderSocketTest, PicturesAreWrittenFromTheBitmapInOrderAndWhole) {
  // Everything the far end reads until the socket is closed, cut into records.
  const auto readAll = [](int fd) {
    TRecordReader reader;
    char buffer[1 << 16];
    // Reading ends when the sending socket is closed, so this function returns only after the
    // TRecordSocket below has gone out of scope.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) reader.Append(QByteArray(buffer, qsizetype(n)));
    std::vector<TLoaderRecord> records;
    TLoaderRecord r;
    QString error;
    while (reader.Next(r, error) == TRecordReader::rrRecord) records.push_back(r);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    return records;
  };
  const auto picture = [](int w, int h) {
    TBitmap32 b(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) b.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x + y)));
    return b;
  };
  const TLoaderRecord note{kMsgAnnounce, 0, 42, {}};
  const TBitmap32 small = picture(100, 50), large = picture(2500, 1500);  // 15 MB: more than the socket holds
  // The large picture is 15,000,000 bytes plus its header. The check further down wants more than
  // 1 MiB of that to have left without being queued.
  const qint64 largeBytes = kHeaderSize + 2500 * 1500 * 4;
  int fds[2];
  ASSERT_TRUE(MakeSocketPair(fds));
  std::vector<TLoaderRecord> got;
  // The thread is declared outside the socket's scope because it can be joined only after that
  // scope has closed the socket; joining inside it would wait for an end of stream that never
  // comes.
  std::thread far;
  {
    TRecordSocket socket(fds[0]);
    ASSERT_TRUE(socket.IsOpen());
    // Nothing queued: the whole small picture goes to the system at once, no copy kept.
    socket.SendPicture(small);
    EXPECT_EQ(socket.BytesToWrite(), 0);
    // A record still queued stays ahead of the picture after it.
    socket.Send(note);
    EXPECT_GT(socket.BytesToWrite(), 0);
    socket.SendPicture(small);
    // The picture can't overtake the note, so it is queued in full: a bare header for the note,
    // then a header and 100 * 50 * 4 = 20000 bytes of pixels.
    EXPECT_EQ(socket.BytesToWrite(), kHeaderSize + kHeaderSize + 100 * 50 * 4);
    socket.Flush();
    ASSERT_EQ(socket.BytesToWrite(), 0);
    // With nobody reading, what the system takes goes at once and only the rest is queued once
    // the wait for the peer is over.
    socket.PictureWaitMs = 50;
    // The short wait set above bounds how long SendPicture holds up the caller while nobody reads.
    // After it the call returns with the rest queued instead of failing or dropping the picture.
    socket.SendPicture(large);
    EXPECT_GT(socket.BytesToWrite(), 0);
    EXPECT_LT(socket.BytesToWrite(), largeBytes - (1 << 20));
    socket.Send(note);
    // The reader has to be running before this Flush: the rest of the large picture doesn't fit
    // into the socket, so it can leave only as the far end takes bytes out.
    far = std::thread([&] { got = readAll(fds[1]); });
    socket.Flush();
  }
  far.join();
  ::close(fds[1]);
  const std::vector<TLoaderRecord> want = {PictureReply(small), note, PictureReply(small), PictureReply(large), note};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << i;
}

// Checks the other outcome of the wait inside SendPicture: a slow peer that does read gets the
// whole picture before the call returns. The wait time stays at its default here, and no event
// loop is run between the send and the check.
TEST(SlideLoaderSocketTest, APictureGoesWholeWhileThePeerReadsWithoutTheEventLoop) {
  TBitmap32 large(3000, 2000);  // 24 MB: three times what the socket holds
  for (int y = 0; y < large.Height(); ++y)
    for (int x = 0; x < large.Width(); ++x) large.SetPixel(x, y, Color32(uint8_t(x), uint8_t(y), uint8_t(x ^ y)));
  int fds[2];
  ASSERT_TRUE(MakeSocketPair(fds));
  TRecordReader reader;
  // Until the join the reader belongs to this thread alone; the test looks at it only afterwards,
  // so no lock is needed.
  std::thread far([&] {
    // A peer that starts late and reads in small pieces.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fds[1], buffer, sizeof buffer)) > 0;) reader.Append(QByteArray(buffer, qsizetype(n)));
  });
  {
    TRecordSocket socket(fds[0]);
    ASSERT_TRUE(socket.IsOpen());
    socket.SendPicture(large);
    // Everything went to the peer before the call returned: nothing is left for the event loop.
    EXPECT_EQ(socket.BytesToWrite(), 0);
  }
  far.join();
  ::close(fds[1]);
  TLoaderRecord got;
  QString error;
  ASSERT_EQ(reader.Next(got, error), TRecordReader::rrRecord) << error.toStdString();
  EXPECT_TRUE(got == PictureReply(large));
  EXPECT_EQ(reader.Next(got, error), TRecordReader::rrNeedMore);
}

// A well-formed picture is received directly into a bitmap that the record holds in Picture, with
// Payload as a view of the same memory. The three parts cover a sole owner, whose pixels change
// hands, a shared record, whose pixels are copied, and sizes that make no picture, which stay
// plain bytes.
TEST(SlideLoaderCodec, APictureReadIsTakenOverWithoutACopy) {
  TBitmap32 sent(33, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 33; ++x)
      sent.SetPixel(x, y, Color32(uint8_t(x * 7), uint8_t(y * 30), uint8_t(x ^ y), uint8_t(200 + y)));
  const TLoaderRecord reply = PictureReply(sent);
  // The stream is 944 bytes, a 20-byte header and 33 * 7 * 4 = 924 bytes of pixels, and arrives in
  // ten pieces. The first piece holds the header and the first 80 pixel bytes, so these must land
  // in the bitmap too. The reader is gone when the record is returned, so the record alone keeps
  // the pixels alive.
  const auto read = [](const QByteArray& stream) {
    TRecordReader reader;
    for (qsizetype at = 0; at < stream.size(); at += 100) reader.Append(stream.mid(at, 100));
    TLoaderRecord record;
    QString error;
    EXPECT_EQ(reader.Next(record, error), TRecordReader::rrRecord);
    return record;
  };
  const auto samePixels = [](const TBitmap32& a, const TBitmap32& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Bits(), b.Bits(), size_t(a.Width()) * a.Height() * 4) == 0;
  };

  // Read straight into a bitmap, which the payload views; taken over as it is.
  TLoaderRecord record = read(EncodeRecord(reply));
  ASSERT_TRUE(record.Picture);
  const TColor32* rows = record.Picture->Bits();
  // Equal addresses prove that the payload is a view. It is valid only as long as the bitmap
  // behind it lives.
  EXPECT_EQ(record.Payload.constData(), reinterpret_cast<const char*>(rows));
  EXPECT_TRUE(record == reply);
  TBitmap32 taken;
  // Set before the take-over to show that only size and pixels are replaced: swapping in the
  // received bitmap as a whole would bring its own resampler along.
  taken.Resampler = TResamplerType::rtLinear;
  QString error;
  ASSERT_TRUE(TakePicture(std::move(record), taken, error)) << error.toStdString();
  EXPECT_EQ(taken.Bits(), rows);
  EXPECT_TRUE(samePixels(taken, sent));
  EXPECT_EQ(taken.Resampler, TResamplerType::rtLinear);  // the caller's modes stay
  // The record must be cleared on both sides: a payload left behind would still point at pixels
  // that now belong to the caller's bitmap.
  EXPECT_TRUE(record.Payload.isEmpty() && !record.Picture);

  // Another copy of the record still holds the bitmap: the pixels are copied, the copy intact.
  TLoaderRecord shared = read(EncodeRecord(reply));
  // This second owner decides the case. Handing the pixels over would take them from under its
  // payload, so TakePicture has to copy.
  const TLoaderRecord kept = shared;
  TBitmap32 copied;
  ASSERT_TRUE(TakePicture(std::move(shared), copied, error));
  EXPECT_NE(copied.Bits(), kept.Picture->Bits());
  EXPECT_TRUE(samePixels(copied, sent));
  EXPECT_TRUE(kept == reply);

  // Sizes that do not hold come as bytes and are refused as before, with the same reasons.
  struct Lie {
    int64_t Width;
    qsizetype Bytes;
  };
  for (const Lie& lie :
       {Lie{0, 8}, Lie{3, 20}, Lie{-4, 16}, Lie{TBitmap32::kMaxSide + 1, (TBitmap32::kMaxSide + 1) * 4},
        Lie{16, 16 * 4 * (TBitmap32::kMaxSide + 1)}}) {
    const TLoaderRecord lying{kMsgCopyData, kReplyPicture, lie.Width, QByteArray(lie.Bytes, char(7))};
    // The read itself still succeeds: a bad picture size is the fault of one record, not of the
    // stream, so the record arrives as bytes and is refused only when it is decoded.
    TLoaderRecord got = read(EncodeRecord(lying));
    EXPECT_FALSE(got.Picture) << lie.Width;
    TBitmap32 a, b;
    QString whyDecode, whyTake;
    EXPECT_FALSE(DecodePicture(got, a, whyDecode)) << lie.Width;
    EXPECT_FALSE(TakePicture(std::move(got), b, whyTake)) << lie.Width;
    EXPECT_EQ(whyTake, whyDecode);
    EXPECT_TRUE(b.Empty());
  }
}

// Heights are rounded to whole pixels: 1002 at 16:9 is 563.625 and gives 564, while the exact half
// 562.5 gives 562. For sp15_10 at 1920 the table pins 1279, although 1920 * 10 / 15 is 1280, so a
// rewritten formula has to keep that value. The proportions 9 and -1 fall back to the 4:3 height.
TEST(SlideLoaderCodec, PictureHeights) {
  struct Case {
    int width;
    int proportion;
    int height;
  };
  for (const Case& c : {Case{1000, sp16_9, 562}, Case{1920, sp15_10, 1279}, Case{1000, sp4_3, 750},
                        Case{1000, sp5_4, 800}, Case{1920, sp16_10, 1200}, Case{1000, sp15_9, 600},
                        Case{1002, sp16_9, 564}, Case{1000, 9, 750}, Case{1000, -1, 750}}) {
    EXPECT_EQ(LoaderPictureHeight(c.width, c.proportion), c.height) << c.width << " " << c.proportion;
  }
}

namespace {

// The loader's part played by the test: it records what arrives and answers each request
// with the next scripted bytes.
class TPeer {
 public:
  // With false the peer takes the connection but stays silent about itself, which the client has
  // to treat as a loader that never came up.
  bool Announce = true;
  // Sent in the announcement and expected back from ExeHandle(). It is a made-up number, not the
  // id of a running process.
  int64_t Pid = 0xABC;
  QByteArray Early;                // sent right after the announcement
  std::deque<QByteArray> Replies;  // one entry per request
  // Grows across restarts of the peer, so a test that compares the whole list clears it first.
  std::vector<TLoaderRecord> Received;
  int Starts = 0;

  void Attach(TStorageImages& Storage) {
    // Replaces the launch of the real program: the client calls this with the peer's end of the
    // socket. The lambda keeps a pointer to this object, so the peer must stay in place while the
    // client can still start a loader. Each start gets a new socket and an empty reader, so half a
    // record from an earlier run can't mix with the new one; Received and Replies carry over.
    Storage.StartPeer = [this](int fd) {
      ++Starts;
      FSocket = std::make_unique<QLocalSocket>();
      FReader = TRecordReader();
      ASSERT_TRUE(FSocket->setSocketDescriptor(fd));
      // Client and peer share one thread, so the peer answers only while an event loop runs, be it
      // in SpinUntil or in the client's own waiting.
      QObject::connect(FSocket.get(), &QLocalSocket::readyRead, [this] { Read(); });
      if (Announce) FSocket->write(EncodeRecord({kMsgAnnounce, 0, Pid, {}}));
      FSocket->write(Early);
    };
  }
  void Close() { FSocket->close(); }
  // True also before the first start. A closed connection is noticed as events are handled, so
  // tests poll this through SpinUntil.
  bool Gone() { return !FSocket || FSocket->state() != QLocalSocket::ConnectedState; }
  bool GotClose() const { return Count(kMsgClose) > 0; }
  int Count(uint32_t message) const {
    return int(std::count_if(Received.begin(), Received.end(), [&](const auto& r) { return r.Message == message; }));
  }

 private:
  void Read() {
    FReader.Append(FSocket->readAll());
    TLoaderRecord r;
    QString error;
    // One readyRead can bring several records, such as the three of a set-up, so the loop takes
    // out whatever is complete. A partial record stays in FReader for the next call.
    while (FReader.Next(r, error) == TRecordReader::rrRecord) {
      Received.push_back(r);
      // Replies are matched to requests by order alone. Once the list is empty a request gets no
      // answer, which is how a hung loader is played.
      if (r.Message == kMsgRequest && !Replies.empty()) {
        FSocket->write(Replies.front());
        Replies.pop_front();
      }
    }
  }
  std::unique_ptr<QLocalSocket> FSocket;
  TRecordReader FReader;
};

class SlideLoaderClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    show.NewProject();
    show.ScreenProportion = sp16_9;
    storage.SetSlideShow(&show);
    storage.SetPreviewWidth(1000);
    // Bounds each wait for the peer, so a lost reply ends a test after two seconds rather than
    // blocking it.
    storage.WaitDeadlineMs = 2000;
    peer.Attach(storage);
  }
  TScriptedUiService ui;
  TUiServiceScope scope{&ui};
  TSlideShow show;
  TPeer peer;
  // Declared last and so destroyed first: while it shuts its loader down, the peer, the show and
  // the message service it refers to still exist.
  TStorageImages storage;
};

}  // namespace

// CreateStorage must send exactly three records in this order: size and flags, play order, project
// text. Width 333 at 16:10 is 208.125 and goes out as 208. The start position 1 travels in the
// Data field of both the order and the text record.
TEST_F(SlideLoaderClientTest, SetupRecordsForSizesAndFlags) {
  struct Case {
    TScreenProportion proportion;
    int width;
    bool preview, openGL;
    int height;
  };
  QString text;
  for (const Case& c : {Case{sp16_9, 1000, true, true, 562}, Case{sp15_10, 1920, false, true, 1279},
                        Case{sp4_3, 640, true, false, 480}, Case{sp16_10, 333, false, false, 208}}) {
    show.ScreenProportion = c.proportion;
    storage.SetPreviewWidth(c.width);
    storage.SetPreviewMode(c.preview);
    storage.SetOpenGLMode(c.openGL);
    peer.Received.clear();
    storage.CreateStorage({2, 0, 1}, 1);
    // The id is known as soon as CreateStorage returns, so the call has waited for the
    // announcement. The set-up records, in contrast, reach the peer only as events are handled,
    // hence the wait on the next line.
    EXPECT_EQ(storage.ExeHandle(), 0xABC);
    ASSERT_TRUE(SpinUntil([&] { return peer.Received.size() >= 3; }));
    show.SaveToText(text, QString(), smxFileProject);
    const std::vector<TLoaderRecord> expected = {
        {kMsgCopyData, 0, 0, Int32LE(c.width) + Int32LE(c.height) + Int32LE(c.preview) + Int32LE(c.openGL)},
        {kMsgCopyData, 1, 1, Int32LE(2) + Int32LE(0) + Int32LE(1)},
        {kMsgCopyData, 2, 1, EncodeText(text)},
    };
    EXPECT_EQ(peer.Received, expected) << c.width;
  }
  EXPECT_EQ(peer.Starts, 1);  // the running loader is reused
}

// Distinguishes an empty picture from no picture: the second reply has no pixels, yet NextImage
// returns a bitmap that is empty, with no error raised. A null result is left for failures.
TEST_F(SlideLoaderClientTest, PictureRepliesInOrder) {
  const TBitmap32 g = Gradient(800, 450);
  peer.Early = EncodeRecord(PictureReply(Gradient(2, 2)));  // before any request: ignored
  peer.Replies = {EncodeRecord(PictureReply(g)), EncodeRecord(PictureReply(TBitmap32()))};
  storage.CreateStorage({0}, 0);
  auto first = storage.NextImage();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Width(), 800);
  EXPECT_EQ(first->Height(), 450);
  EXPECT_EQ(std::memcmp(first->Bits(), g.Bits(), 800 * 450 * 4), 0);
  auto empty = storage.NextImage();
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->Empty());
  EXPECT_EQ(peer.Count(kMsgRequest), 2);
  EXPECT_FALSE(storage.IsError);
  EXPECT_TRUE(ui.Messages().empty());
}

// At most one request is outstanding, and a reply that arrives early is kept for the next
// NextImage. The second call to RequestNextImage therefore sends nothing, and the peer counts one
// request both before and after the picture is taken.
TEST_F(SlideLoaderClientTest, APictureAskedForAheadComesInWithoutWaitingAndANewOrderDropsIt) {
  const TBitmap32 a = Gradient(800, 450), b = Gradient(400, 225), c = Gradient(10, 10);
  peer.Replies = {EncodeRecord(PictureReply(a)), EncodeRecord(PictureReply(b)), EncodeRecord(PictureReply(c))};
  storage.CreateStorage({0}, 0);
  EXPECT_FALSE(storage.NextImageReady());
  storage.RequestNextImage();
  storage.RequestNextImage();  // one request out at a time
  // The reply comes in as the event loop runs, with nobody waiting for it.
  ASSERT_TRUE(SpinUntil([&] { return storage.NextImageReady(); }));
  EXPECT_EQ(peer.Count(kMsgRequest), 1);
  auto first = storage.NextImage();
  ASSERT_TRUE(first);
  ASSERT_EQ(first->Width(), 800);
  EXPECT_EQ(std::memcmp(first->Bits(), a.Bits(), 800 * 450 * 4), 0);
  EXPECT_EQ(peer.Count(kMsgRequest), 1);  // taken without asking again
  EXPECT_FALSE(storage.NextImageReady());
  // Asked for ahead, then a new order: that reply is of the old order and is dropped.
  storage.RequestNextImage();
  // The request for the 400 pixel wide picture is already out, and its reply will still arrive.
  // The client must skip exactly that one and ask again; the width 10 below and the total of three
  // requests show that it did. Without the skip each later picture would be one reply behind.
  storage.CreateStorage({0}, 0);
  auto next = storage.NextImage();
  ASSERT_TRUE(next);
  EXPECT_EQ(next->Width(), 10);
  EXPECT_EQ(peer.Count(kMsgRequest), 3);
  EXPECT_FALSE(storage.IsError);
  EXPECT_TRUE(ui.Messages().empty());
}

// An error reply ends the session: one message with the loader's text, a null picture, the id back
// to 0 and a close record to the peer. The client then stays quiet until CreateStorage clears the
// error and starts a second loader.
TEST_F(SlideLoaderClientTest, ErrorReplyShowsTheTextAndEndsTheLoader) {
  peer.Replies = {EncodeRecord({kMsgCopyData, kReplyError, 0, EncodeText(QStringLiteral("Нет файла"))})};
  storage.CreateStorage({0}, 0);
  EXPECT_EQ(storage.NextImage(), nullptr);
  EXPECT_TRUE(storage.IsError);
  EXPECT_EQ(storage.ExeHandle(), 0);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_ERR_SLIDE_LOADER + QStringLiteral(" Нет файла"));
  EXPECT_EQ(ui.Messages()[0].Flags, MB_ICONINFORMATION);
  EXPECT_TRUE(SpinUntil([&] { return peer.Gone(); }));
  EXPECT_TRUE(peer.GotClose());
  // No more requests until the next set-up, which starts a new loader.
  const int requests = peer.Count(kMsgRequest);
  // Repeated calls after an error neither ask the peer nor show the message again, so a player
  // that keeps polling doesn't raise a row of boxes.
  EXPECT_EQ(storage.NextImage(), nullptr);
  EXPECT_EQ(peer.Count(kMsgRequest), requests);
  EXPECT_EQ(ui.Messages().size(), 1u);
  peer.Replies = {EncodeRecord(PictureReply(Gradient(4, 4)))};
  storage.CreateStorage({0}, 0);
  EXPECT_FALSE(storage.IsError);
  EXPECT_EQ(peer.Starts, 2);
  auto again = storage.NextImage();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->Width(), 4);
}

// Whatever the loader gets wrong, in the picture size, the kind, the direction of a message or the
// framing, ends the same way: null, IsError, one message naming the reason, and the connection
// closed.
TEST_F(SlideLoaderClientTest, HostileRepliesAreErrors) {
  struct Case {
    QByteArray bytes;
    QString error;
  };
  // The picture of width 1 << 20 brings 1 << 22 bytes, exactly one whole row, so only the limit on
  // the width can refuse it. The last two cases are bare headers: the error must come from the
  // header, without waiting for a payload.
  const Case cases[] = {
      {EncodeRecord({kMsgCopyData, kReplyPicture, 800, QByteArray(1440004, 'x')}),
       "1440004 bytes are no whole rows of 800 pixels"},
      {EncodeRecord({kMsgCopyData, kReplyPicture, 0, QByteArray(16, 'x')}), "a picture of no width with 16 bytes"},
      {EncodeRecord({kMsgCopyData, kReplyPicture, 1 << 20, QByteArray(1 << 22, 'x')}), "a picture 1048576 pixels wide"},
      {EncodeRecord({kMsgCopyData, kReplyError, 0, QByteArray(3, 'x')}), "an error text of 3 bytes"},
      {EncodeRecord({kMsgCopyData, 7, 0, {}}), "unexpected record $004A of kind 7"},
      {EncodeRecord({kMsgRequest, 0, 0, {}}), "unexpected record $8001 of kind 0"},
      {Header(0x4B, 0, 0, 0), "unknown message $004B"},
      {Header(0x4A, 0, 8, kMaxPayload + 4), "a record of 268435460 bytes"},
  };
  for (const Case& c : cases) {
    // A failed client has ended its loader, so each case gets its own pair. The message service is
    // shared, which is why it is cleared before the picture is asked for.
    TStorageImages client;
    TPeer hostile;
    hostile.Attach(client);
    hostile.Replies = {c.bytes};
    client.SetSlideShow(&show);
    client.CreateStorage({0}, 0);
    ui.Clear();
    EXPECT_EQ(client.NextImage(), nullptr) << c.error.toStdString();
    EXPECT_TRUE(client.IsError);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, MSG_ERR_SLIDE_LOADER + " " + c.error);
    EXPECT_TRUE(SpinUntil([&] { return hostile.Gone(); }));
  }
}

// A loader that can't be reached is reported by an exception from NextImage, not by a message box;
// CreateStorage itself returns normally. The text names the last announced id as eight hex digits,
// 0xABC as 00000ABC, or zeros if there was no announcement.
TEST_F(SlideLoaderClientTest, MissingSilentGoneAndHungLoaders) {
  auto expectNotFound = [](TStorageImages& s, const char* text) {
    try {
      s.NextImage();
      ADD_FAILURE() << "no exception";
    } catch (const ESlideLoaderNotFound& e) {
      EXPECT_STREQ(e.what(), text);
    }
  };
  {  // no program at that path
    // No StartPeer is set here, so the client really tries to launch the program at that path.
    TStorageImages missing;
    missing.SetSlideLoaderPath(testenv::TestDir() + "/no-loader");
    missing.WaitDeadlineMs = 200;
    missing.SetSlideShow(&show);
    missing.CreateStorage({0}, 0);
    expectNotFound(missing, "Slide Loader module not found. (00000000)");
  }
  {  // never announces
    TStorageImages silent;
    TPeer quiet;
    quiet.Announce = false;
    quiet.Attach(silent);
    silent.WaitDeadlineMs = 100;
    silent.CreateStorage({0}, 0);
    expectNotFound(silent, "Slide Loader module not found. (00000000)");
  }
  // Gone after the announcement: the stale id is named.
  storage.CreateStorage({0}, 0);
  // The client still holds the id 0xABC from the announcement, and it learns of the loss only when
  // it needs the loader.
  peer.Close();
  expectNotFound(storage, "Slide Loader module not found. (00000ABC)");
  // The next set-up starts a new loader and takes its announcement.
  peer.Pid = 0xDEF;
  storage.CreateStorage({0}, 0);
  EXPECT_EQ(storage.ExeHandle(), 0xDEF);
  EXPECT_EQ(peer.Starts, 2);
  {  // announced, then no answer within the deadline: ended like a dead one
    TStorageImages hung;
    TPeer mute;
    mute.Pid = 0x7FFFFFFF;
    mute.Attach(hung);
    // The deadline covers both the announcement and each reply. Here the first arrives in time and
    // the second never does, so this wait is what makes NextImage give up. The client then still
    // sends the close record, since the connection itself is intact.
    hung.WaitDeadlineMs = 100;
    hung.CreateStorage({0}, 0);
    expectNotFound(hung, "Slide Loader module not found. (7FFFFFFF)");
    EXPECT_TRUE(SpinUntil([&] { return mute.Gone(); }));
    EXPECT_TRUE(mute.GotClose());
  }
  EXPECT_TRUE(ui.Messages().empty());
}

// The destructor has to say goodbye with a close record, not just drop the connection; the peer
// must see both.
TEST_F(SlideLoaderClientTest, DestroyClosesTheLoader) {
  auto client = std::make_unique<TStorageImages>();
  TPeer other;
  other.Attach(*client);
  client->CreateStorage({0}, 0);
  EXPECT_EQ(client->ExeHandle(), 0xABC);
  client.reset();
  EXPECT_TRUE(SpinUntil([&] { return other.Gone(); }));
  EXPECT_TRUE(other.GotClose());
}

// The loader is a separate process and gets the screen size and language through its environment.
// AddLoaderEnvironment writes the values and ApplyLoaderEnvironment reads them; bad values leave
// the current settings untouched.
TEST(SlideLoaderEnvironment, LanguageAndScreenReachTheLoader) {
  SetDisplaySize(TPoint{1600, 1200});
  QProcessEnvironment env;
  AddLoaderEnvironment(env);
  EXPECT_EQ(env.value("VARNETT_LOADER_SCREEN"), "1600x1200");
  EXPECT_EQ(env.value("VARNETT_LOADER_LANGUAGE"), "-1");  // the built-in texts
  struct Case {
    QString screen;
    TPoint size;
  };
  // Only the first screen value is taken over. A missing number, a zero side, sides of 99999 or
  // 20000 and a leading space are each refused as a whole, so the good half of 99999x5 isn't used
  // either.
  for (const Case& c : {Case{"1234x567", {1234, 567}}, Case{"12x", {1600, 1200}}, Case{"0x5", {1600, 1200}},
                        Case{"99999x5", {1600, 1200}}, Case{"20000x5", {1600, 1200}}, Case{" 800x600", {1600, 1200}}}) {
    // Set again for each case, as the accepted one changes the global size that the refused ones
    // must leave at 1600 x 1200.
    SetDisplaySize(TPoint{1600, 1200});
    QProcessEnvironment child;
    child.insert("VARNETT_LOADER_SCREEN", c.screen);
    child.insert("VARNETT_LOADER_LANGUAGE", "abc");
    ApplyLoaderEnvironment(child);
    EXPECT_EQ(DisplaySize().X, c.size.X) << c.screen.toStdString();
    EXPECT_EQ(DisplaySize().Y, c.size.Y) << c.screen.toStdString();
    EXPECT_EQ(LanguageIni, nullptr);
  }
  // The display size is global to the process, so the override is taken off again for the tests
  // that follow.
  SetDisplaySize(std::nullopt);
}

namespace {

// A two-slide project of generated pictures: a photo; a moving photo with a caption.
class SlideLoaderShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplaySize(TPoint{1600, 1200});
    CreateFontManager();
    InitCaptionMacros();
    show.NewProject();
    show.ScreenProportion = sp16_9;
    // Shows wherever a photo doesn't cover the picture. One of the tests below expects this very
    // colour, 10, 20, 30, as the whole background of the moving slide.
    show.FillColor1 = RGB(10, 20, 30);
    show.AddSlide(PhotoSlide(Photo("a.png", 160, 90, clBlue32)), false);
    auto moving = PhotoSlide(Photo("b.png", 90, 120, Color32(0, 200, 0)));
    auto caption = std::make_unique<TTextObject>();
    caption->Text = "Varnett";
    caption->Height = 80;
    caption->Top = 100;
    moving->AddObject(std::move(caption));
    show.AddSlide(std::move(moving), false);
    // The photo's own effects, set as the editor does after the slide joined the show.
    TImageObject* photo = show.GetSlide(1)->ImageObject();
    photo->EffectsObject().IsDefault = false;
    photo->EffectsObject().PanZoomEnabled = true;
    photo->EffectsObject().PanValueX = 10;
    photo->EffectsObject().ZoomValue = 20;
    // The manager is used only to produce a valid effects string: its first effect is switched on
    // and the result stored in the photo.
    TEffectsManager manager;
    manager.GetEffect(0)->Enabled = true;
    photo->EffectsObject().EffectsValues = manager.SaveToString();
    // The loader renders the show read from the text, as the test does.
    show.SaveToText(text, QString(), smxFileProject);
    loaded.LoadFromText(text, QString(), smxFileProject);
    storage.SetSlideShow(&show);
    storage.SetPreviewWidth(320);
  }
  void TearDown() override { SetDisplaySize(std::nullopt); }

  static std::unique_ptr<TSlide> PhotoSlide(const QString& file) {
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    image->FileName = file;
    slide->AddObject(std::move(image));
    return slide;
  }
  static QString Photo(const QString& name, int w, int h, TColor32 c) {
    TBitmap32 b = fixtures::Solid(w, h, c);
    // One red corner pixel keeps the photo from being a single colour. The first photo covers the
    // whole 16:9 picture, so without it that slide's background would be one colour and the server
    // would send it in its tiny form.
    b.SetPixel(0, 0, clRed32);
    const QString path = testenv::TestDir() + "/" + name;
    EXPECT_TRUE(SaveBitmap32ToFile(b, path));
    return path;
  }
  TBitmap32 Plain(int index) {
    // The expected plain picture of a slide, drawn in this process from the show that was read
    // back from the text, so both sides start from the same data.
    TBitmap32 b;
    loaded.DrawSlide(b, loaded.GetSlide(index), 320, 180, false, true);
    return b;
  }
  // The loader's form unless asked for the compositor's full one.
  std::array<TBitmap32, 5> Layers(int index, bool preview, bool compact = true) {
    ComposeSlideLayers(loaded, loaded.GetSlide(index), 2, preview, 320, 180, nullptr, compact);
    // ComposeSlideLayers leaves its results in bitmaps shared by the whole process, which an
    // in-process server uses too. They are copied out and then emptied so that nothing of this
    // call is left for the next one.
    std::array<TBitmap32, 5> out = LayerBitmaps();
    for (auto& b : LayerBitmaps()) b.Delete();
    return out;
  }
  static void ExpectSame(const TBitmap32* got, const TBitmap32& want, const std::string& what) {
    // A failed ASSERT leaves only this helper, not the test. The sizes must match before the
    // pixels are compared, or memcmp would read past the smaller picture.
    ASSERT_TRUE(got) << what;
    ASSERT_EQ(got->Width(), want.Width()) << what;
    ASSERT_EQ(got->Height(), want.Height()) << what;
    if (!want.Empty()) {
      EXPECT_EQ(std::memcmp(got->Bits(), want.Bits(), size_t(want.Width()) * want.Height() * 4), 0) << what;
    }
  }

  TScriptedUiService ui;
  TUiServiceScope scope{&ui};
  TSlideShow show;
  TSlideShow loaded;
  QString text;
  TStorageImages storage;
};

}  // namespace

// Runs the client against a real host in the same process, first with one picture a slide, then
// with five. Expected pictures are drawn by the test itself and compared byte for byte, so
// rendering, transport and order are checked together.
TEST_F(SlideLoaderShowTest, ServerInProcessPlainAndAnimated) {
  int fds[2];
  ASSERT_TRUE(MakeSocketPair(fds));
  std::unique_ptr<TSlideLoaderHost> host;
  storage.StartPeer = [&](int fd) { host = std::make_unique<TSlideLoaderHost>(fd); };
  storage.SetPreviewMode(false);
  storage.SetOpenGLMode(false);
  // Must be set before CreateStorage, because the repeat setting reaches the server inside the
  // project text.
  show.EventEndShow = eesReplay;
  storage.CreateStorage({0, 1}, 1);
  // The host announces the process it runs in, which here is the test.
  EXPECT_EQ(storage.ExeHandle(), ::getpid());
  // From position 1, wrapping because the show repeats.
  for (const int slide : {1, 0, 1})
    ExpectSame(storage.NextImage().get(), Plain(slide), "plain " + std::to_string(slide));
  EXPECT_TRUE(host->Server().Repeat());
  EXPECT_TRUE(SpinUntil([&] { return host->Server().QueuedPictures() == 1; }));  // rendered ahead

  // Animated in preview: five pictures a slide, no wrap, empty pictures past the end.
  storage.SetOpenGLMode(true);
  storage.SetPreviewMode(true);
  // The connection and the host are reused; the new set-up replaces size, order and text, and play
  // starts again at position 0.
  storage.CreateStorage({1, 0}, 0);
  for (const int slide : {1, 0}) {
    const auto want = Layers(slide, true);
    for (int i = 0; i < 5; ++i) ExpectSame(storage.NextImage().get(), want[size_t(i)], "layer " + std::to_string(i));
  }
  // The project still says replay, but preview mode switches the repetition off. Requests past the
  // end are then answered with empty pictures rather than an error, for as long as the player
  // asks; six are more than one slide's set.
  EXPECT_FALSE(host->Server().Repeat());
  for (int i = 0; i < 6; ++i) ExpectSame(storage.NextImage().get(), TBitmap32(), "past the end");
  EXPECT_FALSE(storage.IsError);
  ::close(fds[0]);
  ::close(fds[1]);
}

// Drives the server without a socket: records go in through HandleRecord and pictures come out
// through the callback. After the last picture of a slide the server waits kAheadDelayMs before it
// renders the next one, so that work doesn't compete with the player taking the picture in.
TEST_F(SlideLoaderShowTest, TheNextSlideIsRenderedAheadAfterThePlayerHadTimeForTheLastPicture) {
  TSlideLoaderServer server;
  std::vector<TBitmap32> pictures;
  server.SendPicture = [&](const TBitmap32& b) { pictures.push_back(b); };
  server.HandleRecord({kMsgCopyData, kSetupSize, 0, EncodeInt32s({320, 180, 1, 1})});
  server.HandleRecord({kMsgCopyData, kSetupOrder, 0, EncodeInt32s({0, 1})});
  server.HandleRecord({kMsgCopyData, kSetupText, 0, EncodeText(text)});
  // Four of the first slide's five pictures: the fifth is still queued, nothing is rendered.
  for (int i = 0; i < 4; ++i) server.HandleRecord({kMsgRequest, 0, 0, {}});
  EXPECT_EQ(server.QueuedPictures(), 1);
  server.HandleRecord({kMsgRequest, 0, 0, {}});
  ASSERT_EQ(pictures.size(), 5u);
  QElapsedTimer clock;
  clock.start();
  // Not while the player takes in the last picture; a timer can only be late, never early.
  EXPECT_FALSE(SpinUntil([&] { return server.QueuedPictures() > 0; }, TSlideLoaderServer::kAheadDelayMs / 2));
  EXPECT_EQ(server.QueuedPictures(), 0);
  // Then at once: the next request finds all five waiting.
  EXPECT_TRUE(SpinUntil([&] { return server.QueuedPictures() == 5; }));
  EXPECT_GE(clock.elapsed(), TSlideLoaderServer::kAheadDelayMs);
  // Served from the queue: one of the five goes out, four remain, and the next slide's background
  // comes first.
  server.HandleRecord({kMsgRequest, 0, 0, {}});
  EXPECT_EQ(server.QueuedPictures(), 4);
  const auto want = Layers(1, true);
  ExpectSame(&pictures.back(), want[0], "the next slide's background");
}

// Goes through the four combinations of preview and animation with photos smaller and larger than
// the pictures asked for. No side may exceed 320 x 180, and the number of filled pictures shows
// which layers a slide really has.
TEST_F(SlideLoaderShowTest, EveryPictureIsAtMostTheRequestedSizeInEveryMode) {
  // A photo far larger than the pictures asked for, beside the fixture's two slides.
  show.AddSlide(PhotoSlide(Photo("large.png", 2000, 1500, Color32(200, 100, 0))), false);
  show.SaveToText(text, QString(), smxFileProject);
  for (const bool preview : {false, true}) {
    for (const bool animated : {false, true}) {
      SCOPED_TRACE(std::string(preview ? "preview" : "show window") + (animated ? ", animated" : ", plain"));
      TSlideLoaderServer server;
      // Rendering ahead is switched off, so pictures are made only in answer to the requests
      // counted here.
      server.AheadEnabled = false;
      std::vector<TBitmap32> pictures;
      server.SendPicture = [&](const TBitmap32& b) { pictures.push_back(b); };
      server.HandleRecord({kMsgCopyData, kSetupSize, 0, EncodeInt32s({320, 180, preview ? 1 : 0, animated ? 1 : 0})});
      server.HandleRecord({kMsgCopyData, kSetupOrder, 0, EncodeInt32s({0, 1, 2})});
      server.HandleRecord({kMsgCopyData, kSetupText, 0, EncodeText(text)});
      // Three slides at five layers each, or at one whole picture each.
      const int count = animated ? 15 : 3;
      for (int i = 0; i < count; ++i) server.HandleRecord({kMsgRequest, 0, 0, {}});
      ASSERT_EQ(int(pictures.size()), count);
      int filled = 0;
      for (size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_LE(pictures[i].Width(), 320) << i;
        EXPECT_LE(pictures[i].Height(), 180) << i;
        filled += !pictures[i].Empty();
      }
      // Plain: one whole picture a slide. Animated: a photo without effects is one flat
      // background; the moving one fills background, both looks and captions.
      EXPECT_EQ(filled, animated ? 6 : 3);
      // In animated mode indexes 0 and 10 are the backgrounds of the first and third slide. The
      // second slide's background, index 5, is left out because it is one colour and goes out
      // tiny. Width and height are packed into one number, 320180, so a mismatch shows both.
      for (const size_t i : animated ? std::vector<size_t>{0, 10} : std::vector<size_t>{0, 1, 2})
        EXPECT_EQ(pictures[i].Width() * 1000 + pictures[i].Height(), 320 * 1000 + 180) << i;
    }
  }
}

// The server drops pixels that carry no information: a captions layer without a visible pixel
// becomes empty, and a one-colour background shrinks to a square of kOneColourSide. The full
// layers are composed first, to prove that the saving is made on layers that were really whole.
TEST_F(SlideLoaderShowTest, LayersThatShowNothingOrOneColourGoAsEmptyOrTinyPictures) {
  // The fixture's moving photo again, now without its caption.
  show.GetSlide(1)->DeleteTextObjects();
  // Text and loaded show are both renewed after the edit; otherwise the server and the expected
  // layers would still contain the caption.
  show.SaveToText(text, QString(), smxFileProject);
  loaded.LoadFromText(text, QString(), smxFileProject);
  // The last argument asks for the full form. With the compact one the layers would already be
  // reduced and the checks below would prove nothing.
  const auto composed = Layers(1, true, false);
  // What the compositor makes: a whole captions picture without one visible pixel, and a whole
  // background of the show's one colour.
  ASSERT_FALSE(composed[kLayerCaptions].Empty());
  for (int y = 0; y < composed[kLayerCaptions].Height(); ++y)
    for (int x = 0; x < composed[kLayerCaptions].Width(); ++x) ASSERT_EQ(composed[kLayerCaptions].Pixel(x, y).A(), 0);
  const TColor32 fill = Color32(10, 20, 30);
  ASSERT_EQ(composed[kLayerBackground].Width() * 1000 + composed[kLayerBackground].Height(), 320 * 1000 + 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) ASSERT_EQ(composed[kLayerBackground].Pixel(x, y), fill);
  TSlideLoaderServer server;
  server.AheadEnabled = false;
  std::vector<TBitmap32> pictures;
  server.SendPicture = [&](const TBitmap32& b) { pictures.push_back(b); };
  server.HandleRecord({kMsgCopyData, kSetupSize, 0, EncodeInt32s({320, 180, 1, 1})});
  server.HandleRecord({kMsgCopyData, kSetupOrder, 0, EncodeInt32s({1})});
  server.HandleRecord({kMsgCopyData, kSetupText, 0, EncodeText(text)});
  for (int i = 0; i < 5; ++i) server.HandleRecord({kMsgRequest, 0, 0, {}});
  ASSERT_EQ(pictures.size(), 5u);
  EXPECT_TRUE(pictures[kLayerCaptions].Empty());
  const TBitmap32& background = pictures[kLayerBackground];
  ASSERT_EQ(background.Width() * 1000 + background.Height(), kOneColourSide * 1000 + kOneColourSide);
  for (int y = 0; y < kOneColourSide; ++y)
    for (int x = 0; x < kOneColourSide; ++x) EXPECT_EQ(background.Pixel(x, y), fill) << x << ", " << y;
  // The rest as composed: the looks always (their sizes and emptiness set up the scene).
  for (const int i : {kLayerPhotoStart, kLayerPhotoEnd, kLayerTheme})
    ExpectSame(&pictures[size_t(i)], composed[size_t(i)], "layer " + std::to_string(i));
}

// A set-up record gets no answer of its own kind, so the player learns of a bad one through an
// error reply. For each case the whole exchange, three set-up records and one request, must yield
// a single reply with the first thing wrong.
TEST_F(SlideLoaderShowTest, ServerRefusesBadSetup) {
  struct Case {
    std::vector<int32_t> size;
    std::vector<int32_t> order;
    int64_t from;
    QString text;  // empty: the project
    QString error;
  };
  const QString bad = "<nope/>";
  // Slides and positions count from 0, so with two slides number 2 is already outside. An empty
  // order has no valid position, not even 0. The size record needs four values, 16 bytes; two of
  // them make the 8 bytes named in the error.
  const Case cases[] = {
      {{0, 180, 0, 0}, {0}, 0, {}, "Pictures of 0 x 180 pixels cannot be made."},
      {{320, 16385, 0, 0}, {0}, 0, {}, "Pictures of 320 x 16385 pixels cannot be made."},
      {{320, 180, 2, 0}, {0}, 0, {}, "The flags 2 and 0 are unknown."},
      {{320, 180}, {0}, 0, {}, "The size record holds 8 bytes."},
      {{320, 180, 0, 0}, {0, 2}, 0, {}, "Slide 2 is not in the show of 2 slides."},
      {{320, 180, 0, 0}, {0, -1}, 0, {}, "Slide -1 is not in the show of 2 slides."},
      {{320, 180, 0, 0}, {0, 1}, 2, {}, "Position 2 is not in the play order of 2 slides."},
      {{320, 180, 0, 0}, {}, 0, {}, "Position 0 is not in the play order of 0 slides."},
      {{320, 180, 0, 0}, {0}, 0, bad, MSG_BAD_PROJECT_FORMAT},
  };
  for (const Case& c : cases) {
    TSlideLoaderServer server;
    std::vector<TLoaderRecord> sent;
    server.Send = [&](const TLoaderRecord& r) { sent.push_back(r); };
    server.HandleRecord({kMsgCopyData, kSetupSize, 0, EncodeInt32s(c.size)});
    server.HandleRecord({kMsgCopyData, kSetupOrder, c.from, EncodeInt32s(c.order)});
    server.HandleRecord({kMsgCopyData, kSetupText, c.from, EncodeText(c.text.isEmpty() ? text : c.text)});
    server.HandleRecord({kMsgRequest, 0, 0, {}});
    ASSERT_EQ(sent.size(), 1u) << c.error.toStdString();
    EXPECT_EQ(sent[0].Kind, kReplyError);
    EXPECT_EQ(sent[0].Payload, EncodeText(c.error));
  }
  // A request before any set-up.
  TSlideLoaderServer fresh;
  std::vector<TLoaderRecord> sent;
  fresh.Send = [&](const TLoaderRecord& r) { sent.push_back(r); };
  fresh.HandleRecord({kMsgRequest, 0, 0, {}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Payload, EncodeText("No show was set up."));
  bool closed = false;
  // The server itself only reports the close record; ending the process is up to whoever set
  // OnClose.
  fresh.OnClose = [&] { closed = true; };
  fresh.HandleRecord({kMsgClose, 0, 0, {}});
  EXPECT_TRUE(closed);
}

// Plays the same two slides through the separate program, so launching, environment and process
// boundary are covered as well. The second set-up goes to the program already running, and its
// pictures must match what this process draws, byte for byte.
TEST_F(SlideLoaderShowTest, RealProgramPlainAnimatedAndWrap) {
  storage.SetSlideLoaderPath(VARNETT_SLIDELOADER);
  storage.SetPreviewMode(false);
  storage.SetOpenGLMode(false);
  show.EventEndShow = eesReplay;
  storage.CreateStorage({0, 1}, 1);
  ASSERT_GT(storage.ExeHandle(), 0);
  ASSERT_TRUE(storage.LoaderProcess());
  // The two slides differ, and the moving one fills every scene picture but the frame.
  EXPECT_NE(std::memcmp(Plain(0).Bits(), Plain(1).Bits(), 320 * 180 * 4), 0);
  const auto moving = Layers(1, false);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(moving[size_t(i)].Empty()) << i;
  EXPECT_EQ(storage.ExeHandle(), storage.LoaderProcess()->processId());
  for (const int slide : {1, 0, 1})
    ExpectSame(storage.NextImage().get(), Plain(slide), "plain " + std::to_string(slide));
  storage.SetOpenGLMode(true);
  storage.CreateStorage({0, 1}, 0);
  // Outside preview the show's replay setting holds, so after the last slide the first one comes
  // again.
  for (const int slide : {0, 1, 0}) {
    const auto want = Layers(slide, true);  // at most the size asked for, outside preview too
    for (int i = 0; i < 5; ++i) {
      ExpectSame(storage.NextImage().get(), want[size_t(i)],
                 "slide " + std::to_string(slide) + " layer " + std::to_string(i));
    }
  }
  EXPECT_FALSE(storage.IsError);
  EXPECT_TRUE(ui.Messages().empty());
}

// Covers the two ways the program can end: the client's orderly shutdown, and a connection that
// simply closes. The second part launches the program by hand, since the client would always say
// goodbye.
TEST_F(SlideLoaderShowTest, RealProgramEndsWithTheClientAndOnEndOfStream) {
  {
    auto client = std::make_unique<TStorageImages>();
    client->SetSlideLoaderPath(VARNETT_SLIDELOADER);
    client->SetSlideShow(&show);
    client->CreateStorage({0}, 0);
    const pid_t pid = pid_t(client->ExeHandle());
    // Checked before kill is called, because an id of 0 would address the test's own process
    // group.
    ASSERT_GT(pid, 0);
    // Signal 0 delivers nothing and only asks whether the process exists. An ended process that
    // nobody has waited for still counts as existing, so the -1 below also proves that the client
    // collected it.
    EXPECT_EQ(::kill(pid, 0), 0);
    client.reset();
    EXPECT_EQ(::kill(pid, 0), -1);  // ended and reaped
  }
  // The player's end closes without a word: the loader ends on its own.
  int fds[2];
  ASSERT_TRUE(MakeSocketPair(fds));
  const int childFd = fds[1];
  QProcess loader;
  loader.setProgram(VARNETT_SLIDELOADER);
  loader.setArguments({"/start", QString::number(kLoaderSocketFd)});
  // Runs in the child between fork and exec. The descriptor made by dup2 stays open across exec,
  // so the program finds its socket under the number given in its arguments.
  loader.setChildProcessModifier([childFd] { ::dup2(childFd, kLoaderSocketFd); });
  loader.start();
  ::close(childFd);
  ASSERT_TRUE(loader.waitForStarted(5000));
  // Made after the launch, yet the announcement can't be missed: it waits in the socket until this
  // end reads it.
  TRecordSocket parent(fds[0]);
  TLoaderRecord announce;
  parent.OnRecord = [&](const TLoaderRecord& r) { announce = r; };
  ASSERT_TRUE(SpinUntil([&] { return announce.Message == kMsgAnnounce; }, 10000));
  EXPECT_EQ(announce.Data, loader.processId());
  // Closes the socket without sending kMsgClose, so end of stream is the one sign the program
  // gets. It must then finish within five seconds and by a regular exit, not by a signal.
  parent.Close();
  EXPECT_TRUE(loader.waitForFinished(5000));
  EXPECT_EQ(loader.exitStatus(), QProcess::NormalExit);
}
