#include "export/converter/Converter.h"

#include <QFileInfo>
#include <QImage>

#include <vector>

#include "export/converter/EncodeQueue.h"
#include "export/converter/OutputFile.h"
#include "export/converter/ShowRenderer.h"
#include "export/converter/VideoEncoder.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"

namespace {

// Frames drawn ahead of the encoder: enough to ride over a slow frame on either side.
constexpr size_t kQueuedFrames = 3;

}  // namespace

QString LoadConvertProject(const QString& Project) {
  if (!QFileInfo(Project).isFile()) return QString(CONVERTER_NO_PROJECT).arg(Project);
  return SlideShow().LoadFromFile(QFileInfo(Project).absoluteFilePath());
}

TConvertResult ConvertShow(const TConvertOptions& Options, const QString& Output, const TConvertHooks& Hooks,
                           QString& Error) {
  TSlideShow& show = SlideShow();
  if (QFileInfo(Output).absoluteFilePath() == QFileInfo(Options.Project).absoluteFilePath()) {
    Error = CONVERTER_OWN_PROJECT;
    return crError;
  }
  const TOutputFrame frame = OutputFrame(Options, show.ScreenProportion);
  const TEncoderSettings settings =
      Options.Dvd ? DvdSettings(frame.Picture, frame.Render, frame.Fps, frame.Wide, Options.VideoCodec)
                  : Mp4Settings(frame.Frame, frame.Fps, Options.VideoCodec);
  // Everything that can be known to fail is checked before a file is made.
  if (!TVideoEncoder::CheckEncoders(settings, Error)) return crError;
  TOutputFile file;
  if (!file.Create(Output, Error)) return crError;

  TShowRenderer renderer(show, frame.Render, frame.Fps);
  if (!renderer.Begin(Error)) return crError;
  TVideoEncoder encoder;
  if (!encoder.Open(file.Url(), settings, Error)) return crError;

  // Encoding runs on its own thread, a frame or two behind the drawing: the two overlap.
  TEncodeQueue queue(
      [&encoder](const QImage& picture, const std::vector<float>& sound) {
        return encoder.AddFrame(picture.constBits(), int(picture.bytesPerLine())) &&
               encoder.AddSound(sound.data(), int64_t(sound.size() / 2));
      },
      kQueuedFrames);
  const auto cancelled = [&Hooks] { return Hooks.Cancelled && Hooks.Cancelled(); };
  QImage picture;
  std::vector<float> sound;
  const int64_t total = renderer.FrameCount();
  while (renderer.Render(picture, sound)) {
    if (!queue.Push(std::move(picture), std::move(sound))) break;
    picture = QImage();
    sound = {};
    if (Hooks.OnProgress) Hooks.OnProgress(renderer.NextFrame(), total);
    if (cancelled()) {
      queue.Abort();
      encoder.Abort();
      return crCancelled;
    }
  }
  // The drawing ends well before the encoder: the frames still queued and those the encoder
  // holds back take their time, and a cancel meanwhile must still keep the older file.
  if (!queue.Finish()) {
    Error = encoder.LastError();
    return crError;
  }
  if (cancelled()) {
    encoder.Abort();
    return crCancelled;
  }
  if (!encoder.Finish(Error)) return crError;
  if (cancelled()) return crCancelled;
  if (!file.Commit(Error)) return crError;
  return crDone;
}
