// Theme frames: loading the three files (reduced to the display, the mask as alpha, the window
// from the settings file), drawing, the window rectangle, the catalogue routines and the
// frames and masks that ship with the program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/gfx/Draw.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/ThemeCatalogue.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

// Writes Base.png (solid colour), Base.mask (left half black, right half white, at MaskSize)
// and, when Ini is not null, Base.ini. Returns the picture's path.
QString MakeFrame(const QString& base, TPoint size, TPoint maskSize, const char* ini) {
  const QString path = testenv::TestDir() + "/" + base;
  QDir().mkpath(QFileInfo(path).absolutePath());
  TBitmap32 picture(size.X, size.Y);
  picture.Clear(Color32(200, 40, 40));
  EXPECT_TRUE(SaveBitmap32ToFile(picture, path + ".png"));
  if (maskSize.X > 0) {
    TBitmap32 mask(maskSize.X, maskSize.Y);
    mask.Clear(clBlack32);
    FillRect(mask, TRect(maskSize.X / 2, 0, maskSize.X, maskSize.Y), clWhite32);
    EXPECT_TRUE(SaveBitmap32ToFile(mask, path + ".mask", 95));
  }
  if (ini != nullptr) testenv::WriteFile(base + ".ini", QByteArray("[Frame]\r\n") + ini);
  return path + ".png";
}

class ThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDisplaySize(TPoint{1600, 1200});
    SetUiService(&ui);
  }
  void TearDown() override {
    SetUiService(nullptr);
    SetDisplaySize(std::nullopt);
  }
  TScriptedUiService ui;
};

}  // namespace

TEST_F(ThemeTest, LargeFrameIsReducedToTheDisplayAndItsWindowScaled) {
  TThemeObject theme;
  theme.FileName = MakeFrame("Big", {3200, 2400}, {3200, 2400}, "L=400\r\nT=300\r\nR=2800\r\nB=2100\r\nE=0\r\n");
  theme.CreateBitmap();
  ASSERT_NE(theme.Bitmap(), nullptr);
  EXPECT_EQ(theme.Bitmap()->Width(), 1600);
  EXPECT_EQ(theme.Bitmap()->Height(), 1200);
  EXPECT_EQ(theme.Bitmap()->DrawMode, TDrawMode::dmBlend);
  EXPECT_EQ(theme.FrameLocation, FloatRect(200, 150, 1400, 1050));
  EXPECT_FALSE(theme.AllEffectsUsed);
  EXPECT_LT(theme.Bitmap()->Pixel(100, 600).A(), 8);     // black half of the mask
  EXPECT_GT(theme.Bitmap()->Pixel(1500, 600).A(), 247);  // white half
  EXPECT_EQ(theme.Bitmap()->Pixel(1500, 600).R(), 200);

  TRect r;
  EXPECT_TRUE(theme.GetEffectRect(nullptr, 800, 600, r));
  EXPECT_EQ(r, TRect(100, 75, 700, 525));
  ViewMapping mapping;
  mapping.ScaleX = 2;
  mapping.ScaleY = 0.5;
  mapping.ShiftX = 10;
  EXPECT_TRUE(theme.GetEffectRect(&mapping, 800, 600, r));
  EXPECT_EQ(r, TRect(210, 38, 1410, 262));  // 37.5 and 262.5 round to even
  EXPECT_TRUE(ui.Messages().empty());
  theme.FreeBitmap();
  EXPECT_FALSE(theme.GetEffectRect(nullptr, 800, 600, r));
}

