/*
 * Two dialogs edit a list of named folders. TFavoritesForm works on its own copies of the names
 * and paths, two parallel lists in which one index means one entry. Each change is made to both
 * lists, after which the tree is rebuilt from them and the selection and buttons are brought up to
 * date. The result leaves the form only through OnSave, so cancelling discards everything.
 * TEditForm edits a single entry, or adds one through its AddFolder callback, depending on
 * EditMode.
 */
#include "app/FavoritesForm.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"

namespace {
QPushButton* NamedButton(QWidget* Parent, const char* Name, const QString& Caption) {
  auto* B = new QPushButton(Caption, Parent);
  B->setObjectName(QString::fromLatin1(Name));
  return B;
}
}  // namespace

// TEditForm -----------------------------------------------------------------------------------

TEditForm::TEditForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("EditForm"));
  setWindowTitle(QStringLiteral("Редактирование"));
  auto* V = new QVBoxLayout(this);
  auto* Group = new QGroupBox(QStringLiteral("Избранное:"), this);
  Group->setObjectName(QStringLiteral("GroupBox1"));
  auto* G = new QGridLayout(Group);
  auto* Label1 = new QLabel(QStringLiteral("Название:"), Group);
  Label1->setObjectName(QStringLiteral("Label1"));
  auto* Label2 = new QLabel(QStringLiteral("Путь к папке:"), Group);
  Label2->setObjectName(QStringLiteral("Label2"));
  Edit1 = new QLineEdit(Group);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit2 = new QLineEdit(Group);
  Edit2->setObjectName(QStringLiteral("Edit2"));
  Edit2->setMinimumWidth(320);
  G->addWidget(Label1, 0, 0);
  G->addWidget(Edit1, 0, 1);
  G->addWidget(Label2, 1, 0);
  G->addWidget(Edit2, 1, 1);
  V->addWidget(Group);
  auto* H = new QHBoxLayout();
  H->addStretch(1);
  ButtonSave = NamedButton(this, "ButtonSave", QStringLiteral("Сохранить"));
  ButtonSave->setDefault(true);
  ButtonCancel = NamedButton(this, "ButtonCancel", QStringLiteral("Отмена"));
  H->addWidget(ButtonSave);
  H->addWidget(ButtonCancel);
  V->addLayout(H);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Runs last because it uses the fields and buttons created above.
  FormCreate();
}

void TEditForm::FormCreate() {
  LocalizeForm(this, QStringLiteral("TEditForm"));
  // Both captions are set after LocalizeForm, so these shared texts win over whatever it assigned.
  ButtonCancel->setText(CAPTION_CANCEL);
  ButtonSave->setText(EditSlideForm_SaveButton_Caption);
  // Adding is the default; a caller that wants to edit sets EditMode after construction, as
  // Button3Click does.
  EditMode = false;
  Edit1Change();
}

void TEditForm::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // Checks again on each show, so the save button agrees with what the fields hold by then.
  Edit1Change();
}

// Serves both fields, as the button needs a name and a path. Only emptiness is tested here; the
// path itself is checked on saving.
void TEditForm::Edit1Change() { ButtonSave->setEnabled(!Edit1->text().isEmpty() && !Edit2->text().isEmpty()); }

