/*
 * Connects the storyboard blocks to Qt: it owns the scroll bar, the arrows, the duration editor,
 * the hint and the timers, and passes painting and mouse events on to the current blocks. Blocks
 * draw into FBuffer, which paintEvent copies to the screen. The cell rectangles in FCurrentFrames
 * serve hit testing for buttons, duration fields and hints. A press goes to the block under it and
 * arms a cell button, the release fires that button, and a press on a duration opens the editor,
 * which writes its value back when it loses the focus.
 */
#include "controls/TimeLine.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "controls/BalloonHint.h"
#include "controls/DecimalSpinEdit.h"
#include "controls/ImageControls.h"
#include "controls/skin/StoryboardEffects.h"
#include "controls/skin/StoryboardSkin.h"
#include "foundation/Utils.h"
#include "platform/core/Math.h"
#include "platform/gfx/TextOutliner.h"
#include "platform/widgets/ImageView.h"

TTimeLine::TTimeLine(QWidget* parent, IClock& Clock)
    : QWidget(parent), TStoryboardCore(Clock), FStoryBoard(this), FTimeLine(this) {
  // Set before CreateScrollControls, which builds the scroll bar's name from it.
  setObjectName(QStringLiteral("TimeLine"));
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  // Qt then doesn't clear the background before a paint; the copy of FBuffer covers it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The menu opens on the right button's release, never on the press.
  setContextMenuPolicy(Qt::PreventContextMenu);
  QFont f(gfx::ResolveFontFamily(QStringLiteral("Tahoma")));
  f.setPixelSize(12);
  setFont(f);

  FBallonHint = std::make_unique<TBalloonHint>();
  FBallonHint->SetDelay(1000);
  FBallonHint->SetHideAfter(3000);

  CreateScrollControls();
  // Together with the scroll controls this precedes ApplyDefaultLook: SetStoryBoardPicture does
  // nothing without a block, and ApplyScrollSkin uses the bar and arrows unchecked.
  EnsureStoryBoardBlock();

  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));  // silver
  setPalette(pal);

  FTimerHelper.setInterval(55);
  // What the timer scrolls for: 1 is a drag near an edge, 2 the left arrow held down, 3 the right
  // one.
  FTimerTag = 1;
  connect(&FTimerHelper, &QTimer::timeout, this, [this] { HelperTimerTick(); });

  // Starting it again while it runs restarts the delay, so several requests close together end in
  // one repaint.
  FDeferredInvalidate.setSingleShot(true);
  connect(&FDeferredInvalidate, &QTimer::timeout, this, [this] { DeferredInvalidateFired(); });

  FEditor = new DecimalSpinEdit(this);
  // Parked outside the visible area until BeginEditDuration places it over a duration.
  FEditor->setGeometry(-48, -48, 8, FEditor->sizeHint().height());
  FEditor->hide();
  FEditor->SetMaxLength(5);
  // In seconds; EndEditDuration converts to the milliseconds that frames store.
  FEditor->MinValue = 0.3;
  FEditor->MaxValue = 60.0;
  FEditor->Increment = 0.5;
  FEditor->Decimals = 2;
  FEditor->OnKeyDown = [this](int key) { return EditorKeyDown(key); };
  FEditor->OnKeyPress = [this](QChar& key) { EditorKeyPress(key); };
  FEditor->OnExit = [this] { EditorExit(); };

  ApplyDefaultLook();
}

// The working look from birth: a strip painted without a background picture keeps whatever
// the buffer held before (old cells, labels, the drag ghost), so no caller may be left to add
// the skin. Tests and windows that want another look set theirs over it.
void TTimeLine::ApplyDefaultLook() {
  ApplyStoryBoardSkin(*this);
  ApplyMainWindowStoryBoardLayout(*this);
  ApplyStoryBoardEffectPictures(*this);
}

TTimeLine::~TTimeLine() {
  // The editor's focus-out must not reach a half-destroyed control.
  FEditor->OnExit = nullptr;
  // The blocks were given a pointer to this control, so they are removed while its members still
  // exist.
  FStoryBoard.Clear();
  FTimeLine.Clear();
}

