// Slide templates: the first-run copy, the catalogue, saving, reading, inserting and deleting,
// the old-folder migration, and the theme gallery's routines.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <QFileInfo>

#include <memory>

#include "foundation/AppData.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "imaging/Effects.h"
#include "imaging/strLayer.h"
#include "platform/core/Math.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/Templates.h"
#include "show/ThemeGallery.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/FakeThumbGrid.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

QString Dir() { return testenv::TestDir(); }

// The folder is created on demand, so callers can name a template folder that does not exist yet.
// A failed ASSERT leaves only this helper; the calling test goes on with the failure recorded.
void WriteJpeg(const QString& path, int w, int h, TColor32 c = clGray32) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  TBitmap32 b(w, h);
  b.Clear(c);
  ASSERT_TRUE(SaveBitmap32ToFile(b, path));
}

// A template document of one slide; Body holds Extra after the slide's fields.
QString TemplateXml(const QString& body) {
  // The declaration says UTF-16, which matches the UTF-16LE bytes with a byte order mark that
  // WriteTemplate writes.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?><VarnettTemplate><Body>" + body + "</Body></VarnettTemplate>";
}

// A template folder is complete with Template.vntf and Template.jpg. Passing false for preview
// leaves out the picture, which is how the tests build an entry that the catalogue must skip.
void WriteTemplate(const QString& folder, const QString& xml, bool preview = true) {
  QDir().mkpath(folder);
  QFile f(folder + "/Template.vntf");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(EncodeUtf16LEWithBom(xml));
  f.close();
  if (preview) WriteJpeg(folder + "/Template.jpg", 8, 6);
}

// Each test has its own shipped folder, reached through Shipped(), and a per-user folder, reached
// through User(). LoadTemplates copies from the first to the second and then builds the catalogue,
// so a test writes files, loads, and only then asks by category index and name.
class TemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable is set before the managers are made, so that they start out with the test's
    // data folder.
    qputenv("VARNETT_DATA", (Dir() + "/prog/").toLocal8Bit());
    QDir().mkpath(Dir() + "/prog/Templates");
    Data = std::make_unique<TAppDataManager>("Varnett");
    Manager = std::make_unique<TTemplatesManager>(Data.get());
  }
  void TearDown() override {
    // The manager was given a raw pointer to Data, so it has to go first.
    Manager.reset();
    Data.reset();
    qunsetenv("VARNETT_DATA");
  }
  QString Shipped() const { return Dir() + "/prog/Templates/"; }
  QString User() const { return Manager->TemplatesFolder(); }
  int CategoryIndex(const QString& name) const { return int(Manager->Categorys().indexOf(name)); }

  std::unique_ptr<TAppDataManager> Data;
  std::unique_ptr<TTemplatesManager> Manager;
  TScriptedUiService Ui;
  TUiServiceScope UiScope{&Ui};
};

TEST_F(TemplatesTest, ShippedTemplatesReachTheUserOncePerVersion) {
  WriteTemplate(Shipped() + "1. Static/Blue", TemplateXml("<Name>Blue</Name>"));
  WriteTemplate(Shipped() + "1. Static/Red", TemplateXml("<Name>Red</Name>"));
  Manager->LoadTemplates();
  EXPECT_EQ(User(), Data->ApplicationDataPath() + "TemplatesNew/");
  EXPECT_EQ(Manager->Categorys(), QStringList{"1. Static"});
  EXPECT_EQ(Manager->CategoryFolders().at(0), (QStringList{"Blue", "Red"}));
  // The text is split in two because a hex escape takes in every hex digit that follows it:
  // written as one literal, the "2" of the version would become part of the last escape.
  EXPECT_EQ(testenv::ReadFile(Data->ApplicationDataPath() + "LastVersion.ver"), QByteArray("\xEF\xBB\xBF"
                                                                                           "2.15\r\n"));

  // The user deletes one; a new shipped one appears. The same version copies nothing.
  ASSERT_TRUE(Data->DeleteAppFile(User() + "1. Static/Red/Template.vntf"));
  WriteTemplate(Shipped() + "1. Static/Green", TemplateXml("<Name>Green</Name>"));
  Manager->LoadTemplates();
  // Red is gone because its document is missing, and Green is absent because the marker already
  // holds the current version, so the copy is skipped.
  EXPECT_EQ(Manager->CategoryFolders().at(0), QStringList{"Blue"});

  // A new version (an old marker, trimmed when read) copies what is new, never what the user
  // deleted.
  {
    // The inner block closes the marker file, so the new text is on disk before LoadTemplates
    // reads it.
    QFile marker(Data->ApplicationDataPath() + "LastVersion.ver");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
    marker.write(" 2.14 \r\n");
  }
  Manager->LoadTemplates();
  EXPECT_EQ(Manager->CategoryFolders().at(0), (QStringList{"Blue", "Green"}));
  EXPECT_FALSE(QFileInfo::exists(User() + "1. Static/Red/Template.vntf"));
  EXPECT_TRUE(Ui.Messages().empty());
}

