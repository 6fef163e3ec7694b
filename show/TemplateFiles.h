#pragma once
// File steps the template code shares: copying a picture into a template folder without ever
// overwriting another picture, whole-file writes, and the tests of where a file lies.

#include <QByteArray>
#include <QString>

// Copies Source into Folder as BaseName + Ext and returns the copy's name without folder.
// When that name is taken by Source itself or by a file of the same bytes, nothing is copied
// and the name is kept; when it is taken by another file, a unique name is made
// (GetUniqueFileName). Empty when the copy failed.
QString CopyIntoTemplateFolder(const QString& Source, const QString& Folder, const QString& BaseName,
                               const QString& Ext);

// Writes the file whole (a temporary file renamed over it when complete); false on failure.
bool WriteWholeFile(const QString& FileName, const QByteArray& Bytes);

// True when the entry FileName (not what a link points to) lies directly or deeper inside
// Folder, both taken with their folders' links resolved.
bool IsEntryInsideFolder(const QString& FileName, const QString& Folder);
