/*
 * Applies a photo's colour effects to a bitmap and turns their settings into a string and back.
 * Each effect kind declares its saved values in a static field table that drives saving, loading
 * and copying, while its paint method hands the bitmap to a pixel filter. The manager owns one
 * object of each kind and walks them in list order, so that order is also the painting order.
 * Prepare has to run before painting for the current picture size, because the two mask effects
 * load and fit their masks there. Overlay layers are drawn last, and only for output.
 */
#include "imaging/Effects.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "foundation/BitmapUtils.h"
#include "foundation/PictureLoader.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"

namespace {

// These names serve twice: as subfolders of the program's Resources folder and as the folder names
// recognised in stored mask paths.
const QString kVignetteFolder = QStringLiteral("Vignette");
const QString kOldPhotoFolder = QStringLiteral("OldPhoto");

// The sum is formed in 64 bits, so it cannot overflow before it is clamped: 2147483640 + 30 gives
// 2147483647.
int32_t AddSaturated(int32_t a, int32_t b) { return fields::ClampToInt32(int64_t(a) + b); }

// "<program folder>Resources/<folder>/<name>".
QString MaskPath(const QString& folder, const QString& name) {
  return ProgramFolder() + QStringLiteral("Resources/") + folder + u'/' + name;
}

// A stored mask file value: one character n stands for "<folder>/n.jpg" of the program.
QString ExpandMaskFile(const QString& value, const QString& folder) {
  // Any single character counts, not only a digit: "3" in the Vignette folder becomes
  // ".../Resources/Vignette/3.jpg". Empty and longer values pass unchanged.
  if (value.size() == 1) return MaskPath(folder, value + QStringLiteral(".jpg"));
  return value;
}

// The mask file of a mask effect, its one-character form expanded on reading.
template <class Ctx>
TFieldCodec<QString, Ctx> MaskFileCodec(const QString& folder) {
  // Only reading expands the short form. Writing stores the value as it stands, so a mask loaded
  // from "3" is saved again as a full path, which ResolveEffectMaskFile can map back on another
  // machine.
  return fields::Codec<QString, Ctx>(
      [folder](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const QString& def) {
        return ExpandMaskFile(pf.ReadString(e, tag, def), folder);
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, const QString& v) { pf.WriteString(e, tag, v); });
}

}  // namespace

// An existing absolute file wins. Otherwise only the last two parts of the path matter:
// "D:/old/vignette/3.jpg" is tried as "3.jpg" in this program's Vignette folder. When nothing is
// found the input comes back unchanged, and the picture loader reports the failure.
QString ResolveEffectMaskFile(const QString& MaskFile) {
  if (MaskFile.isEmpty()) return MaskFile;
  const QString path = ToInternalSeparators(MaskFile);
  // A relative name is never looked for in whatever the current folder happens to be.
  if (QDir::isAbsolutePath(path) && QFileInfo(path).isFile()) return path;
  const QStringList parts = path.split(u'/');
  if (parts.size() < 2) return MaskFile;
  const QString& name = parts[parts.size() - 1];
  const QString& folder = parts[parts.size() - 2];
  // A path ending in a slash yields an empty name, and the dot names denote folders, so none of
  // them can name a picture.
  if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return MaskFile;
  for (const QString& known : {kVignetteFolder, kOldPhotoFolder}) {
    if (folder.compare(known, Qt::CaseInsensitive) != 0) continue;
    // The path is built with the program's own spelling of the folder, not the stored one, which
    // matters on a case-sensitive file system.
    const QString candidate = MaskPath(known, name);
    if (QFileInfo(candidate).isFile()) return candidate;
  }
  return MaskFile;
}

// ---------------------------------------------------------------------------------------------
// TImageEffect

TImageEffect::TImageEffect() : Name(QStringLiteral("Unkown")) {}
TImageEffect::~TImageEffect() = default;

void TImageEffect::CopyFrom(const TImageEffect* Effect) {
  if (!Effect) Enabled = false;
}

