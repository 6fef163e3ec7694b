#pragma once
// The system clipboard for the document view: each engine format travels under the MIME type
// its name is registered with at start-up, so another process running the engine reads it.

#include "vexengine/VexClipboard.h"

class TVexQtClipboard : public IVexClipboard {
 public:
  bool SetData(const QString& Format, const QByteArray& Data) override;
  bool GetData(const QString& Format, QByteArray& Data) const override;
  bool HasFormat(const QString& Format) const override;

  // The MIME type of an engine format name.
  static QString MimeOf(const QString& Format);
};

namespace vex::widgets {
// The one adapter of the process.
TVexQtClipboard* SystemClipboard();
}  // namespace vex::widgets
