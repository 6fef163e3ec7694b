#pragma once
// An INI file mirrored in memory as engine objects (sections holding keys, both in file order,
// names compared exactly), and the language-string store built on it.

#include <QString>
#include <QStringList>

#include <vector>

#include "vexengine/VexObject.h"

class TVexIniKey : public TVexObject {
  VEX_CLASS(TVexIniKey)
 public:
  const QString& Name() const { return mName; }
  void SetName(const QString& v) { mName = v; }
  const QString& Value() const { return mValue; }
  void SetValue(const QString& v) { mValue = v; }

 protected:
  TVexIniKey() = default;

 private:
  QString mName;
  QString mValue;
};

class TVexIniSection : public TVexObject {
  VEX_CLASS(TVexIniSection)
 public:
  const QString& Name() const { return mName; }
  void SetName(const QString& v) { mName = v; }
  TVexObjectList* Keys() const { return mKeys; }
  // The first key of exactly that name; nullptr when none.
  TVexIniKey* Find(const QString& Name) const;
  TVexIniKey* AddKey(const QString& Name, const QString& Value);

 protected:
  TVexIniSection() = default;
  void Construct() override;
  void Destruct() override;

 private:
  QString mName;
  TVexObjectList* mKeys = nullptr;
};

class TVexIni : public TVexObject {
  VEX_CLASS(TVexIni)
 public:
  TVexObjectList* Sections() const { return mSections; }
  TVexIniSection* Find(const QString& Name) const;
  TVexIniSection* AddSection(const QString& Name);
  // Every header and key line of the file in order, read through the program's INI reader. A
  // file that cannot be read answers false and leaves the mirror as it was.
  virtual bool Load(const QString& FileName);
  // Through a temporary file renamed over the target: a failure leaves the old file.
  virtual bool Save(const QString& FileName);

 protected:
  TVexIni() = default;
  void Construct() override;
  void Destruct() override;

 private:
  TVexObjectList* mSections = nullptr;
};

class TVexLang : public TVexObject {
  VEX_CLASS(TVexLang)
 public:
  TVexIni* Ini() const { return mIni; }
  const QString& FileName() const { return mFileName; }
  void SetFileName(const QString& v) { mFileName = v; }
  std::vector<void*>& IgnoreList() { return mIgnoreList; }
  QStringList& StringList() { return mStringList; }
  QStringList& IntegerList() { return mIntegerList; }
  QStringList& ExtendedList() { return mExtendedList; }

  // An empty FileName means FileName().
  bool Load(const QString& FileName = QString());
  bool Save(const QString& FileName = QString());
  // The key's value without surrounding blanks; false (Value untouched) when it is empty or
  // the section or key is missing.
  bool GetValue(const QString& Section, const QString& Key, QString& Value) const;
  // Changes an existing key only; never creates one.
  bool SetValue(const QString& Section, const QString& Key, const QString& Value);

 protected:
  TVexLang() = default;
  void Construct() override;
  void Destruct() override;

 private:
  TVexIni* mIni = nullptr;
  QString mFileName;
  std::vector<void*> mIgnoreList;
  QStringList mStringList;
  QStringList mIntegerList;
  QStringList mExtendedList;
};

namespace vex::ini {
// Start-up step 22: TVexIniKey, TVexIniSection, TVexIni.
void registerClasses();
}  // namespace vex::ini

namespace vex::lang {
// Start-up step 23: TVexLang, and the global language store with no owner (the run's first
// engine object); shut-down frees it.
void registerClasses();
void shutdown();
}  // namespace vex::lang
