#pragma once
// The file boxes of the editors: a read-only line edit whose click opens a file dialog,
// starting in the folder of the box's file while it exists, else in a folder of the program.

#include <QString>

class QLineEdit;

// The file the user picked for a picture box (background picture, texture), empty when
// cancelled; the dialog starts in the program's textures when the box's file is gone.
QString AskBoxPicture(const QLineEdit& Box);

// The same with a filter ("description|patterns") and a program sub-folder of its own
// ("Icons/"). CurrentFile is the file the box stands for (the box may show a caption instead).
QString AskBoxFile(const QLineEdit& Box, const QString& Filter, const QString& CurrentFile,
                   const QString& ProgramSubFolder);
