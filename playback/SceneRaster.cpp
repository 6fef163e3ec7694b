#include "playback/SceneRaster.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/Bitmap32.h"
#include "playback/VexSlideShow.h"

namespace {

constexpr double kFixed = 4294967296.0;  // texel coordinates in 32.32 fixed point
constexpr double kPi = 3.14159265358979323846;

// A value that is affine in the target pixel (x, y): X0 + DX x + DY y.
struct TAffine {
  double X0 = 0, DX = 0, DY = 0;
  double At(double x, double y) const { return X0 + DX * x + DY * y; }
};

enum TSampling { smNearest, smLinear, smTrilinear };

// One layer made ready: for a target pixel, where it lies across the quad (A and B run 0..1)
// and which texel of level 0 it samples (U, V, texel centres at whole numbers).
struct TLayerJob {
  const TVexSlideShowTexture* Texture = nullptr;
  TAffine A, B, U, V;
  TAffine Z;  // the depth a turned quad reaches: the projection keeps -100 .. 1
  uint32_t Opacity = 255;
  TSampling Sampling = smLinear;
  int Level = 0, NextLevel = 0;  // the two mipmap levels mixed, and how much of the second (0..255)
  uint32_t LevelMix = 0;
  // Target pixels (rows top-down) where every sample is an opaque texel of the picture itself,
  // at full opacity: whatever lies under them is painted over. Empty for most layers.
  TRect Solid;
  TRect Hidden;  // the largest Solid of a later layer
};

// The 3 x 3 rotation the layer's glRotatef calls make (x, then y, then z, in degrees); under
// the orthographic projection only its upper 2 x 2 reaches the screen.
void RotationBlock(const TVexSlideShowVector3& angle, double m[3][2]) {
  const auto rad = [](float deg) { return double(deg) * kPi / 180; };
  const double cx = std::cos(rad(angle.X)), sx = std::sin(rad(angle.X));
  const double cy = std::cos(rad(angle.Y)), sy = std::sin(rad(angle.Y));
  const double cz = std::cos(rad(angle.Z)), sz = std::sin(rad(angle.Z));
  const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
  const double ry[3][3] = {{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}};
  const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
  double xy[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) xy[i][j] += rx[i][k] * ry[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 2; ++j) {
      m[i][j] = 0;
      for (int k = 0; k < 3; ++k) m[i][j] += xy[i][k] * rz[k][j];
    }
}

// For an upright layer: the pixels whose samples, at every level the layer mixes, reach only
// texels made of the picture's own opaque texels. A texel of level L spans 2^L of level 0, and a
// filter reads the next one too: within two of them (and a texel for the centre, a pixel for
// rounding) of the picture's edge a sample may take in the transparent margin.
TRect SolidArea(const TLayerJob& job) {
  const TRect none(0, 0, 0, 0);
  const TVexSlideShowTexture& texture = *job.Texture;
  if (job.Opacity != 255 || !texture.Opaque() || texture.Filters() == tfAnisotropy ||
      texture.Filters() == tfAnisotropyMipmap)
    return none;
  if (job.A.DY != 0 || job.B.DX != 0 || job.U.DX == 0 || job.V.DY == 0 || job.A.DX == 0 || job.B.DY == 0) return none;
  const int level = std::max(job.Level, job.NextLevel);
  if (level > 12) return none;
  const double texels = double(2 << level) + 1;
  // The pixels on the quad along each axis: where A (or B) runs within [0, 1).
  const auto extent = [](const TAffine& f, double slope, int& lo, int& hi) {
    const double a = (0 - f.X0) / slope, b = (1 - f.X0) / slope;
    lo = int(std::ceil(std::min(a, b)));
    hi = int(std::floor(std::max(a, b)));
  };
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  extent(job.A, job.A.DX, x0, x1);
  extent(job.B, job.B.DY, y0, y1);
  const int insetX = int(std::ceil(texels / std::abs(job.U.DX))) + 1;
  const int insetY = int(std::ceil(texels / std::abs(job.V.DY))) + 1;
  const TRect area(x0 + insetX, y0 + insetY, x1 - insetX, y1 - insetY);
  return area.IsEmpty() ? none : area;
}

bool PrepareLayer(const TVexSlideShowLayer& layer, int frame, const TSceneRasterView& view, int targetHeight,
                  TLayerJob& job) {
  const TVexSlideShowTexture* texture = layer.Texture;
  // A layer without a texture draws untextured white in OpenGL; the scene never makes one.
  if (!texture || !texture->KeepsPixels() || texture->Coverage() == tcNone) return false;
  const TBitmap32& base = texture->Level(0);
  if (base.Empty()) return false;
  const float opacity = layer.OpacityAt(frame);
  job.Opacity = uint32_t(std::clamp(int(std::nearbyint(double(opacity) * 255)), 0, 255));
  if (job.Opacity == 0) return false;
  const TFloatRect r = layer.LocationAt(frame);
  const double hw = (double(r.Right) - r.Left) / 2, hh = (double(r.Bottom) - r.Top) / 2;
  if (hw == 0 || hh == 0 || view.Viewport.Right <= 0 || view.Viewport.Bottom <= 0) return false;
  // Window rows count downwards, OpenGL's upwards.
  const double cx = r.Left + hw, cy = double(view.Projection.Y) - (r.Top + hh);
  double m[3][2];
  RotationBlock(layer.AngleAt(frame), m);
  const double det = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  if (std::abs(det) < 1e-12) return false;  // turned edge-on: nothing to see
  const double inv[2][2] = {{m[1][1] / det, -m[0][1] / det}, {-m[1][0] / det, m[0][0] / det}};
  const TFloatRect t = texture->Rect();
  const double sx = double(view.Projection.X) / view.Viewport.Right;
  const double sy = double(view.Projection.Y) / view.Viewport.Bottom;
  // Everything about a target pixel, from its centre: window, object, quad and texel places.
  struct TPlace {
    double A, B, U, V, Z;
  };
  const auto place = [&](double x, double y) {
    const double wx = x + 0.5, wy = double(targetHeight) - (y + 0.5);
    const double ox = (wx - view.Viewport.Left) * sx - cx, oy = (wy - view.Viewport.Top) * sy - cy;
    const double lx = inv[0][0] * ox + inv[0][1] * oy, ly = inv[1][0] * ox + inv[1][1] * oy;
    const double a = (lx + hw) / (2 * hw), b = (ly + hh) / (2 * hh);
    const double s = t.Left + a * (double(t.Right) - t.Left), tt = t.Bottom + b * (double(t.Top) - t.Bottom);
    return TPlace{a, b, s * base.Width() - 0.5, tt * base.Height() - 0.5, m[2][0] * lx + m[2][1] * ly};
  };
  const TPlace p0 = place(0, 0), px = place(1, 0), py = place(0, 1);
  job.Texture = texture;
  job.A = {p0.A, px.A - p0.A, py.A - p0.A};
  job.B = {p0.B, px.B - p0.B, py.B - p0.B};
  job.U = {p0.U, px.U - p0.U, py.U - p0.U};
  job.V = {p0.V, px.V - p0.V, py.V - p0.V};
  job.Z = {p0.Z, px.Z - p0.Z, py.Z - p0.Z};
  // Rounding in the chain above leaves a picture shown at its own size a hair off whole steps;
  // put back on them, it takes the copy without filtering, as OpenGL's exact arithmetic does.
  for (TAffine* f : {&job.U, &job.V})
    for (double* c : {&f->X0, &f->DX, &f->DY}) {
      const double whole = std::nearbyint(*c * 65536) / 65536;
      if (std::abs(*c - whole) < 1e-7) *c = whole;
    }
  // The level of detail OpenGL takes: log2 of the larger texel step along a pixel step.
  const double rho = std::max(std::hypot(job.U.DX, job.V.DX), std::hypot(job.U.DY, job.V.DY));
  const double lambda = rho > 0 ? std::log2(rho) : 0;
  const int last = texture->LevelCount() - 1;
  switch (texture->Filters()) {
    case tfNearest:
      job.Sampling = smNearest;
      break;
    case tfNearestMipmap:
      job.Sampling = smNearest;
      if (lambda > 0) job.Level = job.NextLevel = std::clamp(int(std::ceil(lambda + 0.5)) - 1, 0, last);
      break;
    case tfLinear:
    case tfAnisotropy:
      job.Sampling = smLinear;
      break;
    case tfLinearMipmap:
    case tfAnisotropyMipmap:
      job.Sampling = smLinear;
      if (lambda > 0) {
        const int lo = int(std::floor(lambda));
        job.Level = std::min(lo, last);
        job.NextLevel = std::min(lo + 1, last);
        job.LevelMix = uint32_t(std::clamp(int((lambda - lo) * 256), 0, 255));
        if (job.NextLevel != job.Level && job.LevelMix > 0) job.Sampling = smTrilinear;
      }
      break;
  }
  // Made here, before the bands share the texture.
  if (texture->Level(job.Level).Empty() || texture->Level(job.NextLevel).Empty()) return false;
  const TVexSlideShowVector3 angle = layer.AngleAt(frame);
  if (angle.X == 0 && angle.Y == 0 && angle.Z == 0) job.Solid = SolidArea(job);
  return true;
}

// a + (b - a) f / 256 for all four bytes at once, rounded.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t f) {
  const uint32_t g = 256 - f;
  const uint32_t rb = (((a & 0xFF00FFu) * g + (b & 0xFF00FFu) * f + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t ag = ((((a >> 8) & 0xFF00FFu) * g + ((b >> 8) & 0xFF00FFu) * f + 0x800080u)) & 0xFF00FF00u;
  return rb | ag;
}

// Source alpha over, as glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) on every channel,
// alpha included; the source's alpha is the texel's times the layer's opacity.
inline uint32_t Blend(uint32_t src, uint32_t dst, uint32_t opacity) {
  const uint32_t sa = ((src >> 24) * opacity + 127) / 255;
  if (sa == 0) return dst;
  if (sa == 255) return src | 0xFF000000u;
  const uint32_t da = 255 - sa;
  const auto mix = [&](int shift, uint32_t s) {
    return ((s * sa + ((dst >> shift) & 0xFF) * da + 127) / 255) << shift;
  };
  return mix(24, sa) | mix(16, (src >> 16) & 0xFF) | mix(8, (src >> 8) & 0xFF) | mix(0, src & 0xFF);
}

struct TLevelView {
  const TColor32* Bits;
  int W, H;
  explicit TLevelView(const TBitmap32& b) : Bits(b.Bits()), W(b.Width()), H(b.Height()) {}
  uint32_t At(int x, int y) const {
    return Bits[size_t(std::clamp(y, 0, H - 1)) * size_t(W) + size_t(std::clamp(x, 0, W - 1))].argb;
  }
  // Bilinear at texel coordinates in 32.32 fixed point (centres at whole numbers).
  uint32_t Linear(int64_t u, int64_t v) const {
    const int x = int(u >> 32), y = int(v >> 32);
    const uint32_t fx = uint32_t(u >> 24) & 0xFF, fy = uint32_t(v >> 24) & 0xFF;
    return Lerp(Lerp(At(x, y), At(x + 1, y), fx), Lerp(At(x, y + 1), At(x + 1, y + 1), fx), fy);
  }
  uint32_t Nearest(int64_t u, int64_t v) const {
    // Texel centres at whole numbers: the nearest is the floor of the place plus a half.
    return At(int((u + (int64_t(1) << 31)) >> 32), int((v + (int64_t(1) << 31)) >> 32));
  }
};

// The pixels of row y that lie on the quad and within the depth kept, within [from, to).
bool Span(const TLayerJob& job, int y, int from, int to, int& xs, int& xe) {
  double lo = from, hi = to;
  struct TBound {
    const TAffine* F;
    double Lo, Hi;
  };
  for (const TBound& bound : {TBound{&job.A, 0, 1}, TBound{&job.B, 0, 1}, TBound{&job.Z, -100, 1}}) {
    const TAffine* f = bound.F;
    const double f0 = f->X0 + f->DY * y;
    if (std::abs(f->DX) < 1e-15) {
      if (f0 < bound.Lo || f0 >= bound.Hi) return false;
      continue;
    }
    const double x1 = (bound.Lo - f0) / f->DX, x2 = (bound.Hi - f0) / f->DX;
    lo = std::max(lo, std::floor(std::min(x1, x2)) - 1);
    hi = std::min(hi, std::ceil(std::max(x1, x2)) + 1);
  }
  xs = int(std::max<double>(from, lo));
  xe = int(std::min<double>(to, hi));
  const auto inside = [&](int x) {
    const double a = job.A.At(x, y), b = job.B.At(x, y), z = job.Z.At(x, y);
    return a >= 0 && a < 1 && b >= 0 && b < 1 && z >= -100 && z <= 1;
  };
  while (xs < xe && !inside(xs)) ++xs;
  while (xe > xs && !inside(xe - 1)) --xe;
  return xs < xe;
}

// Draws [from, to) of the row's span [xs, xe): the texel places step from the span's start, so
// a part of a span gets the very pixels the whole span would.
void DrawRow(const TLayerJob& job, int y, int xs, int xe, int from, int to, TColor32* row) {
  const TVexSlideShowTexture& texture = *job.Texture;
  // In the texels of the first level sampled: (place + 0.5) / 2^level - 0.5.
  const double scale = std::ldexp(1.0, -job.Level);
  const double u0 = (job.U.At(xs, y) + 0.5) * scale - 0.5, v0 = (job.V.At(xs, y) + 0.5) * scale - 0.5;
  int64_t u = int64_t(std::llround(u0 * kFixed)), v = int64_t(std::llround(v0 * kFixed));
  const int64_t du = int64_t(std::llround(job.U.DX * scale * kFixed)),
                dv = int64_t(std::llround(job.V.DX * scale * kFixed));
  u += du * (from - xs);
  v += dv * (from - xs);
  xs = from;
  xe = to;
  uint32_t* out = reinterpret_cast<uint32_t*>(row);
  const TLevelView level(texture.Level(job.Level));
  if (job.Sampling == smLinear && job.Level == 0 && du == (int64_t(1) << 32) && dv == 0 &&
      ((u | v) & 0xFF000000ll) == 0) {
    // One texel a pixel, on the centres (a picture at its own size): no filtering to do.
    const int x0 = int(u >> 32), ty = int(v >> 32);
    if (x0 >= 0 && x0 + (xe - xs) <= level.W && ty >= 0 && ty < level.H) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(level.Bits) + size_t(ty) * size_t(level.W) + size_t(x0);
      if (texture.Coverage() == tcOpaque && job.Opacity == 255) {
        std::memcpy(out + xs, src, size_t(xe - xs) * 4);
      } else {
        for (int x = xs; x < xe; ++x) out[x] = Blend(src[x - xs], out[x], job.Opacity);
      }
      return;
    }
  }
  switch (job.Sampling) {
    case smNearest:
      for (int x = xs; x < xe; ++x, u += du, v += dv) out[x] = Blend(level.Nearest(u, v), out[x], job.Opacity);
      break;
    case smLinear: {
      // Linear along the row: when both ends sample inside the texture, so does every pixel
      // between, and no texel needs its place clamped.
      const int64_t ue = u + du * (xe - 1 - xs), ve = v + dv * (xe - 1 - xs);
      const auto inside = [&](int64_t a, int64_t b) {
        return (a >> 32) >= 0 && (a >> 32) + 1 < level.W && (b >> 32) >= 0 && (b >> 32) + 1 < level.H;
      };
      if (inside(u, v) && inside(ue, ve)) {
        const uint32_t* bits = reinterpret_cast<const uint32_t*>(level.Bits);
        const size_t stride = size_t(level.W);
        for (int x = xs; x < xe; ++x, u += du, v += dv) {
          const uint32_t* p = bits + size_t(v >> 32) * stride + size_t(u >> 32);
          const uint32_t fx = uint32_t(u >> 24) & 0xFF, fy = uint32_t(v >> 24) & 0xFF;
          const uint32_t texel = Lerp(Lerp(p[0], p[1], fx), Lerp(p[stride], p[stride + 1], fx), fy);
          out[x] = Blend(texel, out[x], job.Opacity);
        }
        break;
      }
      for (int x = xs; x < xe; ++x, u += du, v += dv) out[x] = Blend(level.Linear(u, v), out[x], job.Opacity);
      break;
    }
    case smTrilinear: {
      // The next level is half the size: its place is (place + 0.5) / 2 - 0.5.
      const TLevelView next(texture.Level(job.NextLevel));
      const int64_t half = int64_t(1) << 31;
      for (int x = xs; x < xe; ++x, u += du, v += dv) {
        const int64_t u1 = ((u + half) >> 1) - half, v1 = ((v + half) >> 1) - half;
        out[x] = Blend(Lerp(level.Linear(u, v), next.Linear(u1, v1), job.LevelMix), out[x], job.Opacity);
      }
      break;
    }
  }
}

}  // namespace