// Built once on first use and included at the head of each kind's table, so every class element
// starts with the same two fields. NotCopied applies to the field declared just before it.
const TFieldTable<TImageEffect>& TImageEffect::HeaderFields() {
  // Only the three known states; anything else is read as the default.
  static const TFieldTable<TImageEffect> table =
      TFieldTable<TImageEffect>()
          .Field("E", &TImageEffect::Enabled, false)
          .NotCopied()
          .Field("D", &TImageEffect::Data, esNoDynamic, fields::Enum<TEffectState>([](int64_t d) {
                   // The range is tested on the 64-bit number, before it is narrowed to the 8-bit
                   // enumeration; otherwise a stored 257 would turn into 1 and pass as a known
                   // state.
                   return (d >= esNoDynamic && d <= esPostDynamic) ? TEffectState(d) : esNoDynamic;
                 }))
          .NotCopied();
  return table;
}

// ---------------------------------------------------------------------------------------------
// The kinds

TAutoLevelsEffect::TAutoLevelsEffect() { Name = QStringLiteral("Авто-уровни"); }

const TFieldTable<TAutoLevelsEffect>& TAutoLevelsEffect::Fields() {
  static const TFieldTable<TAutoLevelsEffect> table = TFieldTable<TAutoLevelsEffect>().Include(HeaderFields());
  return table;
}

void TAutoLevelsEffect::CopyFrom(const TImageEffect* Effect) {
  TTableEffect::CopyFrom(Effect);
  // Unlike the other kinds, this one takes Enabled over from the source itself. Without a source
  // the base step has already switched it off.
  if (Effect) Enabled = Effect->Enabled;
}

void TAutoLevelsEffect::OnPaint32(TBitmap32& Bitmap) { AutoLevels(Bitmap, 0.4f); }

// Starts enabled, yet leaves the picture alone while all values are zero and AutoValues is off.
// SetValues runs here so that the table matches the values from the start.
TBCSEffect::TBCSEffect() {
  Name = QStringLiteral("BCSHEffect");
  Enabled = true;
  SetValues(TBCSValues{});
}

void TBCSEffect::SetValues(const TBCSValues& Values) {
  FValues = Values;
  // With AutoValues on, a contrast of 20 enters the table as 50 while FValues keeps 20. Repeated
  // calls therefore do not add up, and saving writes the unraised number.
  const int32_t raise = FAutoValues ? 30 : 0;
  BuildBCSLut(FLut, Values.Brightness, AddSaturated(Values.Contrast, raise), AddSaturated(Values.Saturation, raise));
}

const TFieldTable<TBCSEffect>& TBCSEffect::Fields() {
  // The table depends on AutoValues: FieldsChanged rebuilds it once both are in.
  static const TFieldTable<TBCSEffect> table =
      TFieldTable<TBCSEffect>()
          .Include(HeaderFields())
          .Property(
              "B", [](const TBCSEffect& e) { return e.FValues.Brightness; },
              [](TBCSEffect& e, int32_t v) { e.FValues.Brightness = v; }, int32_t(0))
          .Property(
              "C", [](const TBCSEffect& e) { return e.FValues.Contrast; },
              [](TBCSEffect& e, int32_t v) { e.FValues.Contrast = v; }, int32_t(0))
          .Property(
              "S", [](const TBCSEffect& e) { return e.FValues.Saturation; },
              [](TBCSEffect& e, int32_t v) { e.FValues.Saturation = v; }, int32_t(0))
          .Field("A", &TBCSEffect::FAutoValues, false);
  return table;
}

void TBCSEffect::OnPaint32(TBitmap32& Bitmap) {
  // AutoValues counts as a change of its own: with all three values at zero the table still holds
  // contrast and saturation raised by 30.
  if (FValues.Brightness != 0 || FValues.Contrast != 0 || FValues.Saturation != 0 || FAutoValues)
    ApplyBCSLut(Bitmap, FLut);
}

