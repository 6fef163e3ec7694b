#include "app/api/DvdTemplates.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/RegistrySettings.h"
#include "platform/core/AppPaths.h"
#include "show/Templates.h"

QString DvdTemplateFile(const QString& Name) {
  // A name with a separator, or "..", would look outside the DVD folder.
  if (!IsValidTemplateName(Name)) return {};
  QString Base = SpecialFolderLocation(CSIDL_APPDATA);
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.local/share/");
  return WithTrailingSlash(Base) + MakerName + QLatin1Char('/') + RegistryProductName + QStringLiteral("/DVD/") + Name +
         QStringLiteral("/Template.vntf");
}

bool DvdTemplateExists(const QString& Name) {
  const QString File = DvdTemplateFile(Name);
  return !File.isEmpty() && QFileInfo(File).isFile();
}
