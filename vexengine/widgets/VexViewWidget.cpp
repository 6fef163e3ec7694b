/*
 * Connects a document view to a Qt widget. The view passes finished images to present(), which
 * stores a copy and requests a repaint; paintEvent draws that copy without calling the view. Sizes
 * and mouse events travel the other way, straight into the view. The view is not owned, yet
 * SetView and the destructor dereference it, so call SetView(nullptr) before destroying it.
 */
#include "vexengine/widgets/VexViewWidget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include <utility>

#include "platform/widgets/MouseState.h"
#include "vexengine/widgets/VexQtClipboard.h"

namespace {
// Engine cursor numbers and their window-system shapes.
constexpr std::pair<int, Qt::CursorShape> kCursors[] = {
    {0, Qt::ArrowCursor},      {-2, Qt::ArrowCursor},      {-3, Qt::CrossCursor},         {-4, Qt::IBeamCursor},
    {-6, Qt::SizeBDiagCursor}, {-7, Qt::SizeVerCursor},    {-8, Qt::SizeFDiagCursor},     {-9, Qt::SizeHorCursor},
    {-10, Qt::UpArrowCursor},  {-11, Qt::WaitCursor},      {-12, Qt::DragMoveCursor},     {-13, Qt::ForbiddenCursor},
    {-14, Qt::SplitHCursor},   {-15, Qt::SplitVCursor},    {-16, Qt::DragCopyCursor},     {-18, Qt::ForbiddenCursor},
    {-19, Qt::BusyCursor},     {-20, Qt::WhatsThisCursor}, {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
};

TFloatPoint PointOf(const QMouseEvent& e) {
  const QPointF p = e.position();
  return TFloatPoint{float(p.x()), float(p.y())};
}
}  // namespace

Qt::CursorShape VexViewWidget::CursorShapeOf(int Cursor) {
  // Numbers missing from the table, such as -5 or -17, fall through to the arrow.
  for (const auto& [number, shape] : kCursors)
    if (number == Cursor) return shape;
  return Qt::ArrowCursor;
}

VexViewWidget::VexViewWidget(QWidget* parent) : QWidget(parent) {
  // Without tracking, Qt reports moves only while a button is held, and the hover cursor would not
  // change.
  setMouseTracking(true);
  // Every pixel comes from the presented image.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

VexViewWidget::~VexViewWidget() {
  // Detaches only if the view still draws here; a canvas set by someone else since then stays.
  if (mView && mView->Canvas() == &mCanvas) mView->SetCanvas(nullptr);
}

void VexViewWidget::SetView(TVexView* View) {
  if (mView && mView->Canvas() == &mCanvas) mView->SetCanvas(nullptr);
  mView = View;
  // Drops the previous view's picture, so the widget paints black until the new view presents.
  mImage = QImage();
  if (mView) {
    // Attached before Resize, so an image presented during the resize reaches this widget.
    mView->SetCanvas(&mCanvas);
    if (mView->History) mView->History->SetEnable(true);
    // A window's view copies and pastes through the system clipboard unless given another.
    if (!mView->Clipboard()) mView->SetClipboard(vex::widgets::SystemClipboard());
    mView->Resize(width(), height());
  }
  update();
}

void VexViewWidget::Canvas::present(const TBitmap32& Image) {
  mOwner->mImage = Image.ToQImage();
  mOwner->update();
}

void VexViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (mView) mView->Resize(event->size().width(), event->size().height());
}

void VexViewWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Qt does not erase an opaque widget, so areas the image leaves uncovered need filling.
  painter.fillRect(rect(), Qt::black);
  if (!mImage.isNull()) painter.drawImage(QPoint(0, 0), mImage);
}

void VexViewWidget::ShowCursorAt(TFloatPoint point) {
  if (mView) setCursor(CursorShapeOf(mView->HitTest(point, 0)));
}

void VexViewWidget::mousePressEvent(QMouseEvent* event) {
  if (!mView) return;
  const TFloatPoint p = PointOf(*event);
  // The press goes to what lies under it, even without a hover first.
  ShowCursorAt(p);
  mView->MouseDown(MouseButtonOf(event->button()), ShiftStateOf(*event), p);
  event->accept();
}

void VexViewWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!mView) return;
  const TFloatPoint p = PointOf(*event);
  mView->MouseUp(MouseButtonOf(event->button()), ShiftStateOf(*event), p);
  // buttons() no longer includes the released one: with left and right held, releasing left keeps
  // the cursor, and releasing right then refreshes it.
  if (event->buttons() == Qt::NoButton) ShowCursorAt(p);
  event->accept();
}

void VexViewWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!mView) return;
  const TFloatPoint p = PointOf(*event);
  mView->MouseMove(ShiftStateOf(*event), p);
  // During a drag the cursor chosen at the press stays.
  if (event->buttons() == Qt::NoButton) ShowCursorAt(p);
  event->accept();
}
