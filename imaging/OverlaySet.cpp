#include "imaging/OverlaySet.h"

#include <algorithm>

#include "imaging/ImageLayer.h"
#include "imaging/OverlayValues.h"
#include "imaging/TextLayer.h"
#include "platform/gfx/Transfer.h"

namespace {
const QString kOverlayElement = QStringLiteral("TVideoWaterMarksAndTexts");
}

bool TVideoWaterMarksAndTexts::IsActive() const {
  // Empty once spaces and control characters are trimmed: any character above the blank counts.
  return std::any_of(XMLData.cbegin(), XMLData.cend(), [](QChar c) { return c.unicode() > u' '; });
}

void TVideoWaterMarksAndTexts::CopyFrom(const TVideoWaterMarksAndTexts* Src) {
  XMLData.clear();
  if (Src) XMLData = Src->XMLData;
}

void TVideoWaterMarksAndTexts::SaveToXML(TProjectFile& XML, TElementDocXML* RootElement) const {
  if (!IsActive() || !RootElement) return;
  try {
    TSimploXML layers;
    if (!layers.LoadFromString(XMLData) || !layers.Root()) return;
    TElementDocXML* out = XML.AddElementXML(kOverlayElement, RootElement);
    // Two levels are carried: each layer element with its text, and its values.
    for (const auto& layer : layers.Root()->Elements()) {
      TElementDocXML* l = out->AddElement(layer->Name());
      l->SetText(layer->Text());
      for (const auto& value : layer->Elements()) XML.WriteString(l, value->Name(), value->Text());
    }
  } catch (...) {
    // A broken overlay never stops the effects from being saved.
  }
}

void TVideoWaterMarksAndTexts::LoadFromXML(TProjectFile& XML, TElementDocXML* RootElement) {
  XMLData.clear();
  if (!RootElement) return;
  try {
    const TElementDocXML* in = XML.GetElementXML(kOverlayElement, RootElement);
    if (!in) return;
    TSimploXML layers;
    TElementDocXML* root = layers.CreateRoot(QStringLiteral("Layers"));
    for (const auto& layer : in->Elements()) {
      TElementDocXML* l = root->AddElement(layer->Name());
      l->SetText(layer->Text());
      for (const auto& value : layer->Elements()) l->AddElement(value->Name())->SetText(value->Text());
    }
    XMLData = layers.AsString();
  } catch (...) {
    XMLData.clear();
  }
}

void TVideoWaterMarksAndTexts::CopyLayersFrom(TLayerCollection& Layers, const TBitmap32& Bitmap) {
  XMLData.clear();
  TProjectFile pf;
  TElementDocXML* root = pf.AddElementXML(QStringLiteral("Layers"), nullptr);
  const TPoint canvas{Bitmap.Width(), Bitmap.Height()};
  int count = 0;
  for (int i = 0; i < Layers.Count(); ++i) {
    const QString tag = QStringLiteral("Layer") + QString::number(count);
    if (auto* image = dynamic_cast<TImageLayer*>(Layers.Items(i))) {
      image->SaveToFile(pf, root, tag, canvas);
      ++count;
    } else if (auto* text = dynamic_cast<TTextLayer*>(Layers.Items(i))) {
      text->SaveToFile(pf, root, tag, canvas);
      ++count;
    }
  }
  pf.WriteInteger(root, QStringLiteral("Count"), count);
  if (count > 0) XMLData = pf.SimploXML().AsString();
}

bool TVideoWaterMarksAndTexts::PasteLayersTo(TLayerCollection& Layers, const TBitmap32& Bitmap) const {
  if (XMLData.isEmpty()) return true;
  TCustomLayer* loading = nullptr;  // the layer being read, taken out again when it is refused
  try {
    TProjectFile pf;
    if (!pf.SimploXML().LoadFromString(XMLData)) return false;
    TElementDocXML* root = pf.GetRoot();
    if (!root) return false;
    const TPoint canvas{Bitmap.Width(), Bitmap.Height()};
    int64_t budget = overlay::LayerPixelBudget(canvas);
    // A stored count larger than the elements present (a broken or hostile text) is bounded by
    // them, so it cannot keep the loop going for billions of look-ups.
    const int64_t count = std::min<int64_t>(pf.ReadInteger(root, QStringLiteral("Count"), 0), root->Count());
    if (count > overlay::kMaxSetLayers) return false;
    for (int64_t i = 0; i < count; ++i) {
      const QString tag = QStringLiteral("Layer") + QString::number(i);
      TElementDocXML* element = pf.GetElementXML(tag, root);
      if (!element) continue;
      bool loaded = true;
      switch (pf.ReadInteger(element, QStringLiteral("Type"), -1)) {
        case kTextLayerType: {
          auto* layer = Layers.Add<TTextLayer>();
          loading = layer;
          loaded = layer->LoadFromFile(pf, root, tag, canvas, &budget);
          break;
        }
        case kImageLayerType: {
          auto* layer = Layers.Add<TImageLayer>();
          loading = layer;
          loaded = layer->LoadFromFile(pf, root, tag, canvas, &budget);
          break;
        }
        default:
          break;
      }
      if (!loaded) {
        Layers.Remove(loading);
        return false;
      }
      loading = nullptr;
    }
    return true;
  } catch (const std::exception&) {
    // Out of memory outside a layer's own load: the layer being made goes, the rest is refused.
    if (loading) Layers.Remove(loading);
    return false;
  }
}

bool TVideoWaterMarksAndTexts::CreateLayers(TPoint ImageSize, TPoint OffsetXY) {
  FLayers.reset();
  auto view = std::make_unique<TLayerImage32>();
  // A size beyond the bitmap cap leaves the view's bitmap empty (a canvas of no size).
  view->Bitmap().SetSize(ImageSize.X, ImageSize.Y);
  const bool pasted = PasteLayersTo(*view);
  TLayerCollection& layers = view->Layers();
  for (int i = 0; i < layers.Count(); ++i)
    if (auto* layer = dynamic_cast<TPositionedLayer*>(layers.Items(i))) {
      const TFloatRect r = layer->Location();
      const float dx = float(OffsetXY.X), dy = float(OffsetXY.Y);
      layer->SetLocation(FloatRect(r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy));
    }
  FLayers = std::move(view);
  return pasted;
}

void TVideoWaterMarksAndTexts::DrawLayersTo(TBitmap32& Bitmap32) const {
  if (!FLayers) return;
  const TLayerCollection& layers = FLayers->Layers();
  for (int i = 0; i < layers.Count(); ++i)
    if (const auto* layer = dynamic_cast<const TBitmapLayer*>(layers.Items(i))) {
      const TBitmap32& b = layer->Bitmap();
      if (b.Empty()) continue;
      DrawTo(b, b.ClipRect, Bitmap32, RoundRect(layer->Location()));
    }
}
