#pragma once
// Per-test isolation: every test runs with its own empty XDG_CONFIG_HOME, XDG_DATA_HOME and
// temporary folder, so no test sees the user's settings or another test's files.

#include <QByteArray>
#include <QString>

namespace testenv {

// The current test's own folder (exists, empty at the test's start); ends without "/".
QString TestDir();

// Writes bytes to TestDir()/relative (folders made as needed); returns the full path.
QString WriteFile(const QString& relative, const QByteArray& bytes);

// Reads a whole file; empty when it cannot be read.
QByteArray ReadFile(const QString& path);

// The repository's root folder (for fixtures kept in the repository).
QString SourceDir();

// Called by the test main for every test.
void BeginTest();
void EndTest();
void RemoveRoot();

}  // namespace testenv