void RasterSceneLayers(const TVexSlideShowLayers& Layers, int Frame, const TSceneRasterView& View, TBitmap32& Target) {
  if (Target.Empty()) return;
  const int th = Target.Height();
  std::vector<TLayerJob> jobs;
  for (int i = 0; i < Layers.Count(); ++i) {
    TLayerJob job;
    if (PrepareLayer(*Layers[i], Frame, View, th, job)) jobs.push_back(job);
  }
  // Only the viewport is drawn into (its rows counted from the bottom).
  const TRect v = View.Viewport;
  const TRect area = IntersectRect(IntersectRect(View.Clip, Target.BoundsRect()),
                                   TRect(v.Left, th - v.Top - v.Bottom, v.Left + v.Right, th - v.Top));
  const auto clearRows = [&](int top, int bottom) {
    if (!View.ClearsTarget) return;
    const TColor32 clear(View.ClearColor);
    for (int y = top; y < bottom; ++y) std::fill(Target.ScanLine(y), Target.ScanLine(y) + Target.Width(), clear);
  };
  if (jobs.empty() || area.IsEmpty()) {
    clearRows(0, th);
    return;
  }
  clearRows(0, area.Top);
  clearRows(area.Bottom, th);
  if (View.SkipHidden) {
    // Each layer learns the largest area a later one paints opaque.
    TRect cover(0, 0, 0, 0);
    const auto size = [](const TRect& r) { return r.IsEmpty() ? int64_t(0) : int64_t(r.Width()) * r.Height(); };
    for (size_t i = jobs.size(); i-- > 0;) {
      jobs[i].Hidden = cover;
      if (size(jobs[i].Solid) > size(cover)) cover = jobs[i].Solid;
    }
  }
  std::atomic<int64_t> drawn{0};
  const auto band = [&](int top, int bottom) {
    clearRows(top, bottom);
    int64_t pixels = 0;
    for (int y = top; y < bottom; ++y)
      for (const TLayerJob& job : jobs) {
        int xs = 0, xe = 0;
        if (!Span(job, y, area.Left, area.Right, xs, xe)) continue;
        TColor32* row = Target.ScanLine(y);
        const TRect& h = job.Hidden;
        if (h.IsEmpty() || y < h.Top || y >= h.Bottom || h.Right <= xs || h.Left >= xe) {
          DrawRow(job, y, xs, xe, xs, xe, row);
          pixels += xe - xs;
          continue;
        }
        if (xs < h.Left) {
          DrawRow(job, y, xs, xe, xs, h.Left, row);
          pixels += h.Left - xs;
        }
        if (h.Right < xe) {
          DrawRow(job, y, xs, xe, h.Right, xe, row);
          pixels += xe - h.Right;
        }
      }
    if (View.Pixels) drawn += pixels;
  };
  // Rows are shared out, each band drawing every layer in order over its own rows.
  QThreadPool* pool = QThreadPool::globalInstance();
  const int64_t pixels = int64_t(area.Width()) * area.Height() * int64_t(jobs.size());
  int bands = int(std::min<int64_t>({8, std::max(1, QThread::idealThreadCount()), pixels / (1 << 18) + 1}));
  bands = std::min(bands, area.Height());
  if (bands <= 1 || !pool || pool->contains(QThread::currentThread())) {
    band(area.Top, area.Bottom);
    if (View.Pixels) *View.Pixels += drawn;
    return;
  }
  const auto rowOf = [&](int i) { return area.Top + int(int64_t(area.Height()) * i / bands); };
  QSemaphore done;
  for (int i = 1; i < bands; ++i)
    pool->start([&, i] {
      band(rowOf(i), rowOf(i + 1));
      done.release();
    });
  band(rowOf(0), rowOf(1));
  done.acquire(bands - 1);
  if (View.Pixels) *View.Pixels += drawn;
}
