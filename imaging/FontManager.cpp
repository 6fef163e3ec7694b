/*
 * Registers the program folder's font files with Qt for this process and keeps sorted lists of
 * scalable font families, one of all sets and one of the chosen character set. Building the
 * manager loads the files first and enumerates afterwards, so the private families can appear in
 * both lists. One shared instance is made on demand and freed by a Qt post routine or an explicit
 * call.
 */
#include "imaging/FontManager.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>
#include <memory>

#include "foundation/AppData.h"
#include "platform/core/AppPaths.h"

namespace {
std::unique_ptr<TFontManager> gFontManager;

// TrueType files only (".ttf" in any letter case); OpenType and other files are left alone.
bool IsFontFileName(const QString& name) { return name.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive); }

void SortFontNames(QStringList& list) {
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    // Names that differ only in case are ordered by their exact characters, so "Arial" comes
    // before "arial" whatever order they arrive in.
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
}
}  // namespace

QFontDatabase::WritingSystem WritingSystemOfCharset(int32_t charset) {
  switch (charset) {
    case 0:
      return QFontDatabase::Latin;  // ANSI
    case 2:
      return QFontDatabase::Symbol;  // SYMBOL
    case 128:
      return QFontDatabase::Japanese;  // SHIFTJIS
    case 129:                          // HANGEUL
    case 130:
      return QFontDatabase::Korean;  // JOHAB
    case 134:
      return QFontDatabase::SimplifiedChinese;  // GB2312
    case 136:
      return QFontDatabase::TraditionalChinese;  // CHINESEBIG5
    case 161:
      return QFontDatabase::Greek;
    case 162:
      return QFontDatabase::Latin;  // TURKISH
    case 163:
      return QFontDatabase::Vietnamese;
    case 177:
      return QFontDatabase::Hebrew;
    case 178:
      return QFontDatabase::Arabic;
    case 186:
      return QFontDatabase::Latin;  // BALTIC
    case 204:
      return QFontDatabase::Cyrillic;  // RUSSIAN
    case 222:
      return QFontDatabase::Thai;
    case 238:
      return QFontDatabase::Latin;  // EASTEUROPE
    default:
      return QFontDatabase::Any;  // 1 DEFAULT and anything else: every set
  }
}

TFontManager::TFontManager() {
  // Must differ from 204, or SetLanguage below would return early and leave Fonts empty.
  FLanguage = 0;
  ProgrammFonts(true);
  SetLanguage(204);
}

TFontManager::~TFontManager() { ProgrammFonts(false); }

void TFontManager::ProgrammFonts(bool install) {
  if (install) {
    QStringList dirs, files;
    const QString folder = ProgramFolder() + QStringLiteral("Fonts/");
    if (ListFolder(folder, &dirs, &files, false)) {
      for (const QString& f : files) {
        if (!IsFontFileName(f)) continue;
        const int id = QFontDatabase::addApplicationFont(folder + f);
        // A file Qt cannot load yields -1 and is skipped, so FFontIds holds just the ids to remove
        // later.
        if (id >= 0) FFontIds.push_back(id);
      }
    }
  } else {
    for (int id : FFontIds) QFontDatabase::removeApplicationFont(id);
    FFontIds.clear();
  }
  // Runs after both branches, since either may have changed what the database returns; charset 1
  // maps to Any.
  FAllFonts = Enumerate(1);
}

void TFontManager::SetLanguage(int32_t value) {
  if (value == FLanguage) return;
  FLanguage = value;
  FFonts.clear();
  FFonts = value == -1 ? FAllFonts : Enumerate(value);
}

QStringList TFontManager::PrivateFamilies() const {
  QStringList families;
  // One file may hold several families and several files may share one, as regular and bold do,
  // hence the duplicate check.
  for (int id : FFontIds)
    for (const QString& f : QFontDatabase::applicationFontFamilies(id))
      if (!families.contains(f)) families << f;
  return families;
}

QStringList TFontManager::Enumerate(int32_t charset) {
  QStringList list;
  for (const QString& family : QFontDatabase::families(WritingSystemOfCharset(charset))) {
    // Outline fonts only, as the caption renderer draws glyph outlines.
    if (!QFontDatabase::isSmoothlyScalable(family)) continue;
    if (!list.contains(family)) list << family;
  }
  SortFontNames(list);
  return list;
}

TFontManager& CreateFontManager() {
  if (!gFontManager) {
    gFontManager = std::make_unique<TFontManager>();
    // The private fonts must go while the font database still exists.
    qAddPostRoutine(FreeFontManager);
  }
  return *gFontManager;
}

TFontManager* FontManager() {
  // Without a QGuiApplication the cast gives null, nothing is created and the caller gets nullptr.
  if (!gFontManager && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) CreateFontManager();
  return gFontManager.get();
}

// May run twice, by hand and as post routine; resetting an empty pointer does nothing.
void FreeFontManager() { gFontManager.reset(); }
