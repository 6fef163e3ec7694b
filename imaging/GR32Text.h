#pragma once
// A block of outline text: one or more lines, each aligned inside a rectangle, the whole block
// scaled, skewed, turned about the rectangle's centre, mirrored or upside down; the letters
// filled with a colour, a two-colour gradient or a tiled texture picture, with an optional
// contour and soft drop shadow. It also measures a text and adapts its font height or scale to
// a target size. The glyphs come from the one outline engine, gfx::TextOutliner.

#include <QString>
#include <QStringList>

#include "imaging/FontStyles.h"
#include "imaging/Gradient.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/TextOutliner.h"

enum TGR32_TextHAlign : uint8_t { tahLeft, tahCenter, tahRight };
enum TGR32_TextVAlign : uint8_t { tavTop, tavCenter, tavBottom };
enum TGR32_TextFillMode : uint8_t { tfmSolid, tfmGradient, tfmTexture };

// Stored ordinals back to the enumerations; anything out of range gives the default.
TGR32_TextHAlign TextHAlignFromInt(int64_t v, TGR32_TextHAlign fallback = tahCenter);
TGR32_TextVAlign TextVAlignFromInt(int64_t v, TGR32_TextVAlign fallback = tavCenter);
TGR32_TextFillMode TextFillModeFromInt(int64_t v, TGR32_TextFillMode fallback = tfmSolid);

// The font a new text starts with, and its height.
extern QString DefaultTextFontName;        // "Arial"
extern const float DefaultTextFontHeight;  // 10

class TGR32_Text {
 public:
  static constexpr float kMaxFontHeight = 2999;

  TGR32_Text();
  virtual ~TGR32_Text();
  TGR32_Text(const TGR32_Text&) = delete;
  TGR32_Text& operator=(const TGR32_Text&) = delete;

  // Takes every setting but FontScale and FontSkew; the font name goes through its setter, so
  // a missing font is substituted. Nothing happens for nullptr.
  virtual void Assign(const TGR32_Text* Source);

  const QString& FontName() const { return FFontName; }
  float FontHeight() const { return FFontHeight; }
  TFontStyles FontStyle() const { return FFontStyle; }
  TFloatPoint FontScale() const { return FFontScale; }
  TFloatPoint FontSkew() const { return FFontSkew; }
  float CoreAngle() const { return FCoreAngle; }
  TGR32_TextHAlign CoreHAlign() const { return FCoreHAlign; }
  TGR32_TextVAlign CoreVAlign() const { return FCoreVAlign; }
  TGR32_TextFillMode FillMode() const { return FFillMode; }
  TColor32 FillSolid() const { return FFillSolid; }
  TGR32_Gradient& FillGradient() { return FFillGradient; }
  const TGR32_Gradient& FillGradient() const { return FFillGradient; }
  TBitmap32& FillTexture() { return FFillTexture; }
  const TBitmap32& FillTexture() const { return FFillTexture; }
  const QString& FillTextureName() const { return FFillTextureName; }
  bool ContureEnable() const { return FContureEnable; }
  float ContureLength() const { return FContureLength; }
  TColor32 ContureColor() const { return FContureColor; }
  bool ShadowEnable() const { return FShadowEnable; }
  const QString& Text() const { return FText; }
  const QStringList& StringList() const { return FStringList; }

  // Each setter stores only a real change (for the points: when either coordinate differs).
  void SetFontName(const QString& Value);
  void SetFontHeight(float Value);  // at most 2999
  void SetFontStyle(TFontStyles Value);
  void SetFontScale(TFloatPoint Value);
  void SetFontSkew(TFloatPoint Value);
  void SetCoreAngle(float Value);
  void SetCoreHAlign(TGR32_TextHAlign Value);
  void SetCoreVAlign(TGR32_TextVAlign Value);
  void SetFillMode(TGR32_TextFillMode Value);
  void SetFillSolid(TColor32 Value);
  void SetContureEnable(bool Value);
  void SetContureLength(float Value);
  void SetContureColor(TColor32 Value);
  void SetShadowEnable(bool Value);
  void SetText(const QString& Value);
  void SetFillTextureName(const QString& Value);