THSLEffect::THSLEffect() { Name = QStringLiteral("Цветовой тон"); }

// No range is applied on reading; the three numbers reach AdjustHSL as stored.
const TFieldTable<THSLEffect>& THSLEffect::Fields() {
  static const TFieldTable<THSLEffect> table = TFieldTable<THSLEffect>()
                                                   .Include(HeaderFields())
                                                   .Field("H", &THSLEffect::Hue, int32_t(0))
                                                   .Field("S", &THSLEffect::Saturation, int32_t(0))
                                                   .Field("L", &THSLEffect::Lightness, int32_t(0));
  return table;
}

void THSLEffect::OnPaint32(TBitmap32& Bitmap) { AdjustHSL(Bitmap, Hue, Saturation, Lightness); }

TMosaicEffect::TMosaicEffect() {
  Name = QStringLiteral("MosaicEffect");
  // A new object is enabled and has 1000 cells, so it paints until a load or a copy switches it
  // off.
  Enabled = true;
}

const TFieldTable<TMosaicEffect>& TMosaicEffect::Fields() {
  // A string is outside input: the cell count and the seam width stay inside what the effects
  // panel offers, so no stored value can ask for millions of cells or seams wider than cells.
  static const TFieldTable<TMosaicEffect> table =
      TFieldTable<TMosaicEffect>()
          .Include(HeaderFields())
          .Field("C", &TMosaicEffect::CountElements, int32_t(1000), fields::Int32In(kMinCount, kMaxCount))
          .Field("L", &TMosaicEffect::LineWidth, int32_t(10), fields::Int32In(kMinLineWidth, kMaxLineWidth))
          .Field("T", &TMosaicEffect::TypeCell, int32_t(0));
  return table;
}

// For 1920 x 1080 and a LineWidth of 10: 1500 * 10 / 4000 = 3.75, so 4 pixels. The seam grows with
// the picture and looks alike at preview and output size. Working in double keeps the sum and the
// product from overflowing.
int32_t TMosaicEffect::SeamWidth(int32_t W, int32_t H, int32_t LineWidth) {
  return Round((double(W) + double(H)) / 2 * LineWidth / 4000);
}

void TMosaicEffect::OnPaint32(TBitmap32& Bitmap) {
  // The lowest count the fields allow, 20, means no mosaic at all.
  if (CountElements <= 20) return;
  const int32_t width = SeamWidth(Bitmap.Width(), Bitmap.Height(), LineWidth);
  // TypeCell is not limited on reading, so an unknown number ends in the default branch and leaves
  // the picture as it was.
  switch (TypeCell) {
    case 0:
      Mosaic(Bitmap, CountElements, 45, width, false, true);
      break;  // diamonds
    case 1:
      Mosaic(Bitmap, CountElements, 0, width, false, true);
      break;  // squares
    case 2:
      Mosaic(Bitmap, CountElements, 0, width, true, true);
      break;  // hexagons
    default:
      break;
  }
}

TVignetteEffect::TVignetteEffect() { Name = QStringLiteral("Виньетирование"); }

const TFieldTable<TVignetteEffect>& TVignetteEffect::Fields() {
  // Opacity and Scale are read without a range; their limits are applied where they are used, in
  // OnPaint32 and Init.
  static const TFieldTable<TVignetteEffect> table =
      TFieldTable<TVignetteEffect>()
          .Include(HeaderFields())
          .Field("Op", &TVignetteEffect::Opacity, int32_t(255))
          .Field("Sc", &TVignetteEffect::Scale, int32_t(100))
          .Field("F", &TVignetteEffect::MaskFile, QStringLiteral("0"), MaskFileCodec<TNoFieldContext>(kVignetteFolder));
  return table;
}

