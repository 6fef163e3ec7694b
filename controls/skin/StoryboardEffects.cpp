/*
 * Loads the galleries' thumbnails into lists indexed by effect number and lends them to a time
 * line. StoryBoardEffectPicturePath decides which numbers have a file, ReadGroup fills one list
 * per group through it, and StoryBoardEffectPictures keeps the lists in a cache by folder. Nothing
 * is erased from that cache, so the addresses given to the time line stay valid.
 */
#include "controls/skin/StoryboardEffects.h"

#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>

#include <map>
#include <memory>

#include "platform/core/AppPaths.h"

namespace {

// Transition numbers 0..46 and masks 0..43, as the galleries offer them.
constexpr int kTransitionCount = 47;
constexpr int kMaskCount = 44;
// The galleries' thumbnails; a larger file is read down to this box.
constexpr int kThumbWidth = 113;
constexpr int kThumbHeight = 85;
constexpr int kLargestSide = 1024;

TBitmap32 ReadPicture(const QString& Path) {
  TBitmap32 picture;
  QImageReader reader(Path);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return picture;
  // A 2048 x 1024 file is read as 113 x 56, while one of 1024 x 1024 keeps its own size.
  if (size.width() > kLargestSide || size.height() > kLargestSide)
    reader.setScaledSize(size.scaled(kThumbWidth, kThumbHeight, Qt::KeepAspectRatio));
  if (!picture.FromQImage(reader.read())) picture.SetSize(0, 0);
  // Stretched into a cell about half the thumbnail's size on every paint.
  picture.Resampler = TResamplerType::rtLinear;
  return picture;
}

TBitmap32List ReadGroup(const QString& Folder, int Group, int Count) {
  // Full length from the start: a number without a file leaves an empty picture, and the later
  // ones keep their places.
  TBitmap32List list(static_cast<size_t>(Count));
  for (int i = 0; i < Count; ++i) {
    const QString path = StoryBoardEffectPicturePath(Group, i);
    if (!path.isEmpty()) list[size_t(i)] = ReadPicture(Folder + path);
  }
  return list;
}

}  // namespace

QString StoryBoardEffectPicturePath(int Group, int Index) {
  const char* folder = Group == 1 ? "Standard" : Group == 2 ? "Gradient" : Group == 3 ? "Dual" : nullptr;
  const int count = Group == 2 ? kMaskCount : kTransitionCount;
  // The mask transition itself and the two-pass form of transition 10 have no gallery item.
  if (!folder || Index < 0 || Index >= count || (Group == 1 && Index == kTransitionCount - 1) ||
      (Group == 3 && Index == 10))
    return {};
  // Files count from 1, so group 2 with index 0 gives "Resources/Effects/Gradient/1.png".
  return QStringLiteral("Resources/Effects/") + QLatin1String(folder) + QLatin1Char('/') + QString::number(Index + 1) +
         QStringLiteral(".png");
}

const TStoryBoardEffectPictures& StoryBoardEffectPictures(const QString& Folder) {
  static QMutex mutex;
  static std::map<QString, std::unique_ptr<TStoryBoardEffectPictures>> byFolder;
  // Held while the files are read, so a second thread waits for complete lists.
  QMutexLocker lock(&mutex);
  std::unique_ptr<TStoryBoardEffectPictures>& pictures = byFolder[Folder];
  if (!pictures) {
    pictures = std::make_unique<TStoryBoardEffectPictures>();
    pictures->Plain = ReadGroup(Folder, 1, kTransitionCount);
    pictures->Mask = ReadGroup(Folder, 2, kMaskCount);
    pictures->TwoPass = ReadGroup(Folder, 3, kTransitionCount);
  }
  return *pictures;
}

void ApplyStoryBoardEffectPictures(TTimeLine& TimeLine) {
  const TStoryBoardEffectPictures& pictures = StoryBoardEffectPictures(ProgramFolder());
  // These point into the cache; the time line gets no copies.
  TimeLine.EffectBitmaps1 = &pictures.Plain;
  TimeLine.EffectBitmaps2 = &pictures.Mask;
  TimeLine.EffectBitmaps3 = &pictures.TwoPass;
}
