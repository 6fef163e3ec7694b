/*
 * Runs the loader's side of the exchange: set-up records fill the server's state, and each request
 * is answered with one picture or an error text. The set-up has to come as size, order, text,
 * since the size record drops the old show and the text record checks the order and starting
 * position against the new one. Pictures pass through a queue that is filled by a request or ahead
 * of it by a timer. The first error stays and answers the requests until a new size record. The
 * host ties this to the socket and ends it once.
 */
#include "playback/SlideLoaderServer.h"

#include <unistd.h>

#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <exception>

#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "playback/SlideLoaderSocket.h"
#include "show/SlideCompositor.h"
#include "show/SlideShow.h"

using namespace slideloader;

namespace {

const QString kLanguageVariable = QStringLiteral("VARNETT_LOADER_LANGUAGE");
const QString kScreenVariable = QStringLiteral("VARNETT_LOADER_SCREEN");
constexpr int kLanguageCount = 8;

// The -1 lies outside the range ApplyLoaderEnvironment accepts, so the loader then keeps the
// language it has.
int LoadedLanguageNumber() {
  if (!LanguageIni) return -1;
  for (int n = 0; n < kLanguageCount; ++n) {
    if (LanguageFilePath(n) == LanguageFileName) return n;
  }
  return -1;
}

}  // namespace

void AddLoaderEnvironment(QProcessEnvironment& Environment) {
  Environment.insert(kLanguageVariable, QString::number(LoadedLanguageNumber()));
  const TPoint screen = DisplaySize();
  Environment.insert(kScreenVariable, QStringLiteral("%1x%2").arg(screen.X).arg(screen.Y));
}

void ApplyLoaderEnvironment(const QProcessEnvironment& Environment) {
  bool ok = false;
  // A missing variable reads as an empty string, which toInt reports as not ok.
  const int language = Environment.value(kLanguageVariable).toInt(&ok);
  if (ok && language >= 0 && language < kLanguageCount) ReloadLanguage(language);
  // At most five digits a side, so neither toInt can overflow; "1920x1080" passes, while "0x1080"
  // matches but fails the test for positive sizes.
  static const QRegularExpression sizeRule(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
  const QRegularExpressionMatch m = sizeRule.match(Environment.value(kScreenVariable));
  if (m.hasMatch()) {
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w > 0 && h > 0 && w <= TBitmap32::kMaxSide && h <= TBitmap32::kMaxSide) SetDisplaySize(TPoint{w, h});
  }
}

TSlideLoaderServer::TSlideLoaderServer() {
  FAhead.setSingleShot(true);
  FAhead.setInterval(kAheadDelayMs);
  connect(&FAhead, &QTimer::timeout, this, [this] { RenderAhead(); });
}

TSlideLoaderServer::~TSlideLoaderServer() = default;

void TSlideLoaderServer::HandleRecord(const TLoaderRecord& Record) {
  switch (Record.Message) {
    case kMsgClose:
      if (OnClose) OnClose();
      break;
    case kMsgRequest:
      Answer();
      break;
    case kMsgCopyData:
      Setup(Record);
      break;
    default:
      break;  // an announcement is the loader's own message
  }
}

// Keeps the first text, so a failure that follows from an earlier one does not hide the cause.
void TSlideLoaderServer::Fail(const QString& Text) {
  if (FError.isEmpty()) FError = Text;
}

