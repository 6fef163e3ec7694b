#pragma once
// A file dialog as the program describes it: a filter in the Windows-era form
// ("description|patterns|description|patterns", patterns separated by ";"), the extension
// added to a typed name without one, whether several files may be chosen and whether
// choosing an existing file asks first. The UI service shows it; tests script the answers.

#include <QString>
#include <QStringList>

struct TFileDialogSpec {
  QString Name;        // the dialog's name ("OpenImageDialog"), for tests and logs
  QString Filter;      // "Файлы проектов (*.vnp)|*.vnp|Все файлы (*.*)|*.*"
  QString DefaultExt;  // "vnp", without the dot; empty for none
  bool MultiSelect = false;
  bool OverwritePrompt = false;
  QString Title;  // empty: the toolkit's own
};

// The filter as Qt's dialogs read it: one entry per description and pattern pair, the visible
// description followed by " (" + the pair's patterns separated by spaces + ")". The patterns are
// taken from the pattern half only, so a description holding ";" or "(" stays whole. A trailing
// description without patterns is dropped; empty patterns are skipped.
QStringList VclFilterToQt(const QString& Filter);

// A typed name without an extension gets DefaultExt; a name that has one keeps it.
QString WithDefaultExt(const QString& FileName, const QString& DefaultExt);
