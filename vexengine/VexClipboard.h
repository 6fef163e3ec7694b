#pragma once
// The clipboard a document view copies to and pastes from, by format name ("VexExt - Page
// Collection", "VexExt - Layer Collection"). The program hands the view the system clipboard;
// tests hand it one in memory.

#include <QByteArray>
#include <QString>

class IVexClipboard {
 public:
  // Empties the clipboard, then holds Data under Format alone; false when it is refused.
  virtual bool SetData(const QString& Format, const QByteArray& Data) = 0;
  // The block under Format; false (Data untouched) when there is none.
  virtual bool GetData(const QString& Format, QByteArray& Data) const = 0;
  virtual bool HasFormat(const QString& Format) const = 0;

 protected:
  virtual ~IVexClipboard() = default;
};

namespace vex {
// Any process may post a block under our formats: a bigger one is refused unread.
constexpr qsizetype kMaxClipboardBlock = qsizetype(64) << 20;

// The block under Format, ready to parse: false when there is none or it is above
// kMaxClipboardBlock; trailing NULs (a block rounded up by its sender) are dropped.
bool ReadClipboardBlock(const IVexClipboard* Clipboard, const QString& Format, QByteArray& Data);
}  // namespace vex