// Creates only what is missing, so a second call does no harm. Both arrows share their handlers
// and differ by the captured flag.
void TTimeLine::CreateScrollControls() {
  if (!FScrollBar) {
    FScrollBar = new TImageScrollBar(this);
    FScrollBar->setObjectName(objectName() + QStringLiteral("ImageScrollBar"));
    FScrollBar->OnChange = [this](QObject*) { ScrollBarChange(); };
  }
  if (!FArrowButton1) {
    FArrowButton1 = new TImageButton(this);
    FArrowButton2 = new TImageButton(this);
    for (TImageButton* b : {FArrowButton1, FArrowButton2}) {
      b->setCursor(Qt::PointingHandCursor);
      const bool right = b == FArrowButton2;
      b->OnMouseDown = [this, right](QObject*, TMouseButton, TShiftState, int, int) { ArrowMouseDown(right); };
      b->OnMouseUp = [this, right](QObject*, TMouseButton, TShiftState, int, int) { ArrowMouseUp(right); };
    }
  }
}

void TTimeLine::EnsureStoryBoardBlock() {
  if (FStoryBoard.Count() == 0) FStoryBoard.AddBlock(std::make_unique<TStoryBoardBlock>(this));
}

// {0, -1} is the empty range: a loop from first to last then runs zero times.
std::pair<int, int> TTimeLine::VisibleFrames() const {
  const TStoryBoardBlock* block = StoryBoard();
  if (!block || FMode != TTimeLineMode::tlmStoryBoard) return {0, -1};
  const TStoryBoardGeometry g = block->Geometry();
  return {g.FirstVisible(), g.LastVisible()};
}

// The lookup is by name and the cast is unchecked, so no other block type may answer to this name.
// The result can be null, which the callers test for.
TStoryBoardBlock* TTimeLine::StoryBoard() const {
  return static_cast<TStoryBoardBlock*>(FStoryBoard.FindBlock("TStoryBoardBlock"));
}

void TTimeLine::SetMode(TTimeLineMode Value) {
  if (FMode == Value) return;
  FMode = Value;
  InvalidateComponent(true);
}

bool TTimeLine::StoryBoardActive() const { return FMode == TTimeLineMode::tlmStoryBoard && StoryBoard(); }

TSize TTimeLine::GetPreviewFrameSize() const {
  const TStoryBoardBlock* block = StoryBoard();
  return block ? block->GetPreviewFrameSize() : TSize{};
}

bool TTimeLine::MusicBarVisible() const {
  const TStoryBoardBlock* block = StoryBoard();
  return block ? block->MusicBarVisible() : true;
}

// Kept in the layout as well as in the block, so the setting isn't lost when there is no block.
void TTimeLine::SetMusicBarVisible(bool Value) {
  FLayout.MusicBarVisible = Value;
  if (TStoryBoardBlock* block = StoryBoard()) block->SetMusicBarVisible(Value);
}

const TBitmap32* TTimeLine::StoryBoardPicture(const QString& Name) const {
  const TStoryBoardBlock* block = StoryBoard();
  return block ? block->Picture(Name) : nullptr;
}

// A name the block doesn't know is ignored.
void TTimeLine::SetStoryBoardPicture(const QString& Name, const TBitmap32& Picture) {
  TStoryBoardBlock* block = StoryBoard();
  TBitmap32* target = block ? block->Picture(Name) : nullptr;
  if (!target) return;
  target->Assign(Picture);
  // Skins are blended onto the buffer pixel-exact.
  target->DrawMode = TDrawMode::dmBlend;
  target->CombineMode = TCombineMode::cmBlend;
  target->MasterAlpha = 255;
  target->Resampler = TResamplerType::rtNearest;
  block->PictureChanged();
  InvalidateComponent(true);
}

