#pragma once
// The ".vnp" association of the current user on a freedesktop desktop: a desktop entry that
// opens a project with this program, a shared-mime-info package naming "*.vnp" "Varnett
// Project", and the icon of that type, all below $XDG_DATA_HOME. Nothing passes through a
// shell: the program's path is quoted by the Desktop Entry rules and the database updaters are
// started with argument lists.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

inline constexpr const char* kProjectMimeType = "application/x-varnett-project";

// One argument of an Exec key: double-quoted (with '"', '`', '$' and '\' escaped by a
// backslash) when it holds a reserved character, then '%' doubled and the value's own escapes
// applied ('\' written "\\", line breaks "\n", tabs "\t", returns "\r").
QString DesktopExecArgument(const QString& Argument);

// The files' contents.
QByteArray ProjectDesktopEntry(const QString& ProgramPath);
QByteArray ProjectMimePackage();
// The type's icon, drawn in code: a page with a filmstrip, without words.
QImage ProjectFileIcon(int Size);

// Where they go below DataHome (ending with "/").
struct TFileTypeFiles {
  QString DesktopEntry;  // applications/varnett.desktop
  QString MimePackage;   // mime/packages/varnett-project.xml
  QString Icon;          // icons/hicolor/48x48/mimetypes/application-x-varnett-project.png
};
TFileTypeFiles FileTypeFilesIn(const QString& DataHome);

// Starts a program with arguments (the UI service's StartProgram in the program).
using TToolRunner = std::function<bool(const QString& Program, const QStringList& Args)>;
// Finds a program on PATH; empty when absent.
using TToolFinder = std::function<QString(const QString& Name)>;

// Writes each file whose contents differ (through QSaveFile), then, when something changed,
// runs "update-mime-database <DataHome>mime" and "update-desktop-database
// <DataHome>applications" where they are installed. False when a file could not be written.
bool RegisterProjectFileTypeIn(const QString& DataHome, const QString& ProgramPath, const TToolRunner& Run,
                               const TToolFinder& Find);
