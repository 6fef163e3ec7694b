#include "platform/core/PictureHeap.h"

#include <malloc.h>

void KeepFreedPicturesInHeap() {
  // 32 MB is the largest threshold the allocator takes; kept free memory up to eight times it.
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}
