#pragma once
// A clipboard in memory for the document view: one format at a time, as a set empties the
// clipboard first; it can be told to refuse sets, and it counts them.

#include <QByteArray>
#include <QString>

#include "vexengine/VexClipboard.h"

namespace vextest {

class TFakeVexClipboard : public IVexClipboard {
 public:
  QString Format;
  QByteArray Data;
  bool Holds = false;
  bool RefuseSet = false;
  int Sets = 0;

  bool SetData(const QString& format, const QByteArray& data) override {
    ++Sets;
    if (RefuseSet) return false;
    Format = format;
    Data = data;
    Holds = true;
    return true;
  }
  bool GetData(const QString& format, QByteArray& data) const override {
    if (!HasFormat(format)) return false;
    data = Data;
    return true;
  }
  bool HasFormat(const QString& format) const override { return Holds && format == Format; }
  // What another process might post.
  void Post(const QString& format, const QByteArray& data) {
    Format = format;
    Data = data;
    Holds = true;
  }
};

}  // namespace vextest
