/*
 * Reads the converter's command line and works out the frame layout and timing of the video.
 * ParseConvertArguments fills the options, and OutputFrame combines them with the show's
 * proportion into the stored frame, the picture's place in it and the size to render at. The
 * timing functions work on whole numbers from a frame's index, so rounding does not add up over a
 * long show.
 */
#include "export/converter/ConvertOptions.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "platform/core/Math.h"

namespace {

constexpr int kDefaultWidth = 1280;
constexpr int kMaxSide = 8192;
constexpr int kMaxFps = 240;

// Value is written only on success. A number too large for int fails in toInt, before the range is
// checked.
bool ReadInt(const QString& Text, int Low, int High, int& Value) {
  bool ok = false;
  const int v = Text.toInt(&ok);
  if (!ok || v < Low || v > High) return false;
  Value = v;
  return true;
}

// Rounds down to even but never below 2: 853 gives 852, and 1 gives 2.
int MakeEven(int v) { return std::max(2, v - (v & 1)); }

}  // namespace

// To be asked before ParseConvertArguments, which rejects "--help" as an unknown option.
bool WantsUsage(const QStringList& Args) {
  return Args.contains(QLatin1String("--help")) || Args.contains(QLatin1String("-h"));
}

QString ConvertUsage() {
  return QStringLiteral(
             "Usage: vnptovideo PROJECT [dvd] [options]\n"
             "Renders a saved slideshow project into a video file (MP4, or MPEG-2 for DVD with \"dvd\").\n"
             "\n"
             "Options:\n"
             "  --output FILE       the video to write (default: asked for, or in batch the project's name)\n"
             "  --size WxH          the frame size, both even, 16 to %1 (not for DVD)\n"
             "  --fps N             frames per second, 1 to %2 (default 30, DVD 25)\n"
             "  --video-codec NAME  the FFmpeg encoder (default libx264, DVD mpeg2video)\n"
             "  --batch             no window: progress and errors on standard error, the video's path\n"
             "                      on standard output\n"
             "  --help, -h          this text\n"
             "\n"
             "Exit status: 0 done, 1 error, 2 cancelled or a wrong command line.\n")
      .arg(kMaxSide)
      .arg(kMaxFps);
}

bool ParseConvertArguments(const QStringList& Args, TConvertOptions& Options, QString& Error) {
  // Starts from the defaults, so no earlier values survive; after an error Options may be partly
  // filled.
  Options = TConvertOptions();
  QStringList positional;
  for (int i = 0; i < Args.size(); ++i) {
    const QString& a = Args[i];
    // Takes the next argument as the value, whatever it looks like, and moves i past it so that
    // the loop does not read it again.
    auto value = [&](QString& out) {
      if (i + 1 >= Args.size()) {
        Error = QStringLiteral("%1 needs a value.").arg(a);
        return false;
      }
      out = Args[++i];
      return true;
    };
    QString v;
    if (a == QLatin1String("--batch")) {
      Options.Batch = true;
    } else if (a == QLatin1String("--output")) {
      if (!value(v)) return false;
      if (v.isEmpty()) {
        Error = QStringLiteral("--output needs a file name.");
        return false;
      }
      Options.Output = v;
    } else if (a == QLatin1String("--size")) {
      if (!value(v)) return false;
      static const QRegularExpression re(QStringLiteral("^(\\d+)[xX](\\d+)$"));
      const QRegularExpressionMatch m = re.match(v);
      int w = 0, h = 0;
      // The pattern admits digits only; ReadInt then checks the range of each side. "1280x721"
      // fails on the odd height.
      if (!m.hasMatch() || !ReadInt(m.captured(1), 16, kMaxSide, w) || !ReadInt(m.captured(2), 16, kMaxSide, h) ||
          (w & 1) || (h & 1)) {
        Error = QStringLiteral("--size wants WIDTHxHEIGHT, both even, 16 to %1: \"%2\".").arg(kMaxSide).arg(v);
        return false;
      }
      Options.Size = TPoint{w, h};
    } else if (a == QLatin1String("--fps")) {
      if (!value(v)) return false;
      if (!ReadInt(v, 1, kMaxFps, Options.Fps)) {
        Error = QStringLiteral("--fps wants a whole number from 1 to %1: \"%2\".").arg(kMaxFps).arg(v);
        return false;
      }
    } else if (a == QLatin1String("--video-codec")) {
      if (!value(v)) return false;
      if (v.isEmpty()) {
        Error = QStringLiteral("--video-codec needs an encoder name.");
        return false;
      }
      Options.VideoCodec = v;
    } else if (a.startsWith(QLatin1String("--"))) {
      Error = QStringLiteral("Unknown option \"%1\".").arg(a);
      return false;
    } else {
      positional << a;
    }
  }
  // Checked after the loop, so options and positional arguments may come in any order.
  if (positional.isEmpty() || positional[0].isEmpty()) {
    Error = QStringLiteral("No project file given.");
    return false;
  }
  // compare gives 0 for a match, so "DVD" passes as well; any other second argument, or a third
  // one, is an error.
  if (positional.size() > 2 ||
      (positional.size() == 2 && positional[1].compare(QLatin1String("dvd"), Qt::CaseInsensitive))) {
    Error = QStringLiteral("Unexpected argument \"%1\".").arg(positional.last());
    return false;
  }
  Options.Project = positional[0];
  Options.Dvd = positional.size() == 2;
  // A size that was given is at least 16 wide, so X above 0 means that --size was used.
  if (Options.Dvd && Options.Size.X > 0) {
    Error = QStringLiteral("--size does not apply to DVD output (720 x 576).");
    return false;
  }
  return true;
}

