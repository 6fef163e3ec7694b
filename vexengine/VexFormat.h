#pragma once
// Page and print formats: small journalled settings objects, the units and dots per inch, the
// page size, and for printing the device, paper, grid, margins and border. They draw nothing
// and have no visibility or soft delete.

#include <QString>

#include "vexengine/VexGraphic.h"

// What a document view offers its formats: the page size slot a size change calls.
class IVexPageSizeSink {
 public:
  virtual ~IVexPageSizeSink() = default;
  virtual void PageSizeChanged(TFloatPoint Size) = 0;
};

class TVexFormat : public TVexObject4 {
  VEX_CLASS(TVexFormat)
 public:
  TVexUnits Units() const { return mUnits; }
  void SetUnits(TVexUnits value);
  float Dpi() const { return mDpi; }
  void SetDpi(float value);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFormat() = default;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeUnits(TVexUnits Value, TVexUnits OldValue);
  virtual void ChangeDpi(float Value, float OldValue);

  TVexUnits mUnits = u_Px;
  float mDpi = 96;
};

class TVexFormatPage : public TVexFormat {
  VEX_CLASS(TVexFormatPage)
 public:
  const QString& FormatName() const { return mFormatName; }
  void SetFormatName(const QString& value);
  TFloatPoint Size() const { return mSize; }
  // Each side clamped to 0 .. 10000.
  void SetSize(TFloatPoint value);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFormatPage() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeFormatName(const QString& Value, const QString& OldValue);
  // Also hands the size to an owning view, inside the same bracket.
  virtual void ChangeSize(TFloatPoint Value, TFloatPoint OldValue);

  QString mFormatName;
  TFloatPoint mSize{800, 600};
};

class TVexFormatPrint : public TVexFormatPage {
  VEX_CLASS(TVexFormatPrint)
 public:
  const QString& ProducerName() const { return mProducerName; }
  void SetProducerName(const QString& value);
  const QString& ModelName() const { return mModelName; }
  void SetModelName(const QString& value);
  TFloatPoint PaperSize() const { return mPaperSize; }
  void SetPaperSize(TFloatPoint value);
  TFloatPoint GridSize() const { return mGridSize; }
  void SetGridSize(TFloatPoint value);
  TFloatRect Margin() const { return mMargin; }
  void SetMargin(const TFloatRect& value);
  TFloatPoint Border() const { return mBorder; }
  void SetBorder(TFloatPoint value);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexFormatPrint() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeProducerName(const QString& Value, const QString& OldValue);
  virtual void ChangeModelName(const QString& Value, const QString& OldValue);
  virtual void ChangePaperSize(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeGridSize(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeMargin(const TFloatRect& Value, const TFloatRect& OldValue);
  virtual void ChangeBorder(TFloatPoint Value, TFloatPoint OldValue);

  QString mProducerName;
  QString mModelName;
  TFloatPoint mPaperSize{210, 297};
  TFloatPoint mGridSize{0, 0};
  TFloatRect mMargin{5, 5, 5, 5};
  TFloatPoint mBorder{1, 1};
};

namespace vex::format {
// Start-up step 12: TVexFormat, TVexFormatPage, TVexFormatPrint.
void registerClasses();
}  // namespace vex::format
