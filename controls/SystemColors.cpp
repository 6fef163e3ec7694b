/*
 * Turns a TColor into a QColor: literal colours convert directly, while system colour codes are
 * looked up in the caller's palette.
 */
#include "controls/SystemColors.h"

QColor ToQColor(TColor c, const QPalette& palette) {
  // A zero top byte marks a literal colour; fromRgb ignores alpha, so the result is opaque.
  if ((c.Value & 0xFF000000u) == 0) return QColor::fromRgb(Color32FromColor(c).argb);
  switch (c.Value) {
    case clWindow.Value:
      return palette.color(QPalette::Active, QPalette::Base);
    case clWindowText.Value:
      return palette.color(QPalette::Active, QPalette::Text);
    case clInactiveBorder.Value:
      return palette.color(QPalette::Inactive, QPalette::Mid);
    case clHighlight.Value:
      return palette.color(QPalette::Active, QPalette::Highlight);
    case clHighlightText.Value:
      return palette.color(QPalette::Active, QPalette::HighlightedText);
    case clGrayText.Value:
      return palette.color(QPalette::Disabled, QPalette::Text);
    // Any other value with a nonzero top byte gets the button colour.
    default:
      return palette.color(QPalette::Active, QPalette::Button);
  }
}