TEST_F(ThemeTest, SettingsWithOnlyTheFlag) {
  for (TPoint size : {TPoint{400, 300}, TPoint{3200, 2400}}) {
    TThemeObject theme;
    theme.FileName = MakeFrame(QString("E%1").arg(size.X), size, size, "E=1\r\n");
    theme.CreateBitmap();
    ASSERT_NE(theme.Bitmap(), nullptr);
    // The window is the whole loaded picture, however far it was reduced.
    EXPECT_EQ(theme.FrameLocation, FloatRect(0, 0, float(theme.Bitmap()->Width()), float(theme.Bitmap()->Height())));
    EXPECT_TRUE(theme.AllEffectsUsed);
  }
  // Without a settings file the window keeps what it had.
  TThemeObject theme;
  theme.FrameLocation = FloatRect(1, 2, 3, 4);
  theme.AllEffectsUsed = true;
  theme.FileName = MakeFrame("NoIni", {40, 30}, {40, 30}, nullptr);
  theme.CreateBitmap();
  ASSERT_NE(theme.Bitmap(), nullptr);
  EXPECT_EQ(theme.FrameLocation, FloatRect(1, 2, 3, 4));
  EXPECT_TRUE(theme.AllEffectsUsed);
  // Not a number: the key's default.
  TThemeObject odd;
  odd.FileName = MakeFrame("Odd", {40, 30}, {40, 30}, "L=abc\r\nT= 5 \r\nR=x\r\nE=yes\r\n");
  odd.CreateBitmap();
  EXPECT_EQ(odd.FrameLocation, FloatRect(0, 5, 40, 30));
  EXPECT_FALSE(odd.AllEffectsUsed);
}

TEST_F(ThemeTest, MaskOfAnotherSizeIsBroughtToThePicture) {
  TThemeObject theme;
  theme.FileName = MakeFrame("Sized", {200, 100}, {50, 20}, "L=10\r\nT=10\r\nR=190\r\nB=90\r\n");
  theme.CreateBitmap();
  ASSERT_NE(theme.Bitmap(), nullptr);
  EXPECT_EQ(theme.Bitmap()->Width(), 200);
  EXPECT_LT(theme.Bitmap()->Pixel(5, 50).A(), 8);
  EXPECT_GT(theme.Bitmap()->Pixel(195, 50).A(), 247);
  EXPECT_LT(theme.Bitmap()->Pixel(90, 99).A(), 8);
  // The window is scaled by the picture's own size, not the mask's.
  EXPECT_EQ(theme.FrameLocation, FloatRect(10, 10, 190, 90));
}

TEST_F(ThemeTest, MissingMaskWarnsAndLeavesNoFrame) {
  TSlideShow show;
  const QString path = MakeFrame("Lonely", {40, 30}, {0, 0}, "E=1\r\n");
  show.SetThemeName(path);
  EXPECT_TRUE(show.Modified);
  EXPECT_EQ(show.ThemeName(), path);
  EXPECT_EQ(show.Theme.Bitmap(), nullptr);
  const auto messages = ui.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, MSG_NOT_LOAD_THEME + "\r\n\r\n" + kLoadErrFileNotFound);
  EXPECT_EQ(messages[0].Flags & MB_ICONMASK, MB_ICONWARNING);

  TBitmap32 out(10, 10);
  out.Clear(clWhite32);
  show.Theme.Draw(out);
  EXPECT_EQ(out.Pixel(0, 0), clWhite32);  // nothing drawn without a frame
}

TEST_F(ThemeTest, ThemeNameSetter) {
  TSlideShow show;
  const QString path = MakeFrame("Case/Gold", {40, 30}, {40, 30}, nullptr);
  show.SetThemeName(path);
  ASSERT_NE(show.Theme.Bitmap(), nullptr);
  show.Modified = false;
  QString other = path;
  other.replace("Gold", "GOLD");
  show.SetThemeName(other);
  EXPECT_FALSE(show.Modified);
  EXPECT_EQ(show.ThemeName(), path);
  show.SetThemeName(QString());
  EXPECT_TRUE(show.Modified);
  EXPECT_EQ(show.Theme.Bitmap(), nullptr);
}