void TTimeLine::ApplyScrollSkin(TSkinLook Look) {
  ApplyScrollBarSkin(*FScrollBar, Look);
  ApplyArrowSkin(*FArrowButton1, false, Look);
  ApplyArrowSkin(*FArrowButton2, true, Look);
}

const TBitmap32& TTimeLine::ArrowLeft1() const { return FArrowButton1->NormalImage(); }

const TBitmap32& TTimeLine::ArrowRight1() const { return FArrowButton2->NormalImage(); }

// Groups 1 to 3 each have their own list; another group or an index out of range gives null. The
// pointer leads into the list, so it must not be kept across a change to it.
const TBitmap32* TTimeLine::GetEffectBitmap(int Group, int Index) const {
  const TBitmap32List* list = Group == 1   ? EffectBitmaps1
                              : Group == 2 ? EffectBitmaps2
                              : Group == 3 ? EffectBitmaps3
                                           : nullptr;
  if (!list || Index < 0 || Index >= int(list->size())) return nullptr;
  return &(*list)[size_t(Index)];
}

QMenu* TTimeLine::popupMenuFor() const {
  const TStoryBoardBlock* block = StoryBoard();
  // The music menu is offered only when the block's mouse mode is on music; in all other cases,
  // also when no music menu is set, the general one is used.
  if (PopupTracksMenu && block && block->MouseMode() == TStoryBoardMouseMode::sbmMusic) return PopupTracksMenu;
  return PopupMenu;
}

int TTimeLine::ScrollPosition() const { return FScrollBar->Position(); }

void TTimeLine::SetScrollPosition(int Value) { FScrollBar->SetPosition(Value); }

// Scrolling and layout ------------------------------------------------------------------------

void TTimeLine::ArmDeferredInvalidate(int DelayMs) { FDeferredInvalidate.start(DelayMs); }

// The buffer and the scroll range come first, so the blocks are resized last, against the new
// values.
void TTimeLine::Resize() {
  FBuffer.SetSize(std::max(0, width()), std::max(0, height()));
  UpdateScrollRange();
  FArrowButton1->setGeometry(0, 0, ArrowLeft1().Width(), height());
  FArrowButton2->setGeometry(width() - ArrowRight1().Width(), 0, ArrowRight1().Width(), height());
  // Bottom-aligned, 14 high, margins left and right of the arrows less 4, bottom 8.
  const int left = ArrowLeft1().Width() - 4, right = ArrowRight1().Width() - 4;
  // The bar reaches 4 pixels under each arrow's width: with arrows 30 wide in a control of 800x200
  // it starts at 26, is 748 wide and lies at y = 178.
  FScrollBar->setGeometry(left, height() - 8 - 14, std::max(0, width() - left - right), 14);
  FStoryBoard.Resize();
  FTimeLine.Resize();
}

void TTimeLine::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Resize();
}

void TTimeLine::DoUpdateScrollRange() {
  // Cleared first, so the old page never stands against a new, smaller maximum.
  FScrollBar->SetPageSize(0);
  const int max = CurrentBlocks().GetMaxWidth();
  FScrollBar->SetMax(max);
  // For content of 2000 in a width of 800 the page is 800 and positions run to 1200. Content that
  // fits makes the page equal to the maximum, which hides the bar.
  const int page = std::min(max, width());
  FScrollBar->SetPageSize(page);
  FScrollBar->setVisible(page < max);
  FScrollBar->SetLargeChange(page);
  FScrollBar->SetSmallChange(13);
  // After content was removed the old position may lie past the end: 1300 + 800 > 2000 becomes
  // 1200. With content that fits it becomes 0.
  if (FScrollBar->Position() + page > max) FScrollBar->SetPosition(max - page);
}

void TTimeLine::ScrollBarChange() {
  // Scrolling takes the focus, so an open duration editor loses it and commits before the cells
  // move away beneath it. The tests keep a hidden or disabled window from grabbing the focus.
  if (!hasFocus() && isEnabled() && isVisible() && window() && window()->isEnabled() && window()->isVisible())
    setFocus(Qt::OtherFocusReason);
  if (FScrollBar->Position() + FScrollBar->PageSize() > FScrollBar->Max())
    FScrollBar->SetPosition(FScrollBar->Max() - FScrollBar->PageSize());
  else
    InvalidateComponent(false);
}

