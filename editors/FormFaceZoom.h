#pragma once
// The face-zoom options dialog: how close to zoom (three picture buttons, at most one down)
// and whether short slide times rise to 5 seconds. Both choices are written to the settings
// the moment they are clicked, so they stay even when the dialog is cancelled; the caller
// reads them afterwards (ZoomFaceStrength).

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QToolButton>

#include <optional>

// Where the dialog moves a pointer that lies over the row of scale buttons when it opens, so
// that no button starts hovered: straight down to 3 pixels below the row when the pointer is
// nearer the bottom edge than half a button's height, else up to 3 pixels above it. Nothing
// when the pointer is not over the row (from Button1's left to Button3's right edge, between
// Button1's top and bottom edges).
std::optional<QPoint> PointerOutOfButtonRow(QPoint Pointer, const QRect& Button1, const QRect& Button3);

class TFormFaceZoom : public QDialog {
 public:
  explicit TFormFaceZoom(QWidget* Parent = nullptr);

  // The button that is down (1 to 3), 0 when none.
  int SelectedButton() const;

  void BtnSelectPersentClick(int Button);
  void BtnSelectPersentDblClick(int Button);
  void CkeckBoxTimeSlideClick();
  void sBitBtn1Click();

  QLabel* LabelTitle;
  QLabel* LabelComment;
  QToolButton* BtnSelectPersent1;
  QToolButton* BtnSelectPersent2;
  QToolButton* BtnSelectPersent3;
  QCheckBox* CkeckBoxTimeSlide;
  QPushButton* ButtonApply;
  QPushButton* ButtonCancel;
  QPushButton* sBitBtn1;

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  QToolButton* Button(int Index) const;
  void PutDown(int Button);
};
