/*
 * Turns exceptions into the text a message shows, and reports text that is not an integer as one
 * of the named errors.
 */
#include "show/NamedErrors.h"

#include <new>

#include "show/SlideShow.h"

QString ErrorKindAndMessage(const std::exception& Error) {
  QString kind = QStringLiteral("Exception");
  // A named error carries its own kind; the other types are recognised by cast.
  if (const auto* named = dynamic_cast<const ENamedError*>(&Error))
    kind = named->ClassName();
  else if (dynamic_cast<const EProjectFormatError*>(&Error) != nullptr)
    kind = QStringLiteral("EProjectFormatError");
  else if (dynamic_cast<const std::bad_alloc*>(&Error) != nullptr)
    kind = QStringLiteral("EOutOfMemory");
  return kind + QStringLiteral(": ") + QString::fromStdString(Error.what());
}

int StrToIntChecked(const QString& Text) {
  bool ok = false;
  // Trailing characters fail too: " 12 " gives 12, "12x" throws.
  const int value = Text.trimmed().toInt(&ok);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
  return value;
}
