// Reading whole files from outside: regular files only, within a bound, a pipe refused at once.
#include <gtest/gtest.h>

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/BoundedRead.h"
#include "platform/imageio/PictureDecoder.h"
#include "tests/support/TestEnv.h"

// Each name is read with a bound of 1000 bytes and must give both the expected result and the
// expected bytes. Links are judged by what they lead to: one to a text file reads like the file,
// one to a device or a folder is refused.
TEST(BoundedReadTest, RegularFilesWithinTheBoundOnly) {
  const QString dir = testenv::TestDir();
  const QString small = testenv::WriteFile("small.txt", "4.25\r\n");
  const QString empty = testenv::WriteFile("empty.txt", "");
  const QString big = testenv::WriteFile("big.txt", QByteArray(1001, 'x'));
  const QString fifo = dir + "/pipe";
  // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir + "/zero.txt";
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  const QString folderLink = dir + "/folder.txt";
  ASSERT_TRUE(QFile::link(dir, folderLink));
  const QString smallLink = dir + "/link.txt";
  ASSERT_TRUE(QFile::link(small, smallLink));

  struct Case {
    QString name;
    TReadResult result;
    QByteArray bytes;
  };
  // A path below a plain file fails in the system with ENOTDIR, not ENOENT, yet counts as
  // NotFound, as does a null name.
  const Case cases[] = {
      {small, TReadResult::Ok, "4.25\r\n"},
      {smallLink, TReadResult::Ok, "4.25\r\n"},
      {empty, TReadResult::Ok, ""},
      {big, TReadResult::TooLarge, ""},
      {fifo, TReadResult::NotRegular, ""},
      {zero, TReadResult::NotRegular, ""},
      {"/dev/zero", TReadResult::NotRegular, ""},
      {folderLink, TReadResult::NotRegular, ""},
      {dir, TReadResult::NotRegular, ""},
      {dir + "/none.txt", TReadResult::NotFound, ""},
      {small + "/below", TReadResult::NotFound, ""},
      {QString(), TReadResult::NotFound, ""},
  };
  for (const Case& c : cases) {
    const TBoundedRead r = ReadRegularFile(c.name, 1000);
    EXPECT_EQ(int(r.Result), int(c.result)) << c.name.toStdString();
    // QByteArray compares null and empty as equal, so a refused read may return either.
    EXPECT_EQ(r.Bytes, c.bytes) << c.name.toStdString();
  }
  // The bound is inclusive: 1001 bytes pass at 1001 and are TooLarge at 1000.
  EXPECT_EQ(ReadRegularFile(big, 1001).Bytes, QByteArray(1001, 'x'));
  EXPECT_TRUE(IsRegularFile(small));
  EXPECT_TRUE(IsRegularFile(smallLink));
  EXPECT_FALSE(IsRegularFile(fifo));
  EXPECT_FALSE(IsRegularFile(zero));
  EXPECT_FALSE(IsRegularFile(dir));
  EXPECT_FALSE(IsRegularFile(QString()));
}

TEST(BoundedReadTest, AFileWithoutReadRightsIsUnreadable) {
  // Root passes over permission bits, so mode 0 would not stop the read below.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const QString locked = testenv::WriteFile("locked.txt", "x");
  ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0), 0);
  const TBoundedRead r = ReadRegularFile(locked, 1000);
  EXPECT_EQ(int(r.Result), int(TReadResult::Unreadable));
  EXPECT_EQ(r.Errno, EACCES);
}

// A picture name that is a pipe or a device is refused before it is opened (a project may name
// one; opening a pipe waits for a writer for ever).
TEST(BoundedReadTest, PicturesThatAreNotFilesAreRefusedAtOnce) {
  const QString dir = testenv::TestDir();
  // The names end in .jpg, so the extension gives no ground for the refusal.
  const QString fifo = dir + "/photo.jpg";
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir + "/zero.jpg";
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  for (const QString& name : {fifo, zero, dir}) {
    EXPECT_TRUE(IsSpecialFile(name)) << name.toStdString();
    TBitmap32 b;
    TIOParamsVals p;
    EXPECT_FALSE(imageio::DecodePictureFile(name, imageio::TDecodeOptions(), b, p).Ok()) << name.toStdString();
    // A default TPoint stands for no size.
    EXPECT_EQ(imageio::PictureFileSize(name), TPoint()) << name.toStdString();
  }
  // IsSpecialFile is not the opposite of IsRegularFile: a missing file and a Qt resource path are
  // not special.
  EXPECT_FALSE(IsSpecialFile(dir + "/none.jpg"));
  EXPECT_FALSE(IsSpecialFile(":/resource.png"));
  EXPECT_FALSE(IsSpecialFile(testenv::WriteFile("plain.jpg", "x")));
}
