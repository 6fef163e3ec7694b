#pragma once
// The small dialog that names a new title-slide template: it proposes a name, keeps out the
// characters a folder name cannot hold, refuses the program's own "default" and asks before an
// existing template of the name is replaced. The caller reads TemplateName() after result 1.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TTemplatesManager;

// The nine characters a folder name cannot hold on every system the templates travel to, and
// control characters, which no name should carry.
bool IsForbiddenNameChar(QChar C);
// Name without those characters.
QString WithoutForbiddenChars(const QString& Name);
// The name as it will be used: blanks trimmed, cut to at most 255 bytes of UTF-8 (whole
// characters); empty when nothing but dots and blanks is left.
QString UsableTemplateName(const QString& Name);

class TEditNameForm : public QDialog {
 public:
  explicit TEditNameForm(QWidget* Parent = nullptr);

  void FormCreate();
  void Edit1Change();
  void OKBtnClick();
  // The entered name, as UsableTemplateName makes it.
  QString TemplateName() const { return UsableTemplateName(Edit1->text()); }

  bool IsDvdTemplate = false;
  int TemplatesCategory = -1;
  TTemplatesManager* TemplatesManager = nullptr;

  QLabel* Label1;
  QLineEdit* Edit1;
  QPushButton* OKBtn;
  QPushButton* CancelBtn;

 protected:
  // Cancel, Escape and the title bar: result 2.
  void reject() override { done(2); }
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // The replace question; true when the dialog may close.
  bool ConfirmReplace();
  bool FChanging = false;
};
