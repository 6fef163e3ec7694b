#pragma once
// The balloon-shaped drop-down list that opens under a button of the main window: an icon, a
// bold caption and a smaller second line per item; the item under the pointer is highlighted
// and a click closes the balloon and reports the item. A popup of the window it opens in, so
// the desktop places it relative to that window (no absolute placement under Wayland) and a
// click outside closes it.

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class QListWidget;
class TImagePanel;
class TImageButton;

using TOnSelectItemEvent = std::function<void(QObject* Sender, int Index)>;
// The icons of the balloon's items (not owned).
using TImageList = QList<QPixmap>;

class TFormBallon : public QWidget {
 public:
  static constexpr int kItemHeight = 40;
  static constexpr int kTopMargin = 8;        // above the top panel, where the arrow sits
  static constexpr int kPanelHeight = 8;      // top and bottom panels
  static constexpr int kPanelSideMargin = 3;  // the top panel's left and right margins
  static constexpr int kArrowWidth = 12;
  static constexpr int kArrowHeight = 8;
  static constexpr int kDesignWidth = 290;
  static constexpr int kDesignHeight = 241;
  // TColor values: the transparent key of the pictures, the list, the highlight and texts.
  static constexpr uint32_t kKeyColor = 5460819;        // RGB 83, 83, 83
  static constexpr uint32_t kListColor = 8158332;       // RGB 124, 124, 124
  static constexpr uint32_t kSelectedColor = 4759026;   // RGB 242, 157, 72
  static constexpr uint32_t kSelectedText = 4473924;    // RGB 68, 68, 68
  static constexpr uint32_t kSeparatorColor = 8947848;  // RGB 136, 136, 136

  explicit TFormBallon(QWidget* parent = nullptr);
  ~TFormBallon() override;

  // Clears the list and copies the three arrays; one list item per caption.
  void SetItems(const QStringList& Captions, const QStringList& SubCaptions, const QVector<int>& Images);
  // Nothing for a missing control; otherwise sized to the items, placed under the control
  // within its parent's horizontal extent, and shown.
  void ShowPopup(QWidget* Control);

  QWidget* Control() const { return FControl; }
  // The control a choice is reported for, when a command reports one without opening the list.
  void SetControl(QWidget* v) { FControl = v; }
  const TImageList* ImageList() const { return FImageList; }
  void SetImageList(const TImageList* v);
  TOnSelectItemEvent OnSelectItem;

  const QStringList& Captions() const { return FCaptions; }
  const QStringList& SubCaptions() const { return FSubCaptions; }
  const QVector<int>& Images() const { return FImages; }

  QListWidget* ListBox() const { return FListBox; }
  TImagePanel* ImageTopPanel() const { return FImageTopPanel; }
  TImageButton* ImageArrow() const { return FImageArrow; }
  TImagePanel* ImagePanel3() const { return FImagePanel3; }
  TImagePanel* ImagePanel2() const { return FImagePanel2; }
  // The list item under a point of the list's viewport; -1 when none.
  int ItemAt(const QPoint& viewportPos) const;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void LayOut();
  // The window's mask from the pictures' opaque pixels (after every layout and arrow move).
  void UpdateShape();
  void ListMouseUp(const QPoint& viewportPos);

  QStringList FCaptions, FSubCaptions;
  QVector<int> FImages;
  QPointer<QWidget> FControl;
  const TImageList* FImageList = nullptr;
  TImagePanel* FImageTopPanel = nullptr;
  TImageButton* FImageArrow = nullptr;
  TImagePanel* FImagePanel3 = nullptr;
  TImagePanel* FImagePanel2 = nullptr;
  QListWidget* FListBox = nullptr;
  bool FShaping = false;
};
