#pragma once
// The storyboard strip of the main window: one cell per slide, spare cells that invite photos,
// and a music strip. It paints into one off-screen TBitmap32 through its layout block and
// reports what the user did through its events; the model keeps it in step through IStoryboard.

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "controls/StoryBoardBlock.h"
#include "controls/core/StoryboardCore.h"
#include "controls/skin/Skin.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"

class QMenu;
class TBalloonHint;
class DecimalSpinEdit;
class TImageButton;
class TImageScrollBar;

enum class TTimeLineMode { tlmStoryBoard, tlmTimeLine };

using TBitmap32List = std::vector<TBitmap32>;

class TTimeLine : public QWidget, public TStoryboardCore {
  Q_OBJECT
  Q_PROPERTY(QString HintAddFrame READ HintAddFrame WRITE SetHintAddFrame)
  Q_PROPERTY(QString HintStarButton READ HintStarButton WRITE SetHintStarButton)
  Q_PROPERTY(QString HintTextButton READ HintTextButton WRITE SetHintTextButton)
  Q_PROPERTY(QString HintDuration READ HintDuration WRITE SetHintDuration)
  Q_PROPERTY(QString HintEffectDuration READ HintEffectDuration WRITE SetHintEffectDuration)
  Q_PROPERTY(QString HintMusic READ HintMusic WRITE SetHintMusic)

