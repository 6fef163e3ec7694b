#pragma once
// Graphic geometry: the location box (1), the border and margin bands that give the position
// and client boxes (2), and the rotation angle with the ten corner points of each box and an
// anchor corner that stays put while the box changes (3). Fields hold stored units; every
// property reads and writes design units (stored value times the design scale).
//
// Rotation sense: positive angles turn counter-clockwise on screen, as TAffineTransformation
// does; RotatePoint is then the inverse map into a graphic's own axes.

#include <array>

#include "vexengine/VexGraphic.h"

// 0 top-left, 1 top-middle, 2 top-right, 3 middle-left, 4 centre, 5 middle-right,
// 6 bottom-left, 7 bottom-middle, 8 bottom-right, 9 the rotation handle above 1.
using TVexGraphicCorner = std::array<TFloatPoint, 10>;

class TVexGraphic1 : public TVexGraphic {
  VEX_CLASS(TVexGraphic1)
 public:
  static constexpr float kLimit = 10000;

  // The stored Location a saved note gives, as loading reads it (before anything is made of it).
  static TFloatRect StoredLocationOf(const TVexXmlNote* Note);

  TFloatRect Location() const { return OrigToDesign(mLocation); }
  // Clamped to -10000 .. 10000 in stored units; a bitwise-equal box changes nothing.
  void SetLocation(const TFloatRect& value);
  TFloatPoint LocationSize() const;
  void SetLocationSize(TFloatPoint value);
  float LocationWidth() const { return LocationSize().X; }
  void SetLocationWidth(float value);
  float LocationHeight() const { return LocationSize().Y; }
  void SetLocationHeight(float value);
  // (width / height, height / width), each 1 when its divisor is 0.
  TFloatPoint LocationProp() const;

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

  // Helpers of the rectangle properties.
  static TFloatPoint SizeOf(const TFloatRect& r) { return TFloatPoint{r.Right - r.Left, r.Bottom - r.Top}; }
  static TFloatPoint PropOf(const TFloatRect& r);
  // The four values are bitwise the same.
  static bool SameRect(const TFloatRect& a, const TFloatRect& b);
  // Moves Position to (0, 0) and the other boxes with it.
  static void LocalPosition(TFloatRect& Position);
  static void LocalPosition(TFloatRect& Position, TFloatRect& Client);
  static void LocalPosition(TFloatRect& Position, TFloatRect& Location, TFloatRect& Client);
  static void LocalLocation(TFloatRect& Location);
  static void LocalLocation(TFloatRect& Location, TFloatRect& Client);

 protected:
  TVexGraphic1() = default;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  bool PrintSize(TFloatPoint& Size) const override;
  // Value and OldValue in stored units.
  virtual void ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue);
  // Journals (Value, OldValue) when Journal is set, stores Value, and closes its bracket with
  // level 2 when the rounded size changed, else 0.
  void StoreLocation(const TFloatRect& Value, const TFloatRect& OldValue, bool Journal);
  // A stored-units box through the clamp and the comparison into ChangeLocation.
  void WriteStoredLocation(TFloatRect stored);

  TFloatRect mLocation{0, 0, 100, 100};
};

class TVexGraphic2 : public TVexGraphic1 {
  VEX_CLASS(TVexGraphic2)
 public:
  TFloatRect Border() const { return OrigToDesign(mBorder); }
  void SetBorder(const TFloatRect& value);
  bool BorderEnable() const { return mBorderEnable; }
  void SetBorderEnable(bool value);
  TFloatRect Margin() const { return OrigToDesign(mMargin); }
  void SetMargin(const TFloatRect& value);
  bool MarginEnable() const { return mMarginEnable; }
  void SetMarginEnable(bool value);

  TFloatRect Position() const { return OrigToDesign(StoredPosition()); }
  void SetPosition(const TFloatRect& value);
  TFloatPoint PositionSize() const { return SizeOf(Position()); }
  void SetPositionSize(TFloatPoint value);
  float PositionWidth() const { return PositionSize().X; }
  void SetPositionWidth(float value);
  float PositionHeight() const { return PositionSize().Y; }
  void SetPositionHeight(float value);
  TFloatPoint PositionProp() const { return PropOf(Position()); }

  TFloatRect Client() const { return OrigToDesign(StoredClient()); }
  void SetClient(const TFloatRect& value);
  TFloatPoint ClientSize() const { return SizeOf(Client()); }
  void SetClientSize(TFloatPoint value);
  float ClientWidth() const { return ClientSize().X; }
  void SetClientWidth(float value);
  float ClientHeight() const { return ClientSize().Y; }
  void SetClientHeight(float value);
  TFloatPoint ClientProp() const { return PropOf(Client()); }

  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGraphic2() = default;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  bool PrintSize(TFloatPoint& Size) const override;
  // Not journalled: bracket, store, level 2.
  virtual void ChangeBorder(const TFloatRect& Value, const TFloatRect& OldValue);
  virtual void ChangeBorderEnable(bool Value, bool OldValue);
  virtual void ChangeMargin(const TFloatRect& Value, const TFloatRect& OldValue);
  virtual void ChangeMarginEnable(bool Value, bool OldValue);

  TFloatRect StoredPosition() const;
  TFloatRect StoredClient() const;

  TFloatRect mBorder{0, 0, 0, 0};
  bool mBorderEnable = true;
  TFloatRect mMargin{0, 0, 0, 0};
  bool mMarginEnable = true;
};

class TVexGraphic3 : public TVexGraphic2 {
  VEX_CLASS(TVexGraphic3)
 public:
  float Angle() const { return mAngle; }
  // Normalised into 0 <= angle < 360 first.
  virtual void SetAngle(float value);
  TFloatPoint CornerAligned() const { return mCornerAligned; }
  void SetCornerAligned(TFloatPoint value) { mCornerAligned = value; }
  int CornerAlign() const { return mCornerAlign; }
  // Anchors the position corner of that index where it is now; -1 for none.
  void SetCornerAlign(int value);
  const TVexGraphicCorner& CornerLocation() const { return mCornerLocation; }
  const TVexGraphicCorner& CornerPosition() const { return mCornerPosition; }
  TFloatPoint CornerPoint(int Index) const;
  // The smallest boxes holding points 0 to 8 of each set.
  TFloatRect BoundLocation() const;
  TFloatRect BoundPosition() const;

  virtual void CalcCorners();
  virtual void UpdateCorners();

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGraphic3() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeAngle(float Value, float OldValue);
  void ChangeLocation(const TFloatRect& Value, const TFloatRect& OldValue) override;
  void ChangeBorder(const TFloatRect& Value, const TFloatRect& OldValue) override;
  void ChangeBorderEnable(bool Value, bool OldValue) override;
  void ChangeMargin(const TFloatRect& Value, const TFloatRect& OldValue) override;
  void ChangeMarginEnable(bool Value, bool OldValue) override;

  float mAngle = 0;
  TVexGraphicCorner mCornerLocation{};
  TVexGraphicCorner mCornerPosition{};
  TFloatPoint mCornerAligned{0, 0};
  int mCornerAlign = -1;

 private:
  // Runs a band change and then keeps the corners (and the anchor) in step.
  template <class F>
  void WithCorners(F&& change);
  // Set while the anchor moves the box inside a location change: that change journals the
  // final box once.
  bool mAnchorWrite = false;
};

namespace vex::graphicex {
// Start-up step 3: TVexGraphic1, TVexGraphic2, TVexGraphic3.
void registerClasses();
}  // namespace vex::graphicex
