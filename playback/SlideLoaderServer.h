#pragma once
// The logic of our slide-loader program: it takes the player's set-up records, loads the project
// text into a show of its own and answers each request with the next picture, rendering one
// slide ahead while the player shows the current one. The program's main only binds it to the
// inherited socket (TSlideLoaderHost); tests run both in-process.

#include <QObject>
#include <QProcessEnvironment>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap32.h"
#include "playback/SlideLoaderProtocol.h"

class TSlideShow;
namespace slideloader {
class TRecordSocket;
}

// What the player hands its loader through the child's environment: the interface language
// (the number of the loaded language file, -1 for the built-in texts) and the display size the
// theme frame is clamped to.
void AddLoaderEnvironment(QProcessEnvironment& Environment);
// The loader's side: loads that language and takes that display size; absent or malformed
// values change nothing.
void ApplyLoaderEnvironment(const QProcessEnvironment& Environment);

class TSlideLoaderServer : public QObject {
 public:
  TSlideLoaderServer();
  ~TSlideLoaderServer() override;

  // Every reply goes out through Send; OnClose is called for the close record.
  std::function<void(const slideloader::TLoaderRecord&)> Send;
  std::function<void()> OnClose;
  // Picture replies go here when set (written from the bitmap without a copy), else to Send.
  std::function<void(const TBitmap32&)> SendPicture;
  // While it answers true (the last reply is still being written) nothing is rendered ahead,
  // so the player never waits for a slide it did not ask for.
  std::function<bool()> Busy;

  void HandleRecord(const slideloader::TLoaderRecord& Record);
  // Renders the next slide into the queue when it is empty: the work of a timer started by the
  // last picture asked for, which waits kAheadDelayMs first, as meanwhile the player uploads and
  // draws what it was sent and the cores are better left to it.
  void RenderAhead();
  static constexpr int kAheadDelayMs = 150;
  // Whether pictures past the end wrap to the first position.
  bool Repeat() const { return FRepeat; }
  // Pictures rendered and not yet asked for.
  int QueuedPictures() const { return int(FQueue.size()); }
  bool AheadEnabled = true;

 private:
  void Setup(const slideloader::TLoaderRecord& Record);
  void Answer();
  void RenderNext();
  void Fail(const QString& Text);

  int FWidth = 0;
  int FHeight = 0;
  bool FPreview = false;
  bool FOpenGL = false;
  std::vector<int32_t> FOrder;
  int FCursor = 0;
  bool FRepeat = false;
  std::unique_ptr<TSlideShow> FShow;
  QString FError;  // answers every request until the next set-up
  std::deque<TBitmap32> FQueue;
  QTimer FAhead;
};

// The server on one end of the socket: it announces the process, answers records and ends
// (OnFinished) on the close record or when the player's end goes away.
class TSlideLoaderHost : public QObject {
 public:
  explicit TSlideLoaderHost(int Fd);
  ~TSlideLoaderHost() override;
  TSlideLoaderServer& Server() { return FServer; }
  std::function<void()> OnFinished;

 private:
  void Finish();
  TSlideLoaderServer FServer;
  std::unique_ptr<slideloader::TRecordSocket> FSocket;
  bool FFinished = false;
};
