/*
 * Paints the two lists of the template gallery. Each delegate fills the row first, then draws
 * picture and texts into boxes computed from the row's rectangle at every paint, and restores the
 * painter afterwards. The template delegate takes just the row number from the model and asks its
 * source function for the record and preview, so the list's owner must keep the data in row order.
 */
#include "editors/WizardTemplateRows.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "foundation/Texts.h"

namespace {

void FillRow(QPainter& Painter, const QRect& Row, bool Selected) {
  if (!Selected) {
    Painter.fillRect(Row, Qt::white);
    return;
  }
  // The gradient runs between this row's own corners, so it starts afresh in each selected row.
  QLinearGradient Gradient(Row.topLeft(), Row.bottomLeft());
  Gradient.setColorAt(0, WizardRowColor(kWizardRowTop));
  Gradient.setColorAt(1, WizardRowColor(kWizardRowBottom));
  Painter.fillRect(Row, Gradient);
}

QFont SizedFont(const QFont& Base, int Points, bool Bold) {
  QFont Font = Base;
  Font.setPointSize(Points);
  Font.setBold(Bold);
  return Font;
}

void DrawLine(QPainter& Painter, const QRect& Box, const QString& Text) {
  Painter.drawText(Box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Text);
}

}  // namespace

// The lowest byte is red: $9AEAFD becomes red 253, green 234, blue 154.
QColor WizardRowColor(TColor Color) { return QColor(GetRValue(Color), GetGValue(Color), GetBValue(Color)); }

// A row at (0, 0), 300 x 82, with a label height of 14 puts the picture at 8 to 74 vertically, the
// name at 8 to 36, the pace at 36 to 50 and the effects at 54 to 68.
TTemplateRowLayout TemplateRowLayout(const QRect& Row, const QFontMetrics& Label) {
  // Right and bottom as exclusive edges, as the stored layout counts them.
  const int Left = Row.left(), Top = Row.top(), Right = Row.left() + Row.width(), Bottom = Row.top() + Row.height();
  // The widest caption plus 8 sets one label column, so both values start at the same x.
  const int L = std::max({Label.horizontalAdvance(CAPTION_WIZ_INFOSTR1), Label.horizontalAdvance(CAPTION_WIZ_NAME),
                          Label.horizontalAdvance(CAPTION_WIZ_INFOSTR2)}) +
                8;
  const int H = Label.height();
  const int Y = Top + Row.height() / 2 - H / 2 + 2;
  const int X = Left + 128;
  // QRect built from two points includes both corners, hence the minus 1: 8 to 120 gives a width
  // of 112.
  const auto Box = [](int L, int T, int R, int B) { return QRect(QPoint(L, T), QPoint(R - 1, B - 1)); };
  TTemplateRowLayout Layout;
  Layout.Picture = Box(Left + 8, Top + 8, Left + 120, Bottom - 8);
  Layout.Name = Box(X, Top + 8, Right, Y);
  Layout.PaceLabel = Box(X, Y, X + L, Y + H);
  Layout.PaceValue = Box(X + L, Y, Right, Y + H);
  Layout.EffectsLabel = Box(X, Bottom - H - 14, X + L, Bottom - 14);
  Layout.EffectsValue = Box(X + L, Bottom - H - 14, Right, Bottom - 14);
  return Layout;
}

// A 128 x 96 preview in a 112 x 66 box is limited by the height: it becomes 88 x 66, moved 12 to
// the right. An empty source or box gives an empty rectangle.
QRect FitCentred(const QSize& Source, const QRect& Box) {
  if (Source.isEmpty() || Box.isEmpty()) return {};
  const QSize Fitted = Source.scaled(Box.size(), Qt::KeepAspectRatio);
  return QRect(Box.left() + (Box.width() - Fitted.width()) / 2, Box.top() + (Box.height() - Fitted.height()) / 2,
               Fitted.width(), Fitted.height());
}

// ---- categories

TTemplateCategoryDelegate::TTemplateCategoryDelegate(QObject* Parent)
    : QStyledItemDelegate(Parent), FFolder(QApplication::style()->standardIcon(QStyle::SP_DirIcon)) {}

void TTemplateCategoryDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                      const QModelIndex& Index) const {
  if (!Index.isValid()) return;
  Painter->save();
  const QRect Row = Option.rect;
  FillRow(*Painter, Row, Option.state & QStyle::State_Selected);
  const QSize Picture(16, 16);
  const int Box = Picture.width() + 8;
  const QRect Cell(Row.left(), Row.top(), Box, Row.height());
  // Centre is laid on centre: in a 24 x 24 cell the 16 x 16 picture gets a margin of 4.
  FFolder.paint(Painter,
                QRect(QPoint(0, 0), Picture).translated(Cell.center() - QRect(QPoint(0, 0), Picture).center()));
  Painter->setPen(Qt::black);
  Painter->setFont(Option.font);
  DrawLine(*Painter, Row.adjusted(Box, 0, 0, 0), Index.data(Qt::DisplayRole).toString());
  Painter->restore();
}

QSize TTemplateCategoryDelegate::sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  return QSize(QStyledItemDelegate::sizeHint(Option, Index).width(), kCategoryRowHeight);
}

// ---- templates

TTemplateRowDelegate::TTemplateRowDelegate(TTemplateRowSource Source, QObject* Parent)
    : QStyledItemDelegate(Parent), FSource(std::move(Source)) {}

void TTemplateRowDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option,
                                 const QModelIndex& Index) const {
  TInfoTemplate Info;
  QImage Preview;
  // Returns before the painter is touched, so a row its source can't supply stays unpainted and
  // needs no restore.
  if (!Index.isValid() || !FSource || !FSource(Index.row(), Info, Preview)) return;
  Painter->save();
  const QRect Row = Option.rect;
  FillRow(*Painter, Row, Option.state & QStyle::State_Selected);
  const QFont Label = SizedFont(Option.font, 8, false);
  const TTemplateRowLayout Layout = TemplateRowLayout(Row, QFontMetrics(Label));
  if (Preview.isNull()) {
    Painter->fillRect(Layout.Picture, Qt::black);
  } else {
    Painter->setRenderHint(QPainter::SmoothPixmapTransform, false);  // the fast resampler
    Painter->drawImage(FitCentred(Preview.size(), Layout.Picture), Preview);
  }
  Painter->setPen(Qt::black);
  Painter->setFont(Label);
  DrawLine(*Painter, Layout.PaceLabel, CAPTION_WIZ_INFOSTR1);
  DrawLine(*Painter, Layout.EffectsLabel, CAPTION_WIZ_INFOSTR2);
  Painter->setFont(SizedFont(Option.font, 10, true));
  DrawLine(*Painter, Layout.Name, Info.Name);
  // Back to the 8-point font, in which the value boxes were measured.
  Painter->setFont(Label);
  DrawLine(*Painter, Layout.PaceValue, Info.InfoStr1);
  DrawLine(*Painter, Layout.EffectsValue, Info.InfoStr2);
  Painter->restore();
}

QSize TTemplateRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // The painted width comes from the view's row rectangle, so just the height matters here.
  return QSize(0, kTemplateRowHeight);
}
