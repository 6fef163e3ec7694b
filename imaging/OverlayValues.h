#pragma once
// What the text and image overlay layers store alike: places and sizes as fractions of a
// canvas, so a set saved on one canvas comes back in proportion on another, and stored values
// checked before they become places, sizes or colours.

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>

#include "foundation/FieldTable.h"
#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

namespace overlay {

// A canvas side that can divide: anything below 1 counts as 1.
inline double CanvasSide(int32_t v) { return v >= 1 ? double(v) : 1.0; }

// The pixels the layers of one set may hold together on a canvas: sixteen canvases, a canvas
// counted as at least four megapixels. Real sets (a few watermarks and captions, each at most
// the canvas) stay far below it; a broken or hostile set of layers stops there instead of
// taking gigabytes.
inline int64_t LayerPixelBudget(TPoint canvas) {
  const int64_t area = int64_t(std::max(canvas.X, 0)) * int64_t(std::max(canvas.Y, 0));
  return 16 * std::max<int64_t>(area, 4'000'000);
}

// The most layers one set may name. A real set has a few watermarks and captions; each layer is
// found by name among the set's elements, so an unbounded count would make reading a long
// hostile text take time in proportion to its square.
inline constexpr int64_t kMaxSetLayers = 1000;

// The pixels a bitmap holds.
inline int64_t Pixels(const TBitmap32& b) { return int64_t(b.Width()) * b.Height(); }

// Whether n more pixels fit what is left of a budget (none given: no bound).
inline bool Fits(const int64_t* budget, int64_t n) { return !budget || n <= *budget; }

// Takes n pixels from a budget; false (nothing taken) when they do not fit.
inline bool Take(int64_t* budget, int64_t n) {
  if (!Fits(budget, n)) return false;
  if (budget) *budget -= n;
  return true;
}

// Runs one layer's load. Running out of memory (a broken or hostile file) refuses the layer
// like one over the budget: nothing is thrown, and Clear frees what the layer holds.
template <class Load, class Clear>
bool LoadOrRefuse(Load load, Clear clear) {
  bool loaded = false;
  try {
    loaded = load();
  } catch (const std::exception&) {
    loaded = false;
  }
  if (!loaded) clear();
  return loaded;
}

// The context of one layer's save or load.
struct TCanvas {
  TPoint Size;  // the canvas the layer is saved on or loaded onto
  // Loading: the canvas the layer was saved on (from the file), the stored bitmap width, and
  // whether the stored size fits the bitmap cap.
  double OldWidth = 1, OldHeight = 1;
  double BitmapWidth = 0;
  bool SizeAllowed = true;
  // Loading: what is left of the set's pixel budget (none: no bound), and whether the layer
  // asked for more.
  int64_t* PixelBudget = nullptr;
  bool OverBudget = false;
};

// Reads the child Tag of Root through the layer's table. A missing element reads as one
// without values (every default), never as another element.
template <class L>
void LoadElement(const TFieldTable<L, TCanvas>& table, L& layer, TProjectFile& pf, TElementDocXML* root,
                 const QString& tag, TCanvas& canvas) {
  const TElementDocXML none;
  const TElementDocXML* found = pf.GetElementXML(tag, root);
  table.Load(layer, pf, found ? found : &none, canvas);
}

// A stored double that is not a finite number takes the default, so no value from a file
// becomes an infinite place or size.
inline double ReadFinite(const TProjectFile& pf, const TElementDocXML* e, const QString& tag, double def) {
  const double v = pf.ReadDouble(e, tag, def);
  return std::isfinite(v) ? v : def;
}

// A coordinate on a canvas, bounded so a hostile value cannot become an unbounded place.
inline float Place(double v) { return float(std::clamp(v, -1e6, 1e6)); }

// The place, stored as "L", "T", "R", "B": fractions of the canvas, written in single
// precision. Missing sides read as (0.1, 0.1, 0.2, 0.2) of the canvas. A place is not copied
// from layer to layer.
template <class L>
void AddPlace(TFieldTable<L, TCanvas>& table) {
  const auto side = [&table](const char* tag, float TFloatRect::*s, bool across, double def) {
    table
        .Property(
            tag, [s](const L& l) { return double(l.Location().*s); },
            [s](L& l, double v) {
              TFloatRect r = l.Location();
              r.*s = float(v);
              l.SetLocation(r);
            },
            def,
            TFieldCodec<double, TCanvas>{
                [across](TProjectFile& pf, const TElementDocXML* e, const QString& t, const double& d, TCanvas& c) {
                  return double(Place(ReadFinite(pf, e, t, d) * (across ? c.Size.X : c.Size.Y)));
                },
                [across](TProjectFile& pf, TElementDocXML* e, const QString& t, const double& v, const TCanvas& c) {
                  pf.WriteDouble(e, t, double(float(v) / float(CanvasSide(across ? c.Size.X : c.Size.Y))));
                }})
        .NotCopied();
  };
  side("L", &TFloatRect::Left, true, 0.1);
  side("T", &TFloatRect::Top, false, 0.1);
  side("R", &TFloatRect::Right, true, 0.2);
  side("B", &TFloatRect::Bottom, false, 0.2);
}

// "W" and "H": the bitmap's size as fractions of the canvas, written only (the text layer
// sizes itself to its text).
template <class L>
void AddWrittenSize(TFieldTable<L, TCanvas>& table) {
  for (const bool across : {true, false})
    table.Computed(
        across ? "W" : "H",
        [across](const L& l, TProjectFile& pf, TElementDocXML* e, const QString& t, const TCanvas& c) {
          const TBitmap32& b = l.Bitmap();
          pf.WriteDouble(e, t, across ? b.Width() / CanvasSide(c.Size.X) : b.Height() / CanvasSide(c.Size.Y));
        },
        nullptr);
}

// A constant written for the reader of the set ("Type", a count), never read into the layer.
template <class L>
void AddConstant(TFieldTable<L, TCanvas>& table, const char* tag, int64_t value) {
  table.Computed(
      tag,
      [value](const L&, TProjectFile& pf, TElementDocXML* e, const QString& t, const TCanvas&) {
        pf.WriteInteger(e, t, value);
      },
      nullptr);
}

// The bitmap's master alpha; a stored value outside 0..255 is held at the nearer end.
template <class L>
void AddMasterAlpha(TFieldTable<L, TCanvas>& table, const char* tag) {
  table.Property(
      tag, [](const L& l) { return int32_t(l.Bitmap().MasterAlpha); },
      [](L& l, int32_t v) { l.Bitmap().MasterAlpha = uint8_t(v); }, int32_t(255), fields::Int32In<TCanvas>(0, 255));
}

}  // namespace overlay