// The picture is loaded into a local bitmap first, so a failed load cannot damage the mask already
// in place.
void TVignetteEffect::Init(TPoint ImageSize) {
  TBitmap32 picture;
  const QString error =
      LoadPictureToBitmap32(&picture, ResolveEffectMaskFile(MaskFile), nullptr, ImageSize.X, ImageSize.Y);
  if (!error.isEmpty() || picture.Empty()) return;  // the previous mask stays
  picture.Resampler = TResamplerType::rtLinear;
  if (!Mask.SetSize(ImageSize.X, ImageSize.Y)) return;
  Mask.Clear(clTransparent32);
  // Scales away from 100 % push the picture's edges out of the mask, both ways alike. The
  // growth is kept to a size the stretch can address.
  const double grow = std::fabs((double(Scale) - 100) / 100 * (double(ImageSize.X) + ImageSize.Y) / 2);
  const int32_t g = Round(std::min(grow, 1e6));
  // Scale 150 on 800 x 600 gives 0.5 * 700 = 350, so the picture is stretched over (-350, -350) to
  // (1150, 950) and only its middle lands in the mask. Scale 50 gives the same rectangle, and 100
  // fits exactly.
  DrawTo(picture, Mask, TRect(-g, -g, ImageSize.X + g, ImageSize.Y + g));
}

void TVignetteEffect::OnPaint32(TBitmap32& Bitmap) {
  // Clamping comes before the narrowing to 8 bits, where an opacity of 256 would wrap to 0.
  BlendByMask(Bitmap, Mask, Color32(0, 0, 0, uint8_t(std::clamp(Opacity, 0, 255))), true);
}

TOldPhotoEffect::TOldPhotoEffect() { Name = QStringLiteral("Старое кино"); }

const TFieldTable<TOldPhotoEffect>& TOldPhotoEffect::Fields() {
  static const TFieldTable<TOldPhotoEffect> table =
      TFieldTable<TOldPhotoEffect>()
          .Include(HeaderFields())
          .Field("F", &TOldPhotoEffect::MaskFile, QStringLiteral("0"), MaskFileCodec<TNoFieldContext>(kOldPhotoFolder));
  return table;
}

void TOldPhotoEffect::Init(TPoint ImageSize) {
  // A picture that cannot be read leaves the previous mask, which is still fitted to the size.
  LoadPictureToBitmap32(&Mask, ResolveEffectMaskFile(MaskFile), nullptr, ImageSize.X, ImageSize.Y);
  ResizeBitmap32(&Mask, ImageSize.X, ImageSize.Y, false, TResamplerType::rtDraft);
}

void TOldPhotoEffect::OnPaint32(TBitmap32& Bitmap) {
  // The mask goes on before the toning, so its marks are toned together with the photo.
  BlendByMask(Bitmap, Mask, clBlack32, false);
  SepiaOrBrightness(Bitmap, 0);
}

TGrayScaleEffect::TGrayScaleEffect() { Name = QStringLiteral("Оттенки серого"); }

const TFieldTable<TGrayScaleEffect>& TGrayScaleEffect::Fields() {
  static const TFieldTable<TGrayScaleEffect> table = TFieldTable<TGrayScaleEffect>().Include(HeaderFields());
  return table;
}

void TGrayScaleEffect::OnPaint32(TBitmap32& Bitmap) { GrayScale(Bitmap); }

TNegativeEffect::TNegativeEffect() { Name = QStringLiteral("Негатив"); }

const TFieldTable<TNegativeEffect>& TNegativeEffect::Fields() {
  static const TFieldTable<TNegativeEffect> table = TFieldTable<TNegativeEffect>().Include(HeaderFields());
  return table;
}

void TNegativeEffect::OnPaint32(TBitmap32& Bitmap) { Negative(Bitmap); }

// ---------------------------------------------------------------------------------------------
// TEffectsManager

TEffectsManager::TEffectsManager() {
  FEffects.reserve(8);
  // This is the painting order of a new manager. CopyFrom can change it later, so look effects up
  // by class name rather than by a fixed index.
  FEffects.push_back(std::make_unique<TAutoLevelsEffect>());
  FEffects.push_back(std::make_unique<TBCSEffect>());
  FEffects.push_back(std::make_unique<THSLEffect>());
  FEffects.push_back(std::make_unique<TMosaicEffect>());
  FEffects.push_back(std::make_unique<TVignetteEffect>());
  FEffects.push_back(std::make_unique<TOldPhotoEffect>());
  FEffects.push_back(std::make_unique<TGrayScaleEffect>());
  FEffects.push_back(std::make_unique<TNegativeEffect>());
}

