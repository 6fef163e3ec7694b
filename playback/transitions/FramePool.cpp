/*
 * Lends bitmaps to QImage pictures without copying the pixels and takes the memory back through
 * Qt's cleanup callback, which may run on another thread.
 */
#include "playback/transitions/FramePool.h"

#include <algorithm>

std::unique_ptr<TLentBitmap> TFramePool::Take(int width, int height) {
  auto lent = std::make_unique<TLentBitmap>();
  lent->Pool = weak_from_this();
  std::lock_guard lock(FLock);
  const auto fits = std::find_if(FFree.begin(), FFree.end(),
                                 [&](const TBitmap32& b) { return b.Width() == width && b.Height() == height; });
  if (fits != FFree.end()) {
    lent->Bitmap = std::move(*fits);
    FFree.erase(fits);
  } else {
    FFree.clear();
  }
  return lent;
}

QImage TFramePool::Lend(std::unique_ptr<TLentBitmap> lent, QImage::Format format) {
  TBitmap32& b = lent->Bitmap;
  if (b.Empty()) return {};
  QImage picture(reinterpret_cast<uchar*>(b.Bits()), b.Width(), b.Height(), qsizetype(b.Width()) * 4, format, GiveBack,
                 lent.get());
  // QImage runs its cleanup function only for a picture it could build, so until then lent keeps
  // ownership and frees the buffer itself.
  if (!picture.isNull()) lent.release();  // the picture owns it now
  return picture;
}

void TFramePool::GiveBack(void* info) {
  // Owning the buffer again first means it is freed when the pool is gone or already full.
  std::unique_ptr<TLentBitmap> lent(static_cast<TLentBitmap*>(info));
  if (auto pool = lent->Pool.lock()) {
    std::lock_guard lock(pool->FLock);
    if (pool->FFree.size() < kKept) pool->FFree.push_back(std::move(lent->Bitmap));
  }
}
