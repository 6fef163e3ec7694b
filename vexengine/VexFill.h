#pragma once
// The engine's paint: a solid colour, a gradient, a tiled texture or a picture, with an optional
// background colour and a transparency, painted over a buffer, into a rectangle or inside a
// polygon; rendered once per outermost cache bracket. The polygon fill can also fill a band
// grown along the polygon's outline.

#include <memory>

#include "platform/gfx/Bitmap32.h"
#include "vexengine/VexGradient.h"
#include "vexengine/VexGraphic.h"
#include "vexengine/VexImage.h"
#include "vexengine/VexPolygon.h"

enum class TVexFillMode { fm_Solid, fm_Gradient, fm_Texture, fm_Picture };
using enum TVexFillMode;
enum class TVexFillJoinStyle { fjs_Bevelled, fjs_Rounded, fjs_Mitered };
using enum TVexFillJoinStyle;
enum class TVexFillEndStyle { fes_Butt, fes_Squared, fes_Rounded, fes_Closed };
using enum TVexFillEndStyle;

class TVexFill : public TVexGraphic {
  VEX_CLASS(TVexFill)
 public:
  TVexFillMode Mode() const { return mMode; }
  void SetMode(TVexFillMode value);
  TColor32 Solid() const { return mSolid; }
  void SetSolid(TColor32 value);
  float Transparent() const { return mTransparent; }
  // Clamped to 0..1.
  void SetTransparent(float value);
  TVexGradient* Gradient() const { return mGradient; }
  TVexTexture* Texture() const { return mTexture; }
  TVexPicture* Picture() const { return mPicture; }
  TBitmap32* Cache() const { return mCache.get(); }
  // Neither stored nor journalled; set when its alpha is not 0.
  TColor32 BackColor() const { return mBackColor; }
  void SetBackColor(TColor32 value) { mBackColor = value; }

  void BeginCache(TBitmap32* Surface, const TRect& Rect) override;
  void EndCache() override;
  virtual void PrepareSurface(TBitmap32& Surface, const TRect& Rect);
  virtual void Draw(TBitmap32& Buffer);
  virtual void Draw(TBitmap32& Buffer, const TFloatRect& Rect);
  // The fill rendered over the whole buffer, as an unshifted pattern inside Polygon.
  virtual void DrawPolygon(TBitmap32& Buffer, TPolygon32& Polygon);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFill() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  virtual void ChangeMode(TVexFillMode Value, TVexFillMode OldValue);
  virtual void ChangeSolid(TColor32 Value, TColor32 OldValue);
  virtual void ChangeTransparent(float Value, float OldValue);
  // Fills shape with the cache of the open bracket (its master alpha applied).
  void FillWithCache(TBitmap32& Buffer, const gfx::PolyPolygon& Shape, gfx::FillRule Rule, bool Antialias);

  TVexFillMode mMode = fm_Solid;
  TColor32 mSolid{0xFFFFFFFF};
  TVexGradient* mGradient = nullptr;
  TVexTexture* mTexture = nullptr;
  TVexPicture* mPicture = nullptr;
  TColor32 mBackColor{0};
  float mTransparent = 0;
  std::unique_ptr<TBitmap32> mCache;
  // The cache with its master alpha folded into the pixels, made on the first polygon.
  std::unique_ptr<TBitmap32> mPattern;
};

class TVexFillPolygon : public TVexFill {
  VEX_CLASS(TVexFillPolygon)
 public:
  bool GrowEnable() const { return mGrowEnable; }
  void SetGrowEnable(bool value);
  float GrowWidth() const { return OrigToDesign(mGrowWidth); }
  // Clamped to 1..10000 design units.
  void SetGrowWidth(float value);
  TVexFillJoinStyle JoinStyle() const { return mJoinStyle; }
  void SetJoinStyle(TVexFillJoinStyle value);
  TVexFillEndStyle EndStyle() const { return mEndStyle; }
  void SetEndStyle(TVexFillEndStyle value);

  // With GrowEnable, Polygon is replaced by its grown outline (even-odd) before filling.
  void DrawPolygon(TBitmap32& Buffer, TPolygon32& Polygon) override;
  // The grown outline of every contour of Polygon, as the fill draws it.
  static TPolygon32 Grow(const TPolygon32& Polygon, float Width, TVexFillJoinStyle Join, TVexFillEndStyle End);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFillPolygon() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeGrowEnable(bool Value, bool OldValue);
  virtual void ChangeGrowWidth(float Value, float OldValue);
  virtual void ChangeJoinStyle(TVexFillJoinStyle Value, TVexFillJoinStyle OldValue);
  virtual void ChangeEndStyle(TVexFillEndStyle Value, TVexFillEndStyle OldValue);

  bool mGrowEnable = false;
  float mGrowWidth = 1;
  TVexFillJoinStyle mJoinStyle = fjs_Rounded;
  TVexFillEndStyle mEndStyle = fes_Closed;
};

namespace vex::fill {
gfx::JoinStyle ToJoin(TVexFillJoinStyle Join);
// Start-up step 11: TVexFill, TVexFillPolygon.
void registerClasses();
}  // namespace vex::fill
