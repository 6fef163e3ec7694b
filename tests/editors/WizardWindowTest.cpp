// The slideshow wizards as a user sees them on a real display (run under xvfb-run by ctest):
// the template gallery of the shipped data and the photo grid both draw what they hold.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>

#include <memory>

#include "controls/ThumbGrid.h"
#include "editors/FormWizard.h"
#include "editors/FormWizardNull.h"
#include "editors/WizardCore.h"
#include "foundation/PictureLoader.h"
#include "show/SlideShow.h"
#include "tests/support/FakeMainForm.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

constexpr QRgb kPhotoColour = qRgb(0x20, 0xA0, 0x40);

// Pixels of Shot (every second one) equal to Colour, and those unlike the top left corner.
struct TShotCount {
  int Matching = 0, Drawn = 0;
};
TShotCount CountPixels(const QImage& Shot, QRgb Colour) {
  TShotCount C;
  for (int y = 0; y < Shot.height(); y += 2)
    for (int x = 0; x < Shot.width(); x += 2) {
      const QRgb Px = Shot.pixel(x, y) | 0xFF000000u;
      C.Matching += Px == Colour;
      C.Drawn += Px != (Shot.pixel(0, 0) | 0xFF000000u);
    }
  return C;
}

QStringList MakePhotos(int n) {
  QStringList Files;
  QDir().mkpath(testenv::TestDir() + QStringLiteral("/shots"));
  for (int i = 0; i < n; ++i) {
    const QString File = testenv::TestDir() + QStringLiteral("/shots/p%1.png").arg(i);
    EXPECT_TRUE(SaveBitmap32ToFile(fixtures::Solid(280, 220, TColor32(kPhotoColour)), File));
    Files.append(File);
  }
  return Files;
}

// Shows the wizard on its gallery, checks the gallery, then its photo page with photos.
void CheckGalleryAndPhotos(TWizardPages& W, int PhotoPage) {
  W.resize(760, 540);
  W.show();
  fixtures::SpinFor(100);
  ASSERT_FALSE(W.Templates().isEmpty());
  auto* Gallery = W.findChild<QListWidget*>(QStringLiteral("ListTemplates2"));
  ASSERT_NE(Gallery, nullptr);
  const QImage GalleryShot = Gallery->grab().toImage();
  // The selected first row lies on the gradient's top colour; previews and texts draw over white.
  const TShotCount G = CountPixels(GalleryShot, qRgb(0xFD, 0xEA, 0x9A));
  EXPECT_GT(G.Drawn, 2000);
  auto* Categories = W.findChild<QListWidget*>(QStringLiteral("ListTemplates1"));
  ASSERT_NE(Categories, nullptr);
  EXPECT_EQ(Categories->count(), 8);
  EXPECT_GT(CountPixels(Categories->grab().toImage(), qRgb(255, 255, 255)).Drawn, 300);

  W.Pages().setCurrentIndex(PhotoPage);
  W.AddPhotos(MakePhotos(3));
  W.UpdatePage();
  fixtures::SpinFor(100);
  const QImage PhotoShot = W.ImageBrowser().grab().toImage();
  ASSERT_FALSE(PhotoShot.isNull());
  // Three thumbnails of 140 x 110 at most, every second pixel counted.
  EXPECT_GT(CountPixels(PhotoShot, kPhotoColour).Matching, 3 * 1000);
  W.hide();
}

struct WizardsWindow : ::testing::Test {
  TScriptedUiService Ui;
  TUiServiceScope Scope{&Ui};
  testenv::ProgramFolderAt Program{testenv::SourceDir() + QStringLiteral("/data/")};
  TFakeMainForm Main;
  TSlideShow Show;
};

TEST_F(WizardsWindow, TheTemplateWizardDrawsItsGalleryAndPhotos) {
  TFormWizard W(Main, Show);
  W.ShowModalEx(true);  // the scripted modal run returns at once; the gallery is filled
  CheckGalleryAndPhotos(W, 1);
}

TEST_F(WizardsWindow, TheNewSlideshowWizardDrawsItsGalleryAndPhotos) {
  TFormWizardNull W(Main, Show);
  W.ShowModalEx(true);
  W.ButtonSave2Click();
  ASSERT_EQ(W.Pages().currentIndex(), wpTemplates);
  CheckGalleryAndPhotos(W, wpImages);
}

}  // namespace