void TTimeLine::UpdateArrowButtons() {
  const bool bar = !FScrollBar->isHidden();
  const int pos = FScrollBar->Position();
  // An arrow appears only once more than half its width is scrolled away on its side. With arrows
  // 30 wide, maximum 2000 and page 800, the left one shows from position 16 and the right one up
  // to 1184.
  const bool left = bar && pos > ArrowLeft1().Width() / 2;
  const bool right = bar && pos + FScrollBar->PageSize() < FScrollBar->Max() - ArrowRight1().Width() / 2;
  // True only when the state has to change, which spares needless show and hide events during a
  // paint. isHidden is the arrow's own state; isVisible would also be false while the window is
  // hidden.
  if (FArrowButton1->isHidden() == left) FArrowButton1->setVisible(left);
  if (FArrowButton2->isHidden() == right) FArrowButton2->setVisible(right);
}

void TTimeLine::SetSelectionAnchor(int Index) {
  if (TStoryBoardBlock* block = StoryBoard()) block->SetMouseFrameLast(Index);
}

void TTimeLine::MoveToFrame(int Index) {
  if (TStoryBoardBlock* block = StoryBoard()) block->MoveToFrame(Index);
}

// Goes through the block's SelectMusic, so it selects the track as well.
void TTimeLine::ScrollToTrack(int Index) {
  if (TStoryBoardBlock* block = StoryBoard()) block->SelectMusic(Index);
}

// Painting ---------------------------------------------------------------------------------

void TTimeLine::PaintBuffer() {
  // Qt holds back resize events until a widget is shown, so a paint before that has to size the
  // buffer itself.
  if (FBuffer.Empty() && width() > 0 && height() > 0) Resize();
  CurrentBlocks().Paint(&FBuffer);
}

void TTimeLine::paintEvent(QPaintEvent*) {
  PaintBuffer();
  // Child visibility changes inside the painter's lifetime would re-enter the paint.
  UpdateArrowButtons();
  QPainter p(this);
  if (FBuffer.Empty()) return;
  p.drawImage(0, 0, FBuffer.View());
}

// Drags from outside ---------------------------------------------------------------------------

void TTimeLine::StartMoving(TMovingMode Mode, TPoint Pos) {
  TStoryBoardBlock* block = StoryBoard();
  if (!block) return;
  // The position goes before the mode, so a drag never begins with the position of the last one.
  block->SetMovingPos(Pos);
  block->SetMovingMode(Mode);
  InvalidateComponent(true);
}

int TTimeLine::StopMoving() {
  TStoryBoardBlock* block = StoryBoard();
  // Read before the mode is cleared, which ends the drag. The raw value is kept because the result
  // is raised to at least 0: only FLastRawDropIndex tells a missing drop place from place 0.
  FLastRawDropIndex = block ? block->GetDropIndex() : -1;
  if (block) block->SetMovingMode(TMovingMode::mmNone);
  InvalidateComponent(true);
  return std::max(0, FLastRawDropIndex);
}

// Timer, arrows, wheel, keys -----------------------------------------------------------------

