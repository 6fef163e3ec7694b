#pragma once
// Caption controls the slide editor and the settings dialog's auto-text page share: the font
// list's source, the gradient picture list and the caption-macro menu.

#include <QString>

#include <functional>

#include "controls/FontsBox.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QWidget;

// The system's fonts, always with the two the caption engine resolves by name.
TFontSource EditorFonts();

// Fills a gradient list with the preset gradients: item i reads "i + 1" and shows preset i.
void FillGradientBox(QComboBox& Box);

// The caption-macro menu: one item per localized macro description, its data the row; choosing
// row i calls OnPick(i). Owned by Parent.
QMenu* BuildCaptionMacroMenu(QWidget* Parent, std::function<void(int Row)> OnPick);

// Puts "[&" + the macro name of Row + "]" at the caret of Edit, replacing any selection; false
// (and no change) for a row without a macro.
bool PasteCaptionMacro(QLineEdit& Edit, int Row);
