#pragma once
// A block of outline text (font, height, style, scale, skew, rotation, line spacing and
// alignment) laid out line by line in a rectangle and turned into glyph contours through the
// platform's text outliner, with the fitting of the text to a box and of its owner to the text.

#include <QString>
#include <QStringList>

#include "platform/gfx/TextOutliner.h"
#include "vexengine/VexGraphic.h"
#include "vexengine/VexPolygon.h"

enum class TVexTextHAlign { tah_Left, tah_Center, tah_Right };
using enum TVexTextHAlign;
enum class TVexTextVAlign { tav_Top, tav_Center, tav_Bottom };
using enum TVexTextVAlign;

struct TFontStyles {
  bool Bold = false;
  bool Italic = false;
  friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

class TVexText : public TVexGraphic {
  VEX_CLASS(TVexText)
 public:
  static constexpr float kMaxHeight = 10000;

  const QString& Font() const { return mFont; }
  void SetFont(const QString& value);
  float Height() const { return mHeight; }
  // Clamped to 0..10000.
  void SetHeight(float value);
  TFontStyles Style() const { return mStyle; }
  void SetStyle(TFontStyles value);
  TFloatPoint Scale() const { return mScale; }
  // Each coordinate clamped to 0..100.
  void SetScale(TFloatPoint value);
  TFloatPoint Skew() const { return mSkew; }
  // Each coordinate clamped to 0..1.
  void SetSkew(TFloatPoint value);
  float Angle() const { return mAngle; }
  // Brought into 0 <= angle < 360.
  void SetAngle(float value);
  float LineOffset() const { return mLineOffset; }
  // Clamped to -1..1.
  void SetLineOffset(float value);
  TVexTextHAlign HAlign() const { return mHAlign; }
  void SetHAlign(TVexTextHAlign value);
  TVexTextVAlign VAlign() const { return mVAlign; }
  void SetVAlign(TVexTextVAlign value);
  const QString& Text() const { return mText; }
  void SetText(const QString& value);
  // The text's lines; every measurement and drawing works on them.
  const QStringList& Strings() const { return mStrings; }

  // The block from the first line's top to the last line's bottom; (0, 0) without lines.
  void CallSize(float& W, float& H, bool Scaled) const;
  // Appends the glyph contours of every line laid out in Rect, one contour per outline. A
  // reversed Rect mirrors (right left of left) or inverts (bottom above top) the glyphs.
  void DrawPolygon(TPolygon32& Polygon, const TFloatRect& Rect) const;
  // Font heights for a box, written directly (no journal, no owner fitting).
  void AdaptiveFontWidth(float Width, float Height);
  void AdaptiveFontHeight(float Width, float Height);
  void AdaptiveFont(float Width, float Height, bool Prop);
  // Fits the text to Rect (the height, and the scale without Prop, written directly) and
  // returns the rectangle it then takes, centred in Rect.
  TFloatRect AdaptiveRect(const TFloatRect& Rect, bool Prop);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexText() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  virtual void ChangeFont(const QString& Value, const QString& OldValue);
  virtual void ChangeHeight(float Value, float OldValue);
  virtual void ChangeStyle(TFontStyles Value, TFontStyles OldValue);
  virtual void ChangeScale(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeSkew(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeAngle(float Value, float OldValue);
  virtual void ChangeLineOffset(float Value, float OldValue);
  virtual void ChangeHAlign(TVexTextHAlign Value, TVexTextHAlign OldValue);
  virtual void ChangeVAlign(TVexTextVAlign Value, TVexTextVAlign OldValue);
  virtual void ChangeText(const QString& Value, const QString& OldValue);

  QString mFont;
  float mHeight = 10;
  TFontStyles mStyle;
  TFloatPoint mScale{1, 1};
  TFloatPoint mSkew{0, 0};
  float mAngle = 0;
  float mLineOffset = 0.3f;
  TVexTextHAlign mHAlign = tah_Left;
  TVexTextVAlign mVAlign = tav_Top;
  QString mText;
  QStringList mStrings;

 private:
  struct LineBox {
    float Left, Top, Right, Bottom;
    float Width() const { return Right - Left; }
  };
  gfx::FontSpec Spec() const;
  gfx::TextOutliner Outliner(bool Scaled) const;
  LineBox Measure(const gfx::TextOutliner& Outliner, const QString& Line) const;
  // The owner's anchor at the corner matching the alignment, and its Client fitted to the text.
  void FitOwner();
  // The journalled write of a text property, the owner fitted in the same note when Fit.
  template <class V, class Store>
  void TextWrite(const VexKeyName& Name, const V& Value, const V& OldValue, bool Fit, Store&& store);
};

namespace vex::text {
// The lines of a text as a string list splits it: at CR LF, CR and LF, no line after a final
// break, none for an empty text.
QStringList SplitLines(const QString& Text);
// Start-up step 14: TVexText.
void registerClasses();
}  // namespace vex::text