void TTimeLine::HelperTimerTick() {
  FTimerHelper.stop();
  TStoryBoardBlock* block = StoryBoard();
  const int sc = FScrollBar->SmallChange();
  const bool dragging = block && block->MovingMode() != TMovingMode::mmNone;
  auto dragContinues = [&] { return FMode == TTimeLineMode::tlmStoryBoard && dragging; };
  if (FTimerTag == 1) {
    // A pointer above or below the strip pauses the scrolling, but the timer runs on, so it
    // resumes when the pointer returns.
    if (dragging && block->MovingPos().Y >= 0 && block->MovingPos().Y <= height()) {
      const int x = block->MovingPos().X, wc = width();
      int delta = 0;
      // Bands of 16 pixels, the outermost tested first, so the speed grows towards the edge. With
      // a SmallChange of 13 the steps are 6, 13, 26 and 39: in a width of 800, x = 760 scrolls by
      // 6 and x = 790 by 26.
      if (x <= 0)
        delta = -3 * sc;
      else if (x <= 16)
        delta = -2 * sc;
      else if (x <= 32)
        delta = -sc;
      else if (x <= 48)
        delta = -(sc / 2);
      else if (x >= wc)
        delta = 3 * sc;
      else if (x >= wc - 16)
        delta = 2 * sc;
      else if (x >= wc - 32)
        delta = sc;
      else if (x >= wc - 48)
        delta = sc / 2;
      if (delta) FScrollBar->SetPosition(FScrollBar->Position() + delta);
    }
    FTimerHelper.setInterval(55);
    if (dragContinues()) FTimerHelper.start();
  } else if (FTimerTag == 2 || FTimerTag == 3) {
    // Repeats unconditionally; ArrowMouseUp is what stops it.
    FScrollBar->SetPosition(FScrollBar->Position() + (FTimerTag == 2 ? -3 : 3) * sc);
    FTimerHelper.setInterval(55);
    FTimerHelper.start();
  } else {
    FTimerHelper.setInterval(55);
    if (dragContinues()) FTimerHelper.start();
  }
}

void TTimeLine::ArrowMouseDown(bool Right) {
  FTimerTag = Right ? 3 : 2;
  // The longer first wait separates a click from holding the arrow down.
  FTimerHelper.setInterval(200);
  FTimerHelper.start();
}

void TTimeLine::ArrowMouseUp(bool Right) {
  // The press itself doesn't scroll, so this step is the whole effect of a short click: 39 pixels
  // with a SmallChange of 13. After a longer hold it comes on top of the timer's steps.
  FScrollBar->SetPosition(FScrollBar->Position() + (Right ? 3 : -3) * FScrollBar->SmallChange());
  FTimerHelper.stop();
}

void TTimeLine::wheelEvent(QWheelEvent* event) {
  // Called even while the bar is hidden, as that drops the kept remainder. A positive turn moves
  // towards the start, hence the minus below.
  const int pixels = WheelPixels(event->angleDelta().y());
  if (pixels && !FScrollBar->isHidden()) FScrollBar->SetPosition(FScrollBar->Position() - pixels);
  // Accepted even when nothing moved, so a parent doesn't scroll instead.
  event->accept();
}

// A wheel step of 120 scrolls 6 x SmallChange. Touchpads and free-spinning wheels send small
// parts of a step: their remainder is kept for the next event, so they scroll as far as whole
// steps would; a turn the other way starts afresh.
int TTimeLine::WheelPixels(int AngleDelta) {
  if (FScrollBar->isHidden()) {
    FWheelRemainder = 0;
    return 0;
  }
  if ((AngleDelta > 0 && FWheelRemainder < 0) || (AngleDelta < 0 && FWheelRemainder > 0)) FWheelRemainder = 0;
  // Counted in 1/120 pixel. With a SmallChange of 13 a delta of 7 adds 546: 4 pixels and 66 kept.
  // The next 7 makes 612: 5 pixels and 12 kept. A whole step of 120 gives 78.
  FWheelRemainder += int64_t(AngleDelta) * 6 * FScrollBar->SmallChange();
  const int64_t pixels = FWheelRemainder / 120;
  FWheelRemainder -= pixels * 120;
  return int(pixels);
}

