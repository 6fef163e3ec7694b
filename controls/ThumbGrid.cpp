/*
 * Lays out pictures with captions as equal cells, paints the ones in view and turns presses and
 * keys into a selection. Rows, columns and cell positions are computed from the viewport, the
 * sizes and the item count on demand; only the scroll range is stored, so whatever changes one of
 * these calls UpdateScrollBar. Cell rectangles are in content coordinates: painting shifts the
 * painter by the scroll offset and hit testing adds it to the point. Pictures are reduced as they
 * come in, and each is joined with its shadow into a cached pixmap at its first paint.
 */
#include "controls/ThumbGrid.h"

#include <QFontMetrics>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {
// DrawSoftShadow's largest shift; ThumbWithShadow and CopyThumbnail widen their images by it, so
// the shadow is not clipped.
constexpr int kShadow = 4;  // the soft shadow's reach right and below the thumbnail
constexpr int kCaptionGap = 2;

// Keeps the proportions: 1000x500 for a 140x110 thumbnail becomes 140x70. A null or small enough
// picture comes back as it is, so a second call on the result costs nothing.
QImage ScaledToThumb(const QImage& Picture, int W, int H) {
  if (Picture.isNull() || (Picture.width() <= W && Picture.height() <= H)) return Picture;
  return Picture.scaled(W, H, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A blurred dark rectangle offset from the picture.
void DrawSoftShadow(QPainter& P, const QRect& Pic) {
  // From the farthest and faintest layer to the nearest and darkest: shift 4 has alpha 22, shift 1
  // has alpha 88. The layers overlap, so the darkness builds up towards the picture and fades
  // outwards.
  for (int i = kShadow; i >= 1; --i) {
    QColor c(0, 0, 0, 22 * (kShadow - i + 1));
    P.fillRect(Pic.translated(i, i).adjusted(-1 + i / 2, -1 + i / 2, 0, 0), c);
  }
}

// The picture over its shadow on a transparent ground, kShadow wider and higher when shadowed:
// drawn once per item, so a paint blends one picture per cell instead of the shadow's layers.
QImage ThumbWithShadow(const QImage& Picture, bool Shadow) {
  if (!Shadow) return Picture;
  QImage Out(Picture.width() + kShadow, Picture.height() + kShadow, QImage::Format_ARGB32_Premultiplied);
  Out.fill(Qt::transparent);
  QPainter P(&Out);
  // The shadow goes first, so the picture covers all but the edge that sticks out.
  DrawSoftShadow(P, QRect(QPoint(0, 0), Picture.size()));
  P.drawImage(0, 0, Picture);
  return Out;
}
}  // namespace

// Rounds up, so a part-filled last row counts: 7 items in 3 columns give 9 / 3 = 3 rows.
int ThumbGridRows(int Count, int Columns) {
  Columns = std::max(1, Columns);
  return Count <= 0 ? 0 : (Count + Columns - 1) / Columns;
}

// A positive GridWidth wins over the fit. Otherwise one border is taken off first, because there
// is a gap before the first column and after the last: width 600, thumbnail 140 and border 4 give
// 596 / 144 = 4.
int ThumbGridColumns(int Width, int Thumb, int Border, int GridWidth) {
  if (GridWidth > 0) return GridWidth;
  const int Cell = std::max(1, Thumb + Border);
  return std::max(1, (Width - Border) / Cell);
}

TThumbGrid::TThumbGrid(QWidget* Parent) : QAbstractScrollArea(Parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Always on, so the viewport keeps its width when the range changes; a bar that came and went
  // would alter Columns() and with it the range just computed.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::NoFrame);
  // paintEvent fills the whole viewport itself.
  viewport()->setAutoFillBackground(false);
  viewport()->setMouseTracking(true);
}

// The items go before UpdateScrollBar, which reads their count. OnImageSelect is not called.
void TThumbGrid::Clear() {
  FItems.clear();
  FSelection.clear();
  UpdateScrollBar();
  viewport()->update();
}

// A file that can't be read still gets an item, with a null picture that is drawn as the
// placeholder, so the returned index is valid either way.
int TThumbGrid::AppendFile(const QString& FileName, const QString& Caption, TThumbCaptionCut Cut,
                           TColor32 CaptionColor) {
  TItem I;
  I.FileName = FileName;
  I.Caption = Caption;
  I.Cut = Cut;
  I.CaptionColor = QColor::fromRgba(CaptionColor.argb);
  QImageReader Reader(FileName);
  Reader.setAutoTransform(true);
  // The size is known before decoding, so a large photo can be decoded straight to thumbnail size.
  // A format that doesn't tell its size is read in full and reduced afterwards.
  const QSize S = Reader.size();
  if (S.isValid() && (S.width() > FThumbWidth || S.height() > FThumbHeight))
    Reader.setScaledSize(S.scaled(FThumbWidth, FThumbHeight, Qt::KeepAspectRatio));
  // Still needed after a scaled read: size() is the size before the automatic rotation. A
  // 4000x3000 photo stored on its side is read as 140x105, turns into 105x140 and is then too high
  // for 110.
  I.Picture = ScaledToThumb(Reader.read(), FThumbWidth, FThumbHeight);
  return AppendItem(std::move(I));
}

// Replaces the whole selection and reports it even when Index was already the selected item. A bad
// index leaves the selection alone.
bool TThumbGrid::Select(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  FSelection.assign(1, Index);
  SelectionChanged();
  return true;
}

// Silent: OnImageSelect reports an item, and here none is left.
void TThumbGrid::DeselectAll() {
  if (FSelection.empty()) return;
  FSelection.clear();
  viewport()->update();
}

QString TThumbGrid::FileOf(int Index) const {
  const TItem* I = Item(Index);
  return I ? I->FileName : QString();
}

int TThumbGrid::AppendItem(TItem I) {
  I.Picture = ScaledToThumb(I.Picture, FThumbWidth, FThumbHeight);
  FItems.push_back(std::move(I));
  UpdateScrollBar();
  viewport()->update();
  return Count() - 1;
}

// The pointer leads into FItems, so it holds only until the next append or Clear.
TThumbGrid::TItem* TThumbGrid::Item(int Index) {
  return Index >= 0 && Index < Count() ? &FItems[size_t(Index)] : nullptr;
}
const TThumbGrid::TItem* TThumbGrid::Item(int Index) const {
  return Index >= 0 && Index < Count() ? &FItems[size_t(Index)] : nullptr;
}

void TThumbGrid::SetPicture(int Index, const QImage& Picture) {
  if (TItem* I = Item(Index)) {
    I->Picture = ScaledToThumb(Picture, FThumbWidth, FThumbHeight);
    // DrawCell reuses Drawn as long as it isn't null, so without this the old picture would stay
    // on screen.
    I->Drawn = QPixmap();
    I->Pending = false;
    viewport()->update();
  }
}

void TThumbGrid::SetBold(int Index, bool Bold) {
  if (TItem* I = Item(Index); I && I->Bold != Bold) {
    I->Bold = Bold;
    viewport()->update();
  }
}

void TThumbGrid::SetThumbSize(int Width, int Height) {
  // At least 1, which also keeps CellWidth() above zero for the division in ItemAt.
  FThumbWidth = std::max(1, Width);
  FThumbHeight = std::max(1, Height);
  UpdateScrollBar();
  viewport()->update();
}
void TThumbGrid::SetHorizBorder(int Value) {
  FHorizBorder = std::max(0, Value);
  UpdateScrollBar();
  viewport()->update();
}
void TThumbGrid::SetVertBorder(int Value) {
  FVertBorder = std::max(0, Value);
  UpdateScrollBar();
  viewport()->update();
}
void TThumbGrid::SetGridWidth(int Value) {
  FGridWidth = Value;
  UpdateScrollBar();
  viewport()->update();
}
void TThumbGrid::SetBackground(const QColor& Value) {
  FBackground = Value;
  viewport()->update();
}
void TThumbGrid::SetSoftShadow(bool Value) {
  if (FSoftShadow == Value) return;
  FSoftShadow = Value;
  // The shadow is part of the cached pixmaps, so they are all made again at their next paint.
  for (TItem& I : FItems) I.Drawn = QPixmap();
  viewport()->update();
}

int TThumbGrid::Columns() const { return ThumbGridColumns(viewport()->width(), FThumbWidth, FHorizBorder, FGridWidth); }

// The pitch from row to row, including the gap below; CellRect takes that gap off again.
int TThumbGrid::CellHeight() const { return FThumbHeight + kCaptionGap + fontMetrics().height() + FVertBorder + 4; }

// With 4 columns item 5 is in column 1 of row 1; with the default sizes its left edge is 4 + 144 =
// 148. A bad index gives a null rectangle, which the scrolling methods test for.
QRect TThumbGrid::CellRect(int Index) const {
  if (Index < 0 || Index >= Count()) return {};
  const int Cols = Columns();
  const int Col = Index % Cols, Row = Index / Cols;
  return QRect(FHorizBorder + Col * CellWidth(), FVertBorder + Row * CellHeight(), FThumbWidth,
               CellHeight() - FVertBorder);
}

QRect TThumbGrid::ThumbRect(int Index) const {
  const QRect Cell = CellRect(Index);
  if (Cell.isNull()) return {};
  return QRect(Cell.left(), Cell.top(), FThumbWidth, FThumbHeight);
}

int TThumbGrid::ItemAt(const QPoint& P) const {
  const int Y = P.y() + ScrollOffset();
  // Tested before dividing, since integer division rounds towards zero: x = 2 with border 4 would
  // give -2 / 144 = 0 and hit the first column.
  if (P.x() < FHorizBorder || Y < FVertBorder) return -1;
  const int Col = (P.x() - FHorizBorder) / CellWidth();
  const int Row = (Y - FVertBorder) / CellHeight();
  // Without this, a point in the free strip right of the last column would name an item of the
  // next row.
  if (Col >= Columns()) return -1;
  const int Index = Row * Columns() + Col;
  if (Index >= Count()) return -1;
  // Row and column also cover the gaps between cells, which belong to no item.
  return CellRect(Index).contains(P.x(), Y) ? Index : -1;
}

int TThumbGrid::ScrollOffset() const { return verticalScrollBar()->value(); }
void TThumbGrid::SetScrollOffset(int Value) { verticalScrollBar()->setValue(Value); }

// Moves no further than needed, and not at all when the cell is in view. For a cell higher than
// the viewport the first test favours its top.
void TThumbGrid::ScrollIntoView(int Index) {
  const QRect Cell = CellRect(Index);
  if (Cell.isNull()) return;
  if (Cell.top() - FVertBorder < ScrollOffset())
    SetScrollOffset(Cell.top() - FVertBorder);
  else if (Cell.bottom() + FVertBorder > ScrollOffset() + viewport()->height())
    SetScrollOffset(Cell.bottom() + FVertBorder - viewport()->height() + 1);
}

// The bar limits the value to its range, so a cell in the last rows may end up below the top.
void TThumbGrid::ScrollToTop(int Index) {
  const QRect Cell = CellRect(Index);
  if (!Cell.isNull()) SetScrollOffset(Cell.top() - FVertBorder);
}

int TThumbGrid::ContentHeight() const { return FVertBorder + ThumbGridRows(Count(), Columns()) * CellHeight(); }

bool TThumbGrid::IsSelected(int Index) const {
  return std::find(FSelection.begin(), FSelection.end(), Index) != FSelection.end();
}

// An index already selected keeps its place in the order unless toggled off. Removing the first
// one makes the next oldest the selected item.
void TThumbGrid::MultiSelect(int Index, bool Toggle) {
  if (Index < 0 || Index >= Count()) return;
  auto It = std::find(FSelection.begin(), FSelection.end(), Index);
  if (It != FSelection.end()) {
    if (Toggle) FSelection.erase(It);
  } else {
    FSelection.push_back(Index);
  }
  SelectionChanged();
}

// Item 0 becomes the selected item, but OnImageSelect is not called.
void TThumbGrid::SelectAll() {
  FSelection.clear();
  for (int i = 0; i < Count(); ++i) FSelection.push_back(i);
  viewport()->update();
}

QImage TThumbGrid::CopyThumbnail(int Index) const {
  const TItem* I = Item(Index);
  if (!I) return {};
  // The same size for every item, with the picture centred as in the grid and room for the shadow.
  QImage Out(FThumbWidth + kShadow, FThumbHeight + kShadow, QImage::Format_ARGB32_Premultiplied);
  Out.fill(Qt::transparent);
  QPainter P(&Out);
  const QRect Pic =
      QRect(QPoint(0, 0), I->Picture.size().isEmpty() ? QSize(FThumbWidth, FThumbHeight) : I->Picture.size())
          .translated((FThumbWidth - I->Picture.width()) / 2, (FThumbHeight - I->Picture.height()) / 2);
  if (I->Picture.isNull()) {
    if (FSoftShadow) DrawSoftShadow(P, Pic);
  } else {
    P.drawImage(Pic.topLeft(), ThumbWithShadow(I->Picture, FSoftShadow));
  }
  return Out;
}

QString TThumbGrid::DisplayCaption(const QString& Caption, TThumbCaptionCut Cut, const QFontMetrics& M, int Width) {
  return M.elidedText(Caption, Cut == TThumbCaptionCut::Left ? Qt::ElideLeft : Qt::ElideRight, Width);
}

// Index must be valid; paintEvent sees to that. Coordinates are content coordinates, the painter
// being shifted already.
void TThumbGrid::DrawCell(QPainter& P, int Index, const QRect& Cell) const {
  const TItem& I = FItems[size_t(Index)];
  const bool Sel = IsSelected(Index);
  const QRect Thumb(Cell.left(), Cell.top(), FThumbWidth, FThumbHeight);
  // Reaches 3 pixels into the gaps, so the selection shows as a frame around a picture that fills
  // its thumbnail.
  if (Sel) P.fillRect(Cell.adjusted(-3, -3, 3, 3), QColor(0x3d, 0x6f, 0xb8));
  if (I.Pending || I.Picture.isNull()) {
    P.setPen(QColor(0x70, 0x70, 0x70));
    P.setBrush(Qt::NoBrush);
    // 9 on the right and below, because drawRect draws one pixel beyond the rectangle there; the
    // margin comes out as 8 all round.
    P.drawRect(Thumb.adjusted(8, 8, -9, -9));
  } else {
    // Centred by the picture's own size, not that of Drawn, so the shadow doesn't push it to the
    // left.
    const QRect Pic(Thumb.left() + (FThumbWidth - I.Picture.width()) / 2,
                    Thumb.top() + (FThumbHeight - I.Picture.height()) / 2, I.Picture.width(), I.Picture.height());
    if (I.Drawn.isNull()) I.Drawn = QPixmap::fromImage(ThumbWithShadow(I.Picture, FSoftShadow));
    P.drawPixmap(Pic.topLeft(), I.Drawn);
  }
  QFont F = font();
  F.setBold(I.Bold);
  P.setFont(F);
  P.setPen(I.CaptionColor);
  const QFontMetrics M(F);
  const QRect Text(Cell.left(), Thumb.bottom() + 1 + kCaptionGap, FThumbWidth, M.height());
  P.drawText(Text, Qt::AlignHCenter | Qt::AlignTop, DisplayCaption(I.Caption, I.Cut, M, FThumbWidth));
  // Last, so a handler paints over the finished cell, in the same content coordinates.
  if (OnAfterDraw) OnAfterDraw(const_cast<TThumbGrid*>(this), Index, P, Cell);
}

void TThumbGrid::paintEvent(QPaintEvent*) {
  QPainter P(viewport());
  P.fillRect(viewport()->rect(), FBackground);
  if (FItems.empty()) return;
  const int Off = ScrollOffset();
  const int Cols = Columns();
  // With rows of 136 and border 4, offset 300 starts at 296 / 136 = row 2, which is partly in
  // view.
  const int FirstRow = std::max(0, (Off - FVertBorder) / CellHeight());
  const int LastRow = (Off + viewport()->height()) / CellHeight();
  P.translate(0, -Off);
  for (int Row = FirstRow; Row <= LastRow; ++Row)
    for (int Col = 0; Col < Cols; ++Col) {
      const int Index = Row * Cols + Col;
      // Indexes only grow from here, so the first one past the end finishes the paint.
      if (Index >= Count()) return;
      DrawCell(P, Index, CellRect(Index));
    }
}

void TThumbGrid::UpdateScrollBar() {
  const int Page = viewport()->height();
  verticalScrollBar()->setPageStep(std::max(1, Page));
  verticalScrollBar()->setSingleStep(std::max(1, CellHeight() / 4));
  // The greatest offset puts the end of the content at the viewport's bottom. The bar pulls its
  // value into the new range, so a shrinking list can't stay scrolled past its end.
  verticalScrollBar()->setRange(0, std::max(0, ContentHeight() - Page));
}

void TThumbGrid::resizeEvent(QResizeEvent* Event) {
  QAbstractScrollArea::resizeEvent(Event);
  // The width may change the number of columns, the height the page.
  UpdateScrollBar();
}

// The handler gets the first item of the selection, not the one just added: a Ctrl press on a
// second item reports the first again.
void TThumbGrid::SelectionChanged() {
  viewport()->update();
  if (OnImageSelect && SelectedItem() >= 0) OnImageSelect(this, SelectedItem());
}

void TThumbGrid::mousePressEvent(QMouseEvent* E) {
  setFocus();
  const int Index = ItemAt(E->position().toPoint());
  // A right press on a selected item keeps a multiple selection, so a menu can act on all of it.
  // The selection changes before OnMouseDown, whose handler sees the new one.
  if (PressSelects && (E->button() == Qt::LeftButton || (E->button() == Qt::RightButton && !IsSelected(Index))))
    PressSelect(Index, E->modifiers());
  if (OnMouseDown) OnMouseDown(this, E);
}

void TThumbGrid::PressSelect(int Index, Qt::KeyboardModifiers Modifiers) {
  if (Index < 0) {
    DeselectAll();
  } else if (FMultiSelection && (Modifiers & Qt::ControlModifier)) {
    MultiSelect(Index, true);
  } else if (FMultiSelection && (Modifiers & Qt::ShiftModifier) && SelectedItem() >= 0) {
    // The range runs from the last item added, in either direction, and only adds: with {2}
    // selected, Shift on 5 gives {2, 3, 4, 5}, and 2 remains the selected item.
    const int From = FSelection.back();
    const int Step = Index >= From ? 1 : -1;
    for (int i = From; i != Index + Step; i += Step)
      if (!IsSelected(i)) FSelection.push_back(i);
    SelectionChanged();
  } else {
    Select(Index);
  }
}

void TThumbGrid::mouseMoveEvent(QMouseEvent* E) {
  if (OnMouseMove) OnMouseMove(this, E);
}

void TThumbGrid::mouseReleaseEvent(QMouseEvent* E) {
  if (OnMouseUp) OnMouseUp(this, E);
}

void TThumbGrid::mouseDoubleClickEvent(QMouseEvent* E) {
  const int Index = ItemAt(E->position().toPoint());
  if (Index >= 0 && OnDblClick) OnDblClick(this, Index);
}

void TThumbGrid::keyPressEvent(QKeyEvent* E) {
  // A handler that takes the key accepts it; the grid's own moves run otherwise.
  if (OnKeyDown) {
    // Key events arrive accepted, so the flag is cleared first; only then does an accepted event
    // mean that the handler took the key.
    E->ignore();
    OnKeyDown(this, E);
    if (E->isAccepted()) return;
    E->accept();
  }
  const int Cols = Columns();
  // -1 without a selection, so Right then selects item 0 and Left does nothing.
  int Target = SelectedItem();
  switch (E->key()) {
    case Qt::Key_Left:
      Target -= 1;
      break;
    case Qt::Key_Right:
      Target += 1;
      break;
    case Qt::Key_Up:
      Target -= Cols;
      break;
    case Qt::Key_Down:
      Target += Cols;
      break;
    case Qt::Key_Home:
      Target = 0;
      break;
    case Qt::Key_End:
      Target = Count() - 1;
      break;
    default:
      QAbstractScrollArea::keyPressEvent(E);
      return;
  }
  // A move beyond either end is dropped rather than cut to the end; this also covers Home and End
  // in an empty grid.
  if (Target < 0 || Target >= Count()) return;
  Select(Target);
  ScrollIntoView(Target);
}
