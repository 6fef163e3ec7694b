#pragma once
// The caption: one text rendered from glyph outlines into a bitmap, with an optional contour
// around the letters, an optional hard drop shadow and a letter fill of one colour, a
// multi-colour gradient or a tiled texture. The bitmap is cut to the ink of the text plus
// contour and shadow, so callers draw first and then place the layer by w and h. A line longer
// than the largest bitmap is drawn as far as that bitmap reaches.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/FontStyles.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"
#include "platform/gfx/Polygon.h"
#include "platform/gfx/TextOutliner.h"

enum class TAlignH { aLeft, aRight, aCenter, aJustify };
enum class TAlignV { aBottom, aMiddle, aTop };
enum class TBackground { bgColor, bgGradient, bgTexture };

using TArrayOfColor32 = std::vector<TColor32>;

// The preset gradients: 11 rows of 5 colours, row r holding entries 5r to 5r+4.
inline constexpr int kGradientPresetRows = 11;
inline constexpr int kGradientPresetColours = 5;
extern const std::array<TColor32, kGradientPresetRows * kGradientPresetColours> GradientPresets;

// Stored values back to the enumerations; anything out of range gives the first value.
TAlignH AlignHFromInt(int v);
TAlignV AlignVFromInt(int v);
TBackground BackgroundFromInt(int v);

// The caption is a bitmap layer: Bitmap() holds the rendered caption, blended with its alpha
// when drawn; Location, Scaled, Cropped, Tag and Visible are the layer's.
class TstrLayer : public TBitmapLayer {
 public:
  static constexpr int kMaxFontHeight = 2000;

  TstrLayer();
  TstrLayer(const TstrLayer&) = delete;
  TstrLayer& operator=(const TstrLayer&) = delete;

  // A font height from any source (project, clipboard, a rescale) made drawable: 1..2000.
  static int ClampFontHeight(int height);

  // Renders CalcText from the fields into Bitmap and writes h and w. May store back a clamped
  // FontHeight and " " for an empty CalcText. With a gradient preset row in GradIndex, the
  // row's colours are copied into Gradcolors.
  void draw();
  // Whether the last draw cut the caption at the largest bitmap side (w is then that side).
  bool Clipped() const { return FClipped; }
  // Scales FontHeight so that the next draw gives a bitmap of about offeredh pixels height.
  // Does nothing while the bitmap has no height or for a height that is not a finite number.
  void offerh(double offeredh);

  // The font the caption renders with.
  gfx::FontSpec FontSpec() const;

  QString CalcText;                     // the text drawn (macros already expanded)
  QString OriginalText;                 // the caption as typed; carried for the callers
  int TextId = 0;                       // reserved
  TAlignH AlignHor = TAlignH::aLeft;    // used by callers to place the layer
  TAlignV AlignVer = TAlignV::aBottom;  // reserved
  QString FontName;
  int FontHeight = 16;  // pixels; base of the contour and shadow percentages
  TFontStyles style;
  int Spacing = 0;  // reserved
  int h = 0;        // rendered size, written by draw
  int w = 0;
  int Angle = 0;  // degrees, counter-clockwise
  float skewX = 0, skewY = 0;
  TBackground BackGround = TBackground::bgColor;
  TColor32 BackColor;
  int GradIndex = 0;  // preset row for bgGradient; -1 (or any other non-row) uses Gradcolors as they are
  int GradCount = 0;  // reserved
  TArrayOfColor32 Gradcolors;
  TBitmap32 texture;  // pattern of bgTexture, loaded by the caller
  QString TextureName;
  bool Iscontur = true;
  float cnThick = 5.0f;  // contour width in percent of FontHeight
  TColor32 CnColor;      // contour colour and the gradient's edge colour
  bool isshadow = true;
  int shug = 45;          // shadow direction in degrees: 0 right, 90 down
  float shLength = 4.0f;  // shadow offset in percent of FontHeight

 private:
  bool FClipped = false;
  // Whether the shadow can be made from the drawn caption's coverage (see draw).
  bool ShadowFollowsCaption(double cw) const;
  // The letters' pictures in the order they are merged: fill, the gradient's edge line, contour.
  struct TLetters {
    const gfx::PaintedShape* fill = nullptr;
    const gfx::PaintedShape* edge = nullptr;
    const gfx::PaintedShape* contour = nullptr;
    bool opaque = false;  // the fill's alpha is its coverage
    double contourWidth = 0;
  };
  // Letters and contour of outlines polys, added to batch.
  TLetters AddLetters(gfx::PaintBatch& batch, const gfx::PolyPolygon& polys, double cw) const;
};
