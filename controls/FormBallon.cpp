/*
 * Builds a popup list out of skin pictures and cuts its window to their outline. SetItems stores
 * three parallel arrays and adds blank list rows; the item delegate reads the arrays by row number
 * when it paints. ShowPopup sizes the window to the rows, places it under a control, points the
 * arrow at that control and renews the mask before showing. From then on the event filter on the
 * list's viewport handles the mouse: moving highlights a row, and a release closes the popup and
 * hands the row to OnSelectItem.
 */
#include "controls/FormBallon.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

#include "controls/ImageControls.h"
#include "controls/skin/Skin.h"
#include "platform/gfx/TextOutliner.h"

namespace {

// A TColor holds red in its lowest byte: 4759026 is 0x489DF2, so red is 0xF2 = 242, green 0x9D =
// 157 and blue 0x48 = 72. QColor::fromRgb ignores the alpha, so the result is opaque.
QColor Qt32(uint32_t windowsColor) { return QColor::fromRgb(Color32FromColor(TColor(windowsColor)).argb); }

QFont BallonFont(int pixelSize, bool bold) {
  QFont f(gfx::ResolveFontFamily(QStringLiteral("Tahoma")));
  f.setPixelSize(pixelSize);
  f.setBold(bold);
  return f;
}

// The key colour becomes transparent here, and UpdateShape later reads that alpha to find the
// outline. A picture used without this step would count as solid there.
TBitmap32 BallonPicture(const char* name) {
  TBitmap32 pic = SkinPicture(QString::fromLatin1(name));
  KeyColorToAlpha(pic, TColor(TFormBallon::kKeyColor));
  return pic;
}

// Paints the rows straight from the owner's arrays, not from the list items, whose text is empty.
// The second and third arrays may be shorter than the captions: a missing image counts as -1 and a
// missing second line as empty.
class TBallonItemDelegate : public QStyledItemDelegate {
 public:
  explicit TBallonItemDelegate(TFormBallon* owner) : QStyledItemDelegate(owner), FOwner(owner) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return QSize(0, TFormBallon::kItemHeight);
  }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const int i = index.row();
    QRect r = option.rect;
    const QRect whole = r;
    const bool selected = option.state & QStyle::State_Selected;
    p->save();
    p->fillRect(r, selected ? Qt32(TFormBallon::kSelectedColor) : Qt32(TFormBallon::kListColor));
    // The separator takes the bottom pixel row of the item and is drawn over the highlight too.
    p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt32(TFormBallon::kSeparatorColor));
    if (const TImageList* icons = FOwner->ImageList()) {
      const int image = i < FOwner->Images().size() ? FOwner->Images()[i] : -1;
      int iconWidth = 0, iconHeight = 0;
      // The first picture gives the size for all rows. An icon 32 high in a row of 40 is drawn (40
      // - 32) / 2 = 4 below the top.
      if (!icons->isEmpty()) {
        iconWidth = icons->first().width();
        iconHeight = icons->first().height();
      }
      if (image >= 0 && image < icons->size())
        p->drawPixmap(r.left() + 6, r.top() + (TFormBallon::kItemHeight - iconHeight) / 2, icons->at(image));
      // The text moves right even when this row has no picture, so the captions stay in one
      // column. With icons 32 wide it starts at 32 + 6 + 6 = 44 from the row's left edge.
      r.setLeft(r.left() + iconWidth + 6);
    }
    p->setPen(selected ? Qt32(TFormBallon::kSelectedText) : QColor(Qt::white));
    const QString caption = i < FOwner->Captions().size() ? FOwner->Captions()[i] : QString();
    const QString sub = i < FOwner->SubCaptions().size() ? FOwner->SubCaptions()[i] : QString();
    // An item without a second line has its caption lowered to the middle.
    const int captionTop = r.top() + (sub.isEmpty() ? 12 : 4);
    p->setFont(BallonFont(13, true));  // 10 points
    p->drawText(QRect(r.left() + 6, captionTop, std::max(0, r.right() - r.left() - 6), 20),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    p->setFont(BallonFont(11, false));  // 8 points
    p->drawText(QRect(r.left() + 6, r.top() + 20, std::max(0, r.right() - r.left() - 6), 18),
                Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, sub);
    // The focus frame goes round the whole row, so it uses the rectangle saved before the icon
    // narrowed it.
    if (option.state & QStyle::State_HasFocus) {
      QStyleOptionFocusRect focus;
      focus.rect = whole;
      focus.state = option.state;
      focus.backgroundColor = selected ? Qt32(TFormBallon::kSelectedColor) : Qt32(TFormBallon::kListColor);
      QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, p);
    }
    p->restore();
  }

 private:
  TFormBallon* FOwner;
};

}  // namespace

