#pragma once
// What the self-running show's player does before its window opens, without widgets: its own
// read-only data written out of the program into its private folder, the show's language made
// current, the viewing prompt, and the window icon chosen.

#include <QString>

// Copies every file below From (a folder, or a resource folder such as ":/data") to the same
// place below To, making folders as needed; an existing file is replaced. False with Error.
bool WriteDataTree(const QString& From, const QString& To, QString& Error);

// Makes File (the show's packed language file) the current language and reloads every text;
// false, the texts unchanged, when it cannot be read.
bool LoadShowLanguage(const QString& File);

// The viewing prompt of a show with a password: true when none is set or the right one is
// typed. A wrong answer says so in a box; a wrong or cancelled answer ends the show. The
// password keeps strangers from starting the show; it protects none of its files.
bool AskShowPassword(const QString& Password, const QString& Caption);

// The window's icon: IconFile when it is a readable icon file, else BuiltIn.
QString ShowWindowIconFile(const QString& IconFile, const QString& BuiltIn);
