#include "app/FileDialogRecords.h"

#include <QRegularExpression>

#include "foundation/Texts.h"

namespace {
// A description without the Windows pattern it names ("Исполняемый файл (*.exe)" gives
// "Исполняемый файл"), so a dialog whose pattern differs here does not offer that one.
QString WithoutNamedPattern(const QString& Description) {
  static const QRegularExpression Pattern(QStringLiteral("\\s*\\([^()]*\\*[^()]*\\)\\s*$"));
  QString Plain = Description;
  Plain.remove(Pattern);
  return Plain.isEmpty() ? Description : Plain;
}
}  // namespace

TFileDialogRecords MakeFileDialogRecords() {
  TFileDialogRecords R;
  R.OpenImageDialog = {
      QStringLiteral("OpenImageDialog"),
      CAPTION_IMG_FILTER +
          QStringLiteral("|*.jpg;*.jpeg;*.tif;*.gif;*.pcx;*.bmp;*.ico;*.cur;*.png;*.dcm;*.wmf;*.emf;*.tga;"
                         "*.pxm;*.wbmp;*.jp2;*.j2k;*.dcx;*.crw;*.psd;*.iev;*.lyr;*.all;"),
      QString(),
      true,
      false,
      QString()};
  R.OpenMusicDialog = {QStringLiteral("OpenMusicDialog"),
                       CAPTION_MUS_FILTER + QStringLiteral("|*.mp3;*.wma;*.wav;*.wave"),
                       QString(),
                       true,
                       false,
                       QString()};
  const QString Projects = CAPTION_VNP_FILTER + QStringLiteral("|*.vnp|") + CAPTION_ALL_FILTER + QStringLiteral("|*.*");
  R.OpenProjectDialog1 = {
      QStringLiteral("OpenProjectDialog1"), Projects, QStringLiteral("vnp"), false, false, QString()};
  R.SaveProjectDialog = {QStringLiteral("SaveProjectDialog"), Projects, QStringLiteral("vnp"), false, true, QString()};
  // A built show is a program without an extension here (".exe" would send it to a Windows
  // emulator), so these two dialogs list every file, add no extension and name neither ".exe"
  // nor ".scr" in their description.
  R.SaveExeDialog = {QStringLiteral("SaveExeDialog"),
                     WithoutNamedPattern(CAPTION_EXE_FILTER) + QStringLiteral("|*"),
                     QString(),
                     false,
                     true,
                     QString()};
  R.SaveScrDialog = {QStringLiteral("SaveScrDialog"),
                     WithoutNamedPattern(CAPTION_SCR_FILTER) + QStringLiteral("|*"),
                     QString(),
                     false,
                     true,
                     QString()};
  return R;
}
