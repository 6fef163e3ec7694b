/*
 * Prepares bitmaps for drawing by forcing them opaque and bounding their size. Loading hands the
 * size limit to the decoder and then applies it again through the reduction step, so the bound
 * holds whatever size the decoder returns.
 */
#include "show/ShowBitmaps.h"

#include <algorithm>

#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "platform/gfx/Resample.h"

namespace show {

void SetOpaque(TBitmap32& Bitmap) {
  TColor32* p = Bitmap.Bits();
  for (size_t i = 0, n = size_t(Bitmap.Width()) * size_t(Bitmap.Height()); i < n; ++i) p[i].argb |= 0xFF000000u;
}

bool ReduceToFit(TBitmap32& Bitmap, TPoint Limit) {
  if (Bitmap.Width() <= Limit.X && Bitmap.Height() <= Limit.Y) return true;
  // The minimum of 1 below matters for thin pictures: 10000 x 1 limited to 4096 would otherwise
  // get a height of 0.
  const TRect fit = FitRectAligned(TRect(0, 0, Limit.X, Limit.Y), Bitmap.Width(), Bitmap.Height(), 0, 0);
  TBitmap32 reduced;
  if (!Resample(Bitmap, reduced, std::max(1, fit.Width()), std::max(1, fit.Height()), TResamplerType::rtDraft))
    return false;
  // The new bitmap replaces the old one whole, so its draw mode has to be carried over.
  reduced.DrawMode = Bitmap.DrawMode;
  Bitmap = std::move(reduced);
  return true;
}

bool LoadLimitedPicture(TBitmap32& Target, const QString& FileName) {
  if (!LoadPictureToBitmap32(&Target, FileName, nullptr, kMaxPictureSide, kMaxPictureSide).isEmpty()) return false;
  return ReduceToFit(Target, TPoint{kMaxPictureSide, kMaxPictureSide}) && !Target.Empty();
}

}  // namespace show
