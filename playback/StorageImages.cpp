#include "playback/StorageImages.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <array>

#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "playback/SlideLoaderServer.h"
#include "playback/SlideLoaderSocket.h"
#include "show/SlideShow.h"

using namespace slideloader;

namespace {

// Heights per proportion; 0.666 as the player has always asked, not two thirds.
constexpr std::array<double, kScreenProportionCount> kHeightFactors = {0.75, 0.8, 0.5625, 0.625, 0.6, 0.666};

QString HandleText(int64_t Handle) {
  return QStringLiteral("%1").arg(quint32(Handle), 8, 16, QLatin1Char('0')).toUpper();
}

}  // namespace

ESlideLoaderNotFound::ESlideLoaderNotFound(int64_t Handle)
    : std::runtime_error(("Slide Loader module not found. (" + HandleText(Handle) + ")").toStdString()) {}

int LoaderPictureHeight(int PreviewWidth, int Proportion) {
  const int p = Proportion >= 0 && Proportion < kScreenProportionCount ? Proportion : 0;
  return Round(PreviewWidth * kHeightFactors[size_t(p)]);
}

TStorageImages::TStorageImages(QObject* Parent)
    : QObject(Parent),
      FSlideLoaderPath(QCoreApplication::applicationDirPath() + "/slideloader"),
      FPreviewWidth(DisplaySize().X) {}

TStorageImages::~TStorageImages() {
  Destoying = true;
  WakeWaits();
  EndLoader();
}

bool TStorageImages::LoaderConnected() const { return FSocket && FSocket->IsOpen(); }

void TStorageImages::CreateStorage(const std::vector<int>& OrderSlides, int FromIndex) {
  if (FRequestPending && LoaderConnected()) {
    // A picture asked for ahead belongs to the old order: its reply is taken and dropped, so
    // the new order's first reply is the first picture of it.
    Wait([this] { return SlideReady || Destoying; });
    if (Destoying) return;
  }
  FRequestPending = false;
  SlideReady = false;
  BitmapSlide.reset();
  if (!LoaderConnected()) {
    EndLoader();
    IsError = false;
    FExeHandle = 0;  // a stale id would hide the new loader's announcement
    StartLoader();
    Wait([this] { return FExeHandle > 0; });
  }
  SendSetup(OrderSlides, FromIndex);
}

void TStorageImages::StartLoader() {
  FRetiredSocket.reset();
  int fds[2];
  if (!MakeSocketPair(fds)) return;
  FSocket = std::make_unique<TRecordSocket>(fds[0]);
  FSocket->OnRecord = [this](TLoaderRecord& r) { HandleRecord(r); };
  FSocket->OnProtocolError = [this](const QString& e) { ErrorReply(e); };
  FSocket->OnDisconnected = [this] { WakeWaits(); };
  if (StartPeer) {
    StartPeer(fds[1]);
    return;
  }
  const int childFd = fds[1];
  FProcess = std::make_unique<QProcess>();
  FProcess->setProgram(FSlideLoaderPath);
  FProcess->setArguments({QStringLiteral("/start"), QString::number(kLoaderSocketFd)});
  FProcess->setWorkingDirectory(QFileInfo(FSlideLoaderPath).absolutePath());
  FProcess->setProcessChannelMode(QProcess::ForwardedChannels);
  FProcess->setInputChannelMode(QProcess::ForwardedInputChannel);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  AddLoaderEnvironment(env);
  FProcess->setProcessEnvironment(env);
  // Only the child gets its end, at the descriptor its arguments name; every other descriptor
  // of ours is close-on-exec.
  FProcess->setChildProcessModifier([childFd] {
    if (childFd == kLoaderSocketFd) {
      ::fcntl(childFd, F_SETFD, 0);
    } else {
      ::dup2(childFd, kLoaderSocketFd);
    }
  });
  FProcess->start();
  ::close(childFd);
}

void TStorageImages::SendSetup(const std::vector<int>& OrderSlides, int FromIndex) {
  if (!LoaderConnected()) return;
  const int height = LoaderPictureHeight(FPreviewWidth, FShow ? int(FShow->ScreenProportion) : int(sp4_3));
  FSocket->Send(
      {kMsgCopyData, kSetupSize, 0, EncodeInt32s({FPreviewWidth, height, FPreviewMode ? 1 : 0, FOpenGLMode ? 1 : 0})});
  FSocket->Send({kMsgCopyData, kSetupOrder, FromIndex,
                 EncodeInt32s(std::vector<int32_t>(OrderSlides.begin(), OrderSlides.end()))});
  QString text;
  if (FShow) FShow->SaveToText(text, QString(), smxFileProject);
  FSocket->Send({kMsgCopyData, kSetupText, FromIndex, EncodeText(text)});
}

