/*
 * Lists font families in a combo box and draws the names in their own faces. CreateWnd takes the
 * items from one function of the source and the three charset lists from the other, so an item can
 * belong to several lists or to none. ItemLayout turns that membership into a face, a label and
 * two rectangles, and DrawItem paints them. The drop-down list reaches DrawItem through the item
 * delegate, the closed box through paintEvent, so both look alike.
 */
#include "controls/FontsBox.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QListView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "imaging/FontManager.h"

namespace {

class TFontsBoxDelegate : public QStyledItemDelegate {
 public:
  explicit TFontsBoxDelegate(TFontsBox* box) : QStyledItemDelegate(box), FBox(box) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
    return QSize(option.rect.width(), TFontsBox::kItemHeight);
  }
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    FBox->DrawItem(*p, index.row(), option.rect, option.state, true);
  }

 private:
  TFontsBox* FBox;
};

// Only the family is replaced: size, weight and style stay those of the base font.
QFont FaceOf(const QString& family, const QFont& base) {
  QFont f(base);
  f.setFamilies({family});
  return f;
}

}  // namespace

TFontSource TFontSource::System() {
  return {[] { return QFontDatabase::families(); }, [](int32_t charset) { return TFontManager::Enumerate(charset); }};
}

TFontsBox::TFontsBox(QWidget* parent, TFontSource Source) : QComboBox(parent), FSource(std::move(Source)) {
  setItemDelegate(new TFontsBoxDelegate(this));
  // Every item is 20 high: the list never measures a face.
  if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
  CreateWnd();
}

void TFontsBox::CreateWnd() {
  clear();
  if (FSource.ScreenFonts) addItems(FSource.ScreenFonts());
  RebuildFontLists();
  // findText gives -1 when Arial is missing, which clears the selection; DrawItem then returns at
  // once and the field stays blank.
  if (count() > 0) setCurrentIndex(findText(QStringLiteral("Arial"), Qt::MatchExactly));
}

void TFontsBox::RebuildFontLists() {
  const auto fill = [this](QStringList& list, int32_t charset) {
    list.clear();
    // The list is already cleared here, so a source without this function leaves all three lists
    // empty: no labels, and names in the box's own font.
    if (!FSource.CharsetFonts) return;
    for (const QString& family : FSource.CharsetFonts(charset)) {
      // The cut comes before the duplicate test, so two families that share their first 64
      // characters give one entry.
      const QString name = family.left(kMaxFullName);
      if (!list.contains(name)) list << name;
    }
  };
  fill(FAnsiFonts, 0);
  fill(FSymbolsFonts, 2);
  fill(FRussiansFonts, 204);
}

void TFontsBox::SetShowRussiansCaption(bool v) {
  FShowRussiansCaption = v;
  // The drop-down list is a widget of its own, so it needs its own repaint besides the box's.
  update();
  view()->viewport()->update();
}

TFontItemLayout TFontsBox::ItemLayout(int Index, const QRect& Rect, bool InList) const {
  TFontItemLayout l;
  if (Index < 0 || Index >= count()) return l;
  const QString n = itemText(Index);
  if (FSymbolsFonts.contains(n)) l.Label = QStringLiteral("Abcd");
  // Tested after the symbol list, so a font in both gets this label, and keeps "Abcd" while the
  // Russian caption is switched off.
  if (FRussiansFonts.contains(n) && FShowRussiansCaption) l.Label = QStringLiteral("Русский");
  // A font outside the ANSI list keeps NameFamily empty: its name is measured and drawn in the
  // box's font, while DrawItem still draws the label in the font's own face.
  if (FAnsiFonts.contains(n)) l.NameFamily = n;
  const QFontMetrics nameMetrics(l.NameFamily.isEmpty() ? font() : FaceOf(n, font()));
  const int nameWidth = std::min(nameMetrics.horizontalAdvance(n), Rect.width() - 4);
  l.NameRect = QRect(Rect.left() + 4, Rect.top(), std::max(0, nameWidth), Rect.height());
  if (InList && !l.Label.isEmpty()) {
    // QRect::right() is the last pixel inside, hence the + 1; the 4 is the gap. In a 200 wide item
    // at 0 a name 60 wide covers 4 to 63, so the label starts at 68 with 132 pixels of room.
    const int left = l.NameRect.right() + 1 + 4;
    const int room = Rect.right() + 1 - left;
    if (room > 4) l.LabelRect = QRect(left, Rect.top(), room, Rect.height());
  }
  return l;
}

void TFontsBox::DrawItem(QPainter& p, int Index, const QRect& Rect, QStyle::State State, bool InList) const {
  if (Index < 0 || Index >= count()) return;
  const QPalette& pal = palette();
  const bool selected = State & QStyle::State_Selected;
  p.save();
  p.fillRect(Rect,
             selected ? pal.color(QPalette::Active, QPalette::Highlight) : pal.color(QPalette::Active, QPalette::Base));
  QColor text =
      selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Active, QPalette::Text);
  if (!isEnabled()) text = pal.color(QPalette::Disabled, QPalette::Text);
  p.setPen(text);
  const TFontItemLayout l = ItemLayout(Index, Rect, InList);
  const QString n = itemText(Index);
  const QFont nameFont = l.NameFamily.isEmpty() ? font() : FaceOf(n, font());
  p.setFont(nameFont);
  // The rectangle is as wide as the name's advance; only a name cut by the item is elided.
  const QFontMetrics fm(nameFont);
  const QString shown =
      fm.horizontalAdvance(n) > l.NameRect.width() ? fm.elidedText(n, Qt::ElideRight, l.NameRect.width()) : n;
  p.drawText(l.NameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, shown);
  if (!l.LabelRect.isEmpty()) {
    p.setFont(FaceOf(n, font()));
    p.drawText(l.LabelRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, l.Label);
  }
  p.restore();
}

// The frame and arrow come from the style; the current item is drawn like the list's items.
void TFontsBox::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionComboBox opt;
  initStyleOption(&opt);
  // The text is removed from the option so that the style has none to draw under DrawItem's.
  opt.currentText.clear();
  p.drawComplexControl(QStyle::CC_ComboBox, opt);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
  DrawItem(p, currentIndex(), field, hasFocus() ? QStyle::State_Selected : QStyle::State_None, false);
}
