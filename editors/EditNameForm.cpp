/*
 * Asks for a template name and closes with 1 for an accepted name or 2 for a cancelled one.
 * Forbidden characters are stopped twice: the event filter refuses typed ones with a message, and
 * Edit1Change strips those that arrive another way, such as by pasting. OKBtnClick then checks the
 * name against existing templates, using the mode fields the caller sets after construction.
 */
#include "editors/EditNameForm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/api/DvdTemplates.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "show/Templates.h"

bool IsForbiddenNameChar(QChar C) {
  switch (C.unicode()) {
    case u'"':
    case u'*':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
      return true;
    default:
      return C.category() == QChar::Other_Control;
  }
}

QString WithoutForbiddenChars(const QString& Name) {
  QString Out;
  Out.reserve(Name.size());
  for (QChar C : Name)
    if (!IsForbiddenNameChar(C)) Out += C;
  return Out;
}

QString UsableTemplateName(const QString& Name) {
  QString Out = WithoutForbiddenChars(Name).trimmed();
  // A folder name holds at most 255 bytes; cut between characters, never inside one.
  while (Out.toUtf8().size() > 255) {
    // A character outside the basic plane takes two UTF-16 units, and both must go together. A
    // name of 200 Cyrillic letters is 400 bytes and ends up as 127 letters, 254 bytes.
    Out.chop(Out.size() >= 2 && Out.at(Out.size() - 1).isLowSurrogate() ? 2 : 1);
    // The cut may leave a blank at the end, so the name is trimmed again.
    Out = Out.trimmed();
  }
  for (QChar C : Out)
    if (C != QLatin1Char('.') && !C.isSpace()) return Out;
  return QString();
}

TEditNameForm::TEditNameForm(QWidget* Parent) : QDialog(Parent) {
  setObjectName(QStringLiteral("EditNameForm"));
  setWindowTitle(QStringLiteral("Добавление нового шаблона"));
  setFixedSize(374, 122);
  Label1 = new QLabel(QStringLiteral("Введите имя шаблона:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName(QStringLiteral("Edit1"));
  Edit1->setMaxLength(254);
  Edit1->installEventFilter(this);
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  // OK stays disabled until Edit1Change sees a usable name.
  OKBtn->setEnabled(false);
  connect(OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
  CancelBtn = new QPushButton(QStringLiteral("Отмена"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });

  auto* Buttons = new QHBoxLayout;
  Buttons->addStretch();
  Buttons->addWidget(OKBtn);
  Buttons->addWidget(CancelBtn);
  auto* Main = new QVBoxLayout(this);
  Main->addWidget(Label1);
  Main->addWidget(Edit1);
  Main->addLayout(Buttons);
  // This resets the mode fields, so a caller must set them after the constructor, not before a
  // later FormCreate.
  FormCreate();
  Edit1->setFocus();
}

void TEditNameForm::FormCreate() {
  LocalizeForm(this, QStringLiteral("TEditNameForm"));
  IsDvdTemplate = false;
  TemplatesCategory = -1;
  TemplatesManager = nullptr;
}

bool TEditNameForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == Edit1 && Event->type() == QEvent::KeyPress) {
    auto* Key = static_cast<QKeyEvent*>(Event);
    const QString Typed = Key->text();
    // Editing keys (backspace, tab, enter) are not characters typed into the name.
    const bool Editing = Typed.size() == 1 && (Typed[0] == u'\b' || Typed[0] == u'\r' || Typed[0] == u'\t' ||
                                               Typed[0] == u'\x1b' || Typed[0] == u'\x7f');
    // Control shortcuts pass through here; text they paste is cleaned in Edit1Change.
    if (!Typed.isEmpty() && !Editing && !(Key->modifiers() & Qt::ControlModifier)) {
      for (QChar C : Typed)
        if (IsForbiddenNameChar(C)) {
          ShowMessageBox(MSG_FILE_INVALIDE_CHAR, MB_OK | MB_ICONINFORMATION);
          return true;  // swallowed
        }
    }
  }
  return QDialog::eventFilter(Watched, Event);
}

void TEditNameForm::Edit1Change() {
  // The setText below emits textChanged again; the flag stops that nested call.
  if (FChanging) return;
  FChanging = true;
  const QString Clean = WithoutForbiddenChars(Edit1->text());
  if (Clean != Edit1->text()) Edit1->setText(Clean);
  OKBtn->setEnabled(!UsableTemplateName(Clean).isEmpty());
  FChanging = false;
}

bool TEditNameForm::ConfirmReplace() {
  if (ShowMessageBox(MSG_TEMP_REPLACE, MB_YESNO | MB_ICONQUESTION) == IDYES) return true;
  Edit1->setFocus();
  return false;
}

void TEditNameForm::OKBtnClick() {
  const QString Name = TemplateName();
  if (Name.isEmpty()) return;
  if (!IsDvdTemplate && TemplatesManager != nullptr && TemplatesCategory != -1) {
    // Compared in lower case, so "Default" is refused too.
    if (Name.toLower() == QStringLiteral("default")) {
      ShowMessageBox(MSG_TEMP_DEFAULT, MB_OK | MB_ICONINFORMATION);
      Edit1->setText(CAPTION_TEMP_MY);
      Edit1->setFocus();
      return;
    }
    if (TemplatesManager->TemplateExists(TemplatesCategory, Name) && !ConfirmReplace()) return;
    // The box gets the cleaned name, so it shows what TemplateName() returns to the caller.
    Edit1->setText(Name);
    done(1);
    return;
  }
  if (IsDvdTemplate) {
    if (DvdTemplateExists(Name) && !ConfirmReplace()) return;
    Edit1->setText(Name);
    done(1);
  }
}