void TSlideLoaderServer::Setup(const TLoaderRecord& Record) {
  // Pictures already rendered belong to the previous set-up and must not answer a request made
  // after this record.
  FQueue.clear();
  FAhead.stop();
  std::vector<int32_t> values;
  switch (Record.Kind) {
    case kSetupSize:
      FError.clear();
      // Without a show, a request that comes before the project text is answered with an error
      // instead of a slide of the old show.
      FShow.reset();
      if (!DecodeInt32s(Record.Payload, values) || values.size() != 4) {
        Fail(QStringLiteral("The size record holds %1 bytes.").arg(Record.Payload.size()));
        return;
      }
      FWidth = values[0];
      FHeight = values[1];
      FPreview = values[2] == 1;
      FOpenGL = values[3] == 1;
      if (FWidth < 1 || FHeight < 1 || !TBitmap32::SizeAllowed(FWidth, FHeight)) {
        Fail(QStringLiteral("Pictures of %1 x %2 pixels cannot be made.").arg(FWidth).arg(FHeight));
      } else if ((values[2] != 0 && values[2] != 1) || (values[3] != 0 && values[3] != 1)) {
        Fail(QStringLiteral("The flags %1 and %2 are unknown.").arg(values[2]).arg(values[3]));
      }
      return;
    case kSetupOrder:
      if (!DecodeInt32s(Record.Payload, values)) {
        Fail(QStringLiteral("The play order holds %1 bytes.").arg(Record.Payload.size()));
        return;
      }
      FOrder = std::move(values);
      return;
    case kSetupText: {
      QString text;
      if (!DecodeText(Record.Payload, text)) {
        Fail(QStringLiteral("The project text holds %1 bytes.").arg(Record.Payload.size()));
        return;
      }
      // Loaded into a local, which becomes FShow only after the order and position have passed, so
      // RenderNext does not meet a show that failed its checks.
      auto show = std::make_unique<TSlideShow>();
      try {
        show->LoadFromText(text, QString(), smxFileProject);
      } catch (const std::exception& e) {
        Fail(QString::fromUtf8(e.what()));
        return;
      }
      for (const int32_t index : FOrder) {
        if (index < 0 || index >= show->CountSlides()) {
          Fail(QStringLiteral("Slide %1 is not in the show of %2 slides.").arg(index).arg(show->CountSlides()));
          return;
        }
      }
      // Compared in 64 bits before the cast to int below. An empty play order fails here for any
      // position.
      if (Record.Data < 0 || Record.Data >= int64_t(FOrder.size())) {
        Fail(QStringLiteral("Position %1 is not in the play order of %2 slides.").arg(Record.Data).arg(FOrder.size()));
        return;
      }
      FCursor = int(Record.Data);
      FRepeat = !FPreview && show->EventEndShow == eesReplay;
      FShow = std::move(show);
      return;
    }
    default:
      Fail(QStringLiteral("Record kind %1 is unknown.").arg(Record.Kind));
      return;
  }
}

// Queues the pictures of one step of the play order: one composed picture, or one for each layer
// with OpenGL. With the order 2, 0, 1 and the cursor at 2 it renders slide 1 and moves the cursor
// to 3; the next call wraps to slide 2 when the show repeats. Exceptions are left to the callers,
// which clear the queue.
void TSlideLoaderServer::RenderNext() {
  const int pictures = FOpenGL ? int(LayerBitmaps().size()) : 1;
  if (FCursor >= int(FOrder.size())) {
    if (!FRepeat || FOrder.empty()) {
      // Past the end the answer is empty pictures, as many as a slide would give, so the count of
      // replies per step stays the same.
      for (int i = 0; i < pictures; ++i) FQueue.emplace_back();
      return;
    }
    FCursor = 0;
  }
  TSlide* slide = FShow->GetSlide(FOrder[size_t(FCursor)]);
  ++FCursor;
  if (!FOpenGL) {
    // The slide is drawn in its place in the queue; should drawing throw, the callers' clearing
    // removes the unfinished picture.
    FQueue.emplace_back();
    FShow->DrawSlide(FQueue.back(), slide, FWidth, FHeight, FPreview, true);
    return;
  }
  // Every picture at most the size asked for, in the show window as in the preview: the
  // compositor's own full size would move up to 48 MB a picture through the socket. A layer that
  // shows nothing, or one colour, goes as an empty or a tiny picture: no megabytes through the
  // socket, no upload.
  ComposeSlideLayers(*FShow, slide, FShow->CountSlides(), true, FWidth, FHeight, nullptr, true);
  // The layers are moved out to spare a copy, then deleted, so the compositor's shared bitmaps are
  // left empty and not in a moved-from state.
  for (TBitmap32& layer : LayerBitmaps()) {
    FQueue.push_back(std::move(layer));
    layer.Delete();
  }
}

