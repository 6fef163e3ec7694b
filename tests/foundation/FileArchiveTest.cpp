/*
 * Exercises TFileArchive, which writes file bodies behind whatever a stream already holds and
 * closes them with a directory. The expected bytes are the bodies back to back, a four-byte
 * signature, one entry per member (counted name, begin, end) and an eight-byte trailer holding the
 * offset of the signature. One path runs from AddFile to SaveToStream, the other from
 * LoadFromStream or LoadFromFile to GetFileToStream. Tests that load from a buffer keep it open
 * until the members are read. Later tests build directories by hand and expect damaged ones to
 * give false and an empty member list.
 */
#include "foundation/FileArchive.h"

#include "platform/ui/UiService.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <limits>
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"

using fixtures::CountedString;
using fixtures::Int32LE;
using fixtures::Int64LE;

namespace {

const QByteArray kSignature("\x04\x03\x02\x01", 4);

// A failed copy can look just like an empty member, so callers that must tell them apart pass ok.
// The position check covers both outcomes: GetFileToStream has to leave the destination at 0,
// ready to be read from its start.
QByteArray Member(TFileArchive& archive, const QString& name, bool* ok = nullptr) {
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  const bool got = archive.GetFileToStream(name, &out);
  if (ok) *ok = got;
  EXPECT_EQ(out.pos(), 0);
  return out.data();
}

// The buffer belongs to the caller, so it is still there when Member reads from the archive later.
// It is closed first because QBuffer ignores setData while it is open.
bool LoadBytes(TFileArchive& archive, QBuffer& buffer, const QByteArray& bytes) {
  buffer.close();
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return archive.LoadFromStream(&buffer);
}

TEST(FileArchiveTest, EmptyArchiveIsSignatureAndTrailer) {
  TFileArchive archive;
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("STUB!");
  ASSERT_TRUE(archive.SaveToStream(&buffer));
  // The trailer value 5 is the length of STUB!, the offset at which the signature starts.
  EXPECT_EQ(buffer.data(), QByteArray("STUB!") + kSignature + Int64LE(5));
  EXPECT_EQ(buffer.size() - 5, 12);

  TFileArchive back;
  // The buffer is passed on without a seek back to 0, so loading has to find the trailer whatever
  // position the save left.
  ASSERT_TRUE(back.LoadFromStream(&buffer));
  EXPECT_TRUE(back.Files().isEmpty());
  EXPECT_TRUE(back.Positions().empty());
}

TEST(FileArchiveTest, DirectoryBytesOfOneMember) {
  const QString a = testenv::WriteFile(QStringLiteral("a.txt"), QByteArray("abc"));
  TFileArchive archive;
  archive.AddFile(a);
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("ST");
  ASSERT_TRUE(archive.SaveToStream(&buffer));
  // Offsets count from the start of the stream, not from the first body. ST fills bytes 0 and 1
  // and abc fills 2 to 4, so begin is 2, end is 5 (one past the last byte) and the signature sits
  // at 5, which the trailer repeats.
  EXPECT_EQ(buffer.data(), QByteArray("ST") + QByteArray("abc") + kSignature + CountedString(a) + Int64LE(2) +
                               Int64LE(5) + Int64LE(5));
  ASSERT_EQ(archive.Positions().size(), 1u);
  EXPECT_EQ(archive.Positions()[0], (TPosition64{2, 5}));
}

TEST(FileArchiveTest, AppendedToStubAndReadBackMemberByMember) {
  const QByteArray stub("MZ-player-stub-bytes");
  const QString stubPath = testenv::WriteFile(QStringLiteral("show.exe"), stub);
  const QString a = testenv::WriteFile(QStringLiteral("media/Photo1.JPG"), QByteArray("first body"));
  const QString b = testenv::WriteFile(QStringLiteral("media/empty.txt"), QByteArray());
  const QByteArray big(300000, 'z');
  const QString c = testenv::WriteFile(QStringLiteral("media/music.mp3"), big);
  {
    TFileArchive archive;
    archive.AddFile(a);
    archive.AddFile(b);
    archive.AddFile(c);
    // The file closes at the end of this block, so its buffered bytes are on disk before it is
    // read back below.
    QFile out(stubPath);
    ASSERT_TRUE(out.open(QIODevice::ReadWrite));
    // ReadWrite opens at position 0 and the archive is written at the current position, so without
    // this seek the bodies would overwrite the stub.
    ASSERT_TRUE(out.seek(out.size()));
    ASSERT_TRUE(archive.SaveToStream(&out));
    const int64_t s = stub.size();
    // The stub has 20 bytes, which gives {20, 30}, {30, 30} and {30, 300030}. An empty member has
    // equal begin and end and does not move the one after it.
    const TPosition64DynArray expected = {{s, s + 10}, {s + 10, s + 10}, {s + 10, s + 10 + 300000}};
    EXPECT_EQ(archive.Positions(), expected);
  }
  const QByteArray bytes = testenv::ReadFile(stubPath);
  EXPECT_EQ(bytes.left(stub.size()), stub);
  const int64_t directory = stub.size() + 10 + 300000;
  EXPECT_EQ(bytes.right(8), Int64LE(directory));
  EXPECT_EQ(bytes.mid(directory, 4), kSignature);

  TFileArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(stubPath));
  EXPECT_EQ(archive.Files(), (QStringList{a, b, c}));
  bool ok = false;
  EXPECT_EQ(Member(archive, a, &ok), QByteArray("first body"));
  EXPECT_TRUE(ok);
  EXPECT_EQ(Member(archive, b, &ok), QByteArray());
  EXPECT_TRUE(ok);
  EXPECT_EQ(Member(archive, c, &ok), big);
  EXPECT_TRUE(ok);
  // Look-up ignores the case of A to Z.
  EXPECT_EQ(Member(archive, a.toUpper(), &ok), QByteArray("first body"));
  EXPECT_TRUE(ok);
  Member(archive, a + QStringLiteral("x"), &ok);
  EXPECT_FALSE(ok);
}

