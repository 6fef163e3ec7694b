// OpenGL's own headers with prototypes first: Qt's would otherwise declare GL without them.
#include "platform/gl/Gl.h"
// clang-format off
#include "playback/VexSlideShow.h"
// clang-format on

#include <QOpenGLContext>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/core/Math.h"
#include "platform/gfx/Resample.h"
#include "platform/gfx/Transfer.h"
#include "platform/gl/GlContext.h"
#include "playback/SceneRaster.h"

namespace {

// Upper limit for a texture side, margins included, even where the driver allows more: a picture
// keeps at most 4080 pixels a side.
constexpr int kMaxTextureSide = 4096;
constexpr int kMargin = 8;  // transparent border that keeps edges clean under linear filtering
constexpr int kRenderIntervalMs = 10;

// Empties OpenGL's error flags before a step that is judged by glGetError, so an older error is
// not taken for that step's failure. The count is bounded because glGetError may go on reporting
// an error when no context is current.
void DrainGlErrors() {
  for (int i = 0; i < 32 && glGetError() != GL_NO_ERROR; ++i) {}
}

// Looks for the name as a whole word in the space-separated list, since one extension's name can
// be the beginning of another's. A match inside a longer word is passed over and the search goes
// on behind it. Without a list the answer is false.
bool HasGlExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t n = std::strlen(name);
  for (const char* p = std::strstr(all, name); p; p = std::strstr(p + n, name))
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

bool UsesMipmaps(TVexSlideShowTextureFilter f) { return f != tfNearest && f != tfLinear && f != tfAnisotropy; }

TTexelCoverage CoverageOf(const TBitmap32& work, const TRect& area) {
  // An empty area has to leave here: with no row to contradict it, the flag for full opacity would
  // stay true.
  if (area.IsEmpty()) return tcNone;
  bool any = false, all = true;
  for (int y = area.Top; y < area.Bottom; ++y) {
    const TColor32* row = work.ScanLine(y);
    // OR tells whether some pixel of the row has alpha, AND whether every one has it full, so the
    // inner loop needs no branch.
    uint32_t orAlpha = 0, andAlpha = 0xFF000000u;
    for (int x = area.Left; x < area.Right; ++x) {
      orAlpha |= row[x].argb & 0xFF000000u;
      andAlpha &= row[x].argb;
    }
    any = any || orAlpha != 0;
    all = all && (andAlpha & 0xFF000000u) == 0xFF000000u;
  }
  return all ? tcOpaque : any ? tcPartial : tcNone;
}

// Decides the vrAuto case in Init: with one of these software renderers, frames are composed by
// RasterSceneLayers instead of through OpenGL.
bool IsSoftwareRenderer(const QString& name) {
  return name.contains(QLatin1String("llvmpipe"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("softpipe"), Qt::CaseInsensitive) ||
         name.contains(QLatin1String("swrast"), Qt::CaseInsensitive);
}

}  // namespace

// ---- free routines ----

TFloatPoint FitSizeF(TFloatPoint size, TFloatPoint box, int mode) {
  // Sizes that would divide by zero or turn negative, and unknown modes, give the size back
  // unchanged.
  if (size.X <= 0 || size.Y <= 0 || box.X <= 0 || box.Y <= 0 || mode < 0 || mode > 3) return size;
  switch (mode) {
    case 0:  // inside the box, aspect kept: match the side that binds
      // A 4000 x 3000 picture in a 1920 x 1080 box is narrower in shape than the box, so the
      // height binds and the result is 1440 x 1080.
      if (size.X / size.Y <= box.X / box.Y) return {size.X * box.Y / size.Y, box.Y};
      return {box.X, size.Y * box.X / size.X};
    case 1:  // the smallest rectangle of the box's aspect holding size
      // The same 4000 x 3000 picture keeps its height here and is widened to the box's shape,
      // about 5333 x 3000.
      if (size.X / size.Y <= box.X / box.Y) return {size.Y * box.X / box.Y, size.Y};
      return {size.X, size.X * box.Y / box.X};
    // Width kept and height taken from the box's shape, 4000 x 2250 in that example; the last mode
    // keeps the height and derives the width.
    case 2:
      return {size.X, size.X * box.Y / box.X};
    default:
      return {size.Y * box.X / box.Y, size.Y};
  }
}

TPoint FitSize(TPoint size, TPoint box, int mode) {
  const TFloatPoint f = FitSizeF({float(size.X), float(size.Y)}, {float(box.X), float(box.Y)}, mode);
  return {Round(f.X), Round(f.Y)};
}

// The result is at least 2 unless maxValue is smaller, and the cap wins even when it is not a
// power of two. With a cap of 4096, 1936 gives 2048 and 5000 gives 4096.
int NextPowerOfTwo(int n, int maxValue) {
  int p = 2;
  while (p < n && p < maxValue) p *= 2;
  return std::min(p, maxValue);
}

TVexSlideShowColor MakeSlideShowColor(int r, int g, int b, int a) {
  return {float(r) / 255, float(g) / 255, float(b) / 255, float(a) / 255};
}

TVexSlideShowVector3 MakeVector3(float x, float y, float z) { return {x, y, z}; }

// ---- textures ----

TVexSlideShowTexture::TVexSlideShowTexture(int id, TVexSlideShowTextureFilter filter, bool keepPixels)
    : mKeepPixels(keepPixels) {
  // A negative id asks for a new texture name; another id adopts an existing one. The destructor
  // deletes the name in both cases, so an adopted texture passes into this object's ownership.
  if (id < 0) {
    GLuint name = 0;
    glGenTextures(1, &name);
    mId = name;
  } else {
    mId = unsigned(id);
  }
  // SetFilter and the parameter calls below act on whichever texture is bound, so binding comes
  // first.
  glBindTexture(GL_TEXTURE_2D, mId);
  SetFilter(filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // The pictures' BGRA bytes go up as RGBA, which the driver keeps as they come (a software one
  // turned BGRA into its RGBA texel by texel: 3.3 against 0.5 ms for a 1080p photo), and the
  // texture swaps red and blue back as it is sampled.
  mSwapsRedBlue = HasGlExtension("GL_ARB_texture_swizzle") || HasGlExtension("GL_EXT_texture_swizzle");
  // The swizzle belongs to the texture object and outlives a change of its storage, so setting it
  // once is enough. PixelOrder must follow the same flag, or red and blue would be swapped once
  // too often or not at all.
  if (mSwapsRedBlue) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_BLUE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
  }
}

TVexSlideShowTexture::~TVexSlideShowTexture() {
  if (mId != 0) {
    const GLuint name = mId;
    glDeleteTextures(1, &name);
  }
}

// Expects this texture to be bound already. Magnification has no mipmap variants, so both nearest
// modes share one setting and the rest are linear. The mode is stored before ApplyMinFilter, which
// reads it.
void TVexSlideShowTexture::SetFilter(TVexSlideShowTextureFilter mode) {
  const GLint mag = mode == tfNearest || mode == tfNearestMipmap ? GL_NEAREST : GL_LINEAR;
  if ((mode == tfAnisotropy || mode == tfAnisotropyMipmap) && HasGlExtension("GL_EXT_texture_filter_anisotropic")) {
    GLfloat most = 1;
    glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, most);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  mFilters = mode;
  ApplyMinFilter();
}

void TVexSlideShowTexture::ApplyMinFilter() {
  // Until its levels exist a mipmap filter samples level 0 alone (an incomplete texture would
  // sample black).
  GLint min = GL_LINEAR;
  switch (mFilters) {
    case tfNearest:
      min = GL_NEAREST;
      break;
    case tfNearestMipmap:
      min = mMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
      break;
    case tfLinear:
    case tfAnisotropy:
      break;
    case tfLinearMipmap:
    case tfAnisotropyMipmap:
      min = mMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
      break;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
}

unsigned TVexSlideShowTexture::PixelOrder() const { return mSwapsRedBlue ? GL_RGBA : GL_BGRA; }

bool TVexSlideShowTexture::Allocate(int width, int height) {
  DrainGlErrors();
  glBindTexture(GL_TEXTURE_2D, mId);
  // The stored size is still that of the previous picture here, as BeginBitmap updates it after
  // this call succeeds.
  if (mTextureSize == TPoint{width, height} && mMarginsClear) {
    // The same size again (the next slide's background, a photo of the same camera): the storage
    // and its cleared margins are kept, and the picture's rows overwrite the old ones. Making it
    // anew cost the window's thread some milliseconds of a software renderer.
    mMipmaps = false;
    ApplyMinFilter();
    return true;
  }
  // Stays false until the new margins are known to be written, so a failure part way makes the
  // next call build the storage again.
  mMarginsClear = false;
  ++mStoragesMade;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  const GLenum order = PixelOrder();
  // The null pointer reserves storage without sending pixels. A refusal, for lack of memory for
  // instance, makes BeginBitmap try a smaller size.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, order, GL_UNSIGNED_BYTE, nullptr);
  if (glGetError() != GL_NO_ERROR) return false;
  mMipmaps = false;
  ApplyMinFilter();
  // A new texture's texels are undefined: the margins are cleared here, the picture's rows
  // follow in UploadRows.
  const std::vector<uint32_t> zeros(size_t(std::max(width, height)) * kMargin, 0);
  // The side strips span just the rows between the top and bottom strips. One zero buffer, sized
  // by the longer side, is large enough for all four.
  const int inner = height - 2 * kMargin;
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, kMargin, order, GL_UNSIGNED_BYTE, zeros.data());
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, height - kMargin, width, kMargin, order, GL_UNSIGNED_BYTE, zeros.data());
  if (inner > 0) {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, kMargin, kMargin, inner, order, GL_UNSIGNED_BYTE, zeros.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, width - kMargin, kMargin, kMargin, inner, order, GL_UNSIGNED_BYTE, zeros.data());
  }
  mMarginsClear = glGetError() == GL_NO_ERROR;
  return mMarginsClear;
}

