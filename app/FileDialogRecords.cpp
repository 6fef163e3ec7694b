#include "app/FileDialogRecords.h"

#include "foundation/Texts.h"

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
  // emulator), so these two dialogs list every file and add no extension.
  R.SaveExeDialog = {
      QStringLiteral("SaveExeDialog"), CAPTION_EXE_FILTER + QStringLiteral("|*"), QString(), false, true, QString()};
  R.SaveScrDialog = {
      QStringLiteral("SaveScrDialog"), CAPTION_SCR_FILTER + QStringLiteral("|*"), QString(), false, true, QString()};
  return R;
}