// AddFile checks the file system when it is called and grows Files and Positions together, before
// anything is saved.
TEST(FileArchiveTest, AddFileListsEachExistingFileOnce) {
  const QString a = testenv::WriteFile(QStringLiteral("dir/a.png"), QByteArray("1"));
  TFileArchive archive;
  archive.AddFile(a);
  archive.AddFile(a);
  archive.AddFile(testenv::TestDir() + QStringLiteral("/dir/missing.png"));
  archive.AddFile(testenv::TestDir() + QStringLiteral("/dir"));  // a folder is no file
  archive.AddFile(a.toUpper());                                  // no such file here
  EXPECT_EQ(archive.Files(), QStringList{a});
  EXPECT_EQ(archive.Positions().size(), 1u);
  // Another spelling of the same file is another name, which a reader of the archive asks for:
  // it is listed under that name too.
  const QString other = testenv::TestDir() + QStringLiteral("/dir/./a.png");
  archive.AddFile(other);
  archive.AddFile(other);
  EXPECT_EQ(archive.Files(), (QStringList{a, other}));
  EXPECT_EQ(archive.Positions().size(), 2u);
  archive.Clear();
  EXPECT_TRUE(archive.Files().isEmpty());
  EXPECT_TRUE(archive.Positions().empty());
}

// The file system is case-sensitive: two sources whose names differ only in case are two
// files, each stored with its own bytes and each found by its own name.
TEST(FileArchiveTest, NamesDifferingOnlyInCaseAreBothKept) {
  const QString upper = testenv::WriteFile(QStringLiteral("Photo.jpg"), QByteArray("UPPER"));
  const QString lower = testenv::WriteFile(QStringLiteral("photo.jpg"), QByteArray("lower!"));
  TFileArchive archive;
  archive.AddFile(upper);
  archive.AddFile(lower);
  ASSERT_EQ(archive.Files().size(), 2);
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  ASSERT_TRUE(archive.SaveToStream(&buffer));
  EXPECT_EQ(archive.Positions()[0], (TPosition64{0, 5}));
  EXPECT_EQ(archive.Positions()[1], (TPosition64{5, 11}));

  TFileArchive back;
  ASSERT_TRUE(back.LoadFromStream(&buffer));
  // Look-up ignores case, so either name would match both members; an exact match has to win over
  // one that differs in case.
  EXPECT_EQ(Member(back, upper), QByteArray("UPPER"));
  EXPECT_EQ(Member(back, lower), QByteArray("lower!"));
}