// Prepares the storage and leaves the picture waiting in mPending; UploadRows then sends it in
// portions, so the cost can be spread over time. Any rows still waiting from an earlier picture
// are dropped first. When pixels are kept on the processor, KeepBitmap finishes the work at once
// and nothing stays pending.
bool TVexSlideShowTexture::BeginBitmap(std::shared_ptr<const TBitmap32> bitmap) {
  mPending.reset();
  mRowsDone = 0;
  GLint implementationMax = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &implementationMax);
  const int m = std::min(int(implementationMax), kMaxTextureSide);
  if (m < 2 * kMargin + 2) return false;  // no context, or nothing worth uploading into
  const int ownW = bitmap ? bitmap->Width() : 0, ownH = bitmap ? bitmap->Height() : 0;
  int w = ownW, h = ownH;
  // Both margins have to fit under the limit as well. With a limit of 4096, a 6000 x 4000 picture
  // becomes 4080 x 2720; the min calls guard against rounding past the limit.
  if (m < std::max(w, h) + 2 * kMargin) {
    const TPoint fit = FitSize({w, h}, {m - 2 * kMargin, m - 2 * kMargin}, 0);
    w = std::min(fit.X, m - 2 * kMargin);
    h = std::min(fit.Y, m - 2 * kMargin);
  }
  static const TBitmap32 none;
  // The largest texture that can be made, halved while making it fails.
  for (;;) {
    bool made = false;
    // Running out of memory for the working buffers counts as a failed attempt, like a refusal by
    // OpenGL, and leads to the halving below.
    try {
      made = mKeepPixels ? KeepBitmap(bitmap ? *bitmap : none, w, h, m) : Allocate(w + 2 * kMargin, h + 2 * kMargin);
    } catch (const std::bad_alloc&) {}
    if (made) break;
    // Both sides must exceed 256 for another try, which bounds the loop and gives up on long, thin
    // pictures early.
    if (w > 256 && h > 256) {
      w /= 2;
      h /= 2;
      continue;
    }
    // After giving up, the zero sizes make EnsureMipmaps pass the texture by, and the cleared
    // margin flag forces new storage for the next picture.
    mSize = {};
    mTextureSize = {};
    mMarginsClear = false;
    mRect = {};
    mOpaque = false;
    mLevels.clear();
    return false;
  }
  if (mKeepPixels) return true;
  const int bigW = w + 2 * kMargin, bigH = h + 2 * kMargin;
  mSize = {w, h};
  mTextureSize = {bigW, bigH};
  // Assumed opaque at first; UploadRows withdraws this once it meets a row with a see-through
  // pixel.
  mOpaque = bitmap && !bitmap->Empty() && w > 0 && h > 0;
  // Texture coordinates of the picture inside its margins. For 1920 x 1080 the texture is 1936
  // wide, so the picture runs from 8 / 1936 to 1928 / 1936 across.
  mRect = {float(kMargin) / bigW, float(kMargin) / bigH, float(w + kMargin) / bigW, float(h + kMargin) / bigH};
  if (!bitmap || bitmap->Empty() || w <= 0 || h <= 0) return true;
  // At its own size the picture is shared, not copied, so its pixels must stay unchanged until the
  // last row has been sent.
  if (w == ownW && h == ownH) {
    mPending = std::move(bitmap);
    return true;
  }
  // A picture that was fitted or halved is resampled into a copy of its own, and the source is no
  // longer needed afterwards.
  auto resized = std::make_shared<TBitmap32>();
  if (!resized->SetSize(w, h)) return false;
  ResampleRect(*bitmap, bitmap->BoundsRect(), w, h, TRect(0, 0, w, h), resized->Bits(), size_t(w), bitmap->Resampler);
  mPending = std::move(resized);
  return true;
}