TEST_F(ThemeTest, Drawing) {
  TThemeObject theme;
  theme.FileName = MakeFrame("Draw", {200, 100}, {200, 100}, "L=100\r\nT=0\r\nR=200\r\nB=100\r\n");
  theme.CreateBitmap();
  ASSERT_NE(theme.Bitmap(), nullptr);

  TBitmap32 alone(400, 200);
  alone.Clear(clWhite32);
  theme.Draw(alone);
  EXPECT_LT(alone.Pixel(10, 100).A(), 8);
  EXPECT_GT(alone.Pixel(390, 100).A(), 247);
  EXPECT_EQ(alone.Pixel(390, 100).R(), 200);

  // On a view: the current picture goes into the window (right half), the frame over all.
  TLayerImage32 view;
  view.Bitmap().SetSize(400, 200);
  view.Bitmap().Clear(Color32(0, 0, 255));
  auto* old = view.Layers().Add<TBitmapLayer>();
  old->Bitmap().SetSize(10, 10);
  old->Bitmap().Clear(Color32(0, 255, 0));
  old->SetLocation(FloatRect(0, 0, 10, 10));
  theme.Draw(view);
  ASSERT_EQ(view.Layers().Count(), 2);
  const auto* slide = dynamic_cast<TBitmapLayer*>(view.Layers().Items(0));
  const auto* frame = dynamic_cast<TBitmapLayer*>(view.Layers().Items(1));
  ASSERT_TRUE(slide && frame);
  EXPECT_EQ(slide->Bitmap().Pixel(5, 5), Color32(0, 255, 0));  // the old layer was painted in
  EXPECT_EQ(slide->Bitmap().Pixel(100, 100), Color32(0, 0, 255));
  // The window is (200, 0, 400, 200) on the view; the 2:1 picture covers it, centred.
  EXPECT_EQ(slide->Location(), FloatRect(100, 0, 500, 200));
  EXPECT_EQ(frame->Location(), FloatRect(0, 0, 400, 200));
  EXPECT_TRUE(slide->Scaled() && slide->Cropped() && frame->Scaled() && frame->Cropped());
  EXPECT_EQ(frame->Bitmap().Resampler, TResamplerType::rtDraft);
}

TEST_F(ThemeTest, Catalogue) {
  const QString themes = testenv::TestDir() + "/prog/Themes/";
  for (const char* c : {"zeta", "Alpha", "Экраны"}) QDir().mkpath(themes + c);
  qputenv("VARNETT_DATA", (testenv::TestDir() + "/prog").toLocal8Bit());
  QStringList categories{"stale"};
  ListThemeCategories(categories);
  EXPECT_EQ(categories, (QStringList{"Alpha", "zeta", "Экраны"}));
  EXPECT_EQ(ThemesFolder(), themes);

  EXPECT_EQ(FindThemeCategory("C:\\Program\\Themes\\ZETA\\f.png", categories), 1);
  EXPECT_EQ(FindThemeCategory(themes + "alpha/f.png", categories), 0);
  EXPECT_EQ(FindThemeCategory("/old/install/Gone/f.png", categories), 2);  // the screens category
  EXPECT_EQ(FindThemeCategory("/old/install/Gone/f.png", QStringList{"Alpha"}), -1);

  // One rule for every reader of a frame's settings: the last three characters become "ini",
  // so a ".jpeg" frame's settings are "Wide.jini" (the name the frame loader and the builder
  // use; "Wide.ini" belongs to no frame).
  const QString png = testenv::WriteFile("prog/Themes/Alpha/Gold.png", "x");
  const QString jpeg = testenv::WriteFile("prog/Themes/Alpha/Wide.jpeg", "x");
  EXPECT_EQ(ThemeIniFileName(png), themes + "Alpha/Gold.ini");
  EXPECT_EQ(ThemeIniFileName(jpeg), themes + "Alpha/Wide.jini");
  EXPECT_FALSE(ThemeAllowsAllEffects(jpeg));  // no settings file
  testenv::WriteFile("prog/Themes/Alpha/Wide.ini", "[Frame]\nE=1\n");
  EXPECT_FALSE(ThemeAllowsAllEffects(jpeg));
  for (const QString& frame : {png, jpeg}) {
    testenv::WriteFile(ThemeIniFileName(frame).mid(testenv::TestDir().size() + 1), "[Frame]\nE=1\n");
    EXPECT_TRUE(ThemeAllowsAllEffects(frame)) << frame.toStdString();
    testenv::WriteFile(ThemeIniFileName(frame).mid(testenv::TestDir().size() + 1), "[Frame]\nE=0\n");
    EXPECT_FALSE(ThemeAllowsAllEffects(frame)) << frame.toStdString();
  }
  EXPECT_FALSE(ThemeAllowsAllEffects(themes + "Alpha/Missing.png"));
  EXPECT_EQ(ThemeMaskFileName("C:\\F\\Gold.png"), "C:\\F\\Gold.mask");
  EXPECT_EQ(ThemeIniFileName("C:\\F\\Gold.png"), "C:\\F\\Gold.ini");
  EXPECT_EQ(ThemeMaskFileName("/f/Frame.jpeg"), "/f/Frame.jmask");
  qunsetenv("VARNETT_DATA");
}

