#pragma once
// The engine's start-up and shut-down: every module's registration step in a fixed order (the
// CRC table, the class registry, the folder manager, the failed-picture list, the clipboard
// formats, the object counter, the language store), and their undoing in reverse. Both are
// explicit calls made once the application object exists, never static initialisation.

#include <QString>

namespace vex {

inline const QString kPageCollectionFormat = QStringLiteral("VexExt - Page Collection");
inline const QString kLayerCollectionFormat = QStringLiteral("VexExt - Layer Collection");

// The number of a clipboard format by name (registered on first use); the same name gives the
// same number, and its MIME type is what other processes see.
int RegisterClipboardFormat(const QString& Name);
// The MIME type of a registered format number; empty when unknown.
QString ClipboardFormatMime(int Format);

void engineStartup();
void engineShutdown();

}  // namespace vex