bool TVexSlideShowTexture::KeepBitmap(const TBitmap32& bitmap, int w, int h, int maxSide) {
  // Kept on the processor, padded to powers of two: Level() halves the way glGenerateMipmap
  // does for such sides.
  const int bigW = NextPowerOfTwo(w + 2 * kMargin, maxSide), bigH = NextPowerOfTwo(h + 2 * kMargin, maxSide);
  TBitmap32 work;
  const bool asItIs = !bitmap.Empty() && w > 0 && h > 0 && w == bitmap.Width() && h == bitmap.Height();
  if (asItIs) {
    // Written once, row by row: the picture's pixels and the transparent padding around them.
    // Clearing the whole power-of-two buffer first wrote up to twice the picture's bytes for
    // nothing before a show's first frame.
    if (!work.SetSizeForOverwrite(bigW, bigH) || work.Empty()) return false;
    // Coverage is gathered while copying, which saves CoverageOf a second pass over the picture.
    // Whole pixels are combined here and the colour bits masked off after the loop.
    uint32_t orAlpha = 0, andAlpha = 0xFF000000u;
    for (int y = 0; y < bigH; ++y) {
      TColor32* row = work.ScanLine(y);
      if (y < kMargin || y >= kMargin + h) {
        std::fill(row, row + bigW, TColor32());
        continue;
      }
      const TColor32* src = bitmap.ScanLine(y - kMargin);
      std::fill(row, row + kMargin, TColor32());
      std::copy(src, src + w, row + kMargin);
      std::fill(row + kMargin + w, row + bigW, TColor32());
      for (int x = 0; x < w; ++x) {
        orAlpha |= src[x].argb;
        andAlpha &= src[x].argb;
      }
    }
    orAlpha &= 0xFF000000u;
    mCoverage = (andAlpha & 0xFF000000u) == 0xFF000000u ? tcOpaque : orAlpha != 0 ? tcPartial : tcNone;
  } else {
    if (!work.SetSize(bigW, bigH)) return false;
    // The resampler writes from the first texel inside the margins and steps by the padded width,
    // so it leaves the border alone.
    if (!bitmap.Empty() && w > 0 && h > 0)
      ResampleRect(bitmap, bitmap.BoundsRect(), w, h, TRect(0, 0, w, h), work.ScanLine(kMargin) + kMargin, size_t(bigW),
                   bitmap.Resampler);
    mCoverage = CoverageOf(work, TRect(kMargin, kMargin, kMargin + w, kMargin + h));
  }
  mSize = {w, h};
  mTextureSize = {bigW, bigH};
  mRect = {float(kMargin) / bigW, float(kMargin) / bigH, float(w + kMargin) / bigW, float(h + kMargin) / bigH};
  mOpaque = mCoverage == tcOpaque;
  // Smaller levels of the previous picture must go too, as Level() continues from the last one in
  // the list.
  mLevels.clear();
  mLevels.push_back(std::move(work));
  return true;
}

// Sends the next rows of the waiting picture and returns how many went up. Zero means nothing was
// waiting or OpenGL refused them, so a caller that loops must stop on it. A 1080-row photo sent
// 256 rows at a time takes five calls, the last with 56 rows.
int TVexSlideShowTexture::UploadRows(int maxRows) {
  if (!mPending || maxRows <= 0) return 0;
  const int rows = std::min(maxRows, mSize.Y - mRowsDone);
  DrainGlErrors();
  glBindTexture(GL_TEXTURE_2D, mId);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  // The source row length is given in pixels. It is put back to 0 afterwards so that later uploads
  // in this context read tightly packed rows.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, mPending->Width());
  glTexSubImage2D(GL_TEXTURE_2D, 0, kMargin, kMargin + mRowsDone, mSize.X, rows, PixelOrder(), GL_UNSIGNED_BYTE,
                  mPending->ScanLine(mRowsDone));
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (glGetError() != GL_NO_ERROR) {
    // A failed upload abandons the rest of the picture, and the texture stops counting as opaque,
    // so layers beneath it are not skipped on its account.
    mPending.reset();
    mOpaque = false;
    return 0;
  }
  // A row at a time without a branch per pixel, which the compiler turns into vector code: a
  // search that stopped at the first see-through pixel cost a photo's upload a millisecond.
  for (int y = mRowsDone; y < mRowsDone + rows && mOpaque; ++y) {
    const TColor32* row = mPending->ScanLine(y);
    uint32_t all = 0xFFFFFFFFu;
    for (int x = 0; x < mSize.X; ++x) all &= row[x].argb;
    mOpaque = (all >> 24) == 0xFF;
  }
  mRowsDone += rows;
  mRowsSent += rows;
  // Letting go of the picture here frees it as soon as no other owner holds it.
  if (mRowsDone >= mSize.Y) mPending.reset();
  return rows;
}

bool TVexSlideShowTexture::SetBitmap(const TBitmap32& bitmap) {
  // Borrowed for the call only: every row goes up before it returns.
  if (!BeginBitmap(std::shared_ptr<const TBitmap32>(&bitmap, [](const TBitmap32*) {}))) return false;
  while (RowsLeft() > 0)
    if (UploadRows(RowsLeft()) == 0) {
      // The pending pointer refers to the caller's bitmap without owning it, so it must not
      // outlive this call.
      mPending.reset();
      return false;
    }
  return true;
}

void TVexSlideShowTexture::EnsureMipmaps() {
  if (mKeepPixels || mMipmaps || !UsesMipmaps(mFilters) || mTextureSize.X <= 0) return;
  // The smaller levels are computed from level 0, so the remaining rows have to be there first.
  while (RowsLeft() > 0)
    if (UploadRows(RowsLeft()) == 0) break;
  glBindTexture(GL_TEXTURE_2D, mId);
  DrainGlErrors();
  glGenerateMipmap(GL_TEXTURE_2D);
  // The mipmap filter is switched on by ApplyMinFilter only once the levels were made without
  // error; otherwise level 0 goes on being sampled alone.
  mMipmaps = glGetError() == GL_NO_ERROR;
  ApplyMinFilter();
}

// Counts the levels down to 1 x 1 without building them: a 2048 x 1024 base has 12.
int TVexSlideShowTexture::LevelCount() const {
  if (mLevels.empty()) return 0;
  const TBitmap32& base = mLevels.front();
  int n = 1;
  for (int side = std::max(base.Width(), base.Height()); side > 1; side /= 2) ++n;
  return n;
}