TEST(FileArchiveTest, FileDeletedBeforeSavingIsAnEmptyMember) {
  const QString a = testenv::WriteFile(QStringLiteral("a.bin"), QByteArray("aaa"));
  const QString b = testenv::WriteFile(QStringLiteral("b.bin"), QByteArray("bbb"));
  TFileArchive archive;
  archive.AddFile(a);
  archive.AddFile(b);
  // The name is already listed when its file goes away. Bodies are read during the save, so the
  // member stays in the directory with the range {0, 0}, the next body still starts at 0, and the
  // save succeeds.
  ASSERT_TRUE(QFile::remove(a));
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  ASSERT_TRUE(archive.SaveToStream(&buffer));
  EXPECT_EQ(archive.Positions()[0], (TPosition64{0, 0}));
  EXPECT_EQ(archive.Positions()[1], (TPosition64{0, 3}));
  TFileArchive back;
  ASSERT_TRUE(back.LoadFromStream(&buffer));
  bool ok = false;
  EXPECT_EQ(Member(back, a, &ok), QByteArray());
  EXPECT_TRUE(ok);
  EXPECT_EQ(Member(back, b), QByteArray("bbb"));
}

TEST(FileArchiveTest, ProgressReportsAndAbort) {
  QStringList files;
  for (int i = 0; i < 4; ++i)
    files << testenv::WriteFile(QStringLiteral("f%1.dat").arg(i), QByteArray(10 + i, char('a' + i)));
  {
    TFileArchive archive;
    for (const QString& f : files) archive.AddFile(f);
    std::vector<int> reports;
    archive.OnProgress = [&](TFileArchive* sender) {
      EXPECT_EQ(sender, &archive);
      reports.push_back(sender->Progress());
    };
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(archive.SaveToStream(&buffer));
    // Progress counts members, not bytes: report i of four is i * 100 / 4. The bodies have 10 to
    // 13 bytes, so a share by bytes would give 21 in place of 25 (10 of 46). No report of 100
    // follows the last body.
    EXPECT_EQ(reports, (std::vector<int>{0, 25, 50, 75}));
  }
  TFileArchive archive;
  for (const QString& f : files) archive.AddFile(f);
  // The abort is requested in the very first report, yet the first body is still written whole:
  // the request takes effect between members. The save then returns false and leaves what it has
  // written in the stream.
  archive.OnProgress = [&](TFileArchive* sender) { sender->AbortSaving(); };
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  buffer.write("STUB");
  EXPECT_FALSE(archive.SaveToStream(&buffer));
  EXPECT_EQ(buffer.data(), QByteArray("STUB") + QByteArray(10, 'a'));  // one body, no directory

  // The abort request does not outlive its save.
  archive.OnProgress = nullptr;
  QBuffer again;
  again.open(QIODevice::ReadWrite);
  EXPECT_TRUE(archive.SaveToStream(&again));
  EXPECT_FALSE(archive.SaveToStream(nullptr));
}

// The directory comes from the file: every count and position is checked before use.
TEST(FileArchiveTest, CorruptedDirectoriesAreRefused) {
  const QByteArray body("0123456789");
  const qsizetype d = body.size();
  auto entry = [](const QString& name, int64_t begin, int64_t end) {
    return CountedString(name) + Int64LE(begin) + Int64LE(end);
  };
  // The undamaged form, with the signature at offset 10. It must load, so that the refusals below
  // can be put down to the damage in each case.
  const QByteArray good = body + kSignature + entry(QStringLiteral("a"), 0, 10) + Int64LE(d);
  {
    TFileArchive archive;
    QBuffer buffer;
    ASSERT_TRUE(LoadBytes(archive, buffer, good));
    EXPECT_EQ(Member(archive, QStringLiteral("A")), body);
  }
  // Eight bytes hold a trailer but leave no room for a signature. With offset d + 6 the stream is
  // 10 + 4 + 8 = 22 bytes long and its trailer starts at 14, so offset 16 lies inside the trailer.
  // An end of 11 would reach one byte into the signature. Two spare bytes between the last entry
  // and the trailer are refused as well.
  struct Case {
    const char* label;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"eight bytes", Int64LE(0)},
      {"bad magic", body + QByteArray("\x01\x02\x03\x04", 4) + entry(QStringLiteral("a"), 0, 10) + Int64LE(d)},
      {"negative offset", body + kSignature + entry(QStringLiteral("a"), 0, 10) + Int64LE(-1)},
      {"offset past the end", body + kSignature + entry(QStringLiteral("a"), 0, 10) + Int64LE(1 << 30)},
      {"offset into the trailer", body + kSignature + Int64LE(d + 6)},
      {"huge name count", body + kSignature + Int32LE(0x7FFFFFFF) + Int64LE(0) + Int64LE(10) + Int64LE(d)},
      {"negative name count", body + kSignature + Int32LE(-1) + Int64LE(0) + Int64LE(10) + Int64LE(d)},
      {"name runs into the trailer", body + kSignature + Int32LE(6) + Int64LE(0) + Int64LE(d)},
      {"entry cut by the trailer", body + kSignature + CountedString(QStringLiteral("a")) + Int64LE(0) + Int64LE(d)},
      {"end past the directory", body + kSignature + entry(QStringLiteral("a"), 0, 11) + Int64LE(d)},
      {"begin after end", body + kSignature + entry(QStringLiteral("a"), 5, 4) + Int64LE(d)},
      {"negative begin", body + kSignature + entry(QStringLiteral("a"), -3, 4) + Int64LE(d)},
      {"garbage before the trailer", body + kSignature + entry(QStringLiteral("a"), 0, 10) + "xy" + Int64LE(d)},
  };
  for (const Case& c : cases) {
    TFileArchive archive;
    QBuffer buffer;
    EXPECT_FALSE(LoadBytes(archive, buffer, c.bytes)) << c.label;
    EXPECT_TRUE(archive.Files().isEmpty()) << c.label;
    bool ok = true;
    Member(archive, QStringLiteral("a"), &ok);
    EXPECT_FALSE(ok) << c.label;
  }
}