TOutputFrame OutputFrame(const TConvertOptions& Options, TScreenProportion Proportion) {
  TOutputFrame out;
  const TPoint canvas = GetCanvasSize(Proportion);
  const double aspect = double(canvas.X) / double(canvas.Y);
  if (!Options.Dvd) {
    out.Fps = Options.Fps > 0 ? Options.Fps : 30;
    // The height follows the show's proportion: an aspect of 1.5 gives 1280 / 1.5 = 853, made even
    // as 852.
    out.Frame = Options.Size.X > 0 ? Options.Size : TPoint{kDefaultWidth, MakeEven(Round(kDefaultWidth / aspect))};
    out.Picture = TRect(0, 0, out.Frame.X, out.Frame.Y);
    out.Render = out.Frame;
    return out;
  }
  // PAL DVD: 720 x 576 stored, shown 4:3 or 16:9, whichever is nearer the show's proportion.
  out.Fps = Options.Fps > 0 ? Options.Fps : 25;
  out.Frame = TPoint{720, 576};
  // The limit is the midpoint, about 1.556: a show of 1.5 is stored as 4:3, one of 1.6 as 16:9.
  out.Wide = aspect > (4.0 / 3.0 + 16.0 / 9.0) / 2;
  const double display = out.Wide ? 16.0 / 9.0 : 4.0 / 3.0;
  // The show fitted into the shown frame, in square pixels of 576 lines.
  const int shownWidth = Round(576 * display);
  int w = shownWidth, h = 576;
  // A show wider than the display fills the width and gets bars above and below: 1.5 on 4:3 gives
  // 768 x 512. Otherwise it fills the height: 1.6 on 16:9 gives 922 x 576.
  if (aspect > display)
    h = MakeEven(Round(shownWidth / aspect));
  else
    w = MakeEven(Round(576 * aspect));
  out.Render = TPoint{w, h};
  // Back to the stored frame's narrow pixels.
  const int storedWidth = MakeEven(Round(double(w) * 720.0 / double(shownWidth)));
  // Centres the picture on even offsets: a width of 648 leaves 36 on the left, and a half of 1
  // would become 0.
  const int left = ((720 - storedWidth) / 2) & ~1;
  const int top = ((576 - h) / 2) & ~1;
  out.Picture = TRect(left, top, left + storedWidth, top + h);
  return out;
}

int64_t FrameCount(int64_t DurationMs, int Fps) {
  if (DurationMs <= 0 || Fps <= 0) return 0;
  // Rounds up, so a last part of a frame still gets one: at 25 fps, 1000 ms gives 25 frames and
  // 1001 ms gives 26.
  return (DurationMs * Fps + 999) / 1000;
}

// Rounds down from the start of the show: at 30 fps frame 1 is at 33 ms and frame 3 at exactly
// 100.
int64_t FrameTimeMs(int64_t Index, int Fps) { return Fps > 0 ? Index * 1000 / Fps : 0; }

// The samples before frame Index. At 44100 Hz and 24 fps, frames 1 and 2 start at 1837 and 3675,
// so the difference between neighbours varies by one and no sample is lost.
int64_t FrameSamples(int64_t Index, int Fps, int SampleRate) { return Fps > 0 ? Index * SampleRate / Fps : 0; }

QString DefaultOutputFile(const QString& Project, bool Dvd) {
  const QFileInfo info(Project);
  // Only the last suffix is replaced: "my.trip.vnp" gives "my.trip.mp4" in the project's own
  // folder.
  return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
         (Dvd ? QStringLiteral(".mpg") : QStringLiteral(".mp4"));
}
