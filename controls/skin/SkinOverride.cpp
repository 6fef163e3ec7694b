/*
 * Loads into a local bitmap and moves it to the caller only after every check has passed, so each
 * early return leaves the drawn picture in use.
 */
#include "controls/skin/SkinOverride.h"

#include <QFileInfo>

#include "foundation/PictureLoader.h"
#include "platform/core/AppPaths.h"

namespace {
constexpr int32_t kMaxSkinSide = 1024;  // a skin piece is small; anything larger is not one
}

bool LoadSkinOverride(const QString& Name, TBitmap32& Picture) {
  const QString path = ProgramFolder() + QStringLiteral("Skin/") + Name + QStringLiteral(".png");
  if (!QFileInfo(path).isFile()) return false;
  TBitmap32 loaded;
  // An empty text from the loader means success.
  if (!LoadPictureToBitmap32(&loaded, path).isEmpty()) return false;
  if (loaded.Width() <= 0 || loaded.Height() <= 0) return false;
  if (loaded.Width() > kMaxSkinSide || loaded.Height() > kMaxSkinSide) return false;
  Picture = std::move(loaded);
  return true;
}
