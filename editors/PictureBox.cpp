#include "editors/PictureBox.h"

#include <QFileInfo>
#include <QLineEdit>

#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"

QString AskBoxPicture(const QLineEdit& Box) {
  const TFileDialogSpec Spec{Box.objectName(),
                             CAPTION_IMG_2_FILTER + QStringLiteral("|*.jpg;*.jpeg;*.gif;*.png;*.bmp"),
                             QString(),
                             false,
                             false,
                             QString()};
  const QFileInfo Current(Box.text());
  const QString Folder = !Box.text().isEmpty() && Current.isFile() ? Current.absolutePath()
                                                                   : ProgramFolder() + QStringLiteral("Textures/");
  const QStringList Files = UiService().OpenFiles(Spec, Folder);
  return Files.isEmpty() ? QString() : Files.first();
}
