// Minimal forms of four commands the photo browser calls and other parts of the main window
// own (adding photos, stopping the preview, storing favourites); each of those replaces its
// routine here with the full one.

#include "app/CommandState.h"
#include "app/MainForm.h"
#include "controls/ThumbGrid.h"
#include "show/SlideShow.h"

namespace {
// The one item asked for, or the selection in its order.
std::vector<int> ItemsToAdd(const TThumbGrid& Grid, int ImageIndex) {
  return ImageIndex >= 0 ? std::vector<int>{ImageIndex} : Grid.Selection();
}
}  // namespace

int TMainForm::AppendImage(int ImageIndex) {
  const std::vector<int> Items = ItemsToAdd(*ImageBrowser(), ImageIndex);
  int Last = -1;
  for (int i : Items)
    if (const TThumbGrid::TItem* I = ImageBrowser()->Item(i); I && I->Tag == kBrowserPictureTag)
      Last = FShow.AddSlideImage(BrowserItemPath(i));
  UpdateDurationProject(true);
  return ImageIndex >= 0 ? Last : -1;
}

int TMainForm::InsertImage(int Index, int ImageIndex) {
  const std::vector<int> Items = ItemsToAdd(*ImageBrowser(), ImageIndex);
  int Last = -1;
  for (auto It = Items.rbegin(); It != Items.rend(); ++It)
    if (const TThumbGrid::TItem* I = ImageBrowser()->Item(*It); I && I->Tag == kBrowserPictureTag)
      Last = FShow.InsertSlide(Index, BrowserItemPath(*It));
  UpdateDurationProject(true);
  return ImageIndex >= 0 ? Last : -1;
}

void TMainForm::SlideShowStop() {}

void TMainForm::SaveFavoriteFolders() {}
