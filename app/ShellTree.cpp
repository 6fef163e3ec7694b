/*
 * Builds a folder tree that lists a folder only when needed. Populate makes the top nodes, and
 * each node carries the path it is known by, the folder to list and a flag telling whether that
 * was done. Opening a node and walking to a path both go through FillChildren, which lists a
 * folder once and relies on the flag afterwards. For a library node the path is its name while the
 * folder is a place on disk, so the two roles must not be mixed up.
 */
#include "app/ShellTree.h"

#include <QDir>
#include <QHeaderView>
#include <QStandardItemModel>

#include "foundation/FileUtils.h"
#include "foundation/Texts.h"

namespace {
constexpr int kPathRole = Qt::UserRole + 1;    // the path the tree names
constexpr int kFolderRole = Qt::UserRole + 2;  // the folder on disk whose children are listed
constexpr int kFilledRole = Qt::UserRole + 3;  // children listed

// Paths are compared as plain text, so both sides need this one form: "/home/a//" becomes
// "/home/a", while "/" alone stays.
QString WithoutTrailingSlash(QString Path) {
  Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (Path.size() > 1 && Path.endsWith(QLatin1Char('/'))) Path.chop(1);
  return Path;
}
}  // namespace

TShellTree::TShellTree(QWidget* Parent) : QTreeView(Parent) {
  FModel = new QStandardItemModel(this);
  setModel(FModel);
  header()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& I) { FillChildren(FModel->itemFromIndex(I)); });
  connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
    if (OnChange) OnChange();
  });
  Populate();
}

QStandardItem* TShellTree::Node(const QString& Label, const QString& Path, const QString& Folder) {
  auto* I = new QStandardItem(Label);
  I->setData(Path, kPathRole);
  I->setData(Folder, kFolderRole);
  I->setData(false, kFilledRole);
  // A stand-in child gives every node its expander until the node is first opened.
  I->appendRow(new QStandardItem());
  return I;
}

void TShellTree::Populate() {
  // While the top level is remade the selection model stays silent, so OnChange is not called on a
  // half-built tree.
  const QSignalBlocker Block(selectionModel());
  FModel->clear();
  const QString Home = WithoutTrailingSlash(QDir::homePath());
  FModel->appendRow(Node(QDir(Home).dirName(), Home, Home));
  const QStringList Names = ShellFolderNames();
  for (int i = 0; i < 4 && i < Names.size(); ++i)
    if (!ShellFolderPaths[size_t(i)].isEmpty())
      FModel->appendRow(Node(Names[i], Names[i], WithoutTrailingSlash(ShellFolderPaths[size_t(i)])));
  FModel->appendRow(Node(QStringLiteral("/"), QStringLiteral("/"), QStringLiteral("/")));
}

void TShellTree::FillChildren(QStandardItem* N) {
  if (!N || N->data(kFilledRole).toBool()) return;
  // Set before the listing, so a folder that yields nothing is not listed again. Such a node also
  // loses its expander, as its only child is removed below.
  N->setData(true, kFilledRole);
  N->removeRows(0, N->rowCount());
  QStringList Names, Paths;
  ListShellSubfolders(N->data(kFolderRole).toString(), Names, Paths);
  for (int i = 0; i < Names.size(); ++i) N->appendRow(Node(Names[i], Paths[i], Paths[i]));
}

QString TShellTree::CurrentPath() const {
  const QStandardItem* I = FModel->itemFromIndex(currentIndex());
  return I ? I->data(kPathRole).toString() : QString();
}

bool TShellTree::SetCurrentPath(const QString& Wanted) {
  const QString Path = WithoutTrailingSlash(Wanted);
  if (Path.isEmpty()) return false;
  QStandardItem* Best = nullptr;
  for (int r = 0; r < FModel->rowCount(); ++r) {
    QStandardItem* Top = FModel->item(r);
    const QString P = Top->data(kPathRole).toString();
    if (P == Path) {
      Best = Top;
      break;
    }
    // Walk from home when the folder lies under it, else from "/".
    const bool Under = P == QStringLiteral("/") || Path.startsWith(P + QLatin1Char('/'));
    // The longest matching top wins: for "/home/a/x" the home "/home/a" beats "/". A library name
    // has no leading "/", so it is matched only by equality.
    if (Under && P.startsWith(QLatin1Char('/')) && (!Best || P.size() > Best->data(kPathRole).toString().size()))
      Best = Top;
  }
  QStandardItem* At = Best;
  while (At && At->data(kPathRole).toString() != Path) {
    FillChildren(At);
    QStandardItem* Next = nullptr;
    for (int r = 0; r < At->rowCount() && !Next; ++r) {
      const QString P = At->child(r)->data(kPathRole).toString();
      // The added "/" keeps "/home/ab" from being taken for a child of "/home/a".
      if (P == Path || Path.startsWith(P + QLatin1Char('/'))) Next = At->child(r);
    }
    At = Next;
  }
  if (!At) return false;
  // Expanding raises the expanded signal, but the walk has already filled these nodes, so
  // FillChildren returns at once.
  for (QStandardItem* Up = At->parent(); Up; Up = Up->parent()) expand(Up->index());
  setCurrentIndex(At->index());
  scrollTo(At->index());
  return true;
}
