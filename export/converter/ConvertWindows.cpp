/*
 * Sets up the interface language and builds the two windows of a conversion: the progress form,
 * titled from frame counts, and the closing dialog that opens or reveals the finished video. The
 * language has to be started before either is built, since a window takes its captions at
 * construction and does not fetch them again here. The dialog keeps the video's path and closes
 * itself once a button has used it.
 */
#include "export/converter/ConvertWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "controls/ProgressForm.h"
#include "export/converter/ConvertProgress.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/WidgetTranslators.h"

void StartConverterLanguage() {
  InstallWidgetTranslators();
  ReloadLanguage(GetUserLanguageIndex());
  // Set after the reload, because the product name follows the loaded language.
  SetUiProductName(ProductName);
}

std::unique_ptr<TProgressForm> CreateConvertProgressForm() {
  auto Form = std::make_unique<TProgressForm>();
  // The returned unique_ptr owns the form; if Qt also deleted it on close, it would be freed
  // twice.
  Form->setAttribute(Qt::WA_DeleteOnClose, false);
  Form->SetSettingsDlg(nullptr, true);
  // Zero counts give "0%" without a time, a neutral title until real progress is set.
  Form->setWindowTitle(ConvertProgressTitle(0, 0, 0));
  return Form;
}

QString ConvertProgressTitle(int64_t Done, int64_t Total, int64_t ElapsedMs) {
  return ProgressCaption(Done, Total, ElapsedMs) + QStringLiteral(" - ") + ProductName;
}

// The path is made absolute at once, so a later change of the working directory cannot point the
// buttons at another file.
TConvertDoneForm::TConvertDoneForm(const QString& Output, int64_t LengthMs, QWidget* Owner)
    : QDialog(Owner), FOutput(QFileInfo(Output).absoluteFilePath()) {
  setObjectName(QStringLiteral("ConvertDoneForm"));
  setWindowTitle(ProductName);
  auto* V = new QVBoxLayout(this);
  auto* Top = new QHBoxLayout();
  auto* Icon = new QLabel(this);
  Icon->setObjectName(QStringLiteral("Image1"));
  Icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  Icon->setFixedSize(32, 32);
  Top->addWidget(Icon, 0, Qt::AlignTop);
  auto* Texts = new QVBoxLayout();
  Label1 = new QLabel(CONVERTER_DONE, this);
  Label1->setObjectName(QStringLiteral("Label1"));
  // The path is the user's own: shown as it is, selectable so it can be copied.
  LabelFile = new QLabel(QString(CONVERTER_DONE_FILE).arg(QDir::toNativeSeparators(FOutput)), this);
  LabelFile->setObjectName(QStringLiteral("LabelFile"));
  LabelFile->setWordWrap(true);
  LabelFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Rounded to the nearest second: 61500 ms is shown as 1:02, 61499 ms as 1:01.
  LabelLength = new QLabel(QString(CONVERTER_DONE_LENGTH).arg(ClockText((LengthMs + 500) / 1000)), this);
  LabelLength->setObjectName(QStringLiteral("LabelLength"));
  Texts->addWidget(Label1);
  Texts->addWidget(LabelFile);
  Texts->addWidget(LabelLength);
  Top->addLayout(Texts, 1);
  V->addLayout(Top);
  auto* Buttons = new QHBoxLayout();
  Buttons->addStretch(1);
  ButtonOpenFile = new QPushButton(CONVERTER_OPEN, this);
  ButtonOpenFile->setObjectName(QStringLiteral("ButtonOpenFile"));
  ButtonOpenFile->setDefault(true);
  ButtonOpenFolder = new QPushButton(CONVERTER_OPEN_FOLDER, this);
  ButtonOpenFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
  ButtonClose = new QPushButton(CAPTION_CLOSE, this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  Buttons->addWidget(ButtonOpenFile);
  Buttons->addWidget(ButtonOpenFolder);
  Buttons->addWidget(ButtonClose);
  V->addLayout(Buttons);
  connect(ButtonOpenFile, &QPushButton::clicked, this, [this] { ButtonOpenFileClick(); });
  connect(ButtonOpenFolder, &QPushButton::clicked, this, [this] { ButtonOpenFolderClick(); });
  // Closing ends the dialog with result 0, while the two other buttons end it with 1.
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  resize(460, 140);
}

void TConvertDoneForm::ButtonOpenFileClick() {
  UiService().OpenDocument(FOutput);
  done(1);
}

void TConvertDoneForm::ButtonOpenFolderClick() {
  UiService().RevealInFileManager(FOutput);
  done(1);
}