  // W = the widest line's ink width, H = the block height (first line from the top of its ink,
  // each further line one line height plus its ink below the baseline). Scaled measures with
  // FontScale.
  void CallSize(float& W, float& H, bool Scaled) const;
  // CallSize plus the contour (when on) and one pixel.
  void FullSize(float& W, float& H, bool Scaled) const;
  // Clears Buffer and renders the block inside Rect (buffer coordinates). A rectangle whose
  // right edge lies left of its left edge mirrors the text; one upside down turns it over.
  void Draw(TBitmap32& Buffer, const TFloatRect& Rect);
  // FontHeight times Scale, rounded, with no upper limit. Ignored for a scale that is not a
  // finite number.
  void AdaptiveFontHeight(double Scale);
  // Fits the block to Rect by font height and scale; returns Rect when it fits, else the
  // block's size centred on Rect's centre.
  TFloatRect AdaptiveRect(const TFloatRect& Rect);

  // The font object of the settings: FontName at FontHeight rounded, with FontStyle.
  gfx::FontSpec FontSpec() const;

 protected:
  virtual void StoreFontName(const QString& Value);
  virtual void StoreFontHeight(float Value);
  virtual void StoreFontStyle(TFontStyles Value) { FFontStyle = Value; }
  virtual void StoreFontScale(TFloatPoint Value) { FFontScale = Value; }
  virtual void StoreFontSkew(TFloatPoint Value) { FFontSkew = Value; }
  virtual void StoreCoreAngle(float Value) { FCoreAngle = Value; }
  virtual void StoreCoreHAlign(TGR32_TextHAlign Value) { FCoreHAlign = Value; }
  virtual void StoreCoreVAlign(TGR32_TextVAlign Value) { FCoreVAlign = Value; }
  virtual void StoreFillMode(TGR32_TextFillMode Value) { FFillMode = Value; }
  virtual void StoreFillSolid(TColor32 Value) { FFillSolid = Value; }
  virtual void StoreContureEnable(bool Value) { FContureEnable = Value; }
  virtual void StoreContureLength(float Value) { FContureLength = Value; }
  virtual void StoreContureColor(TColor32 Value) { FContureColor = Value; }
  virtual void StoreShadowEnable(bool Value) { FShadowEnable = Value; }
  virtual void StoreText(const QString& Value);
  virtual void StoreFillTextureName(const QString& Value);

  QString FFontName;
  float FFontHeight = 0;
  TFontStyles FFontStyle;
  TFloatPoint FFontScale{1, 1};
  TFloatPoint FFontSkew{0, 0};
  float FCoreAngle = 0;
  TGR32_TextHAlign FCoreHAlign = tahCenter;
  TGR32_TextVAlign FCoreVAlign = tavCenter;
  TGR32_TextFillMode FFillMode = tfmSolid;
  TColor32 FFillSolid{0xFF000000};
  TGR32_Gradient FFillGradient;
  TBitmap32 FFillTexture;
  QString FFillTextureName;
  bool FContureEnable = false;
  float FContureLength = 3;
  TColor32 FContureColor{0xFFFFFFFF};
  bool FShadowEnable = false;
  QString FText;
  QStringList FStringList;

 private:
  // Block height of the lines with the given outliner and line height (CallSize's H); the
  // widest ink width goes to MaxWidth when asked for.
  double BlockHeight(const gfx::TextOutliner& Txt, const gfx::FontSpec& Font, double Lh,
                     double* MaxWidth = nullptr) const;
  // The pattern the letters are filled with, for a buffer of the given size.
  void MakeFillTile(const TBitmap32& Buffer, TBitmap32& Tile);
};
