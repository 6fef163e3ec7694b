#pragma once
// A thumbnail gallery without a widget: it keeps the items and the selection so that tests can
// read what the model put into it.

#include <QString>

#include <vector>

#include "controls/core/IThumbGrid.h"

class TFakeThumbGrid : public IThumbGrid {
 public:
  struct TItem {
    QString FileName;
    QString Caption;
    TThumbCaptionCut Cut = TThumbCaptionCut::Right;
    TColor32 CaptionColor{};
    bool Selected = false;
  };

  void Clear() override {
    Items.clear();
    ++ClearCount;
  }
  int AppendFile(const QString& FileName, const QString& Caption, TThumbCaptionCut Cut,
                 TColor32 CaptionColor) override {
    Items.push_back({FileName, Caption, Cut, CaptionColor, false});
    return int(Items.size()) - 1;
  }
  bool Select(int Index) override {
    if (Index < 0 || Index >= Count()) return false;
    for (int i = 0; i < Count(); ++i) Items[size_t(i)].Selected = i == Index;
    return true;
  }
  void DeselectAll() override {
    for (TItem& item : Items) item.Selected = false;
    ++DeselectCount;
  }
  int Count() const override { return int(Items.size()); }
  QString FileOf(int Index) const override {
    return Index >= 0 && Index < Count() ? Items[size_t(Index)].FileName : QString();
  }

  // The selected item's index; -1 when none is.
  int SelectedIndex() const {
    for (int i = 0; i < Count(); ++i)
      if (Items[size_t(i)].Selected) return i;
    return -1;
  }

  std::vector<TItem> Items;
  int ClearCount = 0;
  int DeselectCount = 0;
};
