#include "app/api/DvdTemplates.h"

#include <QDir>
#include <QFileInfo>

#include "foundation/RegistrySettings.h"
#include "platform/core/AppPaths.h"

bool DvdTemplateExists(const QString& Name) {
  // The per-user data folder as the data-folder manager finds it, without making anything.
  QString Base = SpecialFolderLocation(CSIDL_APPDATA);
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.local/share/");
  if (!Base.endsWith(QLatin1Char('/'))) Base += QLatin1Char('/');
  return QFileInfo(Base + QStringLiteral("Tervane/") + RegistryProductName + QStringLiteral("/DVD/") + Name +
                   QStringLiteral("/Template.vntf"))
      .isFile();
}
