/*
 * Fills a thumbnail grid from one category folder, finds an entry in it by file name, and decodes
 * a reduced picture for a preview; the grid holds the full paths, so the search needs no list of
 * its own.
 */
#include "show/ThemeGallery.h"

#include <QFileInfo>
#include <QStringList>

#include "controls/core/IThumbGrid.h"
#include "foundation/FileUtils.h"
#include "foundation/PictureLoader.h"
#include "foundation/ProjectFile.h"
#include "platform/gfx/Bitmap32.h"
#include "show/ThemeCatalogue.h"

void FillThemeBrowser(const QString& Category, IThumbGrid& ImageEnMView) {
  ImageEnMView.Clear();
  const QString folder = ThemesFolder() + Category + QLatin1Char('/');
  QStringList files;
  // The grid is already cleared here, so a listing that returns false leaves it empty.
  if (!ListImageFiles(folder, nullptr, &files, -1)) return;
  for (const QString& name : files) ImageEnMView.AppendFile(folder + name, name, TThumbCaptionCut::Right, clBlack32);
}

int SelectThemeInBrowser(const QString& FileName, IThumbGrid& ImageEnMView) {
  for (int i = 0; i < ImageEnMView.Count(); ++i) {
    if (SameTextAscii(ImageEnMView.FileOf(i), FileName)) {
      ImageEnMView.Select(i);
      return i;
    }
  }
  ImageEnMView.DeselectAll();
  return -1;
}

void LoadThemeThumbnail(TBitmap32& Picture, int Width, int Height, const QString& FileName) {
  if (!QFileInfo(FileName).isFile()) return;
  TBitmap32 loaded;
  // The loader returns an error text, empty on success; decoding into a local bitmap keeps Picture
  // intact when it fails.
  if (!LoadPictureToBitmap32(&loaded, FileName, nullptr, Width, Height).isEmpty()) return;
  Picture = std::move(loaded);
}