void TTimeLine::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Left || key == Qt::Key_Right) {
    const int step = key == Qt::Key_Left ? -1 : 1;
    // A selected track takes the arrow keys before a selected frame. They are accepted even with
    // neither selected, so Qt doesn't use them to move the focus.
    if (TrackIndex() != -1)
      SelectMusic(TrackIndex() + step);
    else if (FrameIndex() != -1)
      SelectFrame(FrameIndex() + step, true);
    event->accept();
    return;
  }
  // Ctrl+Delete, or Delete without a handler, goes on to the base class.
  if (key == Qt::Key_Delete && !(event->modifiers() & Qt::ControlModifier) && OnDeleteDown) {
    OnDeleteDown(this);
    InvalidateComponent(true);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Mouse ------------------------------------------------------------------------------------

void TTimeLine::Press(QMouseEvent* event, bool Double) {
  // First of all, since an open editor loses the focus here and commits its duration before the
  // press changes anything.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  const int x = int(event->position().x()), y = int(event->position().y());
  FPointer = TPoint{x, y};
  FPointerGlobal = event->globalPosition().toPoint();
  TShiftState shift = ShiftStateOf(*event);
  if (Double) shift |= ssDouble;
  FPressWasDouble = Double;
  FMouseButton = MouseButtonOf(event->button());
  FActiveBlock = CurrentBlocks().FindBlock(x, y);
  // The block sees the press before the cell buttons, the editor and OnMouseDown.
  if (FActiveBlock) FActiveBlock->MouseDown(FMouseButton, shift, x, y);
  if (FMouseButton == TMouseButton::mbLeft && !(shift & (ssShift | ssCtrl | ssAlt))) {
    if (BeginEditDuration(x, y)) {
      // The field takes this press, so the block gets its release at once and doesn't go on to a
      // drag while the editor is open.
      if (FActiveBlock) FActiveBlock->MouseUp(FMouseButton, shift, x, y);
    } else {
      // Only arms the button; the release fires it. ButtonAt clears the flag itself, so the armed
      // state has to come from its result.
      FClickStar = StarButtonAt(x, y, false);
      FClickText = TextButtonAt(x, y, false);
    }
  }
  FMouseDown = true;
  FBallonHint->HideHint();
  if (OnMouseDown) OnMouseDown(this, FMouseButton, shift, x, y);
  InvalidateComponent(true);
}

void TTimeLine::mousePressEvent(QMouseEvent* event) { Press(event, false); }

// A double click arrives as a press of its own; its release is flagged the same way.
void TTimeLine::mouseDoubleClickEvent(QMouseEvent* event) { Press(event, true); }

void TTimeLine::mouseMoveEvent(QMouseEvent* event) {
  const int x = int(event->position().x()), y = int(event->position().y());
  FPointer = TPoint{x, y};
  FPointerGlobal = event->globalPosition().toPoint();
  const TShiftState shift = ShiftStateOf(*event);
  // Moves go to the block that took the press, even outside its area, and only for the left
  // button.
  if (FMouseDown && FMouseButton == TMouseButton::mbLeft && FActiveBlock) FActiveBlock->MouseMove(shift, x, y);
  // With a button down the cursor and the hint stay as they were.
  if (!FMouseDown) UpdateCursorHint(x, y);
  InvalidateComponent(true);
}

void TTimeLine::mouseReleaseEvent(QMouseEvent* event) {
  const int x = int(event->position().x()), y = int(event->position().y());
  FPointer = TPoint{x, y};
  TShiftState shift = ShiftStateOf(*event);
  if (FPressWasDouble) shift |= ssDouble;
  const TMouseButton button = MouseButtonOf(event->button());
  if (FActiveBlock) FActiveBlock->MouseUp(button, shift, x, y);
  if (button == TMouseButton::mbLeft) {
    // Fires if the press armed this kind of button and the release is over one as well. Either way
    // the flag is cleared, so a press dragged off the button does nothing later.
    StarButtonAt(x, y, FClickStar);
    TextButtonAt(x, y, FClickText);
  }
  FMouseDown = false;
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
  // The second release of a double click gives no OnClick, so a double click counts as one click.
  if (button == TMouseButton::mbLeft && !FPressWasDouble && OnClick) OnClick(this);
  FPressWasDouble = false;
  // The menu opens on the release (X11 and offscreen send the request on the press).
  if (button == TMouseButton::mbRight) {
    // After the block and OnMouseUp have handled the release, so the menu is chosen by the state
    // they leave.
    if (QMenu* menu = popupMenuFor()) menu->popup(event->globalPosition().toPoint());
  }
  InvalidateComponent(true);
}

// Swallows a request that still arrives, so it neither opens a second menu nor goes to the parent.
void TTimeLine::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void TTimeLine::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  RepaintNow();
}

