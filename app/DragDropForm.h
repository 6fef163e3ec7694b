#pragma once
// The drag hint: a half-transparent copy of the dragged thumbnail that follows the mouse from a
// gallery of the main window to the storyboard. It is a child overlay of the main window rather
// than a top-level window, so it needs no window manager's cooperation (Wayland, offscreen) and
// can never take the keyboard. A press on it ends the drag without dropping anything.

#include <QImage>
#include <QWidget>

#include <functional>

class QLabel;

class TDragDropForm : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kAlpha = 125;  // of 255

  explicit TDragDropForm(QWidget* MainWindow);

  // The copy of one thumbnail, and the fixed picture shown for several.
  QLabel* Image1 = nullptr;
  QLabel* Image2 = nullptr;

  // Sizes the hint and both pictures to a gallery's thumbnail.
  void SetHintSize(QSize Size);
  // Shows Image1 with Picture (several false) or Image2 (several true).
  void SetPicture(const QImage& Picture, bool Several);
  // Places the hint's top-left corner at a screen point and brings it to the front.
  void MoveToGlobal(QPoint TopLeft);

  // Raised when a press hid the hint: the drag it belonged to is over.
  std::function<void()> OnClose;

  // The fixed "several pictures" picture at a size.
  static QImage SeveralPicture(QSize Size);

 protected:
  void mousePressEvent(QMouseEvent* Event) override;
  void paintEvent(QPaintEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