// Levels are built on first use and kept, each from the one before. An index out of range or a
// lack of memory gives an empty bitmap.
const TBitmap32& TVexSlideShowTexture::Level(int i) const {
  static const TBitmap32 none;
  if (i < 0 || i >= LevelCount()) return none;
  // As glGenerateMipmap makes them for sides of powers of two: each texel the mean of the 2 x 2
  // beneath it, on straight (not premultiplied) values.
  while (int(mLevels.size()) <= i) {
    const TBitmap32& from = mLevels.back();
    const int w = std::max(1, from.Width() / 2), h = std::max(1, from.Height() / 2);
    // A side already down to one texel has no neighbour, so the step of 0 reads the same texel
    // twice and the mean still divides by four.
    const int sx = from.Width() > 1 ? 1 : 0, sy = from.Height() > 1 ? 1 : 0;
    TBitmap32 next;
    if (!next.SetSizeForOverwrite(w, h)) return none;
    for (int y = 0; y < h; ++y) {
      const TColor32* r0 = from.ScanLine(y * (1 + sy));
      const TColor32* r1 = from.ScanLine(y * (1 + sy) + sy);
      TColor32* out = next.ScanLine(y);
      for (int x = 0; x < w; ++x) {
        const int x0 = x * (1 + sx), x1 = x0 + sx;
        uint32_t v = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          const uint32_t sum = ((r0[x0].argb >> shift) & 0xFF) + ((r0[x1].argb >> shift) & 0xFF) +
                               ((r1[x0].argb >> shift) & 0xFF) + ((r1[x1].argb >> shift) & 0xFF);
          // Adding 2 before the division rounds to the nearest value, halves upwards: channel
          // values 1, 1, 0, 0 give 1.
          v |= ((sum + 2) / 4) << shift;
        }
        out[x] = TColor32(v);
      }
    }
    mLevels.push_back(std::move(next));
  }
  return mLevels[size_t(i)];
}

TVexSlideShowTexture* TVexSlideShowTextures::Add() { return Add(tfLinearMipmap); }

TVexSlideShowTexture* TVexSlideShowTextures::Add(TVexSlideShowTextureFilter mode) {
  // The id of -1 makes the constructor generate a name, which needs a current context. Items are
  // held by pointer, so the address returned stays valid while the list grows.
  FItems.push_back(std::make_unique<TVexSlideShowTexture>(-1, mode, FKeepPixels));
  return FItems.back().get();
}

bool TVexSlideShowTextures::Add(int count) {
  // Stops at the first texture without a name; that one and those added before it stay in the
  // list.
  for (int i = 0; i < count; ++i)
    if (Add()->Id() == 0) return false;
  return true;
}

// ---- layers ----

TFloatRect TVexSlideShowLayer::LocationAt(int frame) const {
  const float f = float(frame), a = float(FrameStart), b = float(FrameEnd);
  // The four sides share one easing curve, so the rectangle moves and changes size together.
  // Before FrameStart and after FrameEnd the curve's end values hold.
  auto side = [&](int32_t s, int32_t e) { return mEasingLocation.CallValue(f, a, b, float(s), float(e)); };
  return {side(LocationStart.Left, LocationEnd.Left), side(LocationStart.Top, LocationEnd.Top),
          side(LocationStart.Right, LocationEnd.Right), side(LocationStart.Bottom, LocationEnd.Bottom)};
}

TVexSlideShowVector3 TVexSlideShowLayer::AngleAt(int frame) const {
  const float f = float(frame), a = float(FrameStart), b = float(FrameEnd);
  return {mEasingAngle.CallValue(f, a, b, AngleStart.X, AngleEnd.X),
          mEasingAngle.CallValue(f, a, b, AngleStart.Y, AngleEnd.Y),
          mEasingAngle.CallValue(f, a, b, AngleStart.Z, AngleEnd.Z)};
}

float TVexSlideShowLayer::OpacityAt(int frame) const {
  return mEasingOpacity.CallValue(float(frame), float(FrameStart), float(FrameEnd), OpacityStart, OpacityEnd);
}

namespace {

// Whether the layer's texture is ever drawn with fewer pixels than it has over the layer's motion:
// smaller at either end (sizes ease monotonically between them), or tilted out of the screen.
bool DrawnSmaller(const TVexSlideShowLayer& layer, const TVexSlideShowTexture& texture, TPoint projection) {
  if (layer.AngleStart.X != 0 || layer.AngleStart.Y != 0 || layer.AngleEnd.X != 0 || layer.AngleEnd.Y != 0) return true;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // Window pixels per unit of the projection. A 1920-wide layer in a 1920-wide projection shown in
  // 1280 pixels covers fewer pixels than a 1920-wide picture has, so it counts as smaller.
  const double sx = projection.X > 0 ? double(viewport[2]) / projection.X : 1;
  const double sy = projection.Y > 0 ? double(viewport[3]) / projection.Y : 1;
  for (const TRect& r : {layer.LocationStart, layer.LocationEnd})
    if (std::abs(r.Width()) * sx < texture.Size().X || std::abs(r.Height()) * sy < texture.Size().Y) return true;
  return false;
}

}  // namespace

namespace {

// The parts of area outside hole: at most four bands.
void Subtract(const TRect& area, const TRect& hole, std::vector<TRect>& out) {
  const TRect h = IntersectRect(area, hole);
  if (h.IsEmpty()) {
    if (!area.IsEmpty()) out.push_back(area);
    return;
  }
  const auto add = [&](const TRect& r) {
    if (!r.IsEmpty()) out.push_back(r);
  };
  // The upper and lower bands take the full width, the side bands just the hole's rows. They must
  // not overlap, since a translucent pixel drawn twice would be blended twice.
  add(TRect(area.Left, area.Top, area.Right, h.Top));
  add(TRect(area.Left, h.Bottom, area.Right, area.Bottom));
  add(TRect(area.Left, h.Top, h.Left, h.Bottom));
  add(TRect(h.Right, h.Top, area.Right, h.Bottom));
}

}  // namespace

// Gives window pixels, counted from the bottom, that this layer is sure to cover with full
// opacity. Draw and the layer list leave out or simplify drawing on the strength of it, so every
// doubtful case returns an empty area.
TRect TVexSlideShowLayer::OpaqueArea(TVexSlideShow& context, int frame) const {
  const TRect none(0, 0, 0, 0);
  if (!Texture || Texture->TextureSize().X <= 0 || Texture->Size().X <= 0 || Texture->Size().Y <= 0 ||
      !Texture->Opaque())
    return none;
  // A wider filter footprint reaches further than the bound below allows for.
  if (Texture->Filters() == tfAnisotropy || Texture->Filters() == tfAnisotropyMipmap) return none;
  if (OpacityAt(frame) < 1) return none;
  const TVexSlideShowVector3 angle = AngleAt(frame);
  if (angle.X != 0 || angle.Y != 0 || angle.Z != 0) return none;
  const TPoint projection = context.DrawingProjection();
  if (projection.X <= 0 || projection.Y <= 0) return none;
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  const double sx = double(viewport[2]) / projection.X, sy = double(viewport[3]) / projection.Y;
  const TFloatRect r = LocationAt(frame);
  const double x0 = viewport[0] + std::min(r.Left, r.Right) * sx, x1 = viewport[0] + std::max(r.Left, r.Right) * sx;
  // The layer's rows count downwards and the window's upwards, so its lower edge gives the smaller
  // y.
  const double y0 = viewport[1] + (projection.Y - std::max(r.Top, r.Bottom)) * sy;
  const double y1 = viewport[1] + (projection.Y - std::min(r.Top, r.Bottom)) * sy;
  // Pixels per texel, and the coarsest mipmap level a pixel may sample.
  const double px = (x1 - x0) / Texture->Size().X, py = (y1 - y0) / Texture->Size().Y;
  // Written as a negated test so that a result that is not a number is rejected along with zero
  // and negative sizes.
  if (!(px > 0) || !(py > 0)) return none;
  const double scale = std::min(px, py);
  int level = 0;
  // At a scale of 0.4, log2(2.5) is about 1.32, so the level is 2: rounded down, plus one for a
  // filter that blends two levels.
  if (UsesMipmaps(Texture->Filters()) && scale < 1) level = int(std::floor(std::log2(1 / scale))) + 1;
  if (level > 12) return none;
  // A texel of that level spans 2^level of the picture's: within two of them (and a pixel for
  // rounding) of the edge a sample may reach the transparent margin.
  const double texels = double(2 << level) + 1;
  // Continuing with level 2, two of its texels span 8 of the picture's, and one more makes 9. At
  // 0.4 pixels each that is 3.6, rounded up to 4 and widened by one to an inset of 5.
  const int insetX = int(std::ceil(texels * px)) + 1, insetY = int(std::ceil(texels * py)) + 1;
  const TRect area(int(std::ceil(x0)) + insetX, int(std::ceil(y0)) + insetY, int(std::floor(x1)) - insetX,
                   int(std::floor(y1)) - insetY);
  return area.IsEmpty() ? none : area;
}

