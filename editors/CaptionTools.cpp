/*
 * Supplies what caption screens share: a font source wrapped around the system's, icons painted
 * from the gradient presets, and a macro menu. The row number the menu hands to OnPick is the one
 * PasteCaptionMacro takes. Both macro functions fill the macro tables if they find them empty, so
 * neither depends on the other running first.
 */
#include "editors/CaptionTools.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>

#include <algorithm>

#include "foundation/CaptionMacros.h"
#include "imaging/strLayer.h"

namespace {
constexpr int kMacroRows = 11;

// A gradient preset as a horizontal band.
QPixmap GradientRowPicture(int Row, int W, int H) {
  QImage Image(W, H, QImage::Format_ARGB32);
  QPainter P(&Image);
  QLinearGradient G(0, 0, W, 0);
  for (int i = 0; i < kGradientPresetColours; ++i) {
    const TColor32 C = GradientPresets[size_t(Row * kGradientPresetColours + i)];
    // Stops are spread evenly from 0 to 1, so the last preset colour lands exactly on the right
    // edge; with five colours, the second would sit at 1 / 4 = 0.25.
    G.setColorAt(double(i) / (kGradientPresetColours - 1), QColor(C.R(), C.G(), C.B(), C.A()));
  }
  P.fillRect(Image.rect(), G);
  P.setPen(Qt::gray);
  P.drawRect(0, 0, W - 1, H - 1);
  return QPixmap::fromImage(Image);
}
}  // namespace

TFontSource EditorFonts() {
  TFontSource Source = TFontSource::System();
  // The system callback is copied before it is replaced; calling Source.ScreenFonts from inside
  // the new one would recurse.
  const auto Screen = Source.ScreenFonts;
  Source.ScreenFonts = [Screen] {
    QStringList Fonts = Screen ? Screen() : QStringList();
    for (const QString& Name : {QStringLiteral("Arial"), QStringLiteral("Tahoma")})
      if (!Fonts.contains(Name, Qt::CaseInsensitive)) Fonts << Name;
    std::sort(Fonts.begin(), Fonts.end(),
              [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    return Fonts;
  };
  return Source;
}

void FillGradientBox(QComboBox& Box) {
  Box.setIconSize(QSize(110, 14));
  for (int i = 0; i < kGradientPresetRows; ++i)
    Box.addItem(QIcon(GradientRowPicture(i, 110, 14)), QString::number(i + 1));
}

QMenu* BuildCaptionMacroMenu(QWidget* Parent, std::function<void(int Row)> OnPick) {
  if (MacroCaptions.isEmpty()) InitCaptionMacros();
  auto* Menu = new QMenu(Parent);
  Menu->setObjectName(QStringLiteral("TexTsLabelsMenu"));
  for (int i = 0; i < MacroCaptions.size() && i < kMacroRows; ++i) {
    QAction* A = Menu->addAction(MacroCaptions[i]);
    A->setData(i);
    QObject::connect(A, &QAction::triggered, Menu, [OnPick, i] { OnPick(i); });
  }
  return Menu;
}

bool PasteCaptionMacro(QLineEdit& Edit, int Row) {
  if (MacroNames.isEmpty()) InitCaptionMacros();
  // The row is checked against the menu's limit as well as the table's size.
  if (Row < 0 || Row >= kMacroRows || Row >= MacroNames.size()) return false;
  Edit.insert(QStringLiteral("[&") + MacroNames[Row] + QLatin1Char(']'));
  return true;
}
