#include "playback/SlideLoaderSocket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QPointer>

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

void TRecordSocket::SendPicture(const TBitmap32& Bitmap) {
  if (!FOpen) return;
  const qsizetype size = Bitmap.Empty() ? 0 : qsizetype(Bitmap.Width()) * Bitmap.Height() * 4;
  FSocket.write(EncodeHeader(kMsgCopyData, kReplyPicture, size > 0 ? Bitmap.Width() : 0, size));
  if (size > 0) FSocket.write(reinterpret_cast<const char*>(Bitmap.Bits()), size);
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
