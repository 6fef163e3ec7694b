#pragma once
// The folder tree of the Photos tab: home, the four shared folders under their library names,
// and "/" at the top; folders only, hidden ones left out. Children are listed when a node is
// first opened or passed through, synchronously and without watching the disk, so what the
// tree shows is exactly what a listing saw.

#include <QString>
#include <QTreeView>

#include <functional>

class QStandardItem;
class QStandardItemModel;

class TShellTree : public QTreeView {
  Q_OBJECT

 public:
  explicit TShellTree(QWidget* Parent = nullptr);

  // Makes the top level again (the library names follow the current language).
  void Populate();
  // The current node's path as the tree names it: a folder path without a trailing "/" (except
  // "/"), or a library name for a library node; empty without a current node.
  QString CurrentPath() const;
  // Makes the node of Path current, opening the nodes on the way; a library name selects its
  // node. False (the tree unchanged) when no node leads there.
  bool SetCurrentPath(const QString& Path);

  // Raised when the current node changes, however it changed.
  std::function<void()> OnChange;

 private:
  void FillChildren(QStandardItem* Node);
  QStandardItem* Node(const QString& Label, const QString& Path, const QString& Folder);

  QStandardItemModel* FModel = nullptr;
};
