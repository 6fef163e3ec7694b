#pragma once
// The owner-drawn rows of the whole-show template gallery: the category list (a folder picture
// and the name) and the template list (the preview, the name in bold, the pace and the
// effects). A selected row of either list lies on the same vertical gradient.

#include <QColor>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QRect>
#include <QStyledItemDelegate>

#include <functional>

#include "platform/core/Types.h"
#include "show/ShowTemplates.h"

// The selected row's gradient, top to bottom, as the stored colour numbers say.
inline constexpr TColor kWizardRowTop{10152701};    // $9AEAFD
inline constexpr TColor kWizardRowBottom{4759026};  // $489DF2
// A plain colour number (0x00BBGGRR) as the widget's colour.
QColor WizardRowColor(TColor Color);

inline constexpr int kCategoryRowHeight = 24;
inline constexpr int kTemplateRowHeight = 82;

// Where a template row puts its parts: the picture box, the name, the two labels and the two
// values. Label is the 8-point font the labels are measured in.
struct TTemplateRowLayout {
  QRect Picture, Name, PaceLabel, PaceValue, EffectsLabel, EffectsValue;
};
TTemplateRowLayout TemplateRowLayout(const QRect& Row, const QFontMetrics& Label);

// The rectangle Source fitted into Box, centred, keeping its proportions.
QRect FitCentred(const QSize& Source, const QRect& Box);

class TTemplateCategoryDelegate : public QStyledItemDelegate {
 public:
  explicit TTemplateCategoryDelegate(QObject* Parent);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

 private:
  QIcon FFolder;
};

// What the template list draws for row Index: its record and its preview (null: none).
using TTemplateRowSource = std::function<bool(int Index, TInfoTemplate& Info, QImage& Preview)>;

class TTemplateRowDelegate : public QStyledItemDelegate {
 public:
  TTemplateRowDelegate(TTemplateRowSource Source, QObject* Parent);
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override;

 private:
  TTemplateRowSource FSource;
};
