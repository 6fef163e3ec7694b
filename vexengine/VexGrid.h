#pragma once
// Snapping for interactive transforms: a rectangular grid that pulls edges, points and whole
// rectangles onto its lines within a magnet distance (and paints itself as stippled lines over
// its page), and an angle snap onto multiples of a step. Neither is journalled, and a page does
// not store its grids.

#include "vexengine/VexGraphic.h"

class TVexGridRect : public TVexGraphic {
  VEX_CLASS(TVexGridRect)
 public:
  static constexpr float kLimit = 10000;
  // An edge never snaps onto a line this close to the opposite edge.
  static constexpr float kMinExtent = 10;

  bool Center() const { return mCenter; }
  void SetCenter(bool value);
  TFloatPoint Size() const { return OrigToDesign(mSize); }
  // Each coordinate clamped to 1..10000 design units.
  void SetSize(TFloatPoint value);
  TFloatPoint Offset() const { return mOffset; }
  float Magnet() const { return OrigToDesign(mMagnet); }
  void SetMagnet(float value);
  float Transparent() const { return mTransparent; }
  // Clamped to 0.2..0.8.
  void SetTransparent(float value);

  // The point with each coordinate on its nearest line when within the magnet.
  TFloatPoint Align(TFloatPoint Point) const;
  // The rectangle snapped for a drag of handle Corner (1..9, 5 the move); Prop keeps its
  // proportions.
  TFloatRect Align(const TFloatRect& Rect, int Corner, bool Prop) const;
  // Offset from the owner's Client: the part not covered by whole cells split on both sides.
  void CalcOffset();

  void Paint(TBitmap32& Buffer, TVexPaintFlag Flag) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGridRect() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void ChangeVisible(bool Value, bool OldValue) override;
  void ChangeEnable(bool Value, bool OldValue) override;
  virtual void ChangeCenter(bool Value, bool OldValue);
  virtual void ChangeSize(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeMagnet(float Value, float OldValue);
  virtual void ChangeTransparent(float Value, float OldValue);

  bool mCenter = true;
  TFloatPoint mSize{100, 100};
  TFloatPoint mOffset{0, 0};
  float mMagnet = 10;
  float mTransparent = 0.6f;

 private:
  // The line nearest to v on an axis with that size and offset; v itself without lines.
  static float Nearest(float v, float size, float offset);
};

class TVexGridAngle : public TVexGraphic {
  VEX_CLASS(TVexGridAngle)
 public:
  float Step() const { return mStep; }
  void SetStep(float value);
  float Noise() const { return mNoise; }
  void SetNoise(float value);
  // The multiple a x Step (a = 0 .. floor(360 / Step)) strictly within Noise of Value, the
  // smallest when several are; else Value.
  float Align(float Value) const;

  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGridAngle() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeStep(float Value, float OldValue);
  virtual void ChangeNoise(float Value, float OldValue);

  float mStep = 90;
  float mNoise = 5;
};

namespace vex::grid {
// Start-up step 15: TVexGridRect, TVexGridAngle.
void registerClasses();
}  // namespace vex::grid
