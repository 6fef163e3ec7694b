#pragma once
// One end of the player's private socket to the slide loader, speaking records
// (SlideLoaderProtocol.h). Both sides use it: the player's client and the loader program.

#include <QLocalSocket>
#include <QObject>

#include <functional>

#include "playback/SlideLoaderProtocol.h"

namespace slideloader {

// A connected pair of AF_UNIX stream sockets, both close-on-exec; false when the system refuses.
bool MakeSocketPair(int (&Fds)[2]);

class TRecordSocket : public QObject {
 public:
  // Takes over the descriptor (closed with this object).
  explicit TRecordSocket(int Fd, QObject* Parent = nullptr);
  ~TRecordSocket() override;

  bool IsOpen() const { return FOpen; }
  // Queued and written as the event loop runs; nothing once closed.
  void Send(const TLoaderRecord& Record);
  qint64 BytesToWrite() const { return FOpen ? FSocket.bytesToWrite() : 0; }
  // A picture reply, written from the bitmap's own memory; waits up to PictureWaitMs for the
  // peer to take it all, and queues what is left after that.
  void SendPicture(const TBitmap32& Bitmap);
  int PictureWaitMs = 1000;
  // Blocks until what was queued is written (or the peer is gone).
  void Flush();
  // Closes the socket; no handler is called after it.
  void Close();

  // Every whole record, in order. A handler may run event loops or close the socket, and may
  // take the record's contents (TakePicture).
  std::function<void(TLoaderRecord&)> OnRecord;
  // The stream broke the record rules; the socket is closed before this is called.
  std::function<void(const QString&)> OnProtocolError;
  // The peer closed its end (after every record it sent was handed over).
  std::function<void()> OnDisconnected;

 private:
  void ReadAvailable();
  void Dispatch();
  void PeerGone();

  QLocalSocket FSocket;
  TRecordReader FReader;
  bool FOpen = false;
  bool FDispatching = false;
};

}  // namespace slideloader
