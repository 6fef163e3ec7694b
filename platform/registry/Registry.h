#pragma once
// TRegistry: the per-user settings store, shaped like the Windows registry object the program
// was designed around. HKEY_CURRENT_USER "Software\<Maker>\<Product>" is the file
// $XDG_CONFIG_HOME/<Maker>/<Product>.ini; its sub-keys are groups of that file ("[Sub\Child]").
// Values are typed (string or integer) and keep their type, so a read of the wrong type fails.
//
// A file is read once and again only when it changed on disk, and every change rewrites it
// whole through QSaveFile under a lock file, so several registry objects (and processes) see
// each other's changes and a failed write never leaves a damaged file. A damaged line is
// skipped; so is a group deeper than 64 keys or with a key name beyond 255 characters, with
// its values, and such keys cannot be opened.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <stdexcept>

// The registry's error for a failed or mistyped read and a failed write.
class ERegistryException : public std::runtime_error {
 public:
  explicit ERegistryException(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

enum class THKey { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };
inline constexpr THKey HKEY_CURRENT_USER = THKey::HKEY_CURRENT_USER;
// Machine-wide keys are not kept on this system: opening one fails.
inline constexpr THKey HKEY_LOCAL_MACHINE = THKey::HKEY_LOCAL_MACHINE;

enum class TRegDataType { rdUnknown, rdString, rdInteger };

class TRegistry {
 public:
  TRegistry() = default;

  THKey RootKey() const { return FRootKey; }
  void SetRootKey(THKey root);  // closes the open key

  // Opens Key (absolute when it starts with "\", else below the open key). A trailing "\" is
  // allowed. With CanCreate a missing key is created. Only keys at or below
  // "Software\<Maker>\<Product>" of HKEY_CURRENT_USER can be opened. False when the key is
  // missing (and not created) or cannot be made.
  bool OpenKey(const QString& key, bool canCreate);
  bool OpenKeyReadOnly(const QString& key);
  void CloseKey();
  // The open key without leading or trailing "\"; empty when none is open.
  QString CurrentPath() const { return FCurrentPath; }
  bool HasOpenKey() const { return !FCurrentPath.isEmpty(); }

  bool KeyExists(const QString& key) const;
  // Deletes Key with its values and sub-keys. Deleting "Software\<Maker>\<Product>" removes
  // the whole settings file. False when the key does not exist or cannot be removed.
  bool DeleteKey(const QString& key);

  // Values of the open key. Without an open key reads fail and writes throw.
  bool ValueExists(const QString& name) const;
  TRegDataType GetDataType(const QString& name) const;
  // False when the value does not exist or cannot be removed.
  bool DeleteValue(const QString& name);
  QStringList GetValueNames() const;
  QStringList GetKeyNames() const;

  // Reads throw ERegistryException when the value is of the other type. ReadString of a
  // missing value gives an empty text; ReadInteger of a missing value throws.
  QString ReadString(const QString& name) const;
  int32_t ReadInteger(const QString& name) const;
  bool ReadBool(const QString& name) const { return ReadInteger(name) != 0; }
  // Writes throw ERegistryException when no key is open, the key is read-only or the file
  // cannot be written.
  void WriteString(const QString& name, const QString& value);
  void WriteInteger(const QString& name, int32_t value);
  void WriteBool(const QString& name, bool value) { WriteInteger(name, value ? 1 : 0); }

 private:
  QString Resolve(const QString& key) const;  // absolute key path, "\"-separated, or empty

  THKey FRootKey = HKEY_CURRENT_USER;
  QString FCurrentPath;
  bool FReadOnly = false;
};

// The settings file that backs "Software\<Maker>\<Product>" of the current user.
QString RegistryFileName(const QString& maker, const QString& product);

// How often a settings file has been read from disk in this process (reads that found the file
// unchanged do not count).
int64_t RegistryFileReads();
