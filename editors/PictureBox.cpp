/*
 * Runs the file dialog for an editor's file box and hands back the first chosen path, or an empty
 * string when nothing was chosen.
 */
#include "editors/PictureBox.h"

#include <QFileInfo>
#include <QLineEdit>

#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"

QString AskBoxFile(const QLineEdit& Box, const QString& Filter, const QString& CurrentFile,
                   const QString& ProgramSubFolder) {
  const TFileDialogSpec Spec{Box.objectName(), Filter, QString(), false, false, QString()};
  const QFileInfo Current(CurrentFile);
  // The sub-folder is appended without a separator, so ProgramFolder has to end with one; a
  // CurrentFile that names a folder counts as gone.
  const QString Folder =
      !CurrentFile.isEmpty() && Current.isFile() ? Current.absolutePath() : ProgramFolder() + ProgramSubFolder;
  const QStringList Files = UiService().OpenFiles(Spec, Folder);
  return Files.isEmpty() ? QString() : Files.first();
}

QString AskBoxPicture(const QLineEdit& Box) {
  return AskBoxFile(Box, CAPTION_IMG_2_FILTER + QStringLiteral("|*.jpg;*.jpeg;*.gif;*.png;*.bmp"), Box.text(),
                    QStringLiteral("Textures/"));
}
