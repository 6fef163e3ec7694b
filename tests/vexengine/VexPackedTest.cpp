// The CRC routines and the packed container: bytes as the layout tables give them, zlib as the
// CRC oracle, and hostile containers that must write nothing outside their folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include "tests/support/TestEnv.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexCrc32.h"
#include "vexengine/VexPacked.h"

using namespace vextest;

namespace {

// A block that claims a payload of the given size, to reach the 32-bit limits without the bytes.
class THugeBlock : public TVexPackedBlock {
  VEX_CLASS(THugeBlock)
 public:
  // Set by a test after creation; no memory of this size is ever allocated.
  qint64 Claimed = 0;
  // Pack learns the size through this virtual call, so the claim alone drives its limit checks.
  qint64 PayloadSize() const override { return Claimed; }

 protected:
  THugeBlock() = default;
};
VEX_CLASS_IMPL(THugeBlock, TVexPackedBlock)

uint32_t Zlib(const QByteArray& b) {
  // Zero is the start value zlib expects for a fresh checksum; the buffer goes through in a single
  // call.
  return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(b.constData()), uInt(b.size())));
}

QByteArray U32(uint32_t v) {
  QByteArray b(4, '\0');
  // Little-endian whatever the host is, so the expected bytes do not depend on the machine.
  qToLittleEndian(v, b.data());
  return b;
}

