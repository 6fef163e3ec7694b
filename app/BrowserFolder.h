#pragma once
// The folder part of a browser picture's full name.

#include <QString>

// The folder tree's path with "/" at its end ("/", the root, is a folder as it stands); empty
// when the tree names no folder.
inline QString PictureFolderOf(const QString& TreePath) {
  if (TreePath.isEmpty()) return {};
  return TreePath.endsWith(QLatin1Char('/')) ? TreePath : TreePath + QLatin1Char('/');
}