// Draws the layer as one textured quad, first completing whatever its texture still lacks. It
// relies on the projection matrix and HiddenArea that TVexSlideShowLayers::Draw prepares, and
// leaves the blending, scissor and matrix state as it found them.
void TVexSlideShowLayer::Draw(TVexSlideShow& context, int frame) {
  if (Texture && Texture->TextureSize().X > 0) {
    // An empty picture is a transparent texture: it would change no pixel.
    if (Texture->Size().X <= 0 || Texture->Size().Y <= 0) return;
    while (Texture->RowsLeft() > 0)
      if (Texture->UploadRows(Texture->RowsLeft()) == 0) break;
    // Making the levels is put off until the layer is really drawn smaller, so a picture shown at
    // full size is spared the work.
    if (UsesMipmaps(Texture->Filters()) && !Texture->HasMipmaps() &&
        DrawnSmaller(*this, *Texture, context.DrawingProjection()))
      Texture->EnsureMipmaps();
  }
  const TFloatRect r = LocationAt(frame);
  const TVexSlideShowVector3 angle = AngleAt(frame);
  const float opacity = OpacityAt(frame);
  const TPoint projection = context.DrawingProjection();
  // The quad is built around its own centre, which is then moved into place, so the rotations turn
  // the picture about its middle.
  const float hw = (r.Right - r.Left) / 2, hh = (r.Bottom - r.Top) / 2;
  // Window rows count downwards, OpenGL's upwards.
  const float cx = r.Left + hw, cy = float(projection.Y) - (r.Top + hh);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(cx, cy, 0);
  // OpenGL applies the last rotation to the vertices first: the picture turns in its own plane,
  // then about Y, then about X.
  glRotatef(angle.X, 1, 0, 0);
  glRotatef(angle.Y, 0, 1, 0);
  glRotatef(angle.Z, 0, 0, 1);
  const TFloatRect t = Texture ? Texture->Rect() : TFloatRect{};
  // A still picture on whole pixels at its own size: every pixel samples a texel's centre, so
  // the nearest texel is what any filter gives, for far less work in a software renderer; an
  // opaque one at full opacity replaces what lies under it, as blending would.
  bool exact = false, opaqueOver = false;
  if (Texture) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Texture->Id());
    const TVexSlideShowVector3 none;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    exact = LocationStart == LocationEnd && AngleStart == none && AngleEnd == none &&
            LocationStart.Width() == Texture->Size().X && LocationStart.Height() == Texture->Size().Y &&
            viewport[2] == projection.X && viewport[3] == projection.Y;
    if (exact) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      opaqueOver = Texture->Opaque() && opacity >= 1 && glIsEnabled(GL_BLEND);
      if (opaqueOver) glDisable(GL_BLEND);
    }
  }
  // The white colour leaves the texels' colours alone, while its alpha scales theirs by the
  // layer's opacity.
  glColor4f(1, 1, 1, opacity);
  const auto quad = [&] {
    glBegin(GL_QUADS);
    // The picture's top row was uploaded first and has the smallest texture coordinate, so the
    // lower edge of the quad takes t.Bottom.
    glTexCoord2f(t.Left, t.Bottom);
    glVertex2f(-hw, -hh);
    glTexCoord2f(t.Right, t.Bottom);
    glVertex2f(hw, -hh);
    glTexCoord2f(t.Right, t.Top);
    glVertex2f(hw, hh);
    glTexCoord2f(t.Left, t.Top);
    glVertex2f(-hw, hh);
    glEnd();
  };
  // Where a later layer covers opaque nothing of this one shows, and where this one's own picture
  // covers opaque, blending gives the texel itself: the same quad is drawn under scissors, the
  // hidden part left out and the opaque part without blending, for the same pixels.
  const bool blending = glIsEnabled(GL_BLEND);
  const TRect own = context.SkipsHiddenPixels() && blending ? OpaqueArea(context, frame) : TRect(0, 0, 0, 0);
  const TRect hidden = context.SkipsHiddenPixels() ? HiddenArea : TRect(0, 0, 0, 0);
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  TRect base(viewport[0], viewport[1], viewport[0] + viewport[2], viewport[1] + viewport[3]);
  const bool scissored = glIsEnabled(GL_SCISSOR_TEST);
  GLint box[4] = {0, 0, 0, 0};
  // A scissor set by the caller, as PrintFrame32 does, still limits the drawing: the parts below
  // are cut out of its box, and the box is put back at the end.
  if (scissored) {
    glGetIntegerv(GL_SCISSOR_BOX, box);
    base = IntersectRect(base, TRect(box[0], box[1], box[0] + box[2], box[1] + box[3]));
  }
  // With nothing hidden and nothing opaque in view, a single quad does without the cost of cutting
  // the area up.
  if (IntersectRect(hidden, base).IsEmpty() && IntersectRect(own, base).IsEmpty()) {
    quad();
  } else {
    std::vector<TRect> shown, blended;
    // What a later layer hides is removed first; each remaining part is then divided into its
    // blended bands and its opaque core.
    Subtract(base, hidden, shown);
    glEnable(GL_SCISSOR_TEST);
    for (const TRect& part : shown) {
      const TRect opaque = IntersectRect(part, own);
      blended.clear();
      Subtract(part, opaque, blended);
      for (const TRect& b : blended) {
        glScissor(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
        quad();
      }
      if (!opaque.IsEmpty()) {
        glDisable(GL_BLEND);
        glScissor(opaque.Left, opaque.Top, opaque.Right - opaque.Left, opaque.Bottom - opaque.Top);
        quad();
        glEnable(GL_BLEND);
      }
    }
    if (scissored)
      glScissor(box[0], box[1], box[2], box[3]);
    else
      glDisable(GL_SCISSOR_TEST);
  }
  if (exact) {
    if (opaqueOver) glEnable(GL_BLEND);
    // The nearest filter was set on the texture itself, so the texture's own filter has to be set
    // again while it is still bound.
    Texture->SetFilter(Texture->Filters());
  }
  if (Texture) glDisable(GL_TEXTURE_2D);
  glPopMatrix();
}

