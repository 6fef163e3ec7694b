#pragma once
// The thumbnail gallery of the main window (photos, transitions, title slides, themes): a
// scrolled grid of cells, each a picture kept at thumbnail size with a caption below it. Only
// the cells in view are painted. Columns follow the width when GridWidth is -1; the horizontal
// border is the gap left of every column. Selection is a list in the order the items were
// selected; the first of it is the "selected item".

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

#include "controls/core/IThumbGrid.h"

class TThumbGrid : public QAbstractScrollArea, public IThumbGrid {
  Q_OBJECT

 public:
  struct TItem {
    QString Caption;
    TThumbCaptionCut Cut = TThumbCaptionCut::Right;
    QColor CaptionColor = Qt::white;
    bool Bold = false;
    QImage Picture;  // already at most thumbnail size
    int Tag = 0;
    QString FileName;
    bool Pending = false;  // the picture is still being made; a placeholder is drawn
    // The picture over its soft shadow in the screen's format, made at its first paint (and
    // after SetPicture or a change of the shadow).
    mutable QPixmap Drawn;
  };

  using TIndexEvent = std::function<void(TThumbGrid* Sender, int Index)>;
  using TMouseEvent = std::function<void(TThumbGrid* Sender, QMouseEvent* Event)>;
  using TKeyEvent = std::function<void(TThumbGrid* Sender, QKeyEvent* Event)>;
  using TDrawEvent = std::function<void(TThumbGrid* Sender, int Index, QPainter& Painter, const QRect& Cell)>;

  explicit TThumbGrid(QWidget* Parent = nullptr);

  // IThumbGrid
  void Clear() override;
  int AppendFile(const QString& FileName, const QString& Caption, TThumbCaptionCut Cut, TColor32 CaptionColor) override;
  bool Select(int Index) override;
  void DeselectAll() override;
  int Count() const override { return int(FItems.size()); }
  QString FileOf(int Index) const override;

  // Items.
  int AppendItem(TItem Item);
  TItem* Item(int Index);
  const TItem* Item(int Index) const;
  // Scales Picture down to the thumbnail (never up) and clears the pending state.
  void SetPicture(int Index, const QImage& Picture);
  void SetBold(int Index, bool Bold);

  // Geometry.
  int ThumbWidth() const { return FThumbWidth; }
  int ThumbHeight() const { return FThumbHeight; }
  void SetThumbSize(int Width, int Height);
  int HorizBorder() const { return FHorizBorder; }
  void SetHorizBorder(int Value);
  int VertBorder() const { return FVertBorder; }
  void SetVertBorder(int Value);
  // -1: as many columns as fit; otherwise the fixed number of columns (at least 1).
  int GridWidth() const { return FGridWidth; }
  void SetGridWidth(int Value);
  QColor Background() const { return FBackground; }
  void SetBackground(const QColor& Value);
  bool SoftShadow() const { return FSoftShadow; }
  void SetSoftShadow(bool Value);
  int Columns() const;
  // The cell of item Index in content coordinates (not scrolled), and the thumbnail inside it.
  QRect CellRect(int Index) const;
  QRect ThumbRect(int Index) const;
  // The item under a point of the viewport; -1 for none.
  int ItemAt(const QPoint& ViewportPoint) const;
  int ScrollOffset() const;
  void SetScrollOffset(int Value);
  void ScrollIntoView(int Index);
  void ScrollToTop(int Index);
  int ContentHeight() const;

  // Selection, in selection order.
  const std::vector<int>& Selection() const { return FSelection; }
  int SelectedItem() const { return FSelection.empty() ? -1 : FSelection.front(); }
  int SelectedCount() const { return int(FSelection.size()); }
  bool IsSelected(int Index) const;
  // Adds (or with Toggle removes) Index to the multi-selection.
  void MultiSelect(int Index, bool Toggle);
  void SelectAll();
  bool MultiSelection() const { return FMultiSelection; }
  void SetMultiSelection(bool Value) { FMultiSelection = Value; }
  // What a press does to the selection: none (Index -1) clears it, Ctrl toggles, Shift extends
  // from the last selected item, otherwise Index becomes the only selected item.
  void PressSelect(int Index, Qt::KeyboardModifiers Modifiers);
  // False leaves the selection to the OnMouseDown handler (a press then only takes the focus).
  bool PressSelects = true;

  // The thumbnail of item Index as drawn (with the shadow), for the drag ghost.
  QImage CopyThumbnail(int Index) const;

  // The caption text as drawn into Width pixels: cut on the left ("...name.jpg") or the right.
  static QString DisplayCaption(const QString& Caption, TThumbCaptionCut Cut, const QFontMetrics& Metrics, int Width);

  TIndexEvent OnImageSelect;
  TIndexEvent OnDblClick;
  TMouseEvent OnMouseDown, OnMouseMove, OnMouseUp;
  TKeyEvent OnKeyDown;
  TDrawEvent OnAfterDraw;

 protected:
  void paintEvent(QPaintEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void mousePressEvent(QMouseEvent* Event) override;
  void mouseMoveEvent(QMouseEvent* Event) override;
  void mouseReleaseEvent(QMouseEvent* Event) override;
  void mouseDoubleClickEvent(QMouseEvent* Event) override;
  void keyPressEvent(QKeyEvent* Event) override;

 private:
  int CellWidth() const { return FThumbWidth + FHorizBorder; }
  int CellHeight() const;
  void UpdateScrollBar();
  void DrawCell(QPainter& Painter, int Index, const QRect& Cell) const;
  void SelectionChanged();

  std::vector<TItem> FItems;
  std::vector<int> FSelection;
  int FThumbWidth = 140;
  int FThumbHeight = 110;
  int FHorizBorder = 4;
  int FVertBorder = 4;
  int FGridWidth = -1;
  QColor FBackground = QColor(0x30, 0x30, 0x30);
  bool FSoftShadow = true;
  bool FMultiSelection = true;
};

// Rows of a grid: (count + columns - 1) / columns, with columns at least 1.
int ThumbGridRows(int Count, int Columns);
// The columns that fit: (Width - Border) / (Thumb + Border), at least 1.
int ThumbGridColumns(int Width, int Thumb, int Border, int GridWidth);
