#pragma once
// The colour effects of one photo: eight effect objects in a fixed painting order, their masks
// prepared for a picture size, painting onto a TBitmap32, and the effects string (escaped XML
// with the root "Settings") that the project stores for every image.

#include <QImage>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "foundation/FieldTable.h"
#include "foundation/ProjectFile.h"
#include "foundation/Xml.h"
#include "imaging/OverlaySet.h"
#include "imaging/PixelFilters.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"

// A small set of enumeration values (bits 0 to 31), like a Pascal set.
template <typename E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> items) {
    for (E e : items) FBits |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr TEnumSet& Include(E e) {
    FBits |= Bit(e);
    return *this;
  }
  constexpr TEnumSet& Exclude(E e) {
    FBits &= ~Bit(e);
    return *this;
  }
  constexpr uint32_t Bits() const { return FBits; }
  friend constexpr bool operator==(const TEnumSet&, const TEnumSet&) = default;

 private:
  static constexpr uint32_t Bit(E e) { return uint32_t(e) < 32 ? (1u << uint32_t(e)) : 0u; }
  uint32_t FBits = 0;
};

// For which picture of an animated slide an effect is painted (stored as 0, 1, 2).
enum TEffectState : uint8_t { esNoDynamic = 0, esPreDynamic = 1, esPostDynamic = 2 };
using TEffectStates = TEnumSet<TEffectState>;

enum TActiveEffect : uint8_t { aeCrop = 0, aeLayers = 1, aeBCSH = 2, aeEffects = 3 };
using TActiveEffects = TEnumSet<TActiveEffect>;

// Percent, 0 = unchanged.
struct TBCSValues {
  int32_t Brightness = 0;
  int32_t Contrast = 0;
  int32_t Saturation = 0;
  friend bool operator==(const TBCSValues&, const TBCSValues&) = default;
};

// Base of every effect. Each kind saves itself as an element named after its class.
class TImageEffect {
 public:
  TImageEffect();
  virtual ~TImageEffect();
  TImageEffect(const TImageEffect&) = delete;
  TImageEffect& operator=(const TImageEffect&) = delete;

  virtual QString ClassName() const = 0;
  // The base step disables the effect when there is no source; Enabled and Data are not
  // copied by it.
  virtual void CopyFrom(const TImageEffect* Effect);
  virtual void Init(TPoint ImageSize) = 0;
  virtual void OnPaint32(TBitmap32& Bitmap) = 0;
  virtual void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const = 0;
  virtual void LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement) = 0;

  QString Name;
  bool Enabled = false;
  TEffectState Data = esNoDynamic;

 protected:
  // "E" and "D", the first children of every kind's class element. Neither is copied: the
  // manager copies Enabled itself, and Data stays with the effect.
  static const TFieldTable<TImageEffect>& HeaderFields();
  // After the kind's fields were loaded or copied: a kind that keeps state made from its
  // values rebuilds it.
  virtual void FieldsChanged() {}
};

// An effect kind whose saved values are declared once, in Kind::Fields() (the header fields
// included first). Its class element holds those fields in that order; copying takes the
// kind's copied fields from another effect of the same kind.
template <class Kind>
class TTableEffect : public TImageEffect {
 public:
  void CopyFrom(const TImageEffect* Effect) override {
    TImageEffect::CopyFrom(Effect);
    if (const auto* src = dynamic_cast<const Kind*>(Effect)) {
      Kind::Fields().Copy(static_cast<Kind&>(*this), *src);
      FieldsChanged();
    }
  }
  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const override {
    Kind::Fields().Save(static_cast<const Kind&>(*this), XML, XML.AddElementXML(ClassName(), RootElement));
  }
  // A missing class element reads as nullptr, which makes the typed readers look among the
  // document root's children.
  void LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement) override {
    const TElementDocXML* e = RootElement ? XML.GetElementXML(ClassName(), RootElement) : nullptr;
    Kind::Fields().Load(static_cast<Kind&>(*this), XML, e);
    FieldsChanged();
  }
};

class TAutoLevelsEffect final : public TTableEffect<TAutoLevelsEffect> {
 public:
  static const TFieldTable<TAutoLevelsEffect>& Fields();
  TAutoLevelsEffect();
  QString ClassName() const override { return QStringLiteral("TAutoLevelsEffect"); }
  void CopyFrom(const TImageEffect* Effect) override;
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
};

class TBCSEffect final : public TTableEffect<TBCSEffect> {
 public:
  static const TFieldTable<TBCSEffect>& Fields();
  TBCSEffect();
  QString ClassName() const override { return QStringLiteral("TBCSEffect"); }
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;

  const TBCSValues& Values() const { return FValues; }
  // Stores the values and rebuilds the table; contrast and saturation are raised by 30 in the
  // table (not in the stored values) while AutoValues is set.
  void SetValues(const TBCSValues& Values);
  bool AutoValues() const { return FAutoValues; }
  // Does not rebuild the table: set it before the values.
  void SetAutoValues(bool Value) { FAutoValues = Value; }
  const TBCSCorrectLut& Lut() const { return FLut; }

 private:
  void FieldsChanged() override { SetValues(FValues); }

  TBCSCorrectLut FLut{};
  TBCSValues FValues;
  bool FAutoValues = false;
};