TEST_F(TemplatesTest, CatalogueListsOnlyCompleteTemplatesAndNeverDefault) {
  // These are written straight into the user's folder. Zed and alpha differ in case so that the
  // order shows a comparison that ignores it; by plain character codes Zed would come first.
  WriteTemplate(User() + "b/Zed", TemplateXml(""));
  WriteTemplate(User() + "b/alpha", TemplateXml(""));
  WriteTemplate(User() + "b/Default", TemplateXml(""));
  WriteTemplate(User() + "b/NoPreview", TemplateXml(""), false);
  QDir().mkpath(User() + "b/NoDocument");
  WriteJpeg(User() + "b/NoDocument/Template.jpg", 4, 4);
  QDir().mkpath(User() + "A");
  Manager->LoadTemplates();
  // A category is listed even when it holds no template, as A does. This puts b at index 1, which
  // the calls below rely on.
  EXPECT_EQ(Manager->Categorys(), (QStringList{"A", "b"}));
  EXPECT_EQ(Manager->CategoryFolders().at(1), (QStringList{"alpha", "Zed"}));

  // Names are matched without regard to case. An index past the last category, or below zero,
  // gives false instead of failing.
  EXPECT_TRUE(Manager->TemplateExists(1, "ZED"));
  EXPECT_FALSE(Manager->TemplateExists(1, "NoPreview"));
  EXPECT_FALSE(Manager->TemplateExists(2, "Zed"));
  EXPECT_FALSE(Manager->TemplateExists(-1, "Zed"));
  EXPECT_FALSE(Manager->TemplateExists(0, "default"));  // no shipped default here
  WriteTemplate(Shipped() + "default", TemplateXml(""), false);
  // The default template is looked up in the shipped folder, so the category index does not
  // matter, not even one out of range, and no preview is needed.
  EXPECT_TRUE(Manager->TemplateExists(5, "Default"));
  EXPECT_EQ(Manager->GetTemplatePreview(1, "Zed"), User() + "b/Zed/Template.jpg");
  EXPECT_EQ(Manager->GetTemplatePreview(1, "NoPreview"), "");
  EXPECT_EQ(Manager->GetTemplatePreview(7, "Zed"), "");

  TFakeThumbGrid grid;
  // A stale, selected entry is put in first. Filling the grid has to remove both the entry and the
  // selection.
  grid.AppendFile("stale", "", TThumbCaptionCut::Right, clBlack32);
  grid.Select(0);
  Manager->ShowTemplates(1, grid);
  ASSERT_EQ(grid.Count(), 2);
  EXPECT_EQ(grid.Items[0].FileName, User() + "b/alpha/Template.jpg");
  EXPECT_EQ(grid.Items[1].Caption, "Zed");
  EXPECT_EQ(grid.Items[1].Cut, TThumbCaptionCut::Left);
  EXPECT_EQ(grid.Items[1].CaptionColor, clWhite32);
  EXPECT_EQ(grid.SelectedIndex(), -1);
  Manager->ShowTemplates(9, grid);  // out of range: untouched
  EXPECT_EQ(grid.Count(), 2);
}

TEST_F(TemplatesTest, MissingDataFolderIsReported) {
  Manager->LoadTemplates();
  ASSERT_TRUE(QDir(Data->ApplicationDataPath()).removeRecursively());
  Manager->LoadTemplates();
  // Exactly one message also shows that the first load, made while the folder was there, reported
  // nothing.
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_NOT_FIND_APP_DATA);
  EXPECT_TRUE(Manager->Categorys().isEmpty());
}

