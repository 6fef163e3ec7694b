#pragma once
// What the model sees of a thumbnail gallery (the template and theme galleries of the main
// window): a list of picture files with captions, one of which may be selected. The widget
// (TThumbGrid) implements it and loads the thumbnails itself; tests use
// tests/support/FakeThumbGrid.h.

#include <QString>

#include "platform/core/Types.h"

// How an item's caption is shown when it is wider than its cell.
enum class TThumbCaptionCut { Right, Left };

class IThumbGrid {
 public:
  virtual ~IThumbGrid() = default;

  // Removes every item; nothing is selected afterwards.
  virtual void Clear() = 0;
  // Appends the picture FileName with its caption; the new item's index.
  virtual int AppendFile(const QString& FileName, const QString& Caption, TThumbCaptionCut Cut,
                         TColor32 CaptionColor) = 0;
  // Selects item Index alone; false (nothing changed) out of range.
  virtual bool Select(int Index) = 0;
  virtual void DeselectAll() = 0;
  virtual int Count() const = 0;
  // The picture file of item Index; empty out of range.
  virtual QString FileOf(int Index) const = 0;
};