class THSLEffect final : public TTableEffect<THSLEffect> {
 public:
  static const TFieldTable<THSLEffect>& Fields();
  THSLEffect();
  QString ClassName() const override { return QStringLiteral("THSLEffect"); }
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;

  int32_t Hue = 0;
  int32_t Saturation = 0;
  int32_t Lightness = 0;
};

class TMosaicEffect final : public TTableEffect<TMosaicEffect> {
 public:
  static const TFieldTable<TMosaicEffect>& Fields();
  // The ranges the effects panel offers; values read from a string are kept inside them.
  static constexpr int32_t kMinCount = 20, kMaxCount = 4000;
  static constexpr int32_t kMinLineWidth = 0, kMaxLineWidth = 70;

  TMosaicEffect();
  QString ClassName() const override { return QStringLiteral("TMosaicEffect"); }
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;

  // Seam width in pixels for a picture of W x H: Round((W + H) / 2 * LineWidth / 4000).
  static int32_t SeamWidth(int32_t W, int32_t H, int32_t LineWidth);

  int32_t TypeCell = 2;  // 0 diamonds, 1 squares, 2 hexagons
  int32_t LineWidth = 10;
  int32_t CountElements = 1000;
};

class TVignetteEffect final : public TTableEffect<TVignetteEffect> {
 public:
  static const TFieldTable<TVignetteEffect>& Fields();
  TVignetteEffect();
  QString ClassName() const override { return QStringLiteral("TVignetteEffect"); }
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;

  QString MaskFile = QStringLiteral("0");
  TBitmap32 Mask;
  int32_t Opacity = 255;
  int32_t Scale = 100;
};

class TOldPhotoEffect final : public TTableEffect<TOldPhotoEffect> {
 public:
  static const TFieldTable<TOldPhotoEffect>& Fields();
  TOldPhotoEffect();
  QString ClassName() const override { return QStringLiteral("TOldPhotoEffect"); }
  void Init(TPoint ImageSize) override;
  void OnPaint32(TBitmap32& Bitmap) override;

  QString MaskFile = QStringLiteral("0");
  TBitmap32 Mask;
};

class TGrayScaleEffect final : public TTableEffect<TGrayScaleEffect> {
 public:
  static const TFieldTable<TGrayScaleEffect>& Fields();
  TGrayScaleEffect();
  QString ClassName() const override { return QStringLiteral("TGrayScaleEffect"); }
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
};

class TNegativeEffect final : public TTableEffect<TNegativeEffect> {
 public:
  static const TFieldTable<TNegativeEffect>& Fields();
  TNegativeEffect();
  QString ClassName() const override { return QStringLiteral("TNegativeEffect"); }
  void Init(TPoint) override {}
  void OnPaint32(TBitmap32& Bitmap) override;
};

// The mask file of the two mask effects: where the picture is read from. A stored path that
// does not exist but points into a "Vignette" or "OldPhoto" folder (a project made on another
// machine, "C:\...\Resources\Vignette\3.jpg") is looked for by folder and file name under this
// program folder's "Resources/". Anything else is returned as it stands.
QString ResolveEffectMaskFile(const QString& MaskFile);

class TEffectsManager {
 public:
  TEffectsManager();
  ~TEffectsManager();
  TEffectsManager(const TEffectsManager&) = delete;
  TEffectsManager& operator=(const TEffectsManager&) = delete;

  // The effect at Index, nullptr outside 0 .. EffectsCount() - 1.
  TImageEffect* GetEffect(int Index) const;
  int EffectsCount() const { return int(FEffects.size()); }
  // Index of the effect whose class name equals ClassName exactly; -1 when none.
  int FindEffect(const QString& ClassName) const;
  TImageEffect* FindEffectByName(const QString& ClassName) const;

  TActiveEffects IsActive() const;
  TVideoWaterMarksAndTexts& Layers() { return FLayers; }
  const TVideoWaterMarksAndTexts& Layers() const { return FLayers; }
  // The part of the bitmap that painting is limited to; (0, 0, 0, 0) is the whole bitmap.
  const TRect& EffectRect() const { return FEffectRect; }
  void SetEffectRect(const TRect& Value) { FEffectRect = Value; }

  // Lets every effect prepare for that picture size; false (nothing done) for an empty size.
  bool Prepare(TPoint ImageSize);
  // Paints the enabled effects in list order whose Data is in OnlyForData (all of them for the
  // empty set). True when at least one painted.
  bool OnPaint(TBitmap32& Bitmap32, TEffectStates OnlyForData, bool isOutput);
  // The same on any QImage: painted on a 32-bit copy, the result converted back to the image's
  // format. False on any failure.
  bool OnPaint(QImage& Bitmap, TEffectStates OnlyForData, bool isOutput);

  // Without a manager: every effect disabled, the overlay set emptied.
  void CopyFrom(const TEffectsManager* Manager);
  // Frees every effect; the list is empty afterwards.
  void Clear();

  void SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const;
  void LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement);
  // The effects string: empty when no effect is enabled.
  QString SaveToString() const;
  // Never fails: a string that is empty or not XML disables everything.
  void LoadFromString(const QString& Str);

 private:
  std::vector<std::unique_ptr<TImageEffect>> FEffects;
  TVideoWaterMarksAndTexts FLayers;
  TRect FEffectRect;
};