TEffectsManager::~TEffectsManager() { Clear(); }

TImageEffect* TEffectsManager::GetEffect(int Index) const {
  return Index >= 0 && Index < EffectsCount() ? FEffects[size_t(Index)].get() : nullptr;
}

int TEffectsManager::FindEffect(const QString& ClassName) const {
  for (int i = 0; i < EffectsCount(); ++i)
    if (FEffects[size_t(i)]->ClassName() == ClassName) return i;
  return -1;
}

TImageEffect* TEffectsManager::FindEffectByName(const QString& ClassName) const {
  // A name that is not found gives -1, which GetEffect turns into nullptr.
  return GetEffect(FindEffect(ClassName));
}

TActiveEffects TEffectsManager::IsActive() const {
  TActiveEffects result;
  if (FLayers.IsActive()) result.Include(aeLayers);
  // This tests the Enabled flag, not whether painting would change a pixel: a brightness effect
  // with all values at zero still counts.
  if (std::any_of(FEffects.begin(), FEffects.end(), [](const auto& e) { return e->Enabled; }))
    result.Include(aeEffects);
  return result;
}

bool TEffectsManager::Prepare(TPoint ImageSize) {
  if (ImageSize.X < 1 || ImageSize.Y < 1) return false;
  // Disabled effects are prepared too, so one can be switched on later without another call for
  // the same size.
  for (const auto& e : FEffects) e->Init(ImageSize);
  return true;
}

bool TEffectsManager::OnPaint(TBitmap32& Bitmap32, TEffectStates OnlyForData, bool isOutput) {
  if (FEffectRect.Width() > 0 && FEffectRect.Height() > 0) {
    // Kept inside the bitmap: the filters rely on a clip rectangle that lies within it.
    const TRect b = Bitmap32.BoundsRect();
    TRect r(std::max(FEffectRect.Left, b.Left), std::max(FEffectRect.Top, b.Top), std::min(FEffectRect.Right, b.Right),
            std::min(FEffectRect.Bottom, b.Bottom));
    // A rectangle wholly outside the bitmap comes out inverted, such as Left 900 and Right 800 on
    // a bitmap 800 wide; it is replaced by a plain empty one.
    if (r.IsEmpty()) r = TRect();
    Bitmap32.ClipRect = r;
  }
  bool result = false;
  for (const auto& e : FEffects) {
    if (!e->Enabled) continue;
    if (OnlyForData.Empty() || OnlyForData.Contains(e->Data)) {
      e->OnPaint32(Bitmap32);
      // True means that a paint method was called, even if it left the pixels unchanged.
      result = true;
    }
  }
  // Layers ignore OnlyForData and follow the effects, so no effect alters them.
  if (isOutput && FLayers.IsActive()) {
    FLayers.DrawLayersTo(Bitmap32);
    result = true;
  }
  return result;
}

bool TEffectsManager::OnPaint(QImage& Bitmap, TEffectStates OnlyForData, bool isOutput) {
  if (Bitmap.isNull()) return false;
  try {
    TBitmap32 copy;
    if (!copy.FromQImage(Bitmap)) return false;
    const bool result = OnPaint(copy, OnlyForData, isOutput);
    const QImage::Format format = Bitmap.format();
    QImage painted = copy.ToQImage();
    if (format != QImage::Format_ARGB32) painted = painted.convertToFormat(format);
    if (painted.isNull()) return false;
    // The caller's image is replaced only here, after every conversion has succeeded; each earlier
    // failure leaves it untouched.
    Bitmap = std::move(painted);
    return result;
  } catch (...) {
    return false;
  }
}

