/*
 * Gives a test its own folder and points the process environment at it. BeginTest makes a numbered
 * folder under one per-process root and resets the variables; TestDir and WriteFile then work
 * inside it, EndTest deletes it and RemoveRoot deletes the root. The state sits in globals and the
 * environment, so TestDir names a real folder only between BeginTest and EndTest.
 */
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <unistd.h>
#include <cstdlib>

namespace testenv {
namespace {
QString g_root;     // one folder for the whole test process
QString g_current;  // the running test's folder
int g_counter = 0;
bool g_startKnown = false;
std::optional<QByteArray> g_startProgramFolder;  // VARNETT_DATA as the process found it

// Unset and set-but-empty stay distinct, so a restore can unset the variable again.
std::optional<QByteArray> ProgramFolderSetting() {
  if (!qEnvironmentVariableIsSet("VARNETT_DATA")) return std::nullopt;
  return qgetenv("VARNETT_DATA");
}

void SetProgramFolderSetting(const std::optional<QByteArray>& value) {
  if (value)
    qputenv("VARNETT_DATA", *value);
  else
    qunsetenv("VARNETT_DATA");
}

QString Root() {
  if (g_root.isEmpty()) {
    const char* base = std::getenv("VARNETT_TEST_TMP");
    QString parent = base ? QString::fromLocal8Bit(base) : QStringLiteral("/tmp");
    // The process id keeps test programs running side by side apart: process 4321 without
    // VARNETT_TEST_TMP gets /tmp/varnett-test-4321, and its second BeginTest makes t2 there.
    g_root = QStringLiteral("%1/varnett-test-%2").arg(parent).arg(::getpid());
    QDir().mkpath(g_root);
  }
  return g_root;
}
}  // namespace

QString TestDir() { return g_current + QStringLiteral("/work"); }

QString WriteFile(const QString& relative, const QByteArray& bytes) {
  const QString path = TestDir() + QLatin1Char('/') + relative;
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString SourceDir() {
  const char* s = std::getenv("VARNETT_TEST_SOURCE");
  if (s && *s) return QString::fromLocal8Bit(s);
#ifdef VARNETT_SOURCE_DIR
  return QStringLiteral(VARNETT_SOURCE_DIR);
#else
  return QDir::currentPath();
#endif
}

ProgramFolderAt::ProgramFolderAt(const QString& folder) : FOld(ProgramFolderSetting()) {
  qputenv("VARNETT_DATA", folder.toLocal8Bit());
}

ProgramFolderAt::~ProgramFolderAt() { SetProgramFolderSetting(FOld); }

void BeginTest() {
  // Only the first call records the setting; a later one could pick up what a test changed.
  if (!g_startKnown) {
    g_startProgramFolder = ProgramFolderSetting();
    g_startKnown = true;
  }
  SetProgramFolderSetting(g_startProgramFolder);
  g_current = QStringLiteral("%1/t%2").arg(Root()).arg(++g_counter);
  for (const char* sub : {"config", "data", "tmp", "work"}) QDir().mkpath(g_current + '/' + sub);
  setenv("XDG_CONFIG_HOME", (g_current + "/config").toLocal8Bit().constData(), 1);
  setenv("XDG_DATA_HOME", (g_current + "/data").toLocal8Bit().constData(), 1);
  setenv("TMPDIR", (g_current + "/tmp").toLocal8Bit().constData(), 1);
  setenv("HOME", (g_current + "/work").toLocal8Bit().constData(), 1);
}

void EndTest() {
  // g_current keeps its value, so a repeated call just finds the folder already gone.
  if (!g_current.isEmpty()) QDir(g_current).removeRecursively();
}

void RemoveRoot() {
  if (!g_root.isEmpty()) QDir(g_root).removeRecursively();
}

}  // namespace testenv
