#pragma once
// The converter's windows and its start in the user's language. The program and its tests make
// them here, so both see the same texts, titles and buttons.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <memory>

class QLabel;
class QPushButton;
class TProgressForm;

// Loads the language the user chose in the program (the stored "Language" setting, the same
// look-up the program makes), so every text, and the product name in the titles and message
// boxes, follow the interface. The widgets' translators are installed first.
void StartConverterLanguage();

// The progress window with its Cancel button, titled with the product name.
std::unique_ptr<TProgressForm> CreateConvertProgressForm();
// The progress window's title for a share done: the caption, then the product name.
QString ConvertProgressTitle(int64_t Done, int64_t Total, int64_t ElapsedMs);

// The box shown when a video is made: where it is and how long it runs, with buttons to play
// it, to show its folder, and to close.
class TConvertDoneForm : public QDialog {
 public:
  TConvertDoneForm(const QString& Output, int64_t LengthMs, QWidget* Owner = nullptr);

  // The video in the desktop's player; the box closes.
  void ButtonOpenFileClick();
  // The video's folder in the file manager, the file selected; the box closes.
  void ButtonOpenFolderClick();

  QLabel* Label1 = nullptr;
  QLabel* LabelFile = nullptr;
  QLabel* LabelLength = nullptr;
  QPushButton* ButtonOpenFile = nullptr;
  QPushButton* ButtonOpenFolder = nullptr;
  QPushButton* ButtonClose = nullptr;

 private:
  QString FOutput;
};