TVexSlideShowLayer* TVexSlideShowLayers::Add() {
  FItems.push_back(std::make_unique<TVexSlideShowLayer>());
  return FItems.back().get();
}

bool TVexSlideShowLayers::Add(int count) {
  for (int i = 0; i < count; ++i) Add();
  return true;
}

void TVexSlideShowLayers::Draw(TVexSlideShow& context, int frame) {
  const TPoint projection = context.DrawingProjection();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // One unit is one pixel of the projection, with y growing upwards from the lower left corner,
  // which is what the layers' flipped centre expects.
  glOrtho(0, projection.X, 0, projection.Y, -1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // Each layer learns the largest area a later one paints opaque.
  TRect cover(0, 0, 0, 0);
  const auto area = [](const TRect& r) {
    return r.IsEmpty() ? int64_t(0) : int64_t(r.Right - r.Left) * (r.Bottom - r.Top);
  };
  // Runs from the top layer down, because just the layers drawn later can hide one. A layer is
  // given the area before its own is considered, so it does not hide itself. With skipping turned
  // off the areas are emptied, which clears those of an earlier frame.
  for (size_t i = FItems.size(); i-- > 0;) {
    FItems[i]->HiddenArea = cover;
    if (!context.SkipsHiddenPixels()) continue;
    const TRect own = FItems[i]->OpaqueArea(context, frame);
    // The larger single rectangle is kept instead of a union, so each layer has one hole to cut
    // out.
    if (area(own) > area(cover)) cover = own;
  }
  for (auto& layer : FItems) layer->Draw(context, frame);
}

// ---- the animator ----

TVexSlideShow::TVexSlideShow(IClock& clock) : mClock(clock) {
  // Qt's default coarse timers may be off by some percent of their interval, too much for frame
  // timing.
  mTimerRender.setTimerType(Qt::PreciseTimer);
  mTimerParams.setTimerType(Qt::PreciseTimer);
  QObject::connect(&mTimerRender, &QTimer::timeout, [this] { RenderTimerProc(*this); });
  QObject::connect(&mTimerParams, &QTimer::timeout, [this] { FrameTimerProc(*this); });
}

TVexSlideShow::~TVexSlideShow() {
  Stop();
  Release();
}

// Can be called again: the former context and its scene are released first. False means no usable
// context, and nothing of a failed one is kept.
bool TVexSlideShow::Init() {
  Release();
  mContext = CreateGlContext();
  if (!mContext || !mContext->Valid() || !mContext->MakeCurrent()) {
    mContext.reset();
    return false;
  }
  DrainGlErrors();
  // The renderer's name can be asked for only with a context current. The choice must be passed on
  // before textures are added, since a texture learns at its creation whether to keep its pixels.
  mRasterOnProcessor = mRaster == vrProcessor || (mRaster == vrAuto && IsSoftwareRenderer(RendererName()));
  mTextures.SetKeepPixels(mRasterOnProcessor);
  mPackInvert = HasGlExtension("GL_MESA_pack_invert");
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Clear colour and viewport may have been set while there was no context; they are applied to
  // the new one here.
  glClearColor(mClearColor.R, mClearColor.G, mClearColor.B, mClearColor.A);
  if (mScreenViewport.Right > 0 && mScreenViewport.Bottom > 0) SetViewport(mScreenViewport);
  return true;
}

void TVexSlideShow::Release() {
  // The print and aside buffers belong to the context, so they are deleted while it still exists.
  EndPrint();
  DropFrameAside();
  if (!mContext) return;
  mContext->MakeCurrent();
  // Texture names die with the context: the scene goes with it.
  mLayers.Clear();
  mTextures.Clear();
  FreeScreenBuffer();
  mContext->DoneCurrent();
  mContext.reset();
}

QString TVexSlideShow::RendererName() {
  if (!MakeCurrent()) return {};
  return QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
}

void TVexSlideShow::RasterFrame(TBitmap32& bitmap, TPoint size, const TRect& viewport, TPoint projection,
                                const TRect& clip, int frame) const {
  if (!bitmap.SetSizeForOverwrite(size.X, size.Y) || bitmap.Empty()) return;
  // The clear colour's parts are floats that may lie outside 0..1, so they are clamped before
  // being packed as ARGB.
  const auto byte = [](float v) { return uint32_t(std::clamp(Round(double(v) * 255), 0, 255)); };
  const TColor32 clear((byte(mClearColor.A) << 24) | (byte(mClearColor.R) << 16) | (byte(mClearColor.G) << 8) |
                       byte(mClearColor.B));
  TSceneRasterView view;
  view.ClearsTarget = true;
  view.ClearColor = clear.argb;
  view.SkipHidden = mSkipHiddenPixels;
  view.Projection = projection;
  view.Viewport = viewport;
  view.Clip = clip;
  RasterSceneLayers(mLayers, frame, view, bitmap);
}

bool TVexSlideShow::MakeCurrent() { return mContext && mContext->MakeCurrent(); }

bool TVexSlideShow::UnionWithHandle(const QOpenGLContext* handle) const {
  // Without a handle, Qt's global share context is the one compared.
  if (!mContext) return false;
  return mContext->SharesWith(handle ? handle : QOpenGLContext::globalShareContext());
}

void TVexSlideShow::ClearBuffer(bool color, bool depth, bool stencil, bool accum) {
  GLbitfield bits = 0;
  if (color) bits |= GL_COLOR_BUFFER_BIT;
  if (depth) bits |= GL_DEPTH_BUFFER_BIT;
  if (stencil) bits |= GL_STENCIL_BUFFER_BIT;
  if (accum) bits |= GL_ACCUM_BUFFER_BIT;
  glClear(bits);
}

void TVexSlideShow::FreeScreenBuffer() {
  if (mScreenFbo) {
    const GLuint fbo = mScreenFbo;
    // The buffer is unbound before it is deleted. The caller has to have made the context current.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
  }
  if (mScreenTexture) {
    const GLuint tex = mScreenTexture;
    glDeleteTextures(1, &tex);
  }
  mScreenFbo = mScreenTexture = 0;
  mScreenSize = {};
}

bool TVexSlideShow::EnsureScreenBuffer(int width, int height) {
  if (width <= 0 || height <= 0) {
    FreeScreenBuffer();
    return false;
  }
  // This early return does not bind the buffer, whereas making a new one does, so callers bind it
  // themselves.
  if (mScreenFbo && mScreenSize == TPoint{width, height}) return true;
  FreeScreenBuffer();
  DrainGlErrors();
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
  // The names are stored before the check so that FreeScreenBuffer can delete them when it fails.
  mScreenFbo = fbo;
  mScreenTexture = tex;
  mScreenSize = {width, height};
  if (glGetError() != GL_NO_ERROR || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    FreeScreenBuffer();
    return false;
  }
  return true;
}

// Reads whichever framebuffer is bound, so callers bind theirs first. glReadPixels waits until the
// drawing is complete.
void TVexSlideShow::ReadBack(TBitmap32& bitmap, int width, int height) {
  // Every pixel is read over: clearing 8 MB first for nothing cost a frame a millisecond.
  if (!bitmap.SetSizeForOverwrite(width, height) || bitmap.Empty()) return;
  ++mFramesReadBack;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  // BGRA bytes are the bitmap's own layout; OpenGL's rows run bottom-up. Where the driver can
  // hand them over top-down, the frame needs no second pass to turn it (1.5 ms at 1080p).
  const bool topDown = ReadsTopDown();
  if (topDown) glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, bitmap.Bits());
  if (topDown) {
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
  } else {
    bitmap.FlipVert();
  }
}

