/*
 * Carries engine formats to and from the Qt clipboard as raw bytes. Reads, writes and queries turn
 * the format name into its registered MIME type and reach the clipboard through Board(), so
 * without a GUI application they return false.
 */
#include "vexengine/widgets/VexQtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "vexengine/VexEngine.h"

namespace {
// Without an application object there is no clipboard to reach.
QClipboard* Board() {
  // The cast gives null both before an application exists and for a plain QCoreApplication.
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}
}  // namespace

QString TVexQtClipboard::MimeOf(const QString& Format) {
  return vex::ClipboardFormatMime(vex::RegisterClipboardFormat(Format));
}

bool TVexQtClipboard::SetData(const QString& Format, const QByteArray& Data) {
  QClipboard* board = Board();
  const QString mime = MimeOf(Format);
  if (!board || mime.isEmpty()) return false;
  // Allocated only after the checks, because an early return would leave it without an owner.
  auto* data = new QMimeData;
  data->setData(mime, Data);
  board->setMimeData(data);  // the clipboard takes it, and whatever it held goes
  return true;
}

bool TVexQtClipboard::GetData(const QString& Format, QByteArray& Data) const {
  QClipboard* board = Board();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  const QString mime = MimeOf(Format);
  // On failure Data keeps its previous contents.
  if (!data || !data->hasFormat(mime)) return false;
  Data = data->data(mime);
  return true;
}

bool TVexQtClipboard::HasFormat(const QString& Format) const {
  QClipboard* board = Board();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  return data && data->hasFormat(MimeOf(Format));
}

namespace vex::widgets {
TVexQtClipboard* SystemClipboard() {
  // Built on the first call and owned here, so callers must not delete it.
  static TVexQtClipboard clipboard;
  return &clipboard;
}
}  // namespace vex::widgets