void TSlideLoaderServer::RenderAhead() {
  // Checked when the timer fires, as a request or a set-up may have come during the wait.
  if (!FQueue.empty() || !FShow || !FError.isEmpty()) return;
  if (Busy && Busy()) {
    // Tries again after a millisecond instead of blocking, so the event loop can go on writing the
    // reply. FAhead as the context drops the call when the server is destroyed.
    QTimer::singleShot(1, &FAhead, [this] { RenderAhead(); });
    return;
  }
  try {
    RenderNext();
  } catch (const std::exception& e) {
    FQueue.clear();
    // Nobody is waiting for this picture, so the error is kept and goes out with the next request.
    Fail(QString::fromUtf8(e.what()));
  }
}

// Sends one reply for one request. If rendering ahead has not filled the queue yet, the slide is
// rendered here while the player waits.
void TSlideLoaderServer::Answer() {
  if (FError.isEmpty() && !FShow) Fail(QStringLiteral("No show was set up."));
  if (FError.isEmpty() && FQueue.empty()) {
    try {
      RenderNext();
    } catch (const std::exception& e) {
      FQueue.clear();
      Fail(QString::fromUtf8(e.what()));
    }
  }
  if (!FError.isEmpty()) {
    if (Send) Send({kMsgCopyData, kReplyError, 0, EncodeText(FError)});
    return;
  }
  const TBitmap32 picture = std::move(FQueue.front());
  FQueue.pop_front();
  if (SendPicture) {
    SendPicture(picture);
  } else if (Send) {
    Send(PictureReply(picture));
  }
  // Waits for the slide's last picture: with 3 layers, the first two requests leave the queue
  // filled and the third starts the timer.
  if (AheadEnabled && FQueue.empty()) FAhead.start();
}

// The callbacks are set before the first Send, so a failure or record reported from then on finds
// its handler. They capture this; FSocket is declared after FServer and so is destroyed before it.
TSlideLoaderHost::TSlideLoaderHost(int Fd) : FSocket(std::make_unique<TRecordSocket>(Fd)) {
  FServer.Send = [this](const TLoaderRecord& r) { FSocket->Send(r); };
  FServer.SendPicture = [this](const TBitmap32& b) { FSocket->SendPicture(b); };
  FServer.Busy = [this] { return FSocket->BytesToWrite() > 0; };
  FServer.OnClose = [this] { Finish(); };
  FSocket->OnRecord = [this](const TLoaderRecord& r) { FServer.HandleRecord(r); };
  FSocket->OnDisconnected = [this] { Finish(); };
  FSocket->OnProtocolError = [this](const QString& e) {
    std::fprintf(stderr, "slideloader: %s\n", qPrintable(e));
    Finish();
  };
  FSocket->Send({kMsgAnnounce, 0, int64_t(::getpid()), {}});
  FSocket->Flush();
  // Put off to the event loop, because OnFinished cannot be set by the owner before this
  // constructor has returned.
  if (!FSocket->IsOpen()) QTimer::singleShot(0, this, [this] { Finish(); });
}

TSlideLoaderHost::~TSlideLoaderHost() = default;

void TSlideLoaderHost::Finish() {
  if (FFinished) return;
  // Set before Close, so a disconnect reported from inside it, or a later close record, does not
  // call OnFinished a second time.
  FFinished = true;
  FServer.AheadEnabled = false;
  FSocket->Close();
  if (OnFinished) OnFinished();
}
