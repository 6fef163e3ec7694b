/*
 * Drives the face zoom dialog through its real buttons and checks what it stores, what it returns
 * from exec and where it moves the pointer. The choices live in the user settings ZoomFace and
 * ZoomFaceCheck: the constructor reads them and a click writes them at once, so accepting or
 * cancelling decides the return value but not what is stored. Tests that need a running dialog
 * queue their input before exec.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>

#include "editors/FormFaceZoom.h"
#include "foundation/RegistrySettings.h"
#include "foundation/Texts.h"
#include "tests/support/ScriptedUiService.h"

TEST(FaceZoomPointer, MovesOutOfTheButtonRowOnly) {
  // The row spans x 100 to 480 and y 200 to 320, with the end coordinates 480 and 320 taken as
  // left plus width and top plus height. A pointer inside goes 3 pixels beyond the nearer edge, to
  // 197 or 323, and keeps its x; one outside gives no value.
  const QRect b1(100, 200, 120, 120), b3(360, 200, 120, 120);
  struct {
    QPoint At;
    std::optional<QPoint> To;
  } cases[] = {
      {{150, 300}, QPoint(150, 323)},  // nearer the bottom edge
      {{150, 230}, QPoint(150, 197)},  // nearer the top
      {{150, 260}, QPoint(150, 197)},  // half way counts as the top
      {{480, 319}, QPoint(480, 323)},  // the right edge of button 3
      {{99, 250}, std::nullopt},      {{481, 250}, std::nullopt},
      {{150, 199}, std::nullopt},     {{150, 321}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(PointerOutOfButtonRow(c.At, b1, b3), c.To) << c.At.x() << "," << c.At.y();
}

TEST(FaceZoomDialog, StartsFromTheStoredChoices) {
  // For the box "1" means off, and the other values tried here mean on. For the button a number
  // out of range, as "9", gives 2, and text that is no number gives 3.
  struct {
    const char* ZoomFace;
    const char* Check;
    int Button;
    bool Checked;
  } cases[] = {
      {"1", "1", 1, false}, {"2", "2", 2, true}, {"3", "x", 3, true}, {"9", "0", 2, true}, {"a", "1", 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ZoomFace);
    WriteUserSetting(QStringLiteral("ZoomFace"), QString::fromUtf8(c.ZoomFace));
    WriteUserSetting(QStringLiteral("ZoomFaceCheck"), QString::fromUtf8(c.Check));
    TFormFaceZoom d;
    EXPECT_EQ(d.SelectedButton(), c.Button);
    EXPECT_EQ(d.CkeckBoxTimeSlide->isChecked(), c.Checked);
  }
}

TEST(FaceZoomDialog, NothingStoredPutsDownTheMiddleButtonAndChecksTheBox) {
  TFormFaceZoom fresh;  // a missing value reads "0"
  EXPECT_EQ(fresh.SelectedButton(), 2);
  EXPECT_TRUE(fresh.CkeckBoxTimeSlide->isChecked());
}

TEST(FaceZoomDialog, ClicksWriteAtOnceAndADoubleClickAccepts) {
  TFormFaceZoom d;
  d.BtnSelectPersent3->click();
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFace")), QStringLiteral("3"));
  EXPECT_EQ(d.SelectedButton(), 3);
  d.BtnSelectPersent3->click();  // clicking the down button keeps it down
  EXPECT_EQ(d.SelectedButton(), 3);
  EXPECT_FALSE(d.BtnSelectPersent1->isChecked());
  // Two clicks store both states, so the test holds whichever state the box started in.
  d.CkeckBoxTimeSlide->click();
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFaceCheck")), d.CkeckBoxTimeSlide->isChecked() ? "2" : "1");
  d.CkeckBoxTimeSlide->click();
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFaceCheck")), d.CkeckBoxTimeSlide->isChecked() ? "2" : "1");

  // exec blocks until the dialog closes, so the double click is queued first and runs inside the
  // dialog's own event loop. It is sent without a click before it, so it must select button 1 as
  // well as accept.
  QTimer::singleShot(0, &d, [&d] {
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), d.BtnSelectPersent1->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(d.BtnSelectPersent1, &dbl);
  });
  EXPECT_EQ(d.exec(), QDialog::Accepted);
  EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFace")), QStringLiteral("1"));
  EXPECT_EQ(d.SelectedButton(), 1);
}

TEST(FaceZoomDialog, CancelKeepsTheClickedChoiceAndTheLessonOpensThroughTheShell) {
  TScriptedUiService ui;
  SetUiService(&ui);
  {
    TFormFaceZoom d;
    d.BtnSelectPersent1->click();
    QTimer::singleShot(0, &d, [&d] { d.ButtonCancel->click(); });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    // Cancel does not put back the value stored before the click.
    EXPECT_EQ(ReadUserSetting(QStringLiteral("ZoomFace")), QStringLiteral("1"));
    d.sBitBtn1->click();
  }
  SetUiService(nullptr);
  ASSERT_EQ(ui.CallsOf(TUiCallKind::OpenDocument).size(), 1u);
  EXPECT_EQ(ui.CallsOf(TUiCallKind::OpenDocument)[0].Text, FaceZoomHelpAddress);
  EXPECT_TRUE(FaceZoomHelpAddress.endsWith(QStringLiteral("face-zoom-effect.php")));
}

namespace {
// More than one colour in the window's own picture: it drew its controls.
bool NonBlank(QWidget& w) {
  // Samples every third pixel in both directions against the top left one and stops at the first
  // difference. An empty grab counts as blank.
  const QImage img = w.grab().toImage();
  if (img.isNull()) return false;
  const QRgb first = img.pixel(0, 0);
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3)
      if (img.pixel(x, y) != first) return true;
  return false;
}
}  // namespace

// Run on a real display by ctest's editors_window (xvfb-run); offscreen as well.
TEST(EditorsWindow, TheFaceZoomDialogDraws) {
  TFormFaceZoom d;
  d.show();
  EXPECT_TRUE(NonBlank(d));
  d.hide();
}
