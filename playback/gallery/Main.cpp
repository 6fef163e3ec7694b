// Draws the pictures of the three transition galleries: every transition of the standard list
// half-way from the sample picture A to B, at the galleries' thumbnail size.
//   gallerypictures <data folder> <output folder>
// writes <output>/Standard/1..46.png, Gradient/1..44.png and Dual/1..45.png (no 11: transition 10
// has no two-pass form).

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cstdio>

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

bool Save(const QImage& I, const QString& Folder, int Number) {
  const QString Path = Folder + QLatin1Char('/') + QString::number(Number) + QStringLiteral(".png");
  if (I.save(Path, "PNG")) return true;
  std::fprintf(stderr, "gallerypictures: cannot write %s\n", qPrintable(Path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: gallerypictures <data folder> <output folder>\n");
    return 2;
  }
  const QString Data = QString::fromLocal8Bit(argv[1]);
  const QString Out = QString::fromLocal8Bit(argv[2]);
  TBitmap32 A, B;
  if (!LoadSample(Data + QStringLiteral("/Resources/A.JPG"), A) ||
      !LoadSample(Data + QStringLiteral("/Resources/B.JPG"), B)) {
    std::fprintf(stderr, "gallerypictures: the sample pictures cannot be read from %s\n", argv[1]);
    return 1;
  }
  const QString Folders[] = {Out + QStringLiteral("/Standard"), Out + QStringLiteral("/Gradient"),
                             Out + QStringLiteral("/Dual")};
  for (const QString& F : Folders)
    if (!QDir().mkpath(F)) {
      std::fprintf(stderr, "gallerypictures: cannot make %s\n", qPrintable(F));
      return 1;
    }
  auto List = CreateStandardTransitionList();
  bool Ok = true;
  // Plain: 0 .. 45, the last being no transition (it still shows the old picture half-way).
  for (int n = 0; n <= 45; ++n) Ok &= Save(Frame(*List->Transitions(n), A, B, 0.5), Folders[0], n + 1);
  // Masks 0 .. 43 on the mask transition; mask 43 is played without smoothing.
  auto* Mask = static_cast<TBmpMaskTransition*>(List->Transitions(46));
  for (int m = 0; m < 44; ++m) {
    Mask->LoadMask(Data + QStringLiteral("/Resources/Masks/") + QString::number(m) + QStringLiteral(".jpg"));
    Mask->SmoothingLevel = m == 43 ? 0 : 5;
    Ok &= Save(Frame(*Mask, A, B, 0.5), Folders[1], m + 1);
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
    Ok &= Save(Picture, Folders[2], n + 1);
  }
  return Ok ? 0 : 1;
}
