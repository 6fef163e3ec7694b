#pragma once
// Frame buffers lent out as pictures and given back when the picture is let go, so that frames of
// one size cost no allocation after the first few. A picture may be let go on another thread (an
// encoder's) and after the pool's owner is gone, hence the lock and the weak link.

#include <QImage>

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/Bitmap32.h"

class TFramePool;

// A buffer out of a pool, on its way to becoming a picture.
struct TLentBitmap {
  std::weak_ptr<TFramePool> Pool;
  TBitmap32 Bitmap;
};

class TFramePool : public std::enable_shared_from_this<TFramePool> {
 public:
  static constexpr size_t kKept = 2;

  // Made through std::make_shared (the lent buffers keep a weak link to it).
  // A buffer of width x height given back earlier, else an empty bitmap for the caller to size;
  // kept buffers of another size are of no more use and go.
  std::unique_ptr<TLentBitmap> Take(int width, int height);
  // The picture over the lent bitmap, which goes back to its pool once the picture and every copy
  // of it are gone; null when the bitmap is empty.
  static QImage Lend(std::unique_ptr<TLentBitmap> lent, QImage::Format format);

 private:
  static void GiveBack(void* info);

  std::mutex FLock;
  std::vector<TBitmap32> FFree;
};
