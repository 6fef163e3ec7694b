#pragma once
// The theme page's gallery half: filling the gallery with the frames of one category, finding
// the show's frame in it, and the reduced frame picture of the preview.

#include <QString>

class IThumbGrid;
class TBitmap32;

// The gallery receives every picture file (the 23 picture extensions; masks and settings are
// not pictures) of ThemesFolder() + Category, in natural name order, captioned by file name.
void FillThemeBrowser(const QString& Category, IThumbGrid& ImageEnMView);

// Selects the first item whose file equals FileName (A to Z ignoring case) and returns its
// index; otherwise deselects every item and returns -1.
int SelectThemeInBrowser(const QString& FileName, IThumbGrid& ImageEnMView);

// Picture receives the frame decoded for a Width x Height box (a large JPEG decoded at a
// reduced scale); a missing or unreadable file leaves Picture unchanged.
void LoadThemeThumbnail(TBitmap32& Picture, int Width, int Height, const QString& FileName);
