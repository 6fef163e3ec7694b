#pragma once
// The background-picture boxes of the slide editors: a read-only line edit whose click opens
// the picture dialog, starting in the folder of the box's file while it exists, else in the
// program's textures.

#include <QString>

class QLineEdit;

// The file the user picked, empty when cancelled.
QString AskBoxPicture(const QLineEdit& Box);
