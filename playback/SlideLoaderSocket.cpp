#include "playback/SlideLoaderSocket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QPointer>

#include <cerrno>

namespace slideloader {

bool MakeSocketPair(int (&Fds)[2]) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, Fds) != 0) return false;
  // A picture is megabytes: large buffers keep the system calls per picture few.
  const int size = 4 << 20;
  for (const int fd : Fds) {
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  return true;
}

TRecordSocket::TRecordSocket(int Fd, QObject* Parent) : QObject(Parent) {
  // Unbuffered: a payload is read from the system straight into its record.
  FOpen = FSocket.setSocketDescriptor(Fd, QLocalSocket::ConnectedState, QIODevice::ReadWrite | QIODevice::Unbuffered);
  if (!FOpen) {
    ::close(Fd);
    return;
  }
  connect(&FSocket, &QLocalSocket::readyRead, this, [this] { ReadAvailable(); });
  connect(&FSocket, &QLocalSocket::disconnected, this, [this] { PeerGone(); });
}

TRecordSocket::~TRecordSocket() {
  OnRecord = nullptr;
  OnProtocolError = nullptr;
  OnDisconnected = nullptr;
  Close();
}

void TRecordSocket::Send(const TLoaderRecord& Record) {
  if (!FOpen) return;
  FSocket.write(EncodeRecord(Record));
}

namespace {

// As much of the two parts as the system takes within WaitMs; MSG_NOSIGNAL, as a peer gone
// must not end the process. The count of bytes written.
size_t SendWithin(int Fd, const QByteArray& Head, const char* Body, size_t BodySize, int WaitMs) {
  iovec parts[2] = {{const_cast<char*>(Head.constData()), size_t(Head.size())}, {const_cast<char*>(Body), BodySize}};
  iovec* part = parts;
  int count = BodySize > 0 ? 2 : 1;
  size_t total = 0;
  QElapsedTimer clock;
  clock.start();
  while (count > 0) {
    msghdr message{};
    message.msg_iov = part;
    message.msg_iovlen = size_t(count);
    const ssize_t n = ::sendmsg(Fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const qint64 left = WaitMs - clock.elapsed();
      pollfd writable{Fd, POLLOUT, 0};
      if (left > 0 && ::poll(&writable, 1, int(left)) > 0 && (writable.revents & POLLOUT)) continue;
      break;
    }
    if (n <= 0) break;
    total += size_t(n);
    size_t done = size_t(n);
    while (count > 0 && done >= part->iov_len) {
      done -= part->iov_len;
      ++part;
      --count;
    }
    if (count > 0) {
      part->iov_base = static_cast<char*>(part->iov_base) + done;
      part->iov_len -= done;
    }
  }
  return total;
}

}  // namespace

void TRecordSocket::SendPicture(const TBitmap32& Bitmap) {
  if (!FOpen) return;
  const qsizetype size = Bitmap.Empty() ? 0 : qsizetype(Bitmap.Width()) * Bitmap.Height() * 4;
  const QByteArray header = EncodeHeader(kMsgCopyData, kReplyPicture, size > 0 ? Bitmap.Width() : 0, size);
  const char* pixels = reinterpret_cast<const char*>(Bitmap.Bits());
  // Straight from the bitmap's memory when nothing queued is ahead of it: a copy into the
  // socket's buffer costs as much as the write itself. The peer is waiting for the picture, and
  // the writer has nothing else to do: left to the event loop, the last megabytes waited there
  // for milliseconds. Only what the peer has not taken within PictureWaitMs is queued, so the
  // order stays and a peer that stopped reading holds nothing up for long.
  size_t sent = 0;
  if (FSocket.bytesToWrite() == 0)
    sent = SendWithin(int(FSocket.socketDescriptor()), header, pixels, size_t(size), PictureWaitMs);
  if (sent < size_t(header.size())) FSocket.write(header.constData() + sent, header.size() - qsizetype(sent));
  const size_t bodySent = sent > size_t(header.size()) ? sent - size_t(header.size()) : 0;
  if (size_t(size) > bodySent) FSocket.write(pixels + bodySent, size - qsizetype(bodySent));
}

void TRecordSocket::Flush() {
  while (FOpen && FSocket.bytesToWrite() > 0) {
    if (!FSocket.waitForBytesWritten(1000)) break;
  }
}

void TRecordSocket::Close() {
  if (!FOpen) return;
  FOpen = false;
  FSocket.disconnect(this);
  FSocket.abort();
}

void TRecordSocket::ReadAvailable() {
  if (!FOpen) return;
  FReader.ReadFrom(FSocket);
  Dispatch();
}

void TRecordSocket::Dispatch() {
  // A handler that runs an event loop can bring more data; the outer call goes on with it.
  if (FDispatching) return;
  FDispatching = true;
  QPointer<TRecordSocket> self(this);
  for (;;) {
    TLoaderRecord record;
    QString error;
    const TRecordReader::TResult r = FReader.Next(record, error);
    if (r == TRecordReader::rrNeedMore) break;
    if (r == TRecordReader::rrError) {
      Close();
      if (OnProtocolError) OnProtocolError(error);
      break;
    }
    if (OnRecord) OnRecord(record);
    if (!self || !FOpen) break;
  }
  if (self) FDispatching = false;
}

void TRecordSocket::PeerGone() {
  if (!FOpen) return;
  QPointer<TRecordSocket> self(this);
  ReadAvailable();
  if (!self || !FOpen) return;
  Close();
  if (OnDisconnected) OnDisconnected();
}

}  // namespace slideloader
