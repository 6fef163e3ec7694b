#pragma once
// The main window's own pictures, drawn in code and without words so that every language fits
// them: the logo shown on an empty preview, the 16 x 16 marker of used pictures, the big
// edit-slide button in its four states, the storyboard's add-photo hint and the icons of the
// tabs, bars and buttons. A PNG of the same name in "Skin/" replaces any of them.

#include <QImage>
#include <QString>
#include <QStringList>

// Names: "Logo", "Marker", "EditBigNormal", "EditBigMove", "EditBigDown", "EditBigDisabled",
// "StoryBoardHint", "TabPhotos", "TabTransitions", "TabTemplates", "TabThemes", "TabCreate",
// "Play", "Stop", "Fullscreen", "Back", "Next", "Add", "Delete", "AddAll", "DelAll",
// "StretchOff", "StretchOn", "TimeBg", "PlayerBgFront". An unknown name gives a null image.
QImage ShellPicture(const QString& Name);
// The drawn picture, ignoring any override.
QImage DrawnShellPicture(const QString& Name);
QStringList ShellPictureNames();