void TEditForm::ButtonSaveClick() {
  // Covers direct calls, since a disabled button sends no clicks itself.
  if (!ButtonSave->isEnabled()) return;
  // Editing only requires that the path is an existing folder, and the caller takes the new values
  // from the fields. Adding is left to AddFolder, where -1, or no callback at all, counts as
  // failure.
  const bool Ok =
      EditMode ? QFileInfo(Edit2->text()).isDir() : (AddFolder && AddFolder(Edit1->text(), Edit2->text()) != -1);
  if (Ok) {
    accept();
    return;
  }
  // On failure the dialog stays open with the focus on the path, so the input can be corrected.
  Edit2->setFocus();
  ShowMessageBox(MSG_PATH_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
}

// TFavoritesForm ------------------------------------------------------------------------------

TFavoritesForm::TFavoritesForm(QWidget* Owner, const QStringList& Names, const QStringList& Folders)
    : QDialog(Owner), FNames(Names), FFolders(Folders) {
  setObjectName(QStringLiteral("FavoritesForm"));
  setWindowTitle(QStringLiteral("Избранные папки"));
  auto* V = new QVBoxLayout(this);
  auto* Group = new QGroupBox(QStringLiteral("Редактировать избранные папки:"), this);
  Group->setObjectName(QStringLiteral("GroupBox1"));
  auto* H = new QHBoxLayout(Group);
  List = new QTreeWidget(Group);
  List->setObjectName(QStringLiteral("List"));
  List->setColumnCount(2);
  List->setRootIsDecorated(false);
  List->setSelectionBehavior(QAbstractItemView::SelectRows);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setEditTriggers(QAbstractItemView::NoEditTriggers);
  List->setColumnWidth(0, 150);
  List->setColumnWidth(1, 304);
  // Room for both columns plus 8 pixels, 462 in all.
  List->setMinimumWidth(150 + 304 + 8);
  // The tree holds the focus and gets the key presses, so the form has to watch it to react to
  // Enter and Delete.
  List->installEventFilter(this);
  H->addWidget(List, 1);
  auto* Side = new QVBoxLayout();
  Button1 = NamedButton(Group, "Button1", QStringLiteral("▲"));
  Button1->setToolTip(QStringLiteral("Переместить выше"));
  Button2 = NamedButton(Group, "Button2", QStringLiteral("▼"));
  Button2->setToolTip(QStringLiteral("Переместить ниже"));
  Button4 = NamedButton(Group, "Button4", QStringLiteral("✕"));
  Button4->setToolTip(QStringLiteral("Удалить из списка"));
  Button3 = NamedButton(Group, "Button3", QStringLiteral("✎"));
  Button3->setToolTip(QStringLiteral("Изменить"));
  Button5 = NamedButton(Group, "Button5", QStringLiteral("Очистить список"));
  for (QPushButton* B : {Button1, Button2, Button4, Button3}) Side->addWidget(B);
  Side->addStretch(1);
  Side->addWidget(Button5);
  H->addLayout(Side);
  V->addWidget(Group);
  auto* Bottom = new QHBoxLayout();
  Bottom->addStretch(1);
  BitBtn1 = NamedButton(this, "BitBtn1", QStringLiteral("Сохранить"));
  BitBtn1->setDefault(true);
  BitBtn2 = NamedButton(this, "BitBtn2", QStringLiteral("Отмена"));
  Bottom->addWidget(BitBtn1);
  Bottom->addWidget(BitBtn2);
  V->addLayout(Bottom);

  connect(List, &QTreeWidget::itemSelectionChanged, this, [this] { ListClick(); });
  connect(List, &QTreeWidget::itemDoubleClicked, this, [this] { Button3Click(); });
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  LocalizeForm(this, QStringLiteral("TFavoritesForm"));
  List->setHeaderLabels({CAPTION_FAVORITES_NAME, CAPTION_FAVORITES_PATH});
  // The tree must be filled before a row can be selected. The closing UpdateButtons covers an
  // empty list, for which SelectRow is skipped.
  UpdateList();
  if (!FNames.isEmpty()) SelectRow(0);
  UpdateButtons();
}

// Returns -1 when nothing is selected; in single-selection mode the front item is the only one.
int TFavoritesForm::SelectedRow() const {
  const QList<QTreeWidgetItem*> Sel = List->selectedItems();
  return Sel.isEmpty() ? -1 : List->indexOfTopLevelItem(Sel.front());
}

void TFavoritesForm::SelectRow(int Row) {
  List->clearSelection();
  // topLevelItem gives null for a row outside the list, which then simply leaves nothing selected.
  if (QTreeWidgetItem* I = List->topLevelItem(Row)) {
    I->setSelected(true);
    List->setCurrentItem(I);
  }
  UpdateButtons();
}

void TFavoritesForm::UpdateList() {
  // Keeps the rebuild from calling ListClick through itemSelectionChanged. No selection survives
  // it, so callers must select a row or update the buttons afterwards.
  const QSignalBlocker Block(List);
  List->clear();
  // Stops at the shorter list, so a name without a folder, or the reverse, gets no row.
  for (int i = 0; i < FNames.size() && i < FFolders.size(); ++i)
    List->addTopLevelItem(new QTreeWidgetItem({FNames[i], FFolders[i]}));
}

void TFavoritesForm::UpdateButtons() {
  const int Row = SelectedRow();
  Button1->setEnabled(Row > 0);
  // The last row can't move down: with three rows, row 2 fails 2 < 2. With no selection Row is -1
  // and the first four buttons are all off.
  Button2->setEnabled(Row >= 0 && Row < List->topLevelItemCount() - 1);
  Button3->setEnabled(Row >= 0);
  Button4->setEnabled(Button3->isEnabled());
  Button5->setEnabled(true);
}

void TFavoritesForm::ListClick() { UpdateButtons(); }

void TFavoritesForm::ListKeyDown(QKeyEvent* E) {
  if (E->key() == Qt::Key_Return || E->key() == Qt::Key_Enter) Button3Click();
  if (E->key() == Qt::Key_Delete) Button4Click();
}

bool TFavoritesForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == List && Event->type() == QEvent::KeyPress) {
    auto* K = static_cast<QKeyEvent*>(Event);
    if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter || K->key() == Qt::Key_Delete) {
      ListKeyDown(K);
      // The key is consumed here. Otherwise Enter could travel on to the dialog and press its
      // default button, saving and closing instead of opening the entry.
      return true;
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TFavoritesForm::Swap(int Row, int Other) {
  // A row outside the list makes this a no-op, which is why Button2Click can pass Row + 1 even
  // from the last row.
  if (Row < 0 || Other < 0 || Row >= FNames.size() || Other >= FNames.size()) return;
  FNames.swapItemsAt(Row, Other);
  FFolders.swapItemsAt(Row, Other);
  UpdateList();
  // The selection follows the moved entry: moving row 2 up selects row 1, so pressing again
  // carries the same entry further.
  SelectRow(Other);
}

void TFavoritesForm::Button1Click() {
  const int Row = SelectedRow();
  if (Row > 0) Swap(Row, Row - 1);
  UpdateButtons();
}

void TFavoritesForm::Button2Click() {
  const int Row = SelectedRow();
  if (Row >= 0) Swap(Row, Row + 1);
  UpdateButtons();
}

void TFavoritesForm::Button3Click() {
  const int Row = SelectedRow();
  if (Row >= 0) {
    TEditForm Edit(this);
    // Set before the dialog runs, or saving would try to add a folder instead of checking the
    // path.
    Edit.EditMode = true;
    Edit.Edit1->setText(FNames[Row]);
    Edit.Edit2->setText(FFolders[Row]);
    // The lists are written only after acceptance, so a cancelled edit leaves the entry as it was.
    // The modal dialog keeps Row valid meanwhile.
    if (UiService().RunModal(&Edit) == QDialog::Accepted) {
      FNames[Row] = Edit.Edit1->text();
      FFolders[Row] = Edit.Edit2->text();
      UpdateList();
      SelectRow(Row);
    }
  }
  UpdateButtons();
}

void TFavoritesForm::Button4Click() {
  const int Row = SelectedRow();
  if (Row >= 0) {
    FNames.removeAt(Row);
    // Both lists lose the same index, or every later name would be paired with the wrong folder.
    FFolders.removeAt(Row);
    UpdateList();
    // The entry that moves into the gap is selected, or the new last one: deleting row 2 of three
    // leaves two, and min(2, 1) selects row 1.
    if (!FNames.isEmpty()) SelectRow(std::min(Row, int(FNames.size()) - 1));
  }
  UpdateButtons();
}

void TFavoritesForm::Button5Click() {
  // Only the form's copies are emptied; cancelling afterwards still keeps the caller's list.
  FNames.clear();
  FFolders.clear();
  UpdateList();
  UpdateButtons();
}

void TFavoritesForm::BitBtn1Click() {
  // The lists are handed over before the dialog closes; without a callback the form just closes as
  // accepted.
  if (OnSave) OnSave(FNames, FFolders);
  accept();
}