TEST_F(TemplatesTest, ReadTemplateCodes) {
  QDir().mkpath(User() + "c");
  WriteTemplate(User() + "c/Gone", TemplateXml(""));
  WriteTemplate(User() + "c/OtherRoot", "<?xml version=\"1.0\"?><Other><Body></Body></Other>");
  WriteTemplate(User() + "c/NoBody", "<?xml version=\"1.0\"?><VarnettTemplate><Head/></VarnettTemplate>");
  WriteTemplate(User() + "c/BadHeight", TemplateXml("<Name>x</Name><CanvasH>tall</CanvasH>"));
  WriteTemplate(User() + "c/ZeroHeight", TemplateXml("<CanvasH>0</CanvasH>"));
  WriteTemplate(User() + "c/Good", TemplateXml("<Name>Good</Name><Index>7</Index><CanvasH>900</CanvasH>"));
  WriteTemplate(User() + "c/Plain", TemplateXml("<Name>Plain</Name>"));
  WriteTemplate(Shipped() + "default", TemplateXml("<Name>Empty</Name>"), false);
  Manager->LoadTemplates();
  // The document goes after the catalogue was built, so the name is still listed while its file is
  // missing.
  QFile::remove(User() + "c/Gone/Template.vntf");

  // The number tells how far the reading got: 1 when the template is not there, 2 when the name
  // exists but is not found for reading, 3 for a wrong root element, 4 for a missing Body. A bad
  // value inside the body gives the other message with the error's own text.
  const QString load = MSG_TEMP_NO_LOAD1;
  const QString read = MSG_NOT_READ_TEMP + "\r\n";
  struct Case {
    const char* Name;
    QString Expected;
  } cases[] = {
      {"Missing", load + " (1)"},
      {"Gone", load + " (1)"},     // TemplateExists asks for the document too
      {"Default", load + " (2)"},  // exists as the shipped default, but is read only as "default"
      {"OtherRoot", load + " (3)"},
      {"NoBody", load + " (4)"},
      {"BadHeight", read + "EConvertError: 'tall' is not a valid integer value"},
      {"ZeroHeight", read + "EConvertError: '0' is not a valid canvas height"},
      {"Good", ""},
      {"Plain", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The odd start value shows that a successful read sets the height itself, even when the
    // document names none.
    int canvasH = -5;
    std::unique_ptr<TSlide> slide;
    EXPECT_EQ(Manager->ReadTemplate(0, c.Name, canvasH, slide), c.Expected);
    // The slide is handed out only on success, so a caller can test either the text or the
    // pointer.
    EXPECT_EQ(slide != nullptr, c.Expected.isEmpty());
    if (slide) {
      EXPECT_EQ(slide->Name, c.Name);
      // The index stored in the document is not taken over: Good says 7 and is still read as 0.
      EXPECT_EQ(slide->IndexSlide, 0);
      // Plain has no CanvasH element and falls back to 1200, the height of the editor's canvas.
      EXPECT_EQ(canvasH, QString(c.Name) == "Good" ? 900 : 1200);
    }
  }
  // The shipped default under its exact name.
  int h = 0;
  std::unique_ptr<TSlide> slide;
  EXPECT_EQ(Manager->ReadTemplate(0, "default", h, slide), "");
  // The slide's name comes from the document, not from the folder it was found in.
  EXPECT_EQ(slide->Name, "Empty");
}

// The editor's view: a 1600 x 1200 canvas with one caption layer.
void MakeEditorView(TLayerImage32& view, const QString& caption) {
  view.Bitmap().SetSize(1600, 1200);
  view.Bitmap().Clear(clBlue32);
  auto* layer = view.Layers().Add<TstrLayer>();
  layer->CalcText = caption;
  layer->OriginalText = caption;
  layer->FontName = "Arial";
  layer->FontHeight = 120;
  // The layer is drawn once its text and font are set, and w and h are read only after that for
  // the location's size.
  layer->draw();
  layer->SetLocation(FloatRect(100, 600, 100 + layer->w, 600 + layer->h));
}

TEST_F(TemplatesTest, SavedOnOneProportionInsertedOnAnother) {
  QDir().mkpath(User() + "mine");
  Manager->LoadTemplates();
  const QString photo = Dir() + "/photos/p.jpg";
  WriteJpeg(photo, 40, 30);
  std::unique_ptr<TSlide> sourceSlide = fixtures::PhotoSlide(photo);
  TSlide& source = *sourceSlide;
  source.Name = "Source";
  TLayerImage32 view;
  MakeEditorView(view, "Hello");
  TEffectsObject effects;
  effects.PanZoomEnabled = true;
  auto bkgnd = std::make_unique<TBackgroundObject>();
  bkgnd->FillStyle = fsOneColor;
  bkgnd->FillColor1 = TColor(0x112233);

  // The two delays, 300 and 301, lie on either side of the limit checked below. The rectangle has
  // halves on purpose, to pin down how its edges are rounded. The background is moved in, so it is
  // no longer usable here afterwards.
  EXPECT_EQ(Manager->AddTemplate(0, "Wide", view, &source, 90, true, true, FloatRect(100.5f, 200.5f, 701.5f, 503.5f),
                                 std::move(bkgnd), false, "", &effects, false, 300, 301),
            "");
  const QString folder = User() + "mine/Wide/";
  EXPECT_TRUE(QFileInfo::exists(folder + "p.jpg"));  // the photo travels with the template
  TBitmap32 preview;
  ASSERT_EQ(LoadPictureToBitmap32(&preview, folder + "Template.jpg"), "");
  EXPECT_EQ(preview.Width(), 800);
  EXPECT_EQ(preview.Height(), 600);
  // The preview comes from the editor's canvas, which is blue, and not from the background object,
  // which has another colour. The limits leave room for JPEG loss.
  EXPECT_GT(preview.Pixel(10, 10).B(), 200);  // the editor's blue canvas, scaled down
  EXPECT_LT(preview.Pixel(10, 10).R(), 60);
  EXPECT_EQ(QFile(photo).size(), QFileInfo(folder + "p.jpg").size());

  Manager->LoadTemplates();
  int canvasH = 0;
  std::unique_ptr<TSlide> stored;
  ASSERT_EQ(Manager->ReadTemplate(0, "Wide", canvasH, stored), "");
  EXPECT_EQ(canvasH, 1200);
  EXPECT_EQ(stored->TimeDelay, -1);  // 300 ms or less: the show's default
  EXPECT_EQ(stored->EffectDelay, 301);
  EXPECT_FALSE(stored->ThemeEnabled);
  const TImageObject* img = stored->ImageObject();
  ASSERT_NE(img, nullptr);
  // Reading returns a full path inside the template's folder, so the slide no longer depends on
  // the original photo.
  EXPECT_EQ(img->FileName, folder + "p.jpg");
  EXPECT_EQ(img->Angle, 90);
  // Halves go to even: 100.5 -> 100, 200.5 -> 200, 601 and 303 wide and high.
  EXPECT_EQ(img->Left, 100);
  EXPECT_EQ(img->Top, 200);
  EXPECT_EQ(img->Width, 601);
  EXPECT_EQ(img->Height, 303);
  EXPECT_TRUE(img->EffectsObject().PanZoomEnabled);
  EXPECT_FALSE(img->EffectsObject().IsDefault);
  // FindObject returns an index, negative when there is no such object, so it is checked before it
  // is used.
  const int t = stored->FindObject(otText);
  ASSERT_GE(t, 0);
  EXPECT_EQ(stored->ObjectAs<TTextObject>(t)->Text, "Hello");
  const int textTop = stored->ObjectAs<TTextObject>(t)->Top;

  TFakeStoryboard board;
  TSlideShow show;
  show.TimeLine = &board;
  // The template was saved at height 1200 and this canvas is 900 high, hence 900 / 1200 = 0.75.
  // Top 200 becomes 150, and height 303 becomes 227.25, rounded to 227.
  show.ScreenProportion = sp16_9;  // a 900-high canvas: K = 0.75
  ASSERT_EQ(show.AddSlideImage(photo), 0);
  // Position 0 puts the new slide in front of the existing one, so it is then found at index 0.
  EXPECT_EQ(Manager->InsertTemplateTo(&show, 0, 0, "Wide"), "");
  ASSERT_EQ(show.CountSlides(), 2);
  const TSlide* inserted = show.GetSlide(0);
  EXPECT_EQ(inserted->Name, "Source");
  EXPECT_EQ(inserted->ImageObject()->Top, 150);
  EXPECT_EQ(inserted->ImageObject()->Height, Round(303 * 0.75));
  EXPECT_EQ(inserted->ObjectAs<TTextObject>(inserted->FindObject(otText))->Top, Round(textTop * 0.75));
  EXPECT_EQ(board.FrameIndex(), 0);
  EXPECT_TRUE(board.HasFocus);  // the new slide is selected and the storyboard takes the keys
  EXPECT_EQ(board.FocusRequests, 1);
  // A position of -1 appends. The show holds two slides by now, so the new one is selected at
  // index 2.
  EXPECT_EQ(Manager->InsertTemplateTo(&show, -1, 0, "Wide"), "");
  EXPECT_EQ(board.FrameIndex(), 2);
  EXPECT_EQ(board.FocusRequests, 2);
  // A missing show and an unknown template give the same plain message, without the numbered codes
  // that ReadTemplate returns.
  EXPECT_EQ(Manager->InsertTemplateTo(nullptr, -1, 0, "Wide"), MSG_NOT_READ_TEMP);
  EXPECT_EQ(Manager->InsertTemplateTo(&show, -1, 0, "Nope"), MSG_NOT_READ_TEMP);
  // The show is detached from the board before both go out of scope.
  show.TimeLine = nullptr;
}

TEST_F(TemplatesTest, PhotoAndBackgroundOfOneNameAreKeptApartAndSurviveAResave) {
  QDir().mkpath(User() + "mine");
  Manager->LoadTemplates();
  const QString photo = Dir() + "/photos/a.jpg", back = Dir() + "/backs/a.jpg";
  // The pictures differ in size and colour so that their files can be told apart by length once
  // they have been renamed.
  WriteJpeg(photo, 40, 30, clRed32);
  WriteJpeg(back, 20, 10, clLime32);
  // Saves always under the name Twin, so the second call writes over the first template. The
  // background is built anew each time because AddTemplate takes ownership of it.
  auto save = [&](const TSlide& slide, const QString& backPicture) {
    TLayerImage32 view;
    MakeEditorView(view, "T");
    auto bkgnd = std::make_unique<TBackgroundObject>();
    bkgnd->FillStyle = fsPicture;
    bkgnd->PictureName = backPicture;
    return Manager->AddTemplate(0, "Twin", view, &slide, 0, false, false, TFloatRect(), std::move(bkgnd), false, "",
                                nullptr, true, 5000, 0);
  };
  ASSERT_EQ(save(*fixtures::PhotoSlide(photo), back), "");
  Manager->LoadTemplates();

  int h = 0;
  std::unique_ptr<TSlide> stored;
  ASSERT_EQ(Manager->ReadTemplate(0, "Twin", h, stored), "");
  const QString storedBack = stored->ObjectAs<TBackgroundObject>(stored->FindObject(otBackground))->PictureName;
  const QString storedPhoto = stored->ImageObject()->FileName;
  EXPECT_NE(storedBack, storedPhoto);
  // File lengths show that each stored name holds its own picture; a swap or an overwrite would
  // make one of them differ.
  EXPECT_EQ(QFileInfo(storedBack).size(), QFileInfo(back).size());
  EXPECT_EQ(QFileInfo(storedPhoto).size(), QFileInfo(photo).size());

  // Saving the template's own slide again under its name keeps both pictures.
  ASSERT_EQ(save(*stored, storedBack), "");
  Manager->LoadTemplates();
  std::unique_ptr<TSlide> again;
  ASSERT_EQ(Manager->ReadTemplate(0, "Twin", h, again), "");
  // The names stay the same as well, so repeated saves do not pile up renamed copies.
  EXPECT_EQ(again->ImageObject()->FileName, storedPhoto);
  EXPECT_EQ(again->ObjectAs<TBackgroundObject>(again->FindObject(otBackground))->PictureName, storedBack);
  EXPECT_TRUE(QFileInfo(storedPhoto).isFile());
  EXPECT_TRUE(QFileInfo(storedBack).isFile());
}

TEST_F(TemplatesTest, BadNamesAreRefusedAndNothingIsWrittenOutside) {
  QDir().mkpath(User() + "mine");
  Manager->LoadTemplates();
  // The list covers an empty name, the two dot names and both kinds of slash. The backslash counts
  // as a separator too, although it is an ordinary character in file names on Linux.
  for (const char* name : {"", ".", "..", "../evil", "a/b", "a\\b"}) {
    SCOPED_TRACE(name);
    TLayerImage32 view;
    MakeEditorView(view, "x");
    EXPECT_EQ(Manager->AddTemplate(0, name, view, nullptr, 0, false, false, TFloatRect(),
                                   std::make_unique<TBackgroundObject>(), false, "", nullptr, true, 0, 0),
              MSG_NOT_DIR_TEMP);
  }
  // "../evil" would have landed beside "mine", so the user's folder is checked as well as the
  // category itself.
  EXPECT_EQ(QDir(User()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"mine"});
  EXPECT_EQ(QDir(User() + "mine").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

TEST_F(TemplatesTest, DeletingALegacyTemplateSparesFilesOutsideItsFolder) {
  const QString photo = Dir() + "/photos/mine.jpg";
  WriteJpeg(photo, 8, 8);
  // This picture lies within the templates folder but outside Legacy, so the rule must go by the
  // template's own folder and not by the common root.
  const QString shippedLook = User() + "x/Other/Back.jpg";  // another template's picture
  WriteJpeg(shippedLook, 8, 8);
  WriteJpeg(User() + "x/Legacy/own.jpg", 8, 8);
  // The document names both pictures by full path. Deleting every file it refers to would take the
  // user's photo and the other template's picture with it.
  WriteTemplate(User() + "x/Legacy",
                TemplateXml("<CountObjects>2</CountObjects><Object0><Type>1</Type><FillStyle>2</FillStyle>"
                            "<PictureName>" +
                            shippedLook +
                            "</PictureName></Object0><Object1><Type>2</Type>"
                            "<FileName>" +
                            photo + "</FileName></Object1>"));
  // The counterpart: a bare file name, which stands for a file in the template's own folder and
  // may be deleted along with it.
  WriteTemplate(User() + "x/Own",
                TemplateXml("<CountObjects>1</CountObjects><Object0><Type>2</Type><FileName>own.jpg</FileName>"
                            "</Object0>"));
  WriteJpeg(User() + "x/Own/own.jpg", 8, 8);
  Manager->LoadTemplates();

  Manager->DeleteTemplate(0, "Legacy", nullptr, nullptr, true, "");
  EXPECT_TRUE(QFileInfo(photo).isFile());
  EXPECT_TRUE(QFileInfo(shippedLook).isFile());
  EXPECT_FALSE(QFileInfo::exists(User() + "x/Legacy/Template.vntf"));
  EXPECT_TRUE(QFileInfo(User() + "x/Legacy/own.jpg").isFile());  // not named: the folder stays
  // The preview's deletion is recorded, so a later copy of shipped templates does not bring it
  // back.
  EXPECT_TRUE(Data->IsDeleted(User() + "x/Legacy/Template.jpg"));

  Manager->DeleteTemplate(0, "Own", nullptr, nullptr, true, "");
  // The document, the preview and the named picture were all the folder held, so it is empty after
  // the deletion and is removed.
  EXPECT_FALSE(QFileInfo::exists(User() + "x/Own"));
  Manager->DeleteTemplate(0, "default", nullptr, nullptr, true, "");  // nothing happens
}

TEST_F(TemplatesTest, MigrationKeepsTheOldFolderUntilEveryFileIsCopied) {
  QDir().mkpath(User() + "1. Static");
  const QString old = Manager->OldTemplatesFolder();
  WriteTemplate(old + "Aged", TemplateXml("<Name>Aged</Name>"));
  WriteJpeg(old + "Aged/pic.jpg", 8, 8);

  int calls = 0;
  // The copy routine is replaced to make one file fail on demand. The other files are really
  // copied, which leaves a half-finished target for the second attempt.
  Manager->CopyFileFn = [&](const QString& from, const QString& to) {
    ++calls;
    return from.endsWith("pic.jpg") ? false : QFile::copy(from, to);
  };
  Manager->LoadTemplates();
  // The template has three files: the document, its preview and pic.jpg. All are tried, whatever
  // happens to one of them.
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(QFileInfo(old + "Aged/pic.jpg").isFile());  // still there: one copy failed
  EXPECT_TRUE(Manager->CategoryFolders().at(0).isEmpty());

  // QFile::copy refuses to overwrite, and the first attempt left files behind, so the target is
  // removed first. Without that, this round would fail too.
  Manager->CopyFileFn = [](const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
  };
  Manager->LoadTemplates();
  EXPECT_FALSE(QFileInfo::exists(old));
  // The list is checked after another load, with the files in place from the start. Old templates
  // had no category and arrive in "1. Static".
  Manager->LoadTemplates();
  EXPECT_EQ(Manager->CategoryFolders().at(0), QStringList{"Aged"});
  EXPECT_TRUE(QFileInfo(User() + "1. Static/Aged/pic.jpg").isFile());
}

TEST_F(TemplatesTest, ShippedTemplatesReadAndInsert) {
  qunsetenv("VARNETT_DATA");  // the build's own data folder
  // A manager of its own is made after the variable is cleared. It shares Data with the fixture,
  // so its copies still go to the test's user folder.
  TTemplatesManager shipped(Data.get());
  shipped.LoadTemplates();
  ASSERT_GE(shipped.Categorys().size(), 3);
  EXPECT_EQ(shipped.Categorys().mid(0, 3), (QStringList{"1. Static", "2. Animated", "3. My templates"}));
  EXPECT_GE(shipped.CategoryFolders()[0].size(), 2);
  EXPECT_EQ(shipped.CategoryFolders()[1].size(), 1);
  EXPECT_TRUE(shipped.CategoryFolders()[2].isEmpty());
  TSlideShow show;
  for (int c = 0; c < 2; ++c)
    for (const QString& name : shipped.CategoryFolders()[size_t(c)]) {
      SCOPED_TRACE(name.toStdString());
      EXPECT_EQ(shipped.InsertTemplateTo(&show, -1, c, name), "");
    }
  // Each static template and the single animated one add one slide to a show that began empty.
  EXPECT_EQ(show.CountSlides(), shipped.CategoryFolders()[0].size() + 1);
  int h = 0;
  std::unique_ptr<TSlide> empty;
  EXPECT_EQ(shipped.ReadTemplate(0, "default", h, empty), "");
  // The animated template's photo moves.
  std::unique_ptr<TSlide> animated;
  ASSERT_EQ(shipped.ReadTemplate(1, shipped.CategoryFolders()[1][0], h, animated), "");
  EXPECT_TRUE(animated->ImageObject()->EffectsObject().PanZoomEnabled);
  // A background picture of a static template is found in the user's copy.
  std::unique_ptr<TSlide> first;
  ASSERT_EQ(shipped.ReadTemplate(0, shipped.CategoryFolders()[0][0], h, first), "");
  const auto* back = first->ObjectAs<TBackgroundObject>(first->FindObject(otBackground));
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(QFileInfo(back->PictureName).isFile()) << back->PictureName.toStdString();
  // The path must lie in the user's folder, which shows that picture names are resolved against
  // the copy and not against the shipped original.
  EXPECT_TRUE(back->PictureName.startsWith(shipped.TemplatesFolder()));
}

TEST_F(TemplatesTest, ThemeGallery) {
  const QString folder = Dir() + "/prog/Themes/Gold/";
  // The names are out of order and mixed in case, and three are not pictures. Numbers inside names
  // are compared by value: as plain text, frame10 would stand before frame2.
  for (const char* name : {"frame10.png", "frame2.PNG", "Frame1.jpg", "frame2.mask", "frame2.ini", "notes.txt"})
    testenv::WriteFile(QString("prog/Themes/Gold/") + name, "x");
  TFakeThumbGrid grid;
  grid.AppendFile("old", "", TThumbCaptionCut::Right, clBlack32);
  FillThemeBrowser("Gold", grid);
  ASSERT_EQ(grid.Count(), 3);
  EXPECT_EQ(grid.FileOf(0), folder + "Frame1.jpg");
  EXPECT_EQ(grid.FileOf(1), folder + "frame2.PNG");
  EXPECT_EQ(grid.FileOf(2), folder + "frame10.png");
  // An index past the end gives an empty string.
  EXPECT_EQ(grid.FileOf(3), "");

  // The file is found although the case differs, and its index is returned. A file that is not in
  // the grid gives -1 and also clears the selection.
  EXPECT_EQ(SelectThemeInBrowser(folder + "FRAME2.png", grid), 1);
  EXPECT_EQ(grid.SelectedIndex(), 1);
  EXPECT_EQ(SelectThemeInBrowser(folder + "gone.png", grid), -1);
  EXPECT_EQ(grid.SelectedIndex(), -1);
  FillThemeBrowser("Missing", grid);
  // A theme that does not exist still empties the grid, so the previous theme's pictures do not
  // linger.
  EXPECT_EQ(grid.Count(), 0);

  // A large JPEG is decoded at the smallest reduced scale that still covers the box (a quarter
  // here); a missing file leaves the picture alone.
  WriteJpeg(folder + "Big.jpg", 1600, 1200);
  TBitmap32 picture(3, 3);
  LoadThemeThumbnail(picture, 200, 200, folder + "Big.jpg");
  // A quarter of 1600 x 1200 is 400 x 300. The next step down, an eighth, would be 200 x 150, too
  // low for a box 200 high.
  EXPECT_EQ(picture.Width(), 400);
  EXPECT_EQ(picture.Height(), 300);
  LoadThemeThumbnail(picture, 200, 200, folder + "None.jpg");
  EXPECT_EQ(picture.Width(), 400);
}

}  // namespace

TEST_F(TemplatesTest, TheWizardTemplateIsNoCategory) {
  // This template lies directly at the top level, where categories are otherwise found, so its
  // folder could be mistaken for one.
  WriteTemplate(Shipped() + "Wizard", TemplateXml(""));
  WriteTemplate(Shipped() + "1. Static/Blue", TemplateXml("<Name>Blue</Name>"));
  // The name is spelled in lower case and holds a complete template, so it would be listed if the
  // exclusion were sensitive to case or applied only to folders without templates.
  WriteTemplate(User() + "wizard/Inner", TemplateXml(""));
  Manager->LoadTemplates();
  EXPECT_TRUE(QFileInfo(User() + "Wizard/Template.vntf").isFile());  // the per-user copy is there
  EXPECT_EQ(Manager->Categorys(), QStringList{"1. Static"});
}

TEST_F(TemplatesTest, TheShippedWizardTemplateHoldsBackgroundPhotoAndPlaceholders) {
  qunsetenv("VARNETT_DATA");  // the build's own data folder
  int h = 0;
  std::unique_ptr<TSlide> slide;
  // The file reader takes a folder directly, so a template that the catalogue leaves out can still
  // be read.
  ASSERT_EQ(ReadTemplateFile(TTemplatesManager::ShippedTemplatesFolder() + "Wizard/", h, slide), "");
  // The positions matter to code that fills the template by index: background, photo, title, then
  // subtitle.
  ASSERT_EQ(slide->GetCountObjects(), 4);
  EXPECT_EQ(slide->GetObject(0)->ObjectType(), otBackground);
  EXPECT_EQ(slide->GetObject(1)->ObjectType(), otImage);
  EXPECT_EQ(slide->ObjectAs<TTextObject>(2)->Text, DEF_SLIDE_TITLE1);
  EXPECT_EQ(slide->ObjectAs<TTextObject>(3)->Text, DEF_SLIDE_SUBTITLE1);
  EXPECT_EQ(h, 1200);
}

// The slide-template reader itself reads only a regular file of bounded size: a template file
// that is a pipe, a device or huge is refused at once, whoever calls.
TEST_F(TemplatesTest, HostileTemplateFilesAreRefusedAtTheReader) {
  const QString good = Dir() + "/t/good/";
  WriteTemplate(good, TemplateXml("<Name>Good</Name>"));
  const QString pipe = Dir() + "/t/pipe/", zero = Dir() + "/t/zero/", huge = Dir() + "/t/huge/";
  // The folders must be there first, since neither a pipe nor a link can be created below a
  // missing one.
  for (const QString& f : {pipe, zero, huge}) QDir().mkpath(f);
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe + "Template.vntf").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link("/dev/zero", zero + "Template.vntf"));
  {
    QFile f(huge + "Template.vntf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content is a valid document, and the file is then stretched to one byte over the limit,
    // so only its size can be the reason for refusing it.
    ASSERT_GT(f.write(EncodeUtf16LEWithBom(TemplateXml("<Name>Huge</Name>"))), 0);
    ASSERT_TRUE(f.resize(kSmallXmlFileLimit + 1));  // sparse
  }
  int canvasH = 0;
  std::unique_ptr<TSlide> slide;
  // The ordinary file is read first, which shows that the refusals below are due to the kind of
  // file and not to the way it is called.
  EXPECT_EQ(ReadTemplateFile(good, canvasH, slide), "");
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->Name, "Good");
  for (const QString& folder : {pipe, zero, huge}) {
    // The slide still holds the result of the good read, so it is cleared; otherwise the null
    // check could not show that a refused read hands out nothing.
    slide.reset();
    EXPECT_EQ(ReadTemplateFile(folder, canvasH, slide),
              MSG_NOT_READ_TEMP + "\r\nEFOpenError: Cannot open file \"" + folder + "Template.vntf\"")
        << folder.toStdString();
    EXPECT_EQ(slide, nullptr);
  }
}
