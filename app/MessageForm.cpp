/*
 * Shows a dialog after a file has been saved, offering to open the file or its folder. The
 * constructor builds the widgets and connects the two buttons; each handler passes the path in
 * ExeName to the UI service and closes the dialog with result 1. ExeName must therefore be set
 * before a button is pressed.
 */
#include "app/MessageForm.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "foundation/Localization.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"

TMessageForm::TMessageForm(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("MessageForm"));
  auto* V = new QVBoxLayout(this);
  auto* Top = new QHBoxLayout();
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  Image1->setFixedSize(32, 32);
  Top->addWidget(Image1, 0, Qt::AlignTop);
  Label1 = new QLabel(QStringLiteral("Файл успешно сохранен. Хотите его открыть для просмотра?"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setWordWrap(true);
  Top->addWidget(Label1, 1);
  V->addLayout(Top);
  auto* Buttons = new QHBoxLayout();
  Buttons->addStretch(1);
  ButtonOpenFile = new QPushButton(QStringLiteral("Открыть файл"), this);
  ButtonOpenFile->setObjectName(QStringLiteral("ButtonOpenFile"));
  ButtonOpenFile->setDefault(true);
  ButtonOpenFolder = new QPushButton(QStringLiteral("Открыть папку с файлом"), this);
  ButtonOpenFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
  Buttons->addWidget(ButtonOpenFile);
  Buttons->addWidget(ButtonOpenFolder);
  V->addLayout(Buttons);
  connect(ButtonOpenFile, &QPushButton::clicked, this, [this] { ButtonOpenFileClick(); });
  connect(ButtonOpenFolder, &QPushButton::clicked, this, [this] { ButtonOpenFolderClick(); });

  // Comes after all widgets are created and named, so that the translation can find them. The
  // title is set afterwards and so has the last word.
  LocalizeForm(this, QStringLiteral("TMessageForm"));
  setWindowTitle(ProductName);
  resize(420, 130);
}

void TMessageForm::ButtonOpenFileClick() {
  // The built show is a program: it runs in its own folder. Where it cannot be started (a file
  // system mounted without execution, say), the desktop is asked to open it.
  const QFileInfo Info(ExeName);
  // The path is made absolute because the program starts in another working folder, where a
  // relative one would no longer fit.
  if (!UiService().StartProgram(Info.absoluteFilePath(), {}, Info.absolutePath()))
    UiService().OpenDocument(Info.absoluteFilePath());
  // Closes the dialog whether or not the file could be opened.
  done(1);
}

void TMessageForm::ButtonOpenFolderClick() {
  UiService().RevealInFileManager(QFileInfo(ExeName).absoluteFilePath());
  // The same result as for opening the file, so the caller cannot tell the buttons apart by it.
  done(1);
}
