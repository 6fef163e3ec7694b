/*
 * Tells what kind of file a name stands for and reads a whole file into memory under a size limit.
 * ReadRegularFile opens first, then checks kind and size, and finally reads until the end of the
 * file, since the size found at the start may be out of date by then. TFd closes the descriptor on
 * every return path, and Failed builds the results that carry no bytes.
 */
#include "platform/core/BoundedRead.h"

#include <QFile>

#include <cerrno>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TFd {
 public:
  explicit TFd(int fd) : FFd(fd) {}
  ~TFd() {
    if (FFd >= 0) ::close(FFd);
  }
  // A copy would close the same descriptor twice.
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

 private:
  int FFd;
};

TBoundedRead Failed(TReadResult result, int error = 0) {
  TBoundedRead r;
  r.Result = result;
  r.Errno = error;
  return r;
}

}  // namespace

bool IsRegularFile(const QString& FileName) {
  if (FileName.isEmpty()) return false;
  struct stat st {};
  return ::stat(QFile::encodeName(FileName).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSpecialFile(const QString& FileName) {
  if (FileName.isEmpty()) return false;
  struct stat st {};
  return ::stat(QFile::encodeName(FileName).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

TBoundedRead ReadRegularFile(const QString& FileName, int64_t MaxBytes) {
  if (FileName.isEmpty()) return Failed(TReadResult::NotFound);
  const QByteArray path = QFile::encodeName(FileName);
  // The type is checked on the open descriptor, so a name swapped meanwhile cannot slip a
  // device in; O_NONBLOCK keeps the open of a pipe from waiting for a writer.
  TFd fd(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (fd.Get() < 0) {
    // Saved at once, because later calls may overwrite errno.
    const int error = errno;
    return error == ENOENT || error == ENOTDIR ? Failed(TReadResult::NotFound) : Failed(TReadResult::Unreadable, error);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return Failed(TReadResult::Unreadable, errno);
  if (!S_ISREG(st.st_mode)) return Failed(TReadResult::NotRegular);
  if (st.st_size > MaxBytes) return Failed(TReadResult::TooLarge);
  TBoundedRead r;
  try {
    // One byte beyond the stated size shows a file that grew since.
    r.Bytes.resize(qsizetype(st.st_size) + 1);
  } catch (const std::bad_alloc&) {
    return Failed(TReadResult::NoMemory);
  }
  qsizetype have = 0;
  for (;;) {
    // The buffer is full and must grow: asking read for 0 bytes would return 0 and pass for the
    // end of the file. The cap of MaxBytes + 1 leaves one byte to reveal a file over the limit.
    // With a limit of 1000, a file stated as 10 bytes starts with 11, and the next size is
    // min(1001, 11 * 2 + 4096) = 1001.
    if (have == r.Bytes.size()) {
      if (have > MaxBytes) return Failed(TReadResult::TooLarge);
      try {
        r.Bytes.resize(std::min<qsizetype>(qsizetype(MaxBytes) + 1, have * 2 + 4096));
      } catch (const std::bad_alloc&) {
        return Failed(TReadResult::NoMemory);
      }
    }
    const ssize_t got = ::read(fd.Get(), r.Bytes.data() + have, size_t(r.Bytes.size() - have));
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failed(TReadResult::Unreadable, errno);
    }
    if (got == 0) break;
    have += got;
  }
  if (have > MaxBytes) return Failed(TReadResult::TooLarge);
  r.Bytes.truncate(have);
  r.Result = TReadResult::Ok;
  return r;
}
