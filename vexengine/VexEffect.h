/*
 * Declares a base effect and six concrete ones that differ in the parameters they carry. An owner
 * asks CalcBorder for the room an effect needs and then calls Apply with the buffer and a
 * rectangle passed by reference, so what one effect adds can be seen by the next one given the
 * same rectangle. Sizes are kept in stored units or as fractions, chosen by one flag in the base
 * class, and the shared helpers StoreSize, LoadSize and ReadSize translate them. Setters for most
 * parameters are paired with a protected virtual Change method that receives both the new and the
 * old value.
 */
#pragma once
// Layer effects: each tells its owner how much room it needs around the content (CalcBorder)
// and paints itself into the owner's buffer (Apply), reporting the rectangle that now holds
// content. In relative mode (Persent) sizes are fractions of the buffer's shorter side, the
// effect paints inside the buffer and asks for no room.

#include "vexengine/VexGraphic.h"
#include "vexengine/VexImage.h"

// Works as the base of the other effects and is itself a registered class. The constructor is
// protected and the defaults belong in the virtual Construct, because a C++ constructor cannot
// reach the overrides of a derived class.
class TVexEffect : public TVexGraphic {
  VEX_CLASS(TVexEffect)
 public:
  bool Persent() const { return mPersent; }
  void SetPersent(bool value);
  // The content rectangle after this effect, given the one before it.
  virtual TFloatRect CalcBorder(TVexObject* Target, const TFloatRect& Border);
  // Paints into Buffer around or inside Rect and grows Rect by what it drew outside.
  virtual void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect);

  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexEffect() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  // Gets the old value as well as the new one, like the other Change methods. None of the effects
  // declared below overrides it, so whatever a switch of mode does to an effect happens in this
  // base method.
  virtual void ChangePersent(bool Value, bool OldValue);
  // A size as stored: a fraction (0..1) in relative mode, else clamped to Lo..Hi design units.
  float StoreSize(float Value, float Lo, float Hi) const;
  // The way out for a size that went in through StoreSize. In relative mode the fraction is
  // returned untouched, so a caller has to look at Persent() before treating the result as design
  // units.
  float ReadSize(float Field) const { return mPersent ? Field : OrigToDesign(Field); }
  // A stored size read from a file, with the same limits and no conversion.
  float LoadSize(float Value, float Lo, float Hi) const;

  // Decides how the size fields of the derived classes are understood. A stored 0.5 is half of the
  // shorter side when this is true and 0.5 stored units when it is false, so neither the flag nor
  // a size means anything without the other.
  bool mPersent = false;
};

// Carries one colour and a separate size for each of the four sides.
class TVexEffectConture : public TVexEffect {
  VEX_CLASS(TVexEffectConture)
 public:
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 value);
  // Returned by value: to change one side, read the whole rectangle, edit the copy and hand it
  // back to SetSize.
  TFloatRect Size() const;
  void SetSize(const TFloatRect& value);

  TFloatRect CalcBorder(TVexObject* Target, const TFloatRect& Border) override;
  void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexEffectConture() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeColor(TColor32 Value, TColor32 OldValue);
  virtual void ChangeSize(const TFloatRect& Value, const TFloatRect& OldValue);

  TColor32 mColor{0xFFFFFFFF};
  // Four sizes, one per side, and not a position. Read as a rectangle, 2, 2, 2, 2 would enclose
  // nothing.
  TFloatRect mSize{2, 2, 2, 2};
};

enum class TVexEffectFrameMode { efm_Art, efm_Segment };
using enum TVexEffectFrameMode;

// Adds no data or behaviour to TVexImage, only a class identity of its own. That identity is what
// tells this child of the frame from the outer mask and the picture, which are plain TVexImage
// descendants too.
class TVexEffectFrameMaskInter : public TVexImage {
  VEX_CLASS(TVexEffectFrameMaskInter)
 protected:
  TVexEffectFrameMaskInter() = default;
};
class TVexEffectFrameMaskOuter : public TVexImage {
  VEX_CLASS(TVexEffectFrameMaskOuter)
 protected:
  TVexEffectFrameMaskOuter() = default;
};
class TVexEffectFrameImage : public TVexImage {
  VEX_CLASS(TVexEffectFrameImage)
 protected:
  TVexEffectFrameImage() = default;
};

// Combines three image children with a rectangle, a segment width and a transparency. It is the
// only effect here that overrides Destruct: the children are held by raw pointers, which release
// nothing by themselves.
class TVexEffectFrame : public TVexEffect {
  VEX_CLASS(TVexEffectFrame)
 public:
  TVexEffectFrameMode Mode() const { return mMode; }
  // Written directly: no journal, no update.
  void SetMode(TVexEffectFrameMode value) { mMode = value; }
  // Returned as stored, as is SegmentWidth below. Neither getter goes through ReadSize, so unlike
  // the sizes of the other effects they come out the same way in relative and absolute mode.
  TFloatRect ArtRect() const { return mArtRect; }
  void SetArtRect(const TFloatRect& value);
  float SegmentWidth() const { return mSegmentWidth; }
  void SetSegmentWidth(float value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float value);
  TVexEffectFrameMaskInter* MaskInter() const { return mMaskInter; }
  TVexEffectFrameMaskOuter* MaskOuter() const { return mMaskOuter; }
  TVexEffectFrameImage* Image() const { return mImage; }