void TVexSlideShow::DrawFrameTo(int frame, TBitmap32* readBack) {
  if (mRasterOnProcessor) {
    // Only a read-back frame is drawn: the screen texture is OpenGL's and stays as it was.
    const TRect& v = mScreenViewport;
    // The viewport's Right and Bottom are used as width and height, so the frame is the offset
    // plus the size: 10, 20, 800, 600 needs 810 x 620.
    const TPoint size{v.Left + v.Right, v.Top + v.Bottom};
    const TPoint projection =
        mProjectionSize.X > 0 && mProjectionSize.Y > 0 ? mProjectionSize : TPoint{v.Right, v.Bottom};
    if (readBack && size.X > 0 && size.Y > 0)
      RasterFrame(*readBack, size, v, projection, TRect(0, 0, size.X, size.Y), frame);
  } else if (MakeCurrent()) {
    const TRect& v = mScreenViewport;
    if (EnsureScreenBuffer(v.Left + v.Right, v.Top + v.Bottom)) {
      glBindFramebuffer(GL_FRAMEBUFFER, mScreenFbo);
      glViewport(v.Left, v.Top, v.Right, v.Bottom);
      ClearBuffer(true, false, false, true);
      // While this is set, DrawingProjection answers with the projection size chosen for the
      // screen; prints and frames drawn aside take theirs from the viewport.
      mDrawingScreen = true;
      ++mFramesDrawn;
      mLayers.Draw(*this, frame);
      mDrawingScreen = false;
      glFlush();
      if (readBack) ReadBack(*readBack, mScreenSize.X, mScreenSize.Y);
    }
  }
  // Reached past the last frame, whether or not something was drawn. The callback runs while the
  // timers are still going, and Stop follows it.
  if (frame > mFrameCount) {
    if (OnFinishAnimate) OnFinishAnimate();
    Stop();
  }
}

bool TVexSlideShow::ReadScreen(TBitmap32& bitmap) {
  if (!mScreenFbo || !MakeCurrent()) return false;
  glBindFramebuffer(GL_FRAMEBUFFER, mScreenFbo);
  ReadBack(bitmap, mScreenSize.X, mScreenSize.Y);
  // A print in progress gets its own buffer back as the drawing target.
  if (mBuffer) glBindFramebuffer(GL_FRAMEBUFFER, mBuffer);
  return !bitmap.Empty();
}

// Goes back to the print buffer during a print and to the screen buffer otherwise. The viewport
// has to change with it, because DrawingProjection can read the projection from it.
void TVexSlideShow::BindCurrentTarget() {
  if (mBuffer) {
    glBindFramebuffer(GL_FRAMEBUFFER, mBuffer);
    glViewport(0, 0, mBufferSize.X, mBufferSize.Y);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, mScreenFbo);
    glViewport(mScreenViewport.Left, mScreenViewport.Top, mScreenViewport.Right, mScreenViewport.Bottom);
  }
}

