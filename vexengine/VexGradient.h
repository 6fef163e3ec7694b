#pragma once
// The multi-stop gradient: colour stops spread over a 256-entry table, one of 23 small patterns
// painted from it, turned about its centre and stretched over the buffer; and the gradient that
// takes its settings from a preset file.

#include <QString>

#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/GradientPattern.h"
#include "vexengine/VexObjectEx.h"
#include "vexengine/VexValue.h"

// The engine stores the style by its number in this order.
using TVexGradientStyle = TGR32_GradientStyle;

class TVexGradientData : public TVexObject6 {
  VEX_CLASS(TVexGradientData)
 public:
  const TArrayOfColor32& Colors() const { return mColors; }
  // Always journalled, even with an equal list.
  void SetColors(const TArrayOfColor32& value);
  TVexGradientStyle Style() const { return mStyle; }
  void SetStyle(TVexGradientStyle value);
  float Shift() const { return mShift; }
  void SetShift(float value);
  float Angle() const { return mAngle; }
  void SetAngle(float value);
  bool Reverse() const { return mReverse; }
  void SetReverse(bool value);

  // Back to no stops and the defaults: one update, one undo step.
  void Empty();
  // Appended directly (no journal, no update): transparent black, or an opaque colour.
  int AddColor();
  int AddColor(uint8_t R, uint8_t G, uint8_t B);
  // Out-of-range indices remove the first or the last stop.
  void RemoveColor(int Id);
  void Draw(TBitmap32& Buffer);

  // The 256 colours of the current stops and settings.
  TGradientTable ColorTable() const;
  static TGradientTable ColorTable(const TArrayOfColor32& Stops, float Shift);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGradientData() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  virtual void ChangeColors(const TArrayOfColor32& Value, const TArrayOfColor32& OldValue);
  virtual void ChangeStyle(TVexGradientStyle Value, TVexGradientStyle OldValue);
  virtual void ChangeShift(float Value, float OldValue);
  virtual void ChangeAngle(float Value, float OldValue);
  virtual void ChangeReverse(bool Value, bool OldValue);

  TArrayOfColor32 mColors;
  TVexGradientStyle mStyle = TVexGradientStyle::gsLinearH;
  float mShift = 1;
  float mAngle = 0;
  bool mReverse = false;
};

class TVexGradient : public TVexGradientData {
  VEX_CLASS(TVexGradient)
 public:
  const QString& FileName() const { return mFileName; }
  // A value without a file name part counts as empty; a new name loads the preset.
  void SetFileName(const QString& value);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGradient() = default;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeFileName(const QString& Value, const QString& OldValue);

  QString mFileName;
};

namespace vex::gradient {
// Start-up step 10: TVexGradientData, TVexGradient.
void registerClasses();
}  // namespace vex::gradient