TFormBallon::TFormBallon(QWidget* parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormBallon"));
  // Where the key colour was, the desktop shows through: the balloon's rounded shape.
  setAttribute(Qt::WA_TranslucentBackground);
  setFont(BallonFont(11, false));
  // Qt holds back the resize event of a hidden widget, so LayOut does not run before the children
  // below exist.
  resize(kDesignWidth, kDesignHeight);

  FImageTopPanel = new TImagePanel(this);
  FImageTopPanel->setObjectName(QStringLiteral("ImageTopPanel"));
  FImageTopPanel->SetBackgroundL(BallonPicture("BallonTopL"));
  FImageTopPanel->SetBackgroundR(BallonPicture("BallonTopR"));
  FImagePanel3 = new TImagePanel(this);
  FImagePanel3->setObjectName(QStringLiteral("ImagePanel3"));
  FImagePanel3->SetStretch(true);
  FImagePanel3->SetBackgroundL(BallonPicture("BallonBodyL"));
  FImagePanel3->SetBackgroundC(BallonPicture("BallonBodyC"));
  FImagePanel3->SetBackgroundR(BallonPicture("BallonBodyR"));
  FImagePanel2 = new TImagePanel(this);
  FImagePanel2->setObjectName(QStringLiteral("ImagePanel2"));
  FImagePanel2->SetBackgroundL(BallonPicture("BallonBottomL"));
  FImagePanel2->SetBackgroundC(BallonPicture("BallonBottomC"));
  FImagePanel2->SetBackgroundR(BallonPicture("BallonBottomR"));
  FImageArrow = new TImageButton(this);  // a picture only: it takes no mouse
  FImageArrow->setObjectName(QStringLiteral("ImageArrow"));
  FImageArrow->SetNormalImage(BallonPicture("BallonArrow"));
  FImageArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
  FImageArrow->resize(kArrowWidth, kArrowHeight);

  FListBox = new QListWidget(this);
  FListBox->setObjectName(QStringLiteral("ListBox"));
  FListBox->setFrameShape(QFrame::NoFrame);
  FListBox->setItemDelegate(new TBallonItemDelegate(this));
  FListBox->setUniformItemSizes(true);
  FListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FListBox->setMouseTracking(true);
  // Without tracking, moves arrive only while a button is held, and the highlight would not follow
  // the pointer.
  FListBox->viewport()->setMouseTracking(true);
  FListBox->viewport()->setCursor(Qt::PointingHandCursor);
  QPalette pal = FListBox->palette();
  pal.setColor(QPalette::Base, Qt32(kListColor));
  FListBox->setPalette(pal);
  // The filter goes on the viewport because that is the widget that receives the list's mouse
  // events.
  FListBox->viewport()->installEventFilter(this);
  LayOut();
}

TFormBallon::~TFormBallon() = default;

// Only the pointer is kept and the delegate reads it at each paint, so the list must outlive its
// use here or be replaced by null first.
void TFormBallon::SetImageList(const TImageList* v) {
  FImageList = v;
  FListBox->viewport()->update();
}

// Needs all the children to exist. At 290 by 241 the top panel lies at y 8, the body at 16 with a
// height of 217, the bottom panel at 233, and the list at 7, 17 with 276 by 215. The max calls
// keep sizes from going negative in a very small window.
void TFormBallon::LayOut() {
  const int w = width(), h = height();
  const int inner = std::max(0, w - 2 * kPanelSideMargin);
  FImageTopPanel->setGeometry(kPanelSideMargin, kTopMargin, inner, kPanelHeight);
  FImagePanel2->setGeometry(kPanelSideMargin, h - kPanelHeight, inner, kPanelHeight);
  const int bodyTop = kTopMargin + kPanelHeight;
  const int bodyHeight = std::max(0, h - kPanelHeight - bodyTop);
  FImagePanel3->setGeometry(kPanelSideMargin, bodyTop, inner, bodyHeight);
  // Margins 4 left and right, 1 top and bottom, inside the body.
  FListBox->setGeometry(kPanelSideMargin + 4, bodyTop + 1, std::max(0, inner - 8), std::max(0, bodyHeight - 2));
  FImageArrow->raise();
}

void TFormBallon::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  LayOut();
  if (isVisible()) UpdateShape();
}

