#include "show/Clipboard.h"

#include "foundation/Xml.h"
#include "show/SlideShow.h"

QString CopiedSlideText;
QString CopiedTextLayerText;

namespace {

// The document of a copied text, or null when it does not parse or has no root; pasting reads
// with no base folder, so a stored path is never looked for in the working folder.
std::unique_ptr<TSimploXML> Parse(const QString& Text) {
  if (Text.isEmpty()) return nullptr;
  auto doc = std::make_unique<TSimploXML>();
  try {
    if (!doc->LoadFromString(Text) || doc->Root() == nullptr) return nullptr;
  } catch (...) {
    return nullptr;
  }
  return doc;
}

}  // namespace

bool SlideClipboardHasData() { return !CopiedSlideText.isEmpty(); }

void CopySlideToClipboard(const TSlide* Slide) {
  if (Slide == nullptr) return;
  TSimploXML doc;
  Slide->SaveToXML(doc.CreateRoot(QStringLiteral("CopySlide"))->AddElement(QStringLiteral("Slide")), QString(),
                   smxFileProject);
  CopiedSlideText = doc.AsString();
}

std::unique_ptr<TSlide> PasteSlideFromClipboard() {
  const auto doc = Parse(CopiedSlideText);
  if (!doc) return nullptr;
  auto slide = std::make_unique<TSlide>();
  if (const TElementDocXML* body = doc->Root()->FirstChild()) slide->LoadFromXML(body, QString(), smxFileProject);
  return slide;
}

void CopyTextLayerToClipboard(const TstrLayer* Layer) {
  if (Layer == nullptr) return;
  TTextObject text;
  text.LoadFromLayer(*Layer);
  TSimploXML doc;
  text.SaveToXML(doc.CreateRoot(QStringLiteral("TextObject"))->AddElement(QStringLiteral("Params")), QString(),
                 smxFileProject);
  CopiedTextLayerText = doc.AsString();
}

TstrLayer* PasteTextLayerFromClipboard(TLayerCollection& ALayerCollection) {
  const auto doc = Parse(CopiedTextLayerText);
  if (!doc || doc->Root()->FirstChild() == nullptr) return nullptr;
  TTextObject text;
  text.LoadFromXML(doc->Root()->FirstChild(), QString(), smxFileProject);
  auto* layer = ALayerCollection.Add<TstrLayer>();
  try {
    text.SaveToLayer(layer);
    layer->draw();
  } catch (...) {
    // The layer exists: it is handed back as far as it was set up.
  }
  return layer;
}
