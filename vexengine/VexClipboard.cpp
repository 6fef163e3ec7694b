/*
 * Copies one named block into a local buffer, checks its size, strips the padding and moves it to
 * Data only on success.
 */
#include "vexengine/VexClipboard.h"

namespace vex {

bool ReadClipboardBlock(const IVexClipboard* Clipboard, const QString& Format, QByteArray& Data) {
  if (!Clipboard || !Clipboard->HasFormat(Format)) return false;
  QByteArray block;
  if (!Clipboard->GetData(Format, block) || block.size() > kMaxClipboardBlock) return false;
  qsizetype end = block.size();
  while (end > 0 && block.at(end - 1) == '\0') --end;
  block.truncate(end);
  Data = std::move(block);
  return true;
}

}  // namespace vex
