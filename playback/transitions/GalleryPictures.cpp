#include "playback/transitions/GalleryPictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <algorithm>

#include "playback/transitions/Transition.h"
#include "playback/transitions/TransitionRender.h"

namespace {

constexpr int kWidth = 113, kHeight = 85;

bool LoadSample(const QString& Path, TBitmap32& Out) {
  QImage I(Path);
  if (I.isNull()) return false;
  I = I.scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
  return Out.FromQImage(I);
}

QImage Frame(TTransition& T, const TBitmap32& A, const TBitmap32& B, double Progress) {
  if (auto* Block = dynamic_cast<TBlockTransition*>(&T))
    Block->BlockWidth = Block->BlockHeight = std::max(1, kWidth / 24);
  TBitmap32 Out;
  RenderTransition(T, A, B, Progress, Out);
  return Out.ToQImage();
}

}  // namespace

QString DrawGalleryPictures(const QString& DataFolder, const QString& OutFolder) {
  TBitmap32 A, B;
  if (!LoadSample(DataFolder + QStringLiteral("/Resources/A.JPG"), A) ||
      !LoadSample(DataFolder + QStringLiteral("/Resources/B.JPG"), B))
    return QStringLiteral("the sample pictures cannot be read from ") + DataFolder;
  const QString Folders[] = {OutFolder + QStringLiteral("/Standard"), OutFolder + QStringLiteral("/Gradient"),
                             OutFolder + QStringLiteral("/Dual")};
  for (const QString& F : Folders)
    if (!QDir().mkpath(F)) return QStringLiteral("cannot make ") + F;
  QString Error;
  const auto Save = [&](const QImage& I, const QString& Folder, int Number) {
    const QString Path = Folder + QLatin1Char('/') + QString::number(Number) + QStringLiteral(".png");
    if (!I.save(Path, "PNG") && Error.isEmpty()) Error = QStringLiteral("cannot write ") + Path;
  };
  auto List = CreateStandardTransitionList();
  // Plain: 0 .. 45, the last being no transition (it still shows the old picture half-way).
  for (int n = 0; n <= 45; ++n) Save(Frame(*List->Transitions(n), A, B, 0.5), Folders[0], n + 1);
  // Masks 0 .. 43 on the mask transition; mask 43 is played without smoothing.
  auto* Mask = static_cast<TBmpMaskTransition*>(List->Transitions(46));
  for (int m = 0; m < 44; ++m) {
    Mask->LoadMask(DataFolder + QStringLiteral("/Resources/Masks/") + QString::number(m) + QStringLiteral(".jpg"));
    Mask->SmoothingLevel = m == 43 ? 0 : 5;
    Save(Frame(*Mask, A, B, 0.5), Folders[1], m + 1);
  }
  // Two passes: half-way through the run both passes meet in black, so the picture shows the
  // middle of the first pass on its left half and the middle of the second on its right.
  for (int n = 0; n <= 44; ++n) {
    if (n == 10) continue;
    TTransition& T = *List->Transitions(n);
    T.PassSetting = psTwoPasses;
    QImage Picture = Frame(T, A, B, 0.25);
    const QImage Second = Frame(T, A, B, 0.75);
    {
      QPainter P(&Picture);
      P.drawImage(QPoint(kWidth / 2, 0), Second, QRect(kWidth / 2, 0, kWidth - kWidth / 2, kHeight));
    }
    Save(Picture, Folders[2], n + 1);
  }
  return Error;
}