TEST(FileArchiveTest, LoadFromFileFailures) {
  TScriptedUiService ui;
  TUiServiceScope scope(&ui);
  TFileArchive archive;
  const QString missing = testenv::TestDir() + QStringLiteral("/missing.exe");
  EXPECT_FALSE(archive.LoadFromFile(missing));
  ASSERT_EQ(ui.Messages().size(), 1u);
  const QString text = ui.Messages()[0].Text;
  EXPECT_TRUE(text.startsWith(QStringLiteral("EFOpenError: "))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(QStringLiteral(" (") + missing + u')')) << text.toStdString();

  // A file that is not an archive fails silently.
  ui.Clear();
  EXPECT_FALSE(archive.LoadFromFile(testenv::WriteFile(QStringLiteral("plain.exe"), QByteArray("just a program"))));
  EXPECT_TRUE(ui.Messages().empty());

  // No stream loaded: no member can be read.
  QBuffer out;
  out.open(QIODevice::ReadWrite);
  EXPECT_FALSE(archive.GetFileToStream(QStringLiteral("a"), &out));
}

TEST(FileArchiveTest, LaterLoadReplacesTheOwnedFile) {
  // Returns the archive's path and the name its single member is listed under. The QFile is local,
  // so it is closed, with its bytes written out, by the time the caller loads the path.
  auto makeArchive = [](const QString& name, const QByteArray& content) {
    const QString src = testenv::WriteFile(name + QStringLiteral(".src"), content);
    TFileArchive archive;
    archive.AddFile(src);
    QFile out(testenv::TestDir() + u'/' + name);
    // EXPECT, not ASSERT: the fatal macros return without a value and do not compile in a lambda
    // that returns one.
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_TRUE(archive.SaveToStream(&out));
    return std::make_pair(out.fileName(), src);
  };
  const auto [first, firstSrc] = makeArchive(QStringLiteral("one.arc"), QByteArray("111"));
  const auto [second, secondSrc] = makeArchive(QStringLiteral("two.arc"), QByteArray("2222"));
  TFileArchive archive;
  ASSERT_TRUE(archive.LoadFromFile(first));
  EXPECT_EQ(Member(archive, firstSrc), QByteArray("111"));
  ASSERT_TRUE(archive.LoadFromFile(second));
  EXPECT_EQ(archive.Files(), QStringList{secondSrc});
  EXPECT_EQ(Member(archive, secondSrc), QByteArray("2222"));
  // A failed load keeps no members of the last one.
  TScriptedUiService ui;
  TUiServiceScope scope(&ui);
  EXPECT_FALSE(archive.LoadFromFile(first + QStringLiteral(".none")));
  EXPECT_TRUE(archive.Files().isEmpty());
}

// A stream that takes no bytes cannot hold an archive: never reported as a success.
TEST(FileArchiveTest, RefusedWritesGiveFalse) {
  const QString a = testenv::WriteFile(QStringLiteral("a.bin"), QByteArray("aaa"));
  // Without a member there are just the signature and trailer to refuse, with one there is a body
  // too; both failures have to reach the return value.
  for (bool withMember : {false, true}) {
    TFileArchive archive;
    if (withMember) archive.AddFile(a);
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(archive.SaveToStream(&readOnly)) << withMember;
  }
  // A member cannot be copied into a destination that refuses it.
  TFileArchive archive;
  archive.AddFile(a);
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  ASSERT_TRUE(archive.SaveToStream(&buffer));
  ASSERT_TRUE(archive.LoadFromStream(&buffer));
  QBuffer readOnly;
  readOnly.open(QIODevice::ReadOnly);
  EXPECT_FALSE(archive.GetFileToStream(a, &readOnly));
}

