#pragma once
// The window system's colours as TColor values (top byte set, as stored in forms and
// settings) and their resolution through a widget palette.

#include <QColor>
#include <QPalette>

#include "platform/core/Types.h"

constexpr TColor clWindow{0x80000005};
constexpr TColor clWindowText{0x80000008};
constexpr TColor clInactiveBorder{0x8000000B};
constexpr TColor clHighlight{0x8000000D};
constexpr TColor clHighlightText{0x8000000E};
constexpr TColor clBtnFace{0x8000000F};
constexpr TColor clGrayText{0x80000011};

// A plain colour as it is; a system colour from the palette (unknown ones: the button face).
QColor ToQColor(TColor c, const QPalette& palette);