void TFormBallon::UpdateShape() {
  // A translucent window is drawn on black where no compositor blends it, so the window is cut
  // to what its pictures cover: the rounded body and the arrow. Half-covered edge pixels count
  // as inside, the rest of the rectangle is not part of the window at all.
  // Rendering the parts delivers the window's pending resize, which would shape it again.
  if (!FListBox || FShaping) return;
  // The flag is reset on every way out, including the early return for an image that could not be
  // made.
  const QScopedValueRollback<bool> Shaping(FShaping, true);
  clearMask();
  QImage shape(size(), QImage::Format_ARGB32);
  if (shape.isNull()) return;
  shape.fill(Qt::transparent);
  for (QWidget* part : {static_cast<QWidget*>(FImageTopPanel), static_cast<QWidget*>(FImagePanel3),
                        static_cast<QWidget*>(FImagePanel2), static_cast<QWidget*>(FImageArrow)})
    part->render(&shape, part->pos(), QRegion(), QWidget::DrawChildren);
  // The list is not rendered but added as a full rectangle. Its geometry is read after the parts
  // are rendered, so a resize delivered by them is already laid out.
  QRegion region(FListBox->geometry());
  for (int y = 0; y < shape.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
    for (int x = 0; x < shape.width();) {
      if (qAlpha(line[x]) < 128) {
        ++x;
        continue;
      }
      // Neighbouring covered pixels are joined into one rectangle, one pixel high. A row with
      // alphas 0, 200, 255, 90 adds a single piece that starts at 1 and is 2 wide.
      const int start = x;
      while (x < shape.width() && qAlpha(line[x]) >= 128) ++x;
      region += QRect(start, y, x - start, 1);
    }
  }
  setMask(region);
}

void TFormBallon::SetItems(const QStringList& Captions, const QStringList& SubCaptions, const QVector<int>& Images) {
  FListBox->clear();
  FCaptions = Captions;
  FSubCaptions = SubCaptions;
  FImages = Images;
  // One blank item per caption gives the list its row count; the texts stay in the arrays.
  for (int i = 0; i < FCaptions.size(); ++i) FListBox->addItem(QString());
}

void TFormBallon::ShowPopup(QWidget* Control) {
  if (!Control) return;
  // Of the 30 extra pixels, 24 go to the top margin and the two panels and 2 to the list's own
  // margins. Three items give a height of 150 and a list 124 high for 120 of rows.
  resize(width(), int(FCaptions.size()) * kItemHeight + 30);
  const QPoint a = Control->mapToGlobal(QPoint(Control->width() / 2, Control->height() - 4));
  int left = a.x() - width() / 2;
  if (QWidget* owner = Control->parentWidget()) {
    const int ownerLeft = owner->mapToGlobal(QPoint(0, 0)).x();
    const int ownerRight = owner->mapToGlobal(QPoint(owner->width(), 0)).x();
    if (left < ownerLeft) left = ownerLeft;
    if (left > ownerRight - width()) left = ownerRight - width();  // the right limit wins
  }
  move(left, a.y());
  // Taken after the limits, so the arrow still points at the control when the balloon was pushed
  // aside. With an owner from 0 to 800 and a control centred at 750, left goes from 605 to 510 and
  // the centre is 240 inside the balloon.
  const int controlCentre = Control->mapToGlobal(QPoint(Control->width() / 2, 0)).x() - left;
  // Twice the side margin is 6, half the arrow's width, so the arrow is centred on that point.
  FImageArrow->move(controlCentre - 2 * kPanelSideMargin, 0);
  // The arrow may have moved without a change of size, so the mask is renewed here and not left to
  // resizeEvent.
  UpdateShape();
  FListBox->setCurrentRow(-1);
  FControl = Control;
  show();
}

int TFormBallon::ItemAt(const QPoint& viewportPos) const {
  const QModelIndex index = FListBox->indexAt(viewportPos);
  return index.isValid() ? index.row() : -1;
}

// The row is looked up before closing, and the events are processed so that the popup can
// disappear before the handler starts. A release below the last row reports -1, which the handler
// must accept. Control() still names the control at that point.
void TFormBallon::ListMouseUp(const QPoint& viewportPos) {
  const int index = ItemAt(viewportPos);
  close();
  QCoreApplication::processEvents();
  if (OnSelectItem) OnSelectItem(this, index);
}

bool TFormBallon::eventFilter(QObject* watched, QEvent* e) {
  if (watched != FListBox->viewport()) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseMove: {
      const int index = ItemAt(static_cast<QMouseEvent*>(e)->position().toPoint());
      if (index < 0)
        FListBox->setCurrentRow(-1);
      else if (index != FListBox->currentRow())
        FListBox->setCurrentRow(index);
      // Taking the move away from the list keeps its own drag selection from running.
      return true;
    }
    case QEvent::Leave:
      FListBox->setCurrentRow(-1);
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      return true;  // the pointer already chose the item
    case QEvent::MouseButtonRelease:
      ListMouseUp(static_cast<QMouseEvent*>(e)->position().toPoint());
      return true;
    default:
      return QWidget::eventFilter(watched, e);
  }
}
