#pragma once
// The player's side of the slide loader: it starts our loader program with one end of a private
// socket, tells it the picture size, the play order and the project text, and fetches one
// picture per request. User-interface thread only; its waits run the event loop, so other
// handlers (timer ticks, clicks) may run inside CreateStorage and NextImage.

#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/gfx/Bitmap32.h"
#include "playback/SlideLoaderProtocol.h"
#include "show/ShowTypes.h"

class QEventLoop;
class TSlideShow;
namespace slideloader {
class TRecordSocket;
}

// The loader is gone, never announced itself, or stopped answering: "Slide Loader module not
// found. (XXXXXXXX)" with its process id in hexadecimal (00000000 when never announced).
class ESlideLoaderNotFound : public std::runtime_error {
 public:
  explicit ESlideLoaderNotFound(int64_t Handle);
};

// The height of the loader's pictures for a width: round(width x factor of the proportion, a
// TScreenProportion; an unknown one counts as 4:3).
int LoaderPictureHeight(int PreviewWidth, int Proportion);

class TStorageImages : public QObject {
 public:
  explicit TStorageImages(QObject* Parent = nullptr);
  // Ends our loader: close record, socket closed, 2 s to finish, then killed.
  ~TStorageImages() override;

  // Starts the loader when none is running (waiting WaitDeadlineMs for its announcement), then
  // sends the three set-up records. OrderSlides are slide indexes in play order; FromIndex is
  // the position in OrderSlides where playing starts.
  void CreateStorage(const std::vector<int>& OrderSlides, int FromIndex);
  // The next picture (the caller owns it); none after an error or while being destroyed.
  // Throws ESlideLoaderNotFound when the loader is gone or no reply came within the deadline.
  std::unique_ptr<TBitmap32> NextImage();
  // Asks for the next picture without waiting: its reply comes in as the event loop runs, and
  // the NextImage after it returns it at once. Nothing when a request is already out.
  void RequestNextImage();
  // A reply to the request already out has come (or nothing more will): NextImage won't wait.
  bool NextImageReady() const { return IsError || !LoaderConnected() || (FRequestPending && SlideReady); }

  bool PreviewMode() const { return FPreviewMode; }
  void SetPreviewMode(bool Value) { FPreviewMode = Value; }
  bool OpenGLMode() const { return FOpenGLMode; }
  void SetOpenGLMode(bool Value) { FOpenGLMode = Value; }
  int PreviewWidth() const { return FPreviewWidth; }
  void SetPreviewWidth(int Value) { FPreviewWidth = Value; }
  TSlideShow* SlideShow() const { return FShow; }
  void SetSlideShow(TSlideShow* Value) { FShow = Value; }
  const QString& SlideLoaderPath() const { return FSlideLoaderPath; }
  void SetSlideLoaderPath(const QString& Value) { FSlideLoaderPath = Value; }

  // The loader's process id once it announced itself, else 0.
  int64_t ExeHandle() const { return FExeHandle; }
  // The process we started, while it runs; null for a peer of StartPeer.
  const QProcess* LoaderProcess() const { return FProcess.get(); }

  bool IsError = false;
  // How long a start-up or a request may wait (1000 steps of 10 ms).
  int WaitDeadlineMs = 1000 * 10;
  // Stands in for starting the program (tests): gets the loader's end of the socket and owns it.
  std::function<void(int LoaderFd)> StartPeer;

 private:
  bool LoaderConnected() const;
  void StartLoader();
  void SendSetup(const std::vector<int>& OrderSlides, int FromIndex);
  void HandleRecord(slideloader::TLoaderRecord& Record);
  void HandleReply(slideloader::TLoaderRecord& Record);
  void ErrorReply(const QString& Text);
  // Runs the event loop until Done, a disconnect or the deadline; Done's result.
  bool Wait(const std::function<bool()>& Done);
  void WakeWaits();
  void EndLoader();

  bool FOpenGLMode = true;
  bool FPreviewMode = true;
  QString FSlideLoaderPath;
  bool Destoying = false;
  TSlideShow* FShow = nullptr;
  int FPreviewWidth = 0;
  int64_t FExeHandle = 0;
  bool SlideReady = false;
  bool FRequestPending = false;
  std::unique_ptr<TBitmap32> BitmapSlide;
  std::unique_ptr<slideloader::TRecordSocket> FSocket;
  std::unique_ptr<slideloader::TRecordSocket> FRetiredSocket;
  std::unique_ptr<QProcess> FProcess;
  std::vector<QEventLoop*> FWaits;
};
