/*
 * Turns the faces a detector reports into one rectangle in bitmap pixels. DetectFaceRect passes
 * the detector's list to UnionFaceBox and the resulting box to WidenFaceBox, and an all-zero
 * rectangle stands for no face at each stage. The text and file helpers after it take no part in
 * that path.
 */
#include "editors/FaceDetect.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "platform/core/Math.h"
#include "platform/core/TextCodec.h"

TFloatRect UnionFaceBox(const std::vector<TFaceRect>& Faces) {
  if (Faces.empty()) return {};
  int L = Faces[0].X, T = Faces[0].Y, R = Faces[0].X + Faces[0].Width, B = Faces[0].Y + Faces[0].Height;
  for (const TFaceRect& f : Faces) {
    L = std::min(L, f.X);
    T = std::min(T, f.Y);
    R = std::max(R, f.X + f.Width);
    B = std::max(B, f.Y + f.Height);
  }
  return FloatRect(float(L), float(T), float(R), float(B));
}

TFloatRect WidenFaceBox(const TFloatRect& Box, int W, int H, int Margin) {
  const bool Real = (Box.Left != 0 || Box.Right != 0) && Box.Left != Box.Right && (Box.Top != 0 || Box.Bottom != 0) &&
                    Box.Top != Box.Bottom;
  if (!Real) return {};
  // The margin is a share of the picture, not of the face: 10 percent of an 800 x 600 picture adds
  // 80 on the left and right and 60 above and below.
  const float mx = float(Round(double(W) * Margin / 100.0));
  const float my = float(Round(double(H) * Margin / 100.0));
  TFloatRect r;
  r.Left = Box.Left - mx > 0 ? Box.Left - mx : 0;
  r.Right = Box.Right + mx < float(W) ? Box.Right + mx : float(W);
  r.Top = Box.Top - my > 0 ? Box.Top - my : 0;
  r.Bottom = Box.Bottom + my < float(H) ? Box.Bottom + my : float(H);
  return r;
}

TFloatRect DetectFaceRect(IFaceDetector* Detector, const TBitmap32& Bitmap, int Margin) {
  if (!Detector || Bitmap.Width() <= 0 || Bitmap.Height() <= 0) return {};
  return WidenFaceBox(UnionFaceBox(Detector->Detect(Bitmap)), Bitmap.Width(), Bitmap.Height(), Margin);
}

QByteArray WideToAnsiCodePage(const QString& Text, int CodePage) {
  if (Text.isEmpty()) return {};
  return EncodeCodePage(Text, CodePage);
}

bool IsFileWritable(const QString& FileName) {
  QFile f(FileName);
  // NewOnly makes the open fail on an existing file, so the remove below can only hit the file
  // created here.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  f.close();
  return f.remove();
}

int64_t FileSize64(const QString& FileName) {
  const QFileInfo Info(FileName);
  if (!Info.exists() || Info.isDir()) return -1;
  return int64_t(Info.size());
}
