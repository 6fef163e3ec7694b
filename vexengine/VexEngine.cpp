/*
 * Runs the registration functions of the engine's modules from one ordered table and undoes part
 * of that work at shut-down. It also hands out clipboard format numbers from a list in the shared
 * globals, where a number is a fixed base plus the position in the list. The view step uses that
 * list to register the page and layer formats before its own classes.
 */
#include "vexengine/VexEngine.h"

#include <functional>

#include "vexengine/VexCollection.h"
#include "vexengine/VexCrc32.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexFill.h"
#include "vexengine/VexFormat.h"
#include "vexengine/VexGradient.h"
#include "vexengine/VexGraphic.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexGrid.h"
#include "vexengine/VexHistory.h"
#include "vexengine/VexImage.h"
#include "vexengine/VexIni.h"
#include "vexengine/VexLayer.h"
#include "vexengine/VexLayerCurve.h"
#include "vexengine/VexLayerImage.h"
#include "vexengine/VexLayerPolygon.h"
#include "vexengine/VexManagerFolder.h"
#include "vexengine/VexObjectEx.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexPage.h"
#include "vexengine/VexStroke.h"
#include "vexengine/VexText.h"
#include "vexengine/VexView.h"

namespace vex {

namespace {
// Format numbers are this base plus the table index: the first entry is 0xC000, the second 0xC001.
// Entries must therefore keep their positions, or numbers already handed out would point at other
// formats.
constexpr int kFirstFormat = 0xC000;

// The " - " separator is replaced before single spaces, since the other order would leave "---"
// behind. "My - Big Format" becomes "application/x-my-big-format".
QString MimeOf(const QString& name) {
  if (name == kPageCollectionFormat) return QStringLiteral("application/x-vexext-page-collection");
  if (name == kLayerCollectionFormat) return QStringLiteral("application/x-vexext-layer-collection");
  QString m = name.toLower();
  m.replace(QLatin1String(" - "), QLatin1String("-"));
  m.replace(QLatin1Char(' '), QLatin1Char('-'));
  return QStringLiteral("application/x-") + m;
}

// One entry per start-up step, in order; steps of modules not built yet do nothing.
const std::vector<std::function<void()>>& Steps() {
  // A function-local static, so the table is built on the first call and not during static
  // initialisation.
  static const std::vector<std::function<void()>> steps = {
      [] { crc32::registerClasses(); },          // 1 VexCrc32
      [] { packed::registerClasses(); },         // 2 VexPacked
      [] { graphicex::registerClasses(); },      // 3 VexGraphicEx
      [] { graphic::registerClasses(); },        // 4 VexGraphic
      [] { managerfolder::registerClasses(); },  // 5 VexManagerFolder
      [] { image::registerClasses(); },          // 6 VexImage
      [] { effect::registerClasses(); },         // 7 VexEffect
      [] { filter::registerClasses(); },         // 8 VexFilter
      [] { collection::registerClasses(); },     // 9 VexCollection
      [] { gradient::registerClasses(); },       // 10 VexGradient
      [] { fill::registerClasses(); },           // 11 VexFill
      [] { format::registerClasses(); },         // 12 VexFormat
      [] { stroke::registerClasses(); },         // 13 VexStroke
      [] { text::registerClasses(); },           // 14 VexText
      [] { grid::registerClasses(); },           // 15 VexGrid
      [] {                                       // 16 VexLayer
        layer::registerClasses();
        layerimage::registerClasses();
        layerpolygon::registerClasses();
        layercurve::registerClasses();
      },
      [] {  // 17 VexView
        vexGlobals().ClipboardPageCollection = RegisterClipboardFormat(kPageCollectionFormat);
        vexGlobals().ClipboardLayerCollection = RegisterClipboardFormat(kLayerCollectionFormat);
        view::registerClasses();
      },
      [] { page::registerClasses(); },      // 18 VexPage
      [] { objectex::registerClasses(); },  // 19 VexObjectEx
      [] { history::registerClasses(); },   // 20 VexHistory
      [] {                                  // 21 VexObject
        // Zeroed on each start, before the object classes are registered, so counting begins again
        // from 0.
        vexGlobals().ObjectCounter = 0;
        object::registerClasses();
      },
      [] { ini::registerClasses(); },   // 22 VexIni
      [] { lang::registerClasses(); },  // 23 VexLang
  };
  return steps;
}
}  // namespace

int RegisterClipboardFormat(const QString& Name) {
  auto& table = vexGlobals().ClipboardFormats;
  // The comparison is exact and case-sensitive, so a name that differs only in case gets a number
  // of its own.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].first == Name) return kFirstFormat + int(i);
  table.emplace_back(Name, MimeOf(Name));
  return kFirstFormat + int(table.size() - 1);
}

QString ClipboardFormatMime(int Format) {
  const auto& table = vexGlobals().ClipboardFormats;
  // Numbers below the base give a negative index and numbers past the end an index too large; both
  // yield an empty string. With two formats registered, 0xC002 gives index 2 and is unknown.
  const int i = Format - kFirstFormat;
  return i >= 0 && i < int(table.size()) ? table[size_t(i)].second : QString();
}

void engineStartup() {
  for (const auto& step : Steps()) step();
}

// Because the format table is kept, a later start finds both collection names there and gets the
// same numbers again.
void engineShutdown() {
  // In reverse: the language store, the registry, the failed pictures, the folder manager.
  // Clipboard formats stay registered.
  lang::shutdown();
  vexGlobals().Registry.clear();
  vexGlobals().FailedPictures.reset();
  managerfolder::shutdown();
}

}  // namespace vex
