#pragma once
// Per-test isolation: every test runs with its own empty XDG_CONFIG_HOME, XDG_DATA_HOME and
// temporary folder, so no test sees the user's settings or another test's files.

#include <QByteArray>
#include <QString>

#include <optional>

namespace testenv {

// The current test's own folder (exists, empty at the test's start); ends without "/".
QString TestDir();

// Writes bytes to TestDir()/relative (folders made as needed); returns the full path.
QString WriteFile(const QString& relative, const QByteArray& bytes);

// Reads a whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// The repository's root folder (for fixtures kept in the repository).
QString SourceDir();

// Points the program folder (VARNETT_DATA) at Folder for the life of the object and puts back
// what was there before. Every test starts with the program folder the process started with,
// whatever an earlier test did.
class ProgramFolderAt {
 public:
  explicit ProgramFolderAt(const QString& folder);
  ~ProgramFolderAt();
  ProgramFolderAt(const ProgramFolderAt&) = delete;
  ProgramFolderAt& operator=(const ProgramFolderAt&) = delete;

 private:
  std::optional<QByteArray> FOld;
};

// Called by the test main for every test.
void BeginTest();
void EndTest();
void RemoveRoot();

}  // namespace testenv