void TEffectsManager::CopyFrom(const TEffectsManager* Manager) {
  if (!Manager) {
    for (const auto& e : FEffects) e->CopyFrom(nullptr);
    FLayers.CopyFrom(nullptr);
    return;
  }
  // Copying a manager onto itself changes nothing, so it ends before the list is touched.
  if (Manager == this) return;
  for (int p = 0; p < Manager->EffectsCount(); ++p) {
    const TImageEffect* src = Manager->FEffects[size_t(p)].get();
    const int own = FindEffect(src->ClassName());
    if (own < 0) continue;
    FEffects[size_t(own)]->CopyFrom(src);
    // Enabled is set separately because the field tables leave it out of copying.
    FEffects[size_t(own)]->Enabled = src->Enabled;
    // Same order as the source: move the effect to position p.
    if (p < EffectsCount() && own != p) {
      // With the same kinds on both sides, positions 0 to p match the source after this step: own
      // A, B, C and source C, A, B become C, A, B at p = 0. The erase shortens the list by one,
      // but p is then at most its end, still a valid place to insert.
      auto item = std::move(FEffects[size_t(own)]);
      FEffects.erase(FEffects.begin() + own);
      FEffects.insert(FEffects.begin() + p, std::move(item));
    }
  }
  FLayers.CopyFrom(&Manager->FLayers);
}

// Only the constructor fills the list, so later loads and copies do not bring the effects back.
// The layers are not touched.
void TEffectsManager::Clear() { FEffects.clear(); }

void TEffectsManager::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const {
  TElementDocXML* effects = XML.AddElementXML(QStringLiteral("Effects"), RootElement);
  // Disabled effects are written as well, so their settings survive a save and load as long as
  // some effect is enabled.
  for (const auto& e : FEffects) e->SaveToXML(XML, effects);
  FLayers.SaveToXML(XML, effects);
}

void TEffectsManager::LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement) {
  // Resetting first means that a missing root or "Effects" element leaves everything disabled.
  // Other settings, such as a hue, keep their old values in that case.
  CopyFrom(nullptr);
  if (!RootElement) return;
  TElementDocXML* effects = XML.GetElementXML(QStringLiteral("Effects"), RootElement);
  if (!effects) return;
  // Each effect finds its own element by class name, so the order in the XML does not change the
  // order of the list.
  for (const auto& e : FEffects) e->LoadFromXML(XML, effects);
  FLayers.LoadFromXML(XML, effects);
}

QString TEffectsManager::SaveToString() const {
  // Active layers alone do not produce a string; at least one effect must be enabled.
  if (!IsActive().Contains(aeEffects)) return {};
  TProjectFile xml;
  TElementDocXML* root = xml.AddElementXML(QStringLiteral("Settings"), nullptr);
  try {
    SaveToXML(xml, root);
  } catch (...) {
    // What was written so far is kept.
  }
  QString text = xml.SimploXML().AsString();
  // No angle bracket is left, so the string can stand as the plain text of a project element.
  text.replace(u'<', QStringLiteral("&#60;"));
  // Only the two brackets are replaced, so "<E>" becomes "&#60;E&#62;"; ampersands stay as the XML
  // writer left them. LoadFromString reverses exactly these two replacements.
  text.replace(u'>', QStringLiteral("&#62;"));
  return text;
}

void TEffectsManager::LoadFromString(const QString& Str) {
  TProjectFile xml;
  try {
    QString text = Str;
    text.replace(QStringLiteral("&#60;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&#62;"), QStringLiteral(">"));
    xml.SimploXML().LoadFromString(text);
  } catch (...) {
    // A tree left half built by an exception is dropped, so its values are not read below.
    xml.SimploXML().Clear();
  }
  try {
    // This runs even after a failed parse, because the reset at the start of LoadFromXML is what
    // disables the previous effects.
    LoadFromXML(xml, xml.GetRoot());
  } catch (...) {
    // Out of memory while reading values: what was read stays, nothing escapes.
  }
}