void TStorageImages::RequestNextImage() {
  if (IsError || FRequestPending || FExeHandle <= 0 || !LoaderConnected()) return;
  SlideReady = false;
  BitmapSlide.reset();
  FRequestPending = true;
  FSocket->Send({kMsgRequest, 0, 0, {}});
}

std::unique_ptr<TBitmap32> TStorageImages::NextImage() {
  if (IsError) return nullptr;
  if (FExeHandle <= 0 || !LoaderConnected()) throw ESlideLoaderNotFound(FExeHandle);
  RequestNextImage();
  QPointer<TStorageImages> self(this);
  Wait([this] { return SlideReady || Destoying; });
  if (!self || Destoying) return nullptr;
  FRequestPending = false;
  if (SlideReady) return std::move(BitmapSlide);
  // Gone, or silent for the whole deadline: a hung loader is ended like a dead one.
  const int64_t handle = FExeHandle;
  EndLoader();
  throw ESlideLoaderNotFound(handle);
}

void TStorageImages::HandleRecord(TLoaderRecord& Record) {
  if (Record.Message == kMsgAnnounce) {
    // The first announcement names the loader; later ones change nothing.
    if (FExeHandle <= 0 && Record.Data > 0 && Record.Data <= INT32_MAX) {
      FExeHandle = Record.Data;
      WakeWaits();
    }
    return;
  }
  if (Record.Message != kMsgCopyData || (Record.Kind != kReplyPicture && Record.Kind != kReplyError)) {
    ErrorReply(QStringLiteral("unexpected record $%1 of kind %2")
                   .arg(QString::number(Record.Message, 16).toUpper(), 4, QLatin1Char('0'))
                   .arg(Record.Kind));
    return;
  }
  // Exactly one reply per request: anything else is not ours to take.
  if (!FRequestPending || SlideReady) return;
  HandleReply(Record);
}

void TStorageImages::HandleReply(TLoaderRecord& Record) {
  if (Record.Kind == kReplyPicture) {
    auto bitmap = std::make_unique<TBitmap32>();
    QString error;
    // Taken over as the socket read it: no copy of the pixels.
    if (!TakePicture(std::move(Record), *bitmap, error)) {
      ErrorReply(error);
      return;
    }
    BitmapSlide = std::move(bitmap);
    SlideReady = true;
    WakeWaits();
    return;
  }
  QString text;
  if (!DecodeText(Record.Payload, text)) {
    ErrorReply(QStringLiteral("an error text of %1 bytes").arg(Record.Payload.size()));
    return;
  }
  ErrorReply(text);
}

void TStorageImages::ErrorReply(const QString& Text) {
  EndLoader();
  FExeHandle = 0;
  IsError = true;
  BitmapSlide.reset();
  SlideReady = true;
  WakeWaits();
  ShowMessageBox(MSG_ERR_SLIDE_LOADER + " " + Text, MB_ICONINFORMATION);
}

bool TStorageImages::Wait(const std::function<bool()>& Done) {
  if (Done()) return true;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  deadline.start(WaitDeadlineMs);
  FWaits.push_back(&loop);
  QPointer<TStorageImages> self(this);
  for (;;) {
    // Destroyed inside the loop: nothing of ours may be touched any more.
    if (!self) return false;
    if (Done() || !LoaderConnected() || !deadline.isActive()) break;
    loop.exec();
  }
  std::erase(FWaits, &loop);
  return Done();
}

void TStorageImages::WakeWaits() {
  for (QEventLoop* loop : FWaits) loop->quit();
}

void TStorageImages::EndLoader() {
  if (FSocket) {
    FSocket->Send({kMsgClose, 0, 0, {}});
    FSocket->Flush();
    FSocket->Close();
    // This may run inside the socket's own handler: it is freed at the next start or with us.
    FRetiredSocket = std::move(FSocket);
  }
  if (FProcess) {
    if (FProcess->state() != QProcess::NotRunning && !FProcess->waitForFinished(2000)) {
      FProcess->kill();
      FProcess->waitForFinished(2000);
    }
    FProcess.reset();
  }
}