QByteArray Utf16(const QString& s) {
  QByteArray b;
  for (QChar c : s) {
    // Low byte first, two bytes per UTF-16 unit, with no terminator and no length.
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b;
}

// A file block as the layout tables give it, at the container offset `at`.
QByteArray FileBlock(qint64 at, const QString& name, const QByteArray& data, int64_t claimedName = -1,
                     int64_t claimedData = -1) {
  // A negative claim means "use the true length". The claims are 64-bit so that 0xFFFFFFF0 stays a
  // positive number and is written as given. The name length counts UTF-16 units, not bytes:
  // "a.png" stores 5 and then 10 bytes.
  QByteArray payload = U32(uint32_t(claimedName < 0 ? name.size() : claimedName)) + Utf16(name) +
                       U32(uint32_t(claimedData < 0 ? data.size() : claimedData)) + data;
  // The block starts with three 4-byte fields: the type, the container offset of the payload,
  // which is `at` + 12, and the payload size plus 4. "a.png" without data has a payload of 4 + 10
  // + 4 = 18, so its size field is 22.
  return U32(0x80000001u) + U32(uint32_t(at + 12)) + U32(uint32_t(payload.size() + 4)) + payload;
}

// A whole container around the blocks, with its size and a correct CRC.
QByteArray Container(const QByteArray& blocks) {
  // The header is 12 bytes: version, size of the whole file, CRC. The CRC covers the blocks only,
  // so changing the version leaves it valid.
  return U32(0x00010000u) + U32(uint32_t(12 + blocks.size())) + U32(Zlib(blocks)) + blocks;
}

// Files live in the test's own folder. Every pack is made without an owner, so the test that
// creates one has to free it, and its blocks go with it.
class VexPackedTest : public VexFixture {
 protected:
  QString Dir(const QString& name) { return testenv::TestDir() + "/" + name; }
  TVexPacked* NewPack() { return vexCreate<TVexPacked>(nullptr); }
  void AddFile(TVexPacked* pack, const QString& src, const QString& dst) {
    // The pack as owner lists the block; blocks are written in the order they were added.
    auto* block = vexCreate<TVexPackedBlockFile>(pack);
    block->SetSrcName(src);
    block->SetDstName(dst);
  }
};

TEST_F(VexPackedTest, CrcRoutinesAgreeWithZlib) {
  // Strings are summed as UTF-16 bytes, low byte first. The explicit 6 is needed because the
  // literal holds NULs.
  EXPECT_EQ(CrcOfString("abc"), Zlib(QByteArray("a\0b\0c\0", 6)));
  const QByteArray data = "The quick brown fox jumps over the lazy dog";
  // CrcUpdate works on the raw register: the caller starts it with all ones and inverts it at the
  // end. This is what lets data be fed in pieces, here 10 bytes and then the rest.
  uint32_t reg = 0xFFFFFFFFu;
  reg = CrcUpdate(reg, data.constData(), 10);
  reg = CrcUpdate(reg, data.constData() + 10, size_t(data.size() - 10));
  EXPECT_EQ(~reg, Zlib(data));
  // Null data leaves the register alone, whatever length is given.
  EXPECT_EQ(CrcUpdate(0x1234u, nullptr, 5), 0x1234u);
  QByteArray big(200000, 'x');
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  const QString path = testenv::WriteFile("big.bin", big);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The stream is summed from its current position to the end, here past the first 12 bytes, the
  // length of a container header.
  f.seek(12);
  EXPECT_EQ(CrcOfStream(f), Zlib(big.mid(12)));
}

TEST_F(VexPackedTest, ContainerBytesFollowTheLayout) {
  TVexPacked* pack = NewPack();
  ASSERT_TRUE(pack->Pack(Dir("empty.vpk")));
  // An empty pack is a valid file of just the header: size 12, and CRC 0, the checksum of no
  // bytes.
  EXPECT_EQ(testenv::ReadFile(Dir("empty.vpk")), U32(0x00010000u) + U32(12) + U32(0));
  // A five-letter name whose source is missing: payload 18, block size 22, offset 24, size 42.
  AddFile(pack, Dir("missing.png"), "a.png");
  ASSERT_TRUE(pack->Pack(Dir("one.vpk")));
  const QByteArray expected = Container(FileBlock(12, "a.png", {}));
  // 12 of container header, 12 of block header and 18 of payload.
  EXPECT_EQ(expected.size(), 42);
  EXPECT_EQ(testenv::ReadFile(Dir("one.vpk")), expected);
  auto* block = static_cast<TVexPackedBlockFile*>(pack->Item(0));
  // Pack also fills in the block's own fields: its payload starts after both headers, 12 + 12 =
  // 24.
  EXPECT_EQ(block->BlockOffset(), 24u);
  EXPECT_EQ(block->BlockSize(), 22u);
  EXPECT_EQ(pack->FileSize(), 42u);
  // With one argument only the source path has to match; with two the stored name has to match as
  // well, case included.
  EXPECT_TRUE(pack->FindBlockFile(Dir("missing.png")));
  EXPECT_TRUE(pack->FindBlockFile(Dir("missing.png"), "a.png"));
  EXPECT_FALSE(pack->FindBlockFile(Dir("missing.png"), "A.png"));
  vexFree(pack);
}

TEST_F(VexPackedTest, PackAndUnpackRoundTrip) {
  const QString a = testenv::WriteFile("src/pic.jpg", QByteArray(70000, 'j'));
  const QString b = testenv::WriteFile("src/doc.xml", "<TVexView/>");
  TVexPacked* pack = NewPack();
  AddFile(pack, a, "images/pic.jpg");
  AddFile(pack, b, "doc.xml");
  // The folder "out" does not exist yet; Pack has to create it.
  const QString file = Dir("out/all.vpk");
  ASSERT_TRUE(pack->Pack(file));
  const QByteArray bytes = testenv::ReadFile(file);
  // The second block begins after the container header (12), the first block header (12), the name
  // length (4), 14 characters of name (28), the data length (4) and the data (70000).
  EXPECT_EQ(bytes, Container(FileBlock(12, "images/pic.jpg", QByteArray(70000, 'j')) +
                             FileBlock(12 + 12 + 4 + 28 + 4 + 70000, "doc.xml", "<TVexView/>")));
  // Unpacking over a longer file leaves exactly the stored bytes.
  testenv::WriteFile("target/doc.xml", QByteArray(500, 'z'));
  TVexPacked* back = NewPack();
  ASSERT_TRUE(back->UnPack(file, Dir("target")));
  EXPECT_EQ(testenv::ReadFile(Dir("target/images/pic.jpg")), QByteArray(70000, 'j'));
  EXPECT_EQ(testenv::ReadFile(Dir("target/doc.xml")), "<TVexView/>");
  // UnPack also rebuilds the block list, so an empty pack ends up describing the file it has read.
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(static_cast<TVexPackedBlockFile*>(back->Item(0))->DstName(), "images/pic.jpg");
  vexFree(pack);
  vexFree(back);
}

TEST_F(VexPackedTest, DamagedContainersWriteNothing) {
  const QByteArray good = Container(FileBlock(12, "x.txt", "hello"));
  // Starts at 12 because the CRC covers the bytes after the header: a single flipped bit in any of
  // them must make UnPack refuse.
  for (int i = 12; i < good.size(); ++i) {
    SCOPED_TRACE(i);
    QByteArray bad = good;
    bad[i] = char(bad[i] ^ 0x01);
    const QString file = testenv::WriteFile("bad.vpk", bad);
    TVexPacked* pack = NewPack();
    EXPECT_FALSE(pack->UnPack(file, Dir("out")));
    vexFree(pack);
  }
  // One byte too many breaks both the stored size and the CRC.
  const QString longer = testenv::WriteFile("longer.vpk", good + "!");
  TVexPacked* pack = NewPack();
  EXPECT_FALSE(pack->UnPack(longer, Dir("out")));
  // All the refused containers aimed at the same folder, so one look covers every round of the
  // loop. It has to come before the accepted container below, which writes this very file.
  EXPECT_FALSE(QFileInfo::exists(Dir("out/x.txt")));
  // Any version is accepted.
  QByteArray other = good;
  other.replace(0, 4, U32(0x00020000u));
  EXPECT_TRUE(pack->UnPack(testenv::WriteFile("v2.vpk", other), Dir("out")));
  EXPECT_EQ(pack->Version(), 0x00020000u);
  vexFree(pack);
}

TEST_F(VexPackedTest, HostileBlocksAreRefused) {
  // Lengths that lie under a correct CRC end the unpacking with nothing allocated from them;
  // escaping names are skipped and the blocks after them still unpack.
  struct Case {
    const char* what;
    QByteArray blocks;
    QStringList written;  // relative to out/
  };
  // In the cases that stop at the first block this one is never reached. If reading went on
  // regardless, its file would show up among those found.
  const QByteArray ok = FileBlock(0, "ok.txt", "fine");
  // Puts a good block behind the tested one at its true offset, to show that only the refused
  // block is skipped.
  auto after = [&](const QByteArray& first) { return first + FileBlock(12 + first.size(), "ok.txt", "fine"); };
  // The CRC is correct in every case, so the names and lengths alone decide. A backslash counts as
  // a separator: it is refused where it leads upwards and makes a normal sub-folder in the last
  // case.
  const Case cases[] = {
      {"name length past the end", FileBlock(12, "n.txt", "data", 0x7FFFFFFF) + ok, {}},
      {"data length past the end", FileBlock(12, "d.txt", "data", -1, 0xFFFFFFF0) + ok, {}},
      {"parent segment", after(FileBlock(12, "../escape.txt", "x")), {"ok.txt"}},
      {"absolute", after(FileBlock(12, "/tmp/abs.txt", "x")), {"ok.txt"}},
      {"backslash parent", after(FileBlock(12, "a\\..\\..\\e.txt", "x")), {"ok.txt"}},
      {"drive", after(FileBlock(12, "C:evil.txt", "x")), {"ok.txt"}},
      {"empty segment", after(FileBlock(12, "a//b.txt", "x")), {"ok.txt"}},
      {"NUL", after(FileBlock(12, QString("a") + QChar(0) + "b", "x")), {"ok.txt"}},
      {"empty name", after(FileBlock(12, "", "x")), {"ok.txt"}},
      {"unknown type stops quietly", U32(7) + ok, {}},
      {"sub-folder", FileBlock(12, "sub\\deep/f.txt", "x"), {"sub/deep/f.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A folder of its own for each case, numbered by its place in the array, so files from one
    // case cannot pass for another's.
    const QString out = Dir(QString("out_%1").arg(&c - cases));
    const QString file = testenv::WriteFile("hostile.vpk", Container(c.blocks));
    TVexPacked* pack = NewPack();
    // Even a block list that breaks off counts as success once size and CRC are right. Callers
    // cannot read from the result that every file was written.
    EXPECT_TRUE(pack->UnPack(file, out));
    QStringList found;
    // std::function because the lambda calls itself. Paths are collected relative to the target
    // folder, and a target that was never created simply yields none.
    std::function<void(const QString&, const QString&)> walk = [&](const QString& dir, const QString& rel) {
      for (const QFileInfo& i : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
        if (i.isDir())
          walk(i.filePath(), rel + i.fileName() + "/");
        else
          found << rel + i.fileName();
      }
    };
    walk(out, "");
    EXPECT_EQ(found, c.written);
    vexFree(pack);
  }
  // "../escape.txt" seen from an out_N folder would land here, beside it.
  EXPECT_FALSE(QFileInfo::exists(testenv::TestDir() + "/escape.txt"));
  EXPECT_FALSE(QFileInfo::exists("/tmp/abs.txt"));
}

TEST_F(VexPackedTest, NothingIsWrittenThroughALinkUnderTheTarget) {
  const QString outside = Dir("outside");
  QDir().mkpath(outside);
  QDir().mkpath(Dir("out"));
  ASSERT_TRUE(QFile::link(outside, Dir("out/linked")));
  // The file linked to does not exist, so opening the link for writing would create it outside the
  // target.
  ASSERT_TRUE(QFile::link(outside + "/victim.txt", Dir("out/file.txt")));
  // The second offset again adds up the first block: "linked/x.txt" has 12 characters, so 24
  // bytes, and one byte of data.
  const QString file = testenv::WriteFile(
      "link.vpk", Container(FileBlock(12, "linked/x.txt", "a") + FileBlock(12 + 12 + 4 + 24 + 4 + 1, "file.txt", "b")));
  TVexPacked* pack = NewPack();
  // The linked targets are skipped one by one; they do not make the whole unpacking fail.
  EXPECT_TRUE(pack->UnPack(file, Dir("out")));
  EXPECT_TRUE(QDir(outside).entryList(QDir::Files).isEmpty());
  vexFree(pack);
}

TEST_F(VexPackedTest, AnUnreadableSourceIsStoredEmptyAndConsistent) {
  // Permissions do not stop the superuser, so the source would be readable and the expectation
  // below would not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads any file";
  const QString src = testenv::WriteFile("locked.bin", "secret");
  QFile::setPermissions(src, QFileDevice::Permissions());
  TVexPacked* pack = NewPack();
  AddFile(pack, src, "locked.bin");
  ASSERT_TRUE(pack->Pack(Dir("l.vpk")));
  // The data length, the sizes and the CRC all have to describe the empty block, not the six bytes
  // on disk.
  EXPECT_EQ(testenv::ReadFile(Dir("l.vpk")), Container(FileBlock(12, "locked.bin", {})));
  QFile::setPermissions(src, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  vexFree(pack);
}

TEST_F(VexPackedTest, PackRefusesWhatReachesFourGiB) {
  const QString target = testenv::WriteFile("big.vpk", "old contents");
  struct Row {
    std::vector<qint64> sizes;
    bool packs;
  };
  // In the first row the single size field, payload plus 4, comes to exactly 2^32, which 32 bits
  // cannot hold. In the second each block fits, but 3 GiB + 1 GiB is too much for the total. The
  // empty row shows that the same target can be packed otherwise.
  const Row rows[] = {
      {{(qint64(1) << 32) - 4}, false},             // one block's size field would overflow
      {{qint64(3) << 30, qint64(1) << 30}, false},  // the total reaches 4 GiB
      {{}, true},
  };
  for (const Row& r : rows) {
    TVexPacked* pack = NewPack();
    for (qint64 size : r.sizes) vexCreate<THugeBlock>(pack)->Claimed = size;
    EXPECT_EQ(pack->Pack(target), r.packs);
    vexFree(pack);
  }
  TVexPacked* pack = NewPack();
  vexCreate<THugeBlock>(pack)->Claimed = qint64(1) << 33;
  EXPECT_FALSE(pack->Pack(Dir("other.vpk")));
  // The refusal comes without leaving even an empty file behind.
  EXPECT_FALSE(QFileInfo::exists(Dir("other.vpk")));
  vexFree(pack);
}

TEST_F(VexPackedTest, AFailedPackKeepsTheOldFile) {
  TVexPacked* pack = NewPack();
  AddFile(pack, testenv::TestDir(), "folder");  // a folder as source is stored empty
  const QString target = testenv::WriteFile("ro/keep.vpk", "old contents");
  ASSERT_TRUE(pack->Pack(target));
  EXPECT_EQ(testenv::ReadFile(target), Container(FileBlock(12, "folder", {})));
  if (::geteuid() != 0) {
    testenv::WriteFile("ro/keep.vpk", "old contents");
    // Only the folder loses its write permission; the file in it could still be overwritten in
    // place. Pack failing here shows that it needs to create an entry in the folder rather than
    // write over the old contents.
    QFile::setPermissions(Dir("ro"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(pack->Pack(target));
    // Given back so that the folder can be changed again after the test.
    QFile::setPermissions(Dir("ro"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(testenv::ReadFile(target), "old contents");
  }
  QDir().mkpath(Dir("blocked.vpk"));  // a folder where the file should go
  // A folder of that name must neither be replaced nor removed.
  EXPECT_FALSE(pack->Pack(Dir("blocked.vpk")));
  EXPECT_TRUE(QFileInfo(Dir("blocked.vpk")).isDir());
  vexFree(pack);
}

}  // namespace
