#pragma once
// The animator's scene drawn on the processor: the same textured quads, placed, turned, faded
// and filtered as the animator's OpenGL draws them (linear filtering, mipmaps when shrunk,
// source-alpha blending), from the textures' own copies of their pixels. A software OpenGL
// samples the padded textures several times slower than this, so frames that are read back
// anyway (recording, printing) are drawn here when the animator is told so.

#include "platform/core/Types.h"

class TBitmap32;
class TVexSlideShowLayers;

struct TSceneRasterView {
  TPoint Projection;  // the size the layer rectangles are given in
  TRect Viewport;     // (x, y, width, height) in Target, with y from the bottom as OpenGL counts it
  TRect Clip;         // Target's pixels that may change (top-down, right and bottom exclusive)
  // Set: Target is filled with this colour first (by the drawing threads, row band by row band,
  // each while its rows are in its cache), and needs no clearing by the caller.
  bool ClearsTarget = false;
  uint32_t ClearColor = 0;
  // Set: a layer leaves the pixels a later layer paints opaque, for the same frame. Pixels
  // counts (when given) the pixels the layers drew, for tests and benchmarks.
  bool SkipHidden = false;
  int64_t* Pixels = nullptr;
};

// Draws every layer, index 0 first, over Target (cleared by the caller unless View clears it). Target keeps the
// layout of a read-back frame: rows top-down.
void RasterSceneLayers(const TVexSlideShowLayers& Layers, int Frame, const TSceneRasterView& View, TBitmap32& Target);