namespace {

// A framebuffer of one colour buffer of the size, bound; false when OpenGL refused a part of it
// or it is incomplete (what it made is still named, for the caller to free).
bool MakeColorTarget(TPoint size, GLuint& fbo, GLuint& color) {
  DrainGlErrors();
  glGenRenderbuffers(1, &color);
  glBindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, size.X, size.Y);
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  return glGetError() == GL_NO_ERROR && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool TVexSlideShow::DrawFrameAside(TPoint size, int frame) {
  DropFrameAside();
  if (size.X <= 0 || size.Y <= 0 || !MakeCurrent()) return false;
  if (mRasterOnProcessor) {
    // The processor path has the frame finished on return, with the requested size serving as both
    // viewport and projection.
    RasterFrame(mAsideRaster, size, TRect(0, 0, size.X, size.Y), size, TRect(0, 0, size.X, size.Y), frame);
    if (mAsideRaster.Empty()) return false;
    mAsideSize = size;
    return true;
  }
  GLuint fbo = 0, color = 0;
  const bool made = MakeColorTarget(size, fbo, color);
  // Stored before the result is looked at, so that DropFrameAside can delete what was made of an
  // incomplete target.
  mAsideFbo = fbo;
  mAsideColor = color;
  mAsideSize = size;
  if (!made) {
    DropFrameAside();
    BindCurrentTarget();
    return false;
  }
  glViewport(0, 0, size.X, size.Y);
  const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
  // A scissor left on would limit both the clearing and the layers to its box; it is turned on
  // again afterwards.
  glDisable(GL_SCISSOR_TEST);
  glClear(GL_COLOR_BUFFER_BIT);
  ++mFramesDrawn;
  mLayers.Draw(*this, frame);
  // Sent to the renderer's threads, not waited for.
  glFlush();
  if (scissor) glEnable(GL_SCISSOR_TEST);
  BindCurrentTarget();
  return true;
}

bool TVexSlideShow::TakeFrameAside(TBitmap32& bitmap) {
  if (!FrameAsidePending()) return false;
  if (mRasterOnProcessor) {
    bitmap = std::move(mAsideRaster);
    // A moved-from bitmap is replaced by a fresh, empty one, so the frame is handed over once.
    mAsideRaster = TBitmap32();
    mAsideSize = {};
    return !bitmap.Empty();
  }
  if (!mAsideFbo || !MakeCurrent()) {
    DropFrameAside();
    return false;
  }
  // Reading waits here for the drawing that DrawFrameAside merely started. The buffer is then
  // deleted and the usual target bound again.
  glBindFramebuffer(GL_FRAMEBUFFER, mAsideFbo);
  ReadBack(bitmap, mAsideSize.X, mAsideSize.Y);
  DropFrameAside();
  BindCurrentTarget();
  return !bitmap.Empty();
}

void TVexSlideShow::DropFrameAside() {
  mAsideRaster = TBitmap32();
  mAsideSize = {};
  if (!mAsideFbo && !mAsideColor) return;
  if (MakeCurrent()) {
    const GLuint fbo = mAsideFbo, color = mAsideColor;
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // Deleting the bound framebuffer would leave binding 0 in force, so the print or screen buffer
    // takes its place first.
    if (GLuint(bound) == fbo) glBindFramebuffer(GL_FRAMEBUFFER, mBuffer ? mBuffer : mScreenFbo);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
  }
  mAsideFbo = mAsideColor = 0;
}

bool TVexSlideShow::BeginPrint(TPoint size) {
  EndPrint();
  if (size.X <= 0 || size.Y <= 0 || !MakeCurrent()) return false;
  if (mRasterOnProcessor) {
    // On the processor a print needs no buffer, just its size and a flag that PrintFrame32 and
    // EndPrint check first.
    mScreenRect = mScreenViewport;
    mBufferSize = size;
    mPrintingOnProcessor = true;
    return true;
  }
  GLuint fbo = 0, color = 0;
  const bool made = MakeColorTarget(size, fbo, color);
  mBuffer = fbo;
  mBufferColor = color;
  if (!made) {
    // EndPrint sets the viewport from this rectangle, so it must be filled in before the failure
    // is cleaned up.
    mScreenRect = mScreenViewport;
    EndPrint();
    return false;
  }
  mScreenRect = mScreenViewport;
  mBufferSize = size;
  glViewport(0, 0, size.X, size.Y);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  return true;
}

void TVexSlideShow::PrintFrame32(TBitmap32& bitmap, int frame, const TRect& scissor) {
  if (mPrintingOnProcessor) {
    // The scissor counts rows from the bottom, as OpenGL does.
    const int h = mBufferSize.Y;
    const TRect clip =
        IntersectRect(TRect(scissor.Left, h - scissor.Top - scissor.Height(), scissor.Right, h - scissor.Top),
                      TRect(0, 0, mBufferSize.X, h));
    RasterFrame(bitmap, mBufferSize, TRect(0, 0, mBufferSize.X, h), mBufferSize, clip, frame);
    return;
  }
  if (!mBuffer || !MakeCurrent()) return;
  glBindFramebuffer(GL_FRAMEBUFFER, mBuffer);
  glViewport(0, 0, mBufferSize.X, mBufferSize.Y);
  // Cleared before the scissor is turned on, so the page outside it shows the clear colour.
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(scissor.Left, scissor.Top, scissor.Width(), scissor.Height());
  ++mFramesDrawn;
  mLayers.Draw(*this, frame);
  glFinish();
  glDisable(GL_SCISSOR_TEST);
  ReadBack(bitmap, mBufferSize.X, mBufferSize.Y);
}

void TVexSlideShow::PrintFrame(QImage& bitmap, int frame, const TRect& scissor) {
  // The image passed in just states the wanted format; a new one of the print's size replaces it.
  // Outside a print, or with another format, it is left untouched.
  if (!Printing() || bitmap.format() != QImage::Format_RGB888) return;
  TBitmap32 frame32;
  PrintFrame32(frame32, frame, scissor);
  if (frame32.Empty()) return;
  bitmap = QImage(frame32.Width(), frame32.Height(), QImage::Format_RGB888);
  for (int y = 0; y < frame32.Height(); ++y) {
    const TColor32* src = frame32.ScanLine(y);
    uchar* dst = bitmap.scanLine(y);
    for (int x = 0; x < frame32.Width(); ++x) {
      dst[3 * x] = src[x].R();
      dst[3 * x + 1] = src[x].G();
      dst[3 * x + 2] = src[x].B();
    }
  }
}

void TVexSlideShow::EndPrint() {
  if (mPrintingOnProcessor) {
    mPrintingOnProcessor = false;
    mBufferSize = {};
    return;
  }
  // Without a print there is nothing to undo, which lets BeginPrint and Release call this freely.
  if (!mBuffer && !mBufferColor) return;
  if (MakeCurrent()) {
    const GLuint fbo = mBuffer, color = mBufferColor;
    glBindFramebuffer(GL_FRAMEBUFFER, mScreenFbo);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    // The viewport saved by BeginPrint applies again now that the screen buffer is bound.
    const TRect& v = mScreenRect;
    glViewport(v.Left, v.Top, v.Right, v.Bottom);
  }
  mBuffer = mBufferColor = 0;
  mBufferSize = {};
}

void TVexSlideShow::Play(float fps) {
  mFPS = fps;
  mCurrentFrame = 0;
  mTimerRender.stop();
  mTimerParams.stop();
  // Whole milliseconds, cut off: 30 frames a second give 33. A rate of zero or less gives one
  // frame a second, and rates above 1000 are held at 1 ms, so the later division by the period is
  // never by zero.
  mFramePeriodMs = std::max(1, fps > 0 ? Trunc(1000.0 / double(fps)) : 1000);
  mPlayStartMs = mClock.NowMs();
  mTimerRender.start(kRenderIntervalMs);
  mTimerParams.start(mFramePeriodMs);
  mPlayning = true;
}

void TVexSlideShow::Stop() {
  mTimerRender.stop();
  mTimerParams.stop();
  mPlayning = false;
}

TVexSlideShowColor TVexSlideShow::ClearColor() const { return mClearColor; }

void TVexSlideShow::SetClearColor(const TVexSlideShowColor& c) {
  mClearColor = c;
  // Without a context the colour is just remembered, and Init applies it.
  if (MakeCurrent()) glClearColor(c.R, c.G, c.B, c.A);
}

TPoint TVexSlideShow::DrawingProjection() const {
  if (mDrawingScreen && mProjectionSize.X > 0 && mProjectionSize.Y > 0) return mProjectionSize;
  // The viewport always starts at 0, 0 here: its width and height are the projection's.
  GLint viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_VIEWPORT, viewport);
  return {viewport[2] - viewport[0], viewport[3] - viewport[1]};
}

TRect TVexSlideShow::Viewport() const {
  return Printing() ? TRect(0, 0, mBufferSize.X, mBufferSize.Y) : mScreenViewport;
}

void TVexSlideShow::SetViewport(const TRect& r) {
  // Kept even when no context exists yet, for Init to apply.
  mScreenViewport = r;
  if (!MakeCurrent()) return;
  if (EnsureScreenBuffer(r.Left + r.Right, r.Top + r.Bottom)) glBindFramebuffer(GL_FRAMEBUFFER, mScreenFbo);
  if (!mBuffer) glViewport(r.Left, r.Top, r.Right, r.Bottom);
}

void RenderTimerProc(TVexSlideShow& show) {
  if (show.OnRender) show.OnRender();
}

void FrameTimerProc(TVexSlideShow& show) {
  const int64_t elapsed = show.mClock.NowMs() - show.mPlayStartMs;
  const int before = show.mCurrentFrame;
  // The frame follows from the time since Play, not from counting ticks, so a late tick skips
  // frames instead of slowing the show. At 25 frames a second the period is 40 ms, and 1000 ms
  // give frame 25. A clock that steps back before the start gives frame 0.
  show.mCurrentFrame = int(std::max<int64_t>(0, elapsed) / show.mFramePeriodMs);
  // Several ticks can fall within one frame, so listeners hear of changes alone.
  if (show.mCurrentFrame != before && show.OnFrameAdvanced) show.OnFrameAdvanced();
}
