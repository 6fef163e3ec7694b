#include <QFileInfo>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "editors/faces/FaceDetector.h"
#include "platform/core/AppPaths.h"

namespace {
constexpr QLatin1StringView kCascadeName("haarcascade_frontalface_alt.xml");

class TCascadeFaceDetector : public IFaceDetector {
 public:
  explicit TCascadeFaceDetector(const QString& CascadeFile) {
    try {
      // The cascade reads its own file; the name goes as UTF-8, which is what OpenCV opens.
      FLoaded = !CascadeFile.isEmpty() && QFileInfo(CascadeFile).isFile() && FCascade.load(CascadeFile.toStdString());
    } catch (...) {
      FLoaded = false;
    }
  }

  std::vector<TFaceRect> Detect(const TBitmap32& Bitmap) override {
    std::vector<TFaceRect> Result;
    if (!FLoaded || Bitmap.Width() <= 0 || Bitmap.Height() <= 0) return Result;
    try {
      // The bitmap's own pixels, B G R A in memory, seen without a copy.
      const cv::Mat Bgra(Bitmap.Height(), Bitmap.Width(), CV_8UC4, const_cast<TColor32*>(Bitmap.Bits()));
      cv::cvtColor(Bgra, FGrey, cv::COLOR_BGRA2GRAY);
      FFaces.clear();
      FCascade.detectMultiScale(FGrey, FFaces, 1.1, 3, 0, cv::Size(40, 40));
      Result.reserve(FFaces.size());
      for (const cv::Rect& r : FFaces) Result.push_back({r.x, r.y, r.width, r.height});
    } catch (...) {
      Result.clear();
    }
    return Result;
  }

 private:
  cv::CascadeClassifier FCascade;
  bool FLoaded = false;
  cv::Mat FGrey;  // kept between pictures of a run
  std::vector<cv::Rect> FFaces;
};
}  // namespace

QString FaceCascadePath() {
  const QString Own = ProgramFolder() + QStringLiteral("cascades/") + kCascadeName;
  if (QFileInfo(Own).isFile()) return Own;
  return WithTrailingSlash(QStringLiteral(VARNETT_OPENCV_CASCADES)) + kCascadeName;
}

std::unique_ptr<IFaceDetector> CreateCascadeFaceDetector(const QString& CascadeFile) {
  return std::make_unique<TCascadeFaceDetector>(CascadeFile);
}