 public:
  using TFrameEvent = std::function<void(TTimeLine* Sender, int FrameIndex)>;
  using TSenderEvent = std::function<void(TTimeLine* Sender)>;
  using TMoveFramesEvent = std::function<void(TTimeLine* Sender, int FrameIndex, bool MovingComplete)>;
  using TMouseEvent = std::function<void(TTimeLine* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;

  // Born with the main window's skin, layout and the program folder's transition pictures.
  explicit TTimeLine(QWidget* parent = nullptr, IClock& Clock = SystemClock());
  ~TTimeLine() override;

  // IStoryboard
  TSize GetPreviewFrameSize() const override;
  std::pair<int, int> VisibleFrames() const override;
  bool Focused() const override { return hasFocus(); }
  void SetFocus() override { setFocus(Qt::OtherFocusReason); }

  TTimeLineMode Mode() const { return FMode; }
  void SetMode(TTimeLineMode Value);
  TStoryBoardBlock* StoryBoard() const;

  // Layout numbers: the geometry follows at the next paint, the composed pictures at Resize.
  const TStoryBoardLayout& Layout() const { return FLayout; }
  int StoryBoardLeftRight() const { return FLayout.StoryBoardLeftRight; }
  void SetStoryBoardLeftRight(int v) { FLayout.StoryBoardLeftRight = v; }
  int StoryBoardTop() const { return FLayout.StoryBoardTop; }
  void SetStoryBoardTop(int v) { FLayout.StoryBoardTop = v; }
  int StoryBoardBottom() const { return FLayout.StoryBoardBottom; }
  void SetStoryBoardBottom(int v) { FLayout.StoryBoardBottom = v; }
  int StoryBoardOutBorder() const { return FLayout.StoryBoardOutBorder; }
  void SetStoryBoardOutBorder(int v) { FLayout.StoryBoardOutBorder = v; }
  int StoryboardMusicSize() const { return FLayout.StoryboardMusicSize; }
  void SetStoryboardMusicSize(int v) { FLayout.StoryboardMusicSize = v; }
  int StoryboardMusicBorder() const { return FLayout.StoryboardMusicBorder; }
  void SetStoryboardMusicBorder(int v) { FLayout.StoryboardMusicBorder = v; }
  // Reads True without a storyboard block.
  bool MusicBarVisible() const;
  void SetMusicBarVisible(bool Value);

  // Skin pictures by property name ("StoryBoardBg", "StoryBoardFrameL" ...): writing copies into
  // the block and requests a repaint. nullptr for a name that is none of them.
  const TBitmap32* StoryBoardPicture(const QString& Name) const;
  void SetStoryBoardPicture(const QString& Name, const TBitmap32& Picture);
  const TBitmap32* StoryBoardHint() const { return StoryBoardPicture(QStringLiteral("StoryBoardHint")); }
  void SetStoryBoardHint(const TBitmap32& Picture) { SetStoryBoardPicture(QStringLiteral("StoryBoardHint"), Picture); }
  // The arrows' and the scroll bar's pictures.
  void ApplyScrollSkin(TSkinLook Look);
  const TBitmap32& ArrowLeft1() const;
  const TBitmap32& ArrowRight1() const;

  // The transition pictures, one list per EffectGroup 1, 2, 3 (not owned).
  const TBitmap32List* EffectBitmaps1 = nullptr;
  const TBitmap32List* EffectBitmaps2 = nullptr;
  const TBitmap32List* EffectBitmaps3 = nullptr;
  // nullptr for another group, no list or an index outside it.
  const TBitmap32* GetEffectBitmap(int Group, int Index) const;

  QString HintAddFrame() const { return FHintAddFrame; }
  void SetHintAddFrame(const QString& v) { FHintAddFrame = v; }
  QString HintStarButton() const { return FHintStarButton; }
  void SetHintStarButton(const QString& v) { FHintStarButton = v; }
  QString HintTextButton() const { return FHintTextButton; }
  void SetHintTextButton(const QString& v) { FHintTextButton = v; }
  QString HintDuration() const { return FHintDuration; }
  void SetHintDuration(const QString& v) { FHintDuration = v; }
  QString HintEffectDuration() const { return FHintEffectDuration; }
  void SetHintEffectDuration(const QString& v) { FHintEffectDuration = v; }
  QString HintMusic() const { return FHintMusic; }
  void SetHintMusic(const QString& v) { FHintMusic = v; }

  // Menus (not owned): the music strip's and the ordinary one.
  QMenu* PopupTracksMenu = nullptr;
  QMenu* PopupMenu = nullptr;
  // PopupTracksMenu for a right click on the music strip, the ordinary menu otherwise.
  QMenu* popupMenuFor() const;

  TFrameEvent OnChangeFrame;
  TFrameEvent OnStarClick;
  TFrameEvent OnTextClick;
  TFrameEvent OnDblClickFrame;
  TSenderEvent OnDblClickHintFrame;
  TMoveFramesEvent OnMoveFrames;
  TSenderEvent OnAddTrackClick;
  TSenderEvent OnTracksDblClick;
  TSenderEvent OnDeleteDown;
  TSenderEvent OnClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;

  // Drags from outside: the main window reports the pointer on every move and ends the drag.
  void StartMoving(TMovingMode Mode, TPoint Pos);
  // The drop index, never negative (0 when no cell answered).
  int StopMoving();
  // The drop index of the last StopMoving as the strip found it: -1 when no cell answered.
  int LastRawDropIndex() const { return FLastRawDropIndex; }

  // The control's parts, for its block and for tests.
  TBitmap32& Buffer() { return FBuffer; }
  const std::vector<TFrameImageInfo>& CurrentFrames() const { return FCurrentFrames; }
  std::vector<TFrameImageInfo>& MutableCurrentFrames() { return FCurrentFrames; }
  TRect AddFrameRect() const { return FAddFrameRect; }
  void SetAddFrameRect(const TRect& R) { FAddFrameRect = R; }
  TImageScrollBar* ScrollBar() const { return FScrollBar; }
  TImageButton* ArrowButton1() const { return FArrowButton1; }
  TImageButton* ArrowButton2() const { return FArrowButton2; }
  QTimer& TimerHelper() { return FTimerHelper; }
  int TimerTag() const { return FTimerTag; }
  void SetTimerTag(int Tag) { FTimerTag = Tag; }
  // The pointer as the control's mouse events last saw it, (-1, -1) once it left.
  TPoint PointerPos() const { return FPointer; }
  void SetPointerPos(TPoint Pos) { FPointer = Pos; }
  DecimalSpinEdit* Editor() const { return FEditor; }
  TBalloonHint& BallonHint() const { return *FBallonHint; }
  bool ClickStar() const { return FClickStar; }
  bool ClickText() const { return FClickText; }
  int CursorDragTag = -1;
  TMouseButton MouseButton() const { return FMouseButton; }
  bool MouseIsDown() const { return FMouseDown; }
  int ScrollPosition() const;
  void SetScrollPosition(int Value);
  // The font cell texts are drawn in.
  QFont CellFont() const { return font(); }

  void Resize();
  void UpdateArrowButtons();
  void ScrollBarChange();
  // One tick of the scroll timer: drag auto-scroll (Tag 1) or arrow repeat (Tags 2, 3).
  void HelperTimerTick();
  void ArrowMouseDown(bool Right);
  void ArrowMouseUp(bool Right);
  // Paints the blocks into the buffer as a paint would, without a screen.
  void PaintBuffer();

  // The in-place duration editor.
  bool BeginEditDuration(int X, int Y);
  void EndEditDuration(bool Cancel);
  bool EditorKeyDown(int Key);
  void EditorKeyPress(QChar& Key);
  void EditorExit();
  bool EditingEffect() const { return FIsEditEffect; }
  const TFrameImageInfo& EditFrame() const { return FEditFrame; }
  // Star and text buttons: whether one holds the point; with Fire their event is raised.
  bool StarButtonAt(int X, int Y, bool Fire);
  bool TextButtonAt(int X, int Y, bool Fire);
  // Hover kind, cursor and balloon for a pointer with no button down.
  void UpdateCursorHint(int X, int Y);
  void ShowCursorHint();
  TCursor HoverCursor() const { return FHoverCursor; }

 protected:
  // TStoryboardCore's screen side.
  void DoInvalidate() override { update(); }
  void ArmDeferredInvalidate(int DelayMs) override;
  void DoUpdateScrollRange() override;
  void CancelEdit() override { EndEditDuration(true); }
  bool StoryBoardActive() const override;
  void SetSelectionAnchor(int Index) override;
  void MoveToFrame(int Index) override;
  void ScrollToTrack(int Index) override;
  void RatioChanged() override { Resize(); }

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void CreateScrollControls();
  void ApplyDefaultLook();
  // The scroll distance of a wheel event, with what is left of a step kept for the next one.
  int WheelPixels(int AngleDelta);
  void EnsureStoryBoardBlock();
  TBlockItems& CurrentBlocks() { return FMode == TTimeLineMode::tlmStoryBoard ? FStoryBoard : FTimeLine; }
  void Press(QMouseEvent* event, bool Double);
  bool ButtonAt(int X, int Y, bool Fire, bool Star);

  QTimer FTimerHelper;
  int FTimerTag = 1;
  bool FIsEditEffect = false;
  TFrameImageInfo FEditFrame;
  DecimalSpinEdit* FEditor = nullptr;
  bool FClickStar = false;
  bool FClickText = false;
  QString FHintAddFrame, FHintStarButton, FHintTextButton, FHintDuration, FHintEffectDuration, FHintMusic;
  std::unique_ptr<TBalloonHint> FBallonHint;
  TImageScrollBar* FScrollBar = nullptr;
  TImageButton* FArrowButton1 = nullptr;
  TImageButton* FArrowButton2 = nullptr;
  TBitmap32 FBuffer;
  TStoryBoardLayout FLayout;
  TBlockItems FStoryBoard;
  TBlockItems FTimeLine;
  TTimeLineMode FMode = TTimeLineMode::tlmStoryBoard;
  TRect FAddFrameRect{-1, -1, -1, -1};
  std::vector<TFrameImageInfo> FCurrentFrames;
  TCustomBlock* FActiveBlock = nullptr;
  TMouseButton FMouseButton = TMouseButton::mbLeft;
  bool FMouseDown = false;
  bool FPressWasDouble = false;
  bool FMenuPending = false;
  int FLastRawDropIndex = -1;
  TCursor FHoverCursor = TCursor::crDefault;
  QTimer FDeferredInvalidate;
  TPoint FPointer{-1, -1};
  QPoint FPointerGlobal;
  int64_t FWheelRemainder = 0;  // in 1/120 pixels
};
