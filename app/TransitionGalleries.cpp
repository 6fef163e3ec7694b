/*
 * Maps gallery items to transitions and back by arithmetic, with one gap in the two-pass gallery,
 * and derives picture paths and preview settings. Both directions share kNoDualTransition and must
 * change together.
 */
#include "app/TransitionGalleries.h"

#include <algorithm>

namespace {
// The two-pass gallery has no item for transition 10, whose two-pass form is not offered.
constexpr int kNoDualTransition = 10;
const char* const kGalleryFolders[kGalleryCount] = {"Standard", "Gradient", "Dual"};
}  // namespace

TTransitionChoice GalleryItemChoice(int Gallery, int Item) {
  if (Gallery < 0 || Gallery >= kGalleryCount || Item < 0 || Item >= kGalleryItems[Gallery]) return {-1, -1, false};
  switch (Gallery) {
    case 1:
      return {kMaskTransition, Item, false};
    case 2:
      // Items 0 to 9 keep their number and later ones move up by one: item 10 is transition 11,
      // item 43 is 44.
      return {Item < kNoDualTransition ? Item : Item + 1, -1, true};
    default:
      return {Item, -1, false};
  }
}

TEffectSelection GalleryItemOf(const TTransitionChoice& Choice) {
  // The two-pass flag is tested first, so it decides even when a mask is set.
  if (Choice.Ef2Passes) return {2, Choice.Effect < kNoDualTransition ? Choice.Effect : Choice.Effect - 1};
  if (Choice.EffectMask != -1) return {1, Choice.EffectMask};
  return {0, Choice.Effect};
}

QString GalleryPicturePath(int Gallery, int Item) {
  if (Gallery < 0 || Gallery >= kGalleryCount) return {};
  // The two-pass pictures are numbered by transition, so their files skip 11.
  const int Number = Gallery == 2 ? GalleryItemChoice(2, Item).Effect + 1 : Item + 1;
  return QStringLiteral("Resources/Effects/") + QLatin1String(kGalleryFolders[Gallery]) + QLatin1Char('/') +
         QString::number(Number) + QStringLiteral(".png");
}

QString MaskPicturePath(int Mask) {
  return QStringLiteral("Resources/Masks/") + QString::number(Mask) + QStringLiteral(".jpg");
}

// A width of 1920 gives 80; below 24 the division gives 0, hence the minimum.
int PreviewBlockSize(int SurfaceWidth) { return std::max(1, SurfaceWidth / 24); }

int PreviewMaskSmoothing(int Mask) { return Mask == 43 ? 0 : 5; }
