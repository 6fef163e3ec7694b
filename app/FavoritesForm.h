#pragma once
// The two favourite-folder dialogs: TEditForm adds a favourite or changes one (name and folder),
// TFavoritesForm edits the whole list on working copies that reach the main window only on
// Save. Both run through the user-interface service's RunModal, so tests drive them by hand.

#include <QDialog>
#include <QStringList>

#include <functional>

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QKeyEvent;

class TEditForm : public QDialog {
  Q_OBJECT

 public:
  explicit TEditForm(QWidget* Owner);

  // False: Save adds a favourite through AddFolder; True: Save accepts a changed pair.
  bool EditMode = false;
  // The main window's AddFolder: the new index, or -1 when the folder does not exist.
  std::function<int(const QString& Name, const QString& Path)> AddFolder;

  QLineEdit* Edit1 = nullptr;  // name
  QLineEdit* Edit2 = nullptr;  // folder
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonCancel = nullptr;

  void FormCreate();
  void Edit1Change();
  void ButtonSaveClick();

 protected:
  void showEvent(QShowEvent* Event) override;
};

class TFavoritesForm : public QDialog {
  Q_OBJECT

 public:
  // Working copies are taken of Names and Folders.
  TFavoritesForm(QWidget* Owner, const QStringList& Names, const QStringList& Folders);

  // Called by Save with the edited lists (the main window takes them over and stores them).
  std::function<void(const QStringList& Names, const QStringList& Folders)> OnSave;

  QTreeWidget* List = nullptr;
  QPushButton* Button1 = nullptr;  // up
  QPushButton* Button2 = nullptr;  // down
  QPushButton* Button3 = nullptr;  // change
  QPushButton* Button4 = nullptr;  // delete
  QPushButton* Button5 = nullptr;  // clear
  QPushButton* BitBtn1 = nullptr;  // save
  QPushButton* BitBtn2 = nullptr;  // cancel

  const QStringList& Names() const { return FNames; }
  const QStringList& Folders() const { return FFolders; }
  int SelectedRow() const;
  void SelectRow(int Row);

  void ListClick();
  void ListKeyDown(QKeyEvent* Event);
  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void BitBtn1Click();

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void UpdateList();
  void UpdateButtons();
  void Swap(int Row, int Other);

  QStringList FNames;
  QStringList FFolders;
};
