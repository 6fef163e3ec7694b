#pragma once
// Two-colour gradient in 23 shapes: a 256-colour ramp (bent by shift and rotation) painted into
// a small fixed-size pattern, then stretched over the destination.

#include <array>
#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/GradientPattern.h"

constexpr int kGradientStyleCount = gfx::kGradientPatternCount;

using TGR32_GradientShift = int8_t;     // -100..100
using TGR32_GradientRotation = int8_t;  // -100..100

class TGR32_Gradient {
 public:
  TGR32_Gradient();
  virtual ~TGR32_Gradient() = default;
  TGR32_Gradient(const TGR32_Gradient&) = delete;
  TGR32_Gradient& operator=(const TGR32_Gradient&) = delete;

  // Takes the six settings through the setters; the pattern bitmap stays as it is.
  virtual void Assign(const TGR32_Gradient& source);

  TColor32 Color1() const { return FColor1; }
  TColor32 Color2() const { return FColor2; }
  TGR32_GradientStyle Style() const { return FStyle; }
  TGR32_GradientShift Shift() const { return FShift; }
  TGR32_GradientRotation Rotation() const { return FRotation; }
  bool Reverse() const { return FReverse; }
  const TBitmap32& Bitmap() const { return FBitmap; }

  void SetColor1(TColor32 v);
  void SetColor2(TColor32 v);
  void SetStyle(TGR32_GradientStyle v);
  void SetShift(int32_t v);     // limited to -100..100
  void SetRotation(int32_t v);  // limited to -100..100
  void SetReverse(bool v);

  // The colour table of the current settings (every entry opaque).
  TGradientTable ColorTable() const;
  // Paints the pattern bitmap for the current settings.
  void Draw();
  // Draw(), then dest becomes rect's size (Right + |Left| by Bottom + |Top|) covered by the
  // pattern stretched nearest-neighbour, copied opaquely.
  void Draw(TBitmap32& dest, const TRect& rect);

 protected:
  // Called by the setters on every real change; each only stores its field.
  virtual void StoreColor1(TColor32 v) { FColor1 = v; }
  virtual void StoreColor2(TColor32 v) { FColor2 = v; }
  virtual void StoreStyle(TGR32_GradientStyle v) { FStyle = v; }
  virtual void StoreShift(TGR32_GradientShift v) { FShift = v; }
  virtual void StoreRotation(TGR32_GradientRotation v) { FRotation = v; }
  virtual void StoreReverse(bool v) { FReverse = v; }

  TColor32 FColor1;
  TColor32 FColor2;
  TGR32_GradientStyle FStyle = gsLinearV;
  TGR32_GradientShift FShift = 0;
  TGR32_GradientRotation FRotation = 0;
  bool FReverse = false;
  TBitmap32 FBitmap;
};
