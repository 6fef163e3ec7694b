#pragma once
// Errors that a message names by kind ("EConvertError: 'x' is not a valid integer value"): the
// template code reports a failure as the error's kind, ": " and its message.

#include <QString>

#include <exception>
#include <stdexcept>

class ENamedError : public std::runtime_error {
 public:
  ENamedError(const char* Kind, const QString& Message)
      : std::runtime_error(Message.toStdString()), FKind(QString::fromLatin1(Kind)) {}
  const QString& ClassName() const { return FKind; }

 private:
  QString FKind;
};

// A text that is not the number it should be.
class EConvertError : public ENamedError {
 public:
  explicit EConvertError(const QString& Message) : ENamedError("EConvertError", Message) {}
};
// A file that cannot be created or written.
class EFCreateError : public ENamedError {
 public:
  explicit EFCreateError(const QString& Message) : ENamedError("EFCreateError", Message) {}
};
// A file that cannot be opened or read.
class EFOpenError : public ENamedError {
 public:
  explicit EFOpenError(const QString& Message) : ENamedError("EFOpenError", Message) {}
};

// "Kind: message" of any error: the kind of a named error, "EProjectFormatError" for a text
// that is not a project, "EOutOfMemory" when memory ran out, "Exception" for the rest.
QString ErrorKindAndMessage(const std::exception& Error);
// The integer of Text (blanks around it allowed); EConvertError when it is not one.
int StrToIntChecked(const QString& Text);