  TFloatRect CalcBorder(TVexObject* Target, const TFloatRect& Border) override;
  void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexEffectFrame() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeArtRect(const TFloatRect& Value, const TFloatRect& OldValue);
  virtual void ChangeSegmentWidth(float Value, float OldValue);
  virtual void ChangeTransparent(float Value, float OldValue);

  TVexEffectFrameMode mMode = efm_Art;
  TFloatRect mArtRect{0, 0, 0, 0};
  float mSegmentWidth = 0;
  // This pointer and the two after it start as null, so they must not be used before Construct has
  // run.
  TVexEffectFrameMaskInter* mMaskInter = nullptr;
  TVexEffectFrameMaskOuter* mMaskOuter = nullptr;
  TVexEffectFrameImage* mImage = nullptr;
  float mTransparent = 0;
};

enum class TVexEffectShadowMode { esm_Soft, esm_Inner };
using enum TVexEffectShadowMode;

// Carries a mode, a colour, a smoothing size, an offset and a transparency. Smoothing and offset
// are lengths and depend on the relative mode; the transparency is a plain number in both modes.
class TVexEffectShadow : public TVexEffect {
  VEX_CLASS(TVexEffectShadow)
 public:
  TVexEffectShadowMode Mode() const { return mMode; }
  // Unlike the mode of the frame effect, this one has a Change method behind it, ChangeMode, which
  // is handed the old and the new mode.
  void SetMode(TVexEffectShadowMode value);
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 value);
  float Smooth() const { return ReadSize(mSmooth); }
  void SetSmooth(float value);
  TFloatPoint Offset() const;
  void SetOffset(TFloatPoint value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float value);

  TFloatRect CalcBorder(TVexObject* Target, const TFloatRect& Border) override;
  void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexEffectShadow() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeMode(TVexEffectShadowMode Value, TVexEffectShadowMode OldValue);
  virtual void ChangeColor(TColor32 Value, TColor32 OldValue);
  virtual void ChangeSmooth(float Value, float OldValue);
  virtual void ChangeOffset(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeTransparent(float Value, float OldValue);

  TVexEffectShadowMode mMode = esm_Soft;
  TColor32 mColor{0xFF000000};
  // Held in stored units, so in absolute mode Smooth() reports OrigToDesign(0.5) and not
  // necessarily 0.5.
  float mSmooth = 0.5f;
  TFloatPoint mOffset{2, 2};
  float mTransparent = 0;
};

// Takes the same colour, smoothing and transparency as the shadow but has neither an offset nor a
// mode.
class TVexEffectGlow : public TVexEffect {
  VEX_CLASS(TVexEffectGlow)
 public:
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 value);
  float Smooth() const { return ReadSize(mSmooth); }
  void SetSmooth(float value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float value);

  TFloatRect CalcBorder(TVexObject* Target, const TFloatRect& Border) override;
  void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexEffectGlow() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeColor(TColor32 Value, TColor32 OldValue);
  virtual void ChangeSmooth(float Value, float OldValue);
  virtual void ChangeTransparent(float Value, float OldValue);

  TColor32 mColor{0xFFFFFF00};
  float mSmooth = 2;
  float mTransparent = 0;
};

// Has three lengths, all read through ReadSize, and no colour. Each length has its own Change
// method, so they are changed one at a time.
class TVexEffectReflect : public TVexEffect {
  VEX_CLASS(TVexEffectReflect)
 public:
  float Offset() const { return ReadSize(mOffset); }
  void SetOffset(float value);
  float Depth() const { return ReadSize(mDepth); }
  void SetDepth(float value);
  float Smooth() const { return ReadSize(mSmooth); }
  void SetSmooth(float value);
  float Transparent() const { return mTransparent; }
  void SetTransparent(float value);

  TFloatRect CalcBorder(TVexObject* Target, const TFloatRect& Border) override;
  void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexEffectReflect() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeOffset(float Value, float OldValue);
  virtual void ChangeDepth(float Value, float OldValue);
  virtual void ChangeSmooth(float Value, float OldValue);
  virtual void ChangeTransparent(float Value, float OldValue);

  // Offset, depth and smoothing are in stored units, or fractions in relative mode; the getters do
  // the conversion, so code that reads the fields directly has to allow for the mode itself.
  float mOffset = 1;
  float mDepth = 2;
  float mSmooth = 0;
  float mTransparent = 0;
};

// Has no parameters of its own, so it adds nothing to undo, loading or saving. It overrides Apply
// but not CalcBorder, so the room it asks for is whatever the base class answers.
class TVexEffectBleed : public TVexEffect {
  VEX_CLASS(TVexEffectBleed)
 public:
  void Apply(TVexObject* Target, TBitmap32& Buffer, TFloatRect& Rect) override;

 protected:
  TVexEffectBleed() = default;
  void Construct() override;
};

namespace vex::effect {
// Start-up step 7: the seven effect classes (the frame's image classes are read as its children,
// never by name from a list).
void registerClasses();
}  // namespace vex::effect