void TTimeLine::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // A point outside the control, set before the repaint so that it no longer finds the pointer
  // over a cell.
  FPointer = TPoint{-1, -1};
  RepaintNow();
}

// In-place editor --------------------------------------------------------------------------

bool TTimeLine::BeginEditDuration(int X, int Y) {
  for (const TFrameImageInfo& info : FCurrentFrames) {
    const TFrame* frame = FrameList().GetFrame(info.Index);
    if (!frame) continue;
    const QChar sep = QLocale().decimalPoint().at(0);
    const int editorHeight = FEditor->sizeHint().height();
    if (info.FrameTimeRect.Contains(X, Y)) {
      FIsEditEffect = false;
      // A copy, because FCurrentFrames may change while the editor is open.
      FEditFrame = info;
      const TRect& r = info.FrameTimeRect;
      int left = r.Left;
      // The editor should be at least 52 wide, so its left edge moves back in stages until it
      // fits. With a time field from 100 to 140 and the text button ending at 84: 100 gives 40,
      // the middle 92 gives 48, and 84 gives 56, which is taken.
      if (r.Right - left < 52) left = info.FrameTextButtonRect.Right + (r.Left - info.FrameTextButtonRect.Right) / 2;
      if (r.Right - left < 52) left = info.FrameTextButtonRect.Right;
      if (r.Right - left < 52) left = info.FrameStarButtonRect.Left;
      FEditor->setGeometry(left, r.Bottom - editorHeight, r.Right - left, editorHeight);
      FEditor->SetText(FormatStoryBoardDuration(frame->Duration(), sep));
    } else if (info.EffectTimeRect.Contains(X, Y)) {
      FIsEditEffect = true;
      FEditFrame = info;
      const TRect& r = info.EffectTimeRect;
      FEditor->setGeometry(r.Left, r.Bottom - editorHeight, r.Width(), editorHeight);
      FEditor->SetText(FormatStoryBoardDuration(frame->EffectDuration(), sep));
    } else {
      continue;
    }
    FEditor->show();
    FEditor->setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

// Writes the value only while the editor is open and its frame still exists; otherwise it just
// closes. Cancel also leaves the focus where it is.
void TTimeLine::EndEditDuration(bool Cancel) {
  TFrame* frame = FrameList().GetFrame(FEditFrame.Index);
  if (!Cancel && !FEditor->isHidden() && frame && FrameList().Count() > 0) {
    const int index = FEditFrame.Index;
    const float current = float(FIsEditEffect ? frame->EffectDuration() : frame->Duration()) / 1000.0f;
    const float value = StrToFloatAnySeparator(FEditor->Text(), current);
    // Seconds to whole milliseconds: 2.5 becomes 2500.
    const int ms = Round(double(value) * 1000.0);
    if (FIsEditEffect)
      frame->SetEffectDuration(ms);
    else
      frame->SetDuration(ms);
    // Hidden first, so the focus change below finds no open editor.
    FEditor->hide();
    FEditFrame.Index = -1;
    // Called after the editing state is reset, with the index saved beforehand, so a handler sees
    // the new duration and no edit in progress.
    if (OnChangeFrame) OnChangeFrame(this, index);
  }
  FEditor->hide();
  FEditFrame.Index = -1;
  if (!Cancel) setFocus(Qt::OtherFocusReason);
}

bool TTimeLine::EditorKeyDown(int Key) {
  // Enter commits.
  if (Key == 13) {
    EndEditDuration(false);
    return true;
  }
  // Escape. The editor is hidden before the focus moves, so EditorExit finds it closed and the
  // typed value is dropped.
  if (Key == 27) {
    FEditor->hide();
    FEditFrame.Index = -1;
    setFocus(Qt::OtherFocusReason);
    return true;
  }
  return false;
}

void TTimeLine::EditorKeyPress(QChar& Key) {
  if (Key == QLatin1Char('\b') || Key.isDigit()) return;
  if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) {
    // Either separator key gives the locale's own, the one the text was formatted with: where the
    // comma is used, typing 2.5 gives 2,5.
    Key = QLocale().decimalPoint().at(0);
    return;
  }
  // The null character takes the place of anything else typed.
  Key = QChar();
}

void TTimeLine::EditorExit() {
  // Hiding the editor after Enter or Escape also takes its focus; without this test the edit would
  // end twice.
  if (FEditor->isHidden()) return;
  EndEditDuration(false);
}

// Cell buttons and hover hints ----------------------------------------------------------------

bool TTimeLine::ButtonAt(int X, int Y, bool Fire, bool Star) {
  bool& flag = Star ? FClickStar : FClickText;
  for (const TFrameImageInfo& info : FCurrentFrames) {
    if (!(Star ? info.FrameStarButtonRect : info.FrameTextButtonRect).Contains(X, Y)) continue;
    const TFrameEvent& event = Star ? OnStarClick : OnTextClick;
    if (Fire && event) {
      // Cleared before the handler runs, so a release handled while it is still busy, in a dialog
      // for instance, can't fire again. The cell isn't used after the event, as the handler may
      // change FCurrentFrames.
      flag = false;
      event(this, info.Index);
    }
    flag = false;
    return true;
  }
  flag = false;
  return false;
}

bool TTimeLine::StarButtonAt(int X, int Y, bool Fire) { return ButtonAt(X, Y, Fire, true); }

bool TTimeLine::TextButtonAt(int X, int Y, bool Fire) { return ButtonAt(X, Y, Fire, false); }

void TTimeLine::UpdateCursorHint(int X, int Y) {
  // -1 is nothing, 1 to 4 are the fields of a cell in the order of rects below, 5 is the place to
  // add a frame. ShowCursorHint takes its titles by the same numbers, so the two orders must
  // match.
  CursorDragTag = -1;
  FHoverCursor = TCursor::crDefault;
  if (FAddFrameRect.Contains(X, Y)) {
    CursorDragTag = 5;
  } else {
    for (const TFrameImageInfo& info : FCurrentFrames) {
      const TRect* rects[] = {&info.FrameTimeRect, &info.EffectTimeRect, &info.FrameStarButtonRect,
                              &info.FrameTextButtonRect};
      for (int k = 0; k < 4 && CursorDragTag < 0; ++k)
        if (rects[k]->Contains(X, Y)) CursorDragTag = k + 1;
      if (CursorDragTag > 0) {
        FHoverCursor = TCursor::crHandPoint;
        break;
      }
    }
  }
  setCursor(CursorShapeFor(FHoverCursor));
  ShowCursorHint();
}

void TTimeLine::ShowCursorHint() {
  // Called on each move, so an unchanged target must return here, or the hint's delay would start
  // again and again. A press hides the hint but leaves Tag, so it stays away until the pointer
  // reaches a different target.
  if (FBallonHint->Tag == CursorDragTag) return;
  FBallonHint->HideHint();
  // Below the pointer, 10 pixels lower for the hand cursor.
  const QPoint pointer = FPointerGlobal + QPoint(0, FHoverCursor == TCursor::crHandPoint ? 38 : 28);
  const QString titles[] = {FHintDuration, FHintEffectDuration, FHintStarButton, FHintTextButton, FHintAddFrame};
  if (CursorDragTag >= 1 && CursorDragTag <= 5) {
    FBallonHint->SetTitle(titles[CursorDragTag - 1]);
    FBallonHint->ShowHint(pointer);
  }
  FBallonHint->Tag = CursorDragTag;
}
