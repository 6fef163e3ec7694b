// The settings dialog's pages as a user meets them: the auto-text sample and its macro menu, the
// dependent layouts, the file boxes and the colour swatches.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImageWriter>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>

#include "foundation/CaptionMacros.h"
#include "foundation/Texts.h"
#include "imaging/strLayer.h"
#include "platform/core/AppPaths.h"
#include "platform/widgets/ImageView.h"
#include "tests/editors/SettingsTestSupport.h"
#include "tests/support/Fixtures.h"

namespace {

// Adds access to the auto-text sample and a mouse press to the settings fixture. Some tests change
// the global captions or load a language, so the built-in texts are put back after each test,
// before the base class cleans up.
struct SettingsPages : settingstest::Settings {
  void TearDown() override {
    RestoreBuiltInTexts();
    Settings::TearDown();
  }
  // The sample text is the first layer of the picture. The result is null if that layer is of
  // another kind.
  static TstrLayer* Sample(TSettingsForm& f) { return dynamic_cast<TstrLayer*>(f.Image32->Layers().Items(0)); }
  // Sends the press straight to the widget, so its handler has finished on return. No release
  // follows, because the boxes open their dialog on the press.
  static void Click(QWidget* w) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), w->mapToGlobal(QPointF(4, 4)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
};

TEST_F(SettingsPages, TheMacroMenuHasOneItemPerCaptionAndPastesOverTheSelection) {
  TSettingsForm f(main, show, player);
  ASSERT_EQ(f.TexTsLabelsMenu->objectName(), QStringLiteral("TexTsLabelsMenu"));
  const QList<QAction*> items = f.TexTsLabelsMenu->actions();
  ASSERT_EQ(items.size(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(items[i]->text(), MacroCaptions[i]) << i;
    // The item's data is its row number, counted from 0, in the order of the captions.
    EXPECT_EQ(items[i]->data().toInt(), i);
  }
  EXPECT_EQ(items[0]->text(), QStringLiteral("Номер слайда"));
  EXPECT_EQ(items[10]->text(), QStringLiteral("Описание снимка (данные из Exif)"));
  // "Слайд №[&SlideNum]": select the macro and put the count in its place.
  f.AutoTexTsEdit->setText(CAPTION_SLIDE_NUM + QStringLiteral("[&SlideNum]"));
  // "Слайд №" takes 7 characters and "[&SlideNum]" 11, so exactly the macro is selected and the
  // words before it stay.
  f.AutoTexTsEdit->setSelection(7, 11);
  items[1]->trigger();
  EXPECT_EQ(f.AutoTexTsEdit->text(), QStringLiteral("Слайд №[&SlideCount]"));
  // Without a selection the macro goes in at the caret.
  f.AutoTexTsEdit->setText(QStringLiteral("ab"));
  // The caret stands between the two letters, so the paste has to split the text rather than
  // append to it.
  f.AutoTexTsEdit->setCursorPosition(1);
  f.LabelPasteClick(5);
  EXPECT_EQ(f.AutoTexTsEdit->text(), QStringLiteral("a[&FileNameExt]b"));
  // Rows run from 0 to 10; 11 is one past the end and must leave the text alone.
  f.LabelPasteClick(11);  // no such row
  EXPECT_EQ(f.AutoTexTsEdit->text(), QStringLiteral("a[&FileNameExt]b"));
}

TEST_F(SettingsPages, TheSampleShowsTheMacrosOfTheExampleSlide) {
  show.AutoTextEnabled = true;
  show.AutoText.Text = CAPTION_SLIDE_NUM + QStringLiteral("[&SlideNum]");
  TSettingsForm f(main, show, player);
  ASSERT_TRUE(!f.Image32->isHidden());
  TstrLayer* s = Sample(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->CalcText, CAPTION_SLIDE_NUM + QStringLiteral("1"));
  // Setting the text is enough to redraw the sample; no button is pressed.
  f.AutoTexTsEdit->setText(
      QStringLiteral("[&SlideNum]/[&SlideCount] [&NameSlide] [&FilePath] [&FileName] [&FileNameExt] [&SizeImage] "
                     "[&exif-Date] [&exif-Time] [&exif-Comment] [&exif-Descript]"));
  EXPECT_EQ(Sample(f), s);  // the same layer, drawn again
  // The example slide is number 1 of 5. Mind the two name macros: [&FileName] gives the name with
  // its extension and [&FileNameExt] the name without it.
  EXPECT_EQ(s->CalcText,
            QStringLiteral("1/5 Example C:\\Images\\Example.jpg Example.jpg Example 800 x 600 2010:01:01 00:00:01 "
                           "Комментарий Exif Описание Exif"));
  EXPECT_TRUE(f.ModifiedAutoText);
}

TEST_F(SettingsPages, TheDescriptionGoesThroughTheAnsiCodePage) {
  // A description with a letter the Cyrillic code page lacks reads with its default character.
  CAPTION_EXIF_DESCRIP_DEF = QStringLiteral("Popis ř");
  // The caption is replaced before the form is built, as the sample is composed while the form
  // loads. TearDown restores it.
  show.AutoTextEnabled = true;
  show.AutoText.Text = QStringLiteral("[&exif-Descript]");
  TSettingsForm f(main, show, player);
  EXPECT_EQ(Sample(f)->CalcText, QStringLiteral("Popis ?"));
}

TEST_F(SettingsPages, TheSampleTakesTheStyleButKeepsItsOwnSize) {
  show.AutoTextEnabled = true;
  TSettingsForm f(main, show, player);
  TstrLayer* s = Sample(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FontHeight, 24);
  const int w = s->w;
  // The chosen size is for the slides. The sample stays at 24, or a large size such as 300 would
  // not fit its small picture.
  f.AutoTextSpinEdit->setValue(300);
  EXPECT_EQ(s->FontHeight, 24);
  EXPECT_EQ(s->w, w);
  f.BoldBtn->setChecked(true);
  // Bold is bit 1 and italic bit 2, so both together give 3, and taking bold away leaves 2.
  EXPECT_EQ(s->style.Bits(), 1);
  f.ItalicBtn->setChecked(true);
  EXPECT_EQ(s->style.Bits(), 3);
  f.BoldBtn->setChecked(false);
  EXPECT_EQ(s->style.Bits(), 2);
  f.AngleBar->setValue(30);
  // The layer turns the other way from the slider: 30 on the bar and in the label is -30 on the
  // layer.
  EXPECT_EQ(s->Angle, -30);
  EXPECT_EQ(f.AngleLabel->text(), QStringLiteral("30°"));
  f.ShadowBox->setChecked(false);
  EXPECT_FALSE(s->isshadow);
  f.ConturBar->setValue(5);
  EXPECT_EQ(s->cnThick, 5.0f);
  EXPECT_TRUE(s->Iscontur);
  f.AutoTextRadio2->setChecked(true);
  EXPECT_EQ(s->BackGround, TBackground::bgGradient);
  f.GradientBox->setCurrentIndex(4);
  EXPECT_EQ(s->GradIndex, 4);
  // Centred in the sample picture.
  const TBitmap32& view = f.Image32->Bitmap();
  // The layer's width and height change with the style, so its place is worked out again from the
  // current size. Both sides use whole-number halves, which lets them be compared exactly.
  EXPECT_EQ(int(s->Location().Left), (view.Width() - s->w) / 2);
  EXPECT_EQ(int(s->Location().Top), (view.Height() - s->h) / 2);
  EXPECT_EQ(int(s->Location().Right - s->Location().Left), s->w);
}

TEST_F(SettingsPages, TheSampleTextureComesFromTheBoxAndABadOneIsIgnored) {
  show.AutoTextEnabled = true;
  const QString good = fixtures::WritePhoto(QStringLiteral("tex.png"), Qt::blue);
  const QString bad = testenv::WriteFile(QStringLiteral("bad.png"), "not a picture");
  TSettingsForm f(main, show, player);
  // The texture is drawn only for the texture kind of background, so that is chosen before the
  // file.
  f.AutoTextRadio3->setChecked(true);
  ui.QueueOpen({good});
  f.PictureFilenameEditClick();
  TstrLayer* s = Sample(f);
  EXPECT_EQ(s->BackGround, TBackground::bgTexture);
  EXPECT_EQ(s->TextureName, good);
  EXPECT_EQ(s->texture.Pixel(0, 0), TColor32(0xFF0000FF));
  ui.QueueOpen({bad});
  f.PictureFilenameEditClick();
  // The box shows the path that was picked even though it cannot be read, while the layer keeps
  // the last good texture and no message appears.
  EXPECT_EQ(f.PictureFilenameEdit->text(), bad);
  EXPECT_EQ(s->TextureName, good);
  EXPECT_EQ(s->texture.Pixel(0, 0), TColor32(0xFF0000FF));
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(SettingsPages, TheToggleEnablesThePageAndShowsTheSample) {
  TSettingsForm f(main, show, player);
  EXPECT_FALSE(f.AutoTextPasteButton->isEnabled());
  // The form itself is never shown here, so isVisible would be false throughout; isHidden tells
  // whether the sample was hidden on its own account.
  EXPECT_FALSE(!f.Image32->isHidden());
  f.AutoTexTsBitBtnClick();
  EXPECT_EQ(f.AutoTexTsBitBtn->text(), CAPTION_HIDE_AUTOTEXT);
  EXPECT_TRUE(f.AutoTextPasteButton->isEnabled());
  EXPECT_TRUE(f.FontsBox->isEnabled());
  EXPECT_TRUE(!f.Image32->isHidden());
  EXPECT_FALSE(f.FontsBox->ShowRussiansCaption());
  f.AutoTexTsBitBtnClick();
  EXPECT_EQ(f.AutoTexTsBitBtn->text(), CAPTION_SHOW_AUTOTEXT);
  EXPECT_FALSE(f.ConturBar->isEnabled());
  EXPECT_FALSE(!f.Image32->isHidden());
}

TEST_F(SettingsPages, OnlyAChosenColourMarksTheAutoTextAndReachesTheSample) {
  show.AutoTextEnabled = true;
  TSettingsForm f(main, show, player);
  ASSERT_FALSE(f.ModifiedAutoText);
  // No colour is queued, so the dialog counts as cancelled, and the text must not be marked as
  // changed.
  f.ATShape->Pick();  // cancelled
  EXPECT_FALSE(f.ModifiedAutoText);
  // Window colours hold red in the lowest byte, layer colours hold it above green and blue:
  // 0x0000FF becomes 0xFFFF0000. The blue 0xFF0000 below goes the other way.
  ui.QueueColor(TColor(0x0000FF));  // red as a window colour
  f.ATShape->Pick();
  EXPECT_TRUE(f.ModifiedAutoText);
  EXPECT_EQ(Sample(f)->BackColor, TColor32(0xFFFF0000));
  ui.QueueColor(TColor(0xFF0000));
  f.ConturShape->Pick();
  EXPECT_EQ(Sample(f)->CnColor, TColor32(0xFF0000FF));
  EXPECT_EQ(f.SaveToSlideShow(), true);
  // The background swatch is stored as Color2 of the auto text.
  EXPECT_EQ(show.AutoText.Color2, TColor32(0xFFFF0000));
}

TEST_F(SettingsPages, TheBackgroundLayoutFollowsTheFill) {
  TSettingsForm f(main, show, player);
  // isVisible is true only inside a shown window, so the form has to be on screen for these
  // checks.
  f.show();
  struct {
    // A pointer to a member, so the table can name a button before it is applied to the form with
    // f.*.
    QRadioButton* TSettingsForm::*Button;
    bool Shape1, Shape2, Style, Picture;
    int Height;
  } cases[] = {
      {&TSettingsForm::RadioButton1, false, true, false, false, 120},
      {&TSettingsForm::RadioButton2, true, true, true, false, 120},
      {&TSettingsForm::RadioButton3, false, false, false, true, 150},
  };
  for (const auto& c : cases) {
    (f.*c.Button)->click();
    QApplication::processEvents();
    // Runs the layout now; otherwise the sizes and positions read below could still be those of
    // the fill chosen before.
    f.GroupBkgnd->layout()->activate();
    SCOPED_TRACE((f.*c.Button)->objectName().toStdString());
    EXPECT_EQ(f.Shape1->isVisible(), c.Shape1);
    EXPECT_EQ(f.Shape2->isVisible(), c.Shape2);
    EXPECT_EQ(f.GradientStyleBox->isVisible(), c.Style);
    EXPECT_EQ(f.FilenameEdit1->isVisible(), c.Picture);
    EXPECT_EQ(f.TextureBox->isVisible(), c.Picture);
    EXPECT_EQ(f.Label16->isVisible(), c.Picture);
    EXPECT_EQ(f.GroupBkgnd->height(), c.Height);
  }
  // One colour: the swatch alone on the top row, as wide as the style box.
  f.RadioButton1->click();
  f.GroupBkgnd->layout()->activate();
  EXPECT_EQ(f.Shape2->width(), f.GradientStyleBox->width());
  // Centres are compared with 4 pixels to spare, since a swatch and a radio button differ in
  // height.
  EXPECT_NEAR(f.Shape2->geometry().center().y(), f.RadioButton1->geometry().center().y(), 4);
  // Gradient: both on the second row, the second 8 pixels right of the first, the same width.
  f.RadioButton2->click();
  f.GroupBkgnd->layout()->activate();
  EXPECT_EQ(f.Shape2->x(), f.Shape1->x() + f.Shape1->width() + 8);
  EXPECT_EQ(f.Shape2->y(), f.Shape1->y());
  EXPECT_EQ(f.Shape2->width(), f.Shape1->width());
  EXPECT_NEAR(f.Shape1->geometry().center().y(), f.RadioButton2->geometry().center().y(), 4);
  f.hide();
}

TEST_F(SettingsPages, TheBuiltShowLayoutsEnableTheirLabelsToo) {
  TSettingsForm f(main, show, player);
  // Row 1 has no time to enter, so the seconds box and its label go grey together; row 0 brings
  // both back. The window size follows its mode box in the same way.
  f.CursorBox->setCurrentIndex(1);
  EXPECT_FALSE(f.SpinEdit1->isEnabled());
  EXPECT_FALSE(f.LabelCursorSeconds->isEnabled());
  f.CursorBox->setCurrentIndex(0);
  EXPECT_TRUE(f.LabelCursorSeconds->isEnabled());
  f.ScreenModeBox->setCurrentIndex(1);
  EXPECT_TRUE(f.SpinEdit2->isEnabled());
  EXPECT_TRUE(f.LabelWindowX->isEnabled());
  f.ScreenModeBox->setCurrentIndex(0);
  EXPECT_FALSE(f.SpinEdit3->isEnabled());
  EXPECT_FALSE(f.LabelWindowX->isEnabled());
}

TEST_F(SettingsPages, PictureBoxesOpenTheirDialogOnAClick) {
  // Moves the program folder into the test folder, so the starting folder of the dialogs is known.
  testenv::ProgramFolderAt program(testenv::TestDir() + QStringLiteral("/prog/"));
  const QString photo = fixtures::WritePhoto(QStringLiteral("back.png"), Qt::green);
  TSettingsForm f(main, show, player);
  const QString filter = CAPTION_IMG_2_FILTER + QStringLiteral("|*.jpg;*.jpeg;*.gif;*.png;*.bmp");
  struct {
    QLineEdit* Box;
  } boxes[] = {{f.FilenameEdit1}, {f.PictureFilenameEdit}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Box->objectName().toStdString());
    // Empties the call log for the second box, whose first call is again read at index 0. That box
    // must start in the textures folder too, whatever was chosen in the first.
    ui.Clear();
    EXPECT_TRUE(b.Box->isReadOnly());
    // Cancelled: the box keeps what it had; the dialog starts in the program's textures.
    Click(b.Box);
    ASSERT_EQ(ui.Calls.size(), 1u);
    EXPECT_EQ(ui.Calls[0].Kind, TUiCallKind::OpenFiles);
    EXPECT_EQ(ui.Calls[0].Caption, filter);
    EXPECT_EQ(ui.Calls[0].Folder, ProgramFolder() + QStringLiteral("Textures/"));
    EXPECT_TRUE(b.Box->text().isEmpty());
    ui.QueueOpen({photo});
    Click(b.Box);
    EXPECT_EQ(b.Box->text(), photo);
    // The next dialog starts beside the chosen file.
    Click(b.Box);
    EXPECT_EQ(ui.Calls.back().Folder, QFileInfo(photo).absolutePath());
  }
  // The picture fill is selected so that both the fill kind and the chosen file can be checked
  // after saving.
  f.RadioButton3->setChecked(true);
  f.SaveToSlideShow();
  EXPECT_EQ(show.PictureName, photo);
  EXPECT_EQ(show.FillStyle, fsPicture);
}

TEST_F(SettingsPages, TheIconBoxLoadsAnIconOrRefusesWithTheMessage) {
  testenv::ProgramFolderAt program(testenv::TestDir() + QStringLiteral("/prog/"));
  const QString icon = testenv::TestDir() + QStringLiteral("/show.ico");
  QImage picture(32, 32, QImage::Format_ARGB32);
  picture.fill(Qt::magenta);
  ASSERT_TRUE(QImageWriter(icon, "ico").write(picture));
  // The file has the right ending, but its content is refused as an icon.
  const QString bad = testenv::WriteFile(QStringLiteral("bad.ico"), fixtures::TinyIcon());
  TSettingsForm f(main, show, player);
  EXPECT_EQ(f.FilenameEdit2->text(), CAPTION_DEFAULT_ICON);
  ui.QueueOpen({icon});
  Click(f.FilenameEdit2);
  ASSERT_EQ(ui.CallsOf(TUiCallKind::OpenFiles).size(), 1u);
  EXPECT_EQ(ui.Calls[0].Caption, CAPTION_ICO_FILTER + QStringLiteral("|*.ico"));
  EXPECT_EQ(ui.Calls[0].Folder, ProgramFolder() + QStringLiteral("Icons/"));
  EXPECT_EQ(f.IconFileName, icon);
  EXPECT_EQ(f.FilenameEdit2->text(), icon);
  // A pixel from the middle of the 32 by 32 picture, to show that the preview holds the chosen
  // icon and not the default one.
  EXPECT_EQ(f.IconImage->pixmap().toImage().pixel(16, 16), qRgb(255, 0, 255));
  // A file that is no icon: the message, and the choice before stands.
  ui.QueueOpen({bad});
  f.FilenameEdit2Click();
  // The dialog starts beside the icon accepted before, not in the program's icon folder.
  EXPECT_EQ(ui.CallsOf(TUiCallKind::OpenFiles).back().Folder, QFileInfo(icon).absolutePath());
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_ICON_NOT_FOUND);
  EXPECT_EQ(f.IconFileName, icon);
  f.SaveToSlideShow();
  EXPECT_EQ(show.IconName, icon);
}

TEST(SettingsEffectsPanel, TheMosaicShapesLineUpByTheirTranslatedCaptions) {
  TEffectsPanel panel(TEffectsPanelMode::epmSettings);
  // One long and one very short caption: with fixed positions the long one would run into its
  // neighbour. PlaceMosaicButtons measures the text, so it has to run after the captions are set.
  panel.ButtonMosaic[0]->setText(QStringLiteral("Diamond-shaped cell"));
  panel.ButtonMosaic[1]->setText(QStringLiteral("Sq"));
  panel.PlaceMosaicButtons();
  for (int i = 1; i < 3; ++i) {
    QRadioButton* prev = panel.ButtonMosaic[i - 1];
    // Each button starts where the one before it starts, plus the width of that caption, plus 24
    // pixels for the round mark and the gap.
    EXPECT_EQ(panel.ButtonMosaic[i]->x(), prev->x() + prev->fontMetrics().horizontalAdvance(prev->text()) + 24);
  }
  EXPECT_EQ(panel.ButtonMosaic[0]->x(), 0);
}

// Each page, offscreen here and on a real display under xvfb-run (settings_window_smoke).
TEST_F(SettingsPages, SettingsWindowSmokeEachPageDraws) {
  AddSlides(2);
  AddSong();
  show.AutoTextEnabled = true;
  show.AutoText.Text = QStringLiteral("Varnett [&SlideNum]");
  TSettingsForm f(main, show, player);
  f.show();
  for (int page = 0; page < 5; ++page) {
    SCOPED_TRACE(page);
    f.ButtonPage[page]->click();
    QApplication::processEvents();
    EXPECT_EQ(f.ActivePage(), page);
    EXPECT_FALSE(f.LabelPage->text().isEmpty());
    const QImage shot = f.PageControl->currentWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Counts the pixels, three apart each way, that differ from the top left corner. A blank page
    // gives 0; more than 200 means that controls were drawn.
    int differing = 0;
    const QRgb first = shot.pixel(0, 0);
    for (int y = 0; y < shot.height(); y += 3)
      for (int x = 0; x < shot.width(); x += 3) differing += shot.pixel(x, y) != first;
    EXPECT_GT(differing, 200);
  }
  // The auto-text sample shows ink: something lighter than its black picture.
  f.SetActivePage(3);
  QApplication::processEvents();
  const QImage sample = f.Image32->grab().toImage();
  // Saves the pictures for a look by eye when the variable names a folder; the checks do not
  // depend on it.
  if (qEnvironmentVariableIsSet("SETTINGS_SHOT")) {
    sample.save(qEnvironmentVariable("SETTINGS_SHOT") + "/sample.png");
    f.grab().save(qEnvironmentVariable("SETTINGS_SHOT") + "/page.png");
  }
  // Grey runs from 0 to 255, so above 200 is nearly white. More than 20 such pixels can only come
  // from the text or its outline, as the picture behind is black.
  int light = 0;
  for (int y = 0; y < sample.height(); ++y)
    for (int x = 0; x < sample.width(); ++x) light += qGray(sample.pixel(x, y)) > 200;
  EXPECT_GT(light, 20);
  f.ButtonCancelClick();
}

}  // namespace

namespace {

TEST_F(SettingsPages, TheNewControlsAndTheMacroMenuTranslate) {
  // The language files are read from the source tree, and the language is loaded before the form
  // is built, because the form takes its captions while it is being built.
  testenv::ProgramFolderAt program(testenv::SourceDir() + QStringLiteral("/data/"));
  ReloadLanguage(0);
  TSettingsForm f(main, show, player);
  EXPECT_EQ(f.AutoTextPasteButton->text(), QStringLiteral("Special paste"));
  EXPECT_EQ(f.Label16->text(), QStringLiteral("Fill type:"));
  EXPECT_EQ(f.LabelCursorSeconds->text(), QStringLiteral("sec."));
  EXPECT_EQ(f.TexTsLabelsMenu->actions().value(0)->text(), MacroCaptions.value(0));
  // Guards against both sides of the check above still being the built-in Russian caption.
  EXPECT_NE(f.TexTsLabelsMenu->actions().value(0)->text(), QStringLiteral("Номер слайда"));
  EXPECT_EQ(f.BoldBtn->text(), QStringLiteral("B"));
}

}  // namespace