TEST_F(ThemeTest, ShippedFramesAndMasks) {
  QStringList categories;
  ListThemeCategories(categories);
  EXPECT_TRUE(categories.contains("Screens"));
  EXPECT_GE(categories.size(), 2);
  int allEffects = 0, frames = 0;
  for (const QString& category : categories) {
    const QStringList pictures = QDir(ThemesFolder() + category).entryList({"*.png"}, QDir::Files);
    EXPECT_GE(pictures.size(), 2) << category.toStdString();
    for (const QString& name : pictures) {
      TThemeObject theme;
      theme.FileName = ThemesFolder() + category + "/" + name;
      theme.CreateBitmap();
      ASSERT_NE(theme.Bitmap(), nullptr) << name.toStdString();
      ++frames;
      const TFloatRect w = theme.FrameLocation;
      EXPECT_TRUE(w.Left >= 0 && w.Top >= 0 && w.Right <= theme.Bitmap()->Width() &&
                  w.Bottom <= theme.Bitmap()->Height() && w.Width() > 100 && w.Height() > 100);
      // The window is see-through and the frame around it opaque.
      EXPECT_LT(theme.Bitmap()->Pixel(int(w.Left + w.Right) / 2, int(w.Top + w.Bottom) / 2).A(), 8);
      EXPECT_GT(theme.Bitmap()->Pixel(1, 1).A(), 247);
      allEffects += theme.AllEffectsUsed ? 1 : 0;
      EXPECT_EQ(ThemeAllowsAllEffects(theme.FileName), theme.AllEffectsUsed);
    }
  }
  EXPECT_GE(frames, 4);
  EXPECT_GE(allEffects, 1);
  EXPECT_TRUE(ui.Messages().empty());
  for (int i = 0; i < kMaskCount; ++i) {
    QImage mask;
    LoadGrayBitmap(ProgramFolder() + QString("Resources/Masks/%1.jpg").arg(i), mask);
    EXPECT_FALSE(mask.isNull()) << i;
  }
}

// A frame whose extension is not three letters: the loader and the catalogue read the same
// settings file, so a frame that allows every transition is treated so by both.
TEST_F(ThemeTest, LoaderAndCatalogueReadOneSettingsFile) {
  for (const char* extension : {".png", ".jpeg"}) {
    const QString picture = testenv::TestDir() + "/Frame" + QString(extension).mid(1) + extension;
    TBitmap32 b(40, 30);
    b.Clear(Color32(200, 40, 40));
    ASSERT_TRUE(SaveBitmap32ToFile(b, picture));
    TBitmap32 mask(40, 30);
    mask.Clear(clWhite32);
    // Masks are JPEG whatever their extension: written under a name the saver knows, renamed.
    ASSERT_TRUE(SaveBitmap32ToFile(mask, picture + ".mask.jpg", 95));
    ASSERT_TRUE(QFile::rename(picture + ".mask.jpg", ThemeMaskFileName(picture)));
    testenv::WriteFile(QFileInfo(ThemeIniFileName(picture)).fileName(), "[Frame]\r\nE=1\r\n");
    TThemeObject theme;
    theme.FileName = picture;
    theme.CreateBitmap();
    ASSERT_NE(theme.Bitmap(), nullptr) << extension;
    EXPECT_TRUE(theme.AllEffectsUsed) << extension;
    EXPECT_TRUE(ThemeAllowsAllEffects(picture)) << extension;
  }
}