TEST(FileArchiveTest, ProcessWideSlotStartsEmpty) { EXPECT_EQ(FileArchive, nullptr); }

}  // namespace

namespace {

// Begin is the offset of the first byte and End is one past the last. Both are signed, so that a
// range before the stream, such as {-1, 10}, can be expressed.
struct TCraftedMember {
  QString Name;
  int64_t Begin, End;
};

// Body bytes, then a directory listing Members as given, then the trailer.
QByteArray CraftedArchive(const QByteArray& body, const std::vector<TCraftedMember>& members) {
  QByteArray out = body + kSignature;
  for (const TCraftedMember& m : members) out += CountedString(m.Name) + Int64LE(m.Begin) + Int64LE(m.End);
  return out + Int64LE(body.size());
}

}  // namespace

// The writer puts the bodies one after another: members claiming the same bytes again, or
// bytes past the bodies, are a crafted directory that would unpack to far more than it holds.
TEST(FileArchiveTest, OverlappingAndOutsideRangesAreRefused) {
  const QByteArray body(1000, 'x');
  std::vector<TCraftedMember> wholeBody;
  for (int i = 0; i < 2002; ++i) wholeBody.push_back({QString("m%1").arg(i), 0, 1000});
  struct Case {
    const char* What;
    std::vector<TCraftedMember> Members;
    bool Accepted;
  };
  // End is exclusive, so {0, 600} and {600, 1000} merely touch, while a begin of 599 shares one
  // byte. Listing order does not matter, so comparing each entry with the one before it is not
  // enough. Empty members hold no bytes and may share an offset, as c and d do at 500.
  const Case cases[] = {
      {"2,002 members claiming the whole body", wholeBody, false},
      {"two members, one after the other", {{"a", 0, 600}, {"b", 600, 1000}}, true},
      {"listed in another order", {{"b", 600, 1000}, {"a", 0, 600}}, true},
      {"empty members anywhere", {{"a", 0, 0}, {"b", 0, 500}, {"c", 500, 500}, {"d", 500, 500}}, true},
      {"the second starting inside the first", {{"a", 0, 600}, {"b", 599, 1000}}, false},
      {"one inside another", {{"a", 0, 1000}, {"b", 10, 20}}, false},
      {"the same range twice", {{"a", 100, 200}, {"b", 100, 200}}, false},
      {"past the bodies", {{"a", 0, 1001}}, false},
      {"before the stream", {{"a", -1, 10}}, false},
  };
  for (const Case& c : cases) {
    TFileArchive archive;
    QBuffer buffer;
    EXPECT_EQ(LoadBytes(archive, buffer, CraftedArchive(body, c.Members)), c.Accepted) << c.What;
    EXPECT_EQ(archive.Files().size(), c.Accepted ? qsizetype(c.Members.size()) : 0) << c.What;
  }
}

// Members are found by name in constant time: 100,000 members (names exact and in another
// letter case) are all found, each as its own index.
TEST(FileArchiveTest, ManyMembersAreFoundByName) {
  constexpr int kMembers = 100000;
  std::vector<TCraftedMember> members;
  members.reserve(kMembers);
  // Member i owns the single byte from i to i + 1, so the ranges meet without overlapping and the
  // loader accepts them.
  for (int i = 0; i < kMembers; ++i) members.push_back({QString("Photos/IMG_%1.JPG").arg(i), i, i + 1});
  TFileArchive archive;
  QBuffer buffer;
  ASSERT_TRUE(LoadBytes(archive, buffer, CraftedArchive(QByteArray(kMembers, 'y'), members)));
  int found = 0;
  for (int i = 0; i < kMembers; ++i) {
    found += archive.IndexOfFile(members[size_t(i)].Name) == i;
    found += archive.IndexOfFile(members[size_t(i)].Name.toLower()) == i;
  }
  EXPECT_EQ(found, 2 * kMembers);
  EXPECT_EQ(archive.IndexOfFile("Photos/none.jpg"), -1);
  EXPECT_EQ(Member(archive, "photos/img_99999.jpg"), QByteArray("y"));
}
