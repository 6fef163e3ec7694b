// Whole-show templates: saving with the rewritten file references, the description file,
// the preview, pouring pictures into a template, and the look-up over both folders.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sys/stat.h>

#include <memory>

#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "platform/ui/UiService.h"
#include "show/ProjectXml.h"
#include "show/ShowTemplates.h"
#include "show/SlideShow.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

QString Dir() { return testenv::TestDir(); }

// The fill colour is the low 24 bits of the name's hash under a full alpha byte, so pictures of
// different names can be told apart by their bytes once they have been copied. A missing parent
// folder is created first. The check is an EXPECT because a fatal assertion cannot be used in a
// function that returns a value.
QString Jpeg(const QString& relative, int w = 16, int h = 12) {
  const QString path = Dir() + "/" + relative;
  QDir().mkpath(QFileInfo(path).absolutePath());
  TBitmap32 b(w, h);
  b.Clear(TColor32(0xFF000000u | (uint32_t(qHash(relative)) & 0xFFFFFFu)));  // distinct bytes per name
  EXPECT_TRUE(SaveBitmap32ToFile(b, path));
  return path;
}

using fixtures::PhotoSlide;

// Each test runs with the program's data folder pointed at "prog" below its own test folder, and
// with a scripted UI service in place of real dialogs. Files written under "prog/" therefore act
// as the shipped ones, and every message the code shows can be counted through Ui.
class ShowTemplatesTest : public ::testing::Test {
 protected:
  void SetUp() override { qputenv("VARNETT_DATA", (Dir() + "/prog/").toLocal8Bit()); }
  // The variable belongs to the whole process, so leaving it set would send later tests to this
  // test's folder.
  void TearDown() override { qunsetenv("VARNETT_DATA"); }

  // A template folder with N slides, each with a photo, saved through SaveShowTemplate.
  QString MakeTemplate(const QString& name, int slides, bool first, bool last) {
    // The returned path assumes the folder got the plain name. When a name is saved a second time
    // the new folder gets a suffix, and the path returned still points at the first one.
    TSlideShow show;
    for (int i = 0; i < slides; ++i) show.AddSlide(PhotoSlide(Jpeg(QString("src/%1/p%2.jpg").arg(name).arg(i))), false);
    TInfoTemplate info{name, "one", "two", first, last, Dir() + "/examples/Cat"};
    EXPECT_TRUE(SaveShowTemplate(show, info));
    return Dir() + "/examples/Cat/" + name + "/SlideShow.template";
  }

  // Ui must stand before UiScope: the scope is given its address, and members are destroyed in
  // reverse order, so the scope ends while the service still exists.
  TScriptedUiService Ui;
  TUiServiceScope UiScope{&Ui};
};

TEST_F(ShowTemplatesTest, SavingRewritesFileReferencesAndWritesTheSideFiles) {
  // The first photo and the background below are both called a.jpg but lie in different folders,
  // which forces the save to keep two files of one name apart. The third photo's path is used
  // twice, as a picture and as the caption of the first slide.
  const QString photo1 = Jpeg("photos/a.jpg"), photo2 = Jpeg("photos/b.png"), photo3 = Jpeg("photos/c.jpg");
  const QString back = Jpeg("backs/a.jpg", 8, 8);
  const QString music = testenv::WriteFile("music/song.mp3", "ID3");
  TSlideShow show;
  show.ScreenProportion = sp4_3;
  show.AddSlide(PhotoSlide(photo1, back, photo3), false);  // a caption that names a file stays text
  show.AddSlide(PhotoSlide(photo2, back), false);
  show.AddSlide(PhotoSlide(photo3), false);
  show.Password = music;  // nor is a password a file reference
  // Only the first slide is kept, so exactly one of the three photos should be copied. The
  // category ends in a slash here and has none in MakeTemplate; both forms lead to the same
  // layout.
  const TInfoTemplate info{"Trip", "Line one", "Line two", true, false, Dir() + "/ex/Travel/"};
  ASSERT_TRUE(SaveShowTemplate(show, info));
  const QString folder = Dir() + "/ex/Travel/Trip/";

  TSimploXML doc;
  ASSERT_TRUE(doc.LoadFromFile(folder + "SlideShow.template"));
  std::vector<QString> photos, backs, texts;
  for (const TElementDocXML* s : doc.Root()->ElementsByName("Slide")) {
    for (const auto& o : s->Elements()) {
      // A slide's element also holds its plain fields, so only children named Object... are looked
      // at. The type decides which element is read: FileName for 2, PictureName for 1, Text for 4.
      // The "?" fallback makes an absent element fail the comparisons below.
      if (!o->Name().startsWith("Object")) continue;
      const QString type = ReadStringElement(o.get(), "Type", "");
      if (type == "2") photos.push_back(ReadStringElement(o.get(), "FileName", "?"));
      if (type == "1") backs.push_back(ReadStringElement(o.get(), "PictureName", "?"));
      if (type == "4") texts.push_back(ReadStringElement(o.get(), "Text", "?"));
    }
  }
  // The kept title slide's photo is copied; the others become the placeholder.
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_TRUE(photos[0].startsWith("Image")) << photos[0].toStdString();
  EXPECT_EQ(photos[1], "#FILENAME#");
  EXPECT_EQ(photos[2], "#FILENAME#");
  // Both backgrounds name one file of the same bytes: one copy under an "Image" name.
  ASSERT_EQ(backs.size(), 2u);
  EXPECT_EQ(backs[0], backs[1]);
  EXPECT_TRUE(backs[0].startsWith("Image")) << backs[0].toStdString();
  // The stored names carry no folder, so they are joined to the template's folder here. Comparing
  // the bytes shows that each name leads to the right source and not just to some copy.
  EXPECT_EQ(testenv::ReadFile(folder + backs[0]), testenv::ReadFile(back));
  EXPECT_EQ(testenv::ReadFile(folder + photos[0]), testenv::ReadFile(photo1));
  // If photo and background shared a name, the second copy would replace the first.
  EXPECT_NE(photos[0], backs[0]);
  EXPECT_EQ(texts, std::vector<QString>{photo3});
  EXPECT_EQ(ReadStringElement(FindChildElement(doc.Root(), "Settings"), "Password", ""), music);

  // The description is compared byte for byte: a UTF-8 byte order mark, CRLF line ends, and the
  // two flags written as 1 and 0.
  EXPECT_EQ(
      testenv::ReadFile(folder + "Info.txt"),
      QByteArray("\xEF\xBB\xBF[Info]\r\nName=Trip\r\nStr1=Line one\r\nStr2=Line two\r\nSaveFirst=1\r\nSaveLast=0\r\n"));
  TInfoTemplate read;
  ReadTemplateInfo(folder, read);
  EXPECT_EQ(read.Name, "Trip");
  EXPECT_EQ(read.InfoStr1, "Line one");
  EXPECT_EQ(read.InfoStr2, "Line two");
  EXPECT_TRUE(read.SaveFirstSlide);
  EXPECT_FALSE(read.SaveLastSlide);
  // After reading, CategoryFolder is the template's own folder, one level below the category that
  // was passed when saving.
  EXPECT_EQ(read.CategoryFolder, folder);

  TBitmap32 preview;
  // The loader returns an empty string on success and an error text otherwise, so the comparison
  // prints the reason when it fails.
  ASSERT_EQ(LoadPictureToBitmap32(&preview, folder + "Preview.jpg"), "");
  EXPECT_EQ(preview.Height(), 128);
  EXPECT_EQ(preview.Width(), 171);  // 1600 / 1200 x 128 = 170.67
  EXPECT_TRUE(Ui.Messages().empty());
}

TEST_F(ShowTemplatesTest, PreviewWidthFollowsTheProportion) {
  TSlideShow show;
  show.ScreenProportion = sp16_9;
  std::unique_ptr<TSlide> slide = PhotoSlide("");
  auto background = std::make_unique<TBackgroundObject>();
  background->FillColor1 = RGB(255, 0, 0);
  // The background goes in front of the photo object in the list. The photo has an empty file
  // name, so the red fill is what the preview should show.
  slide->Objects.insert(slide->Objects.begin(), std::move(background));
  show.AddSlide(std::move(slide), false);
  ASSERT_TRUE(SaveShowTemplate(show, {"Wide", "", "", false, false, Dir() + "/ex"}));
  TBitmap32 preview;
  ASSERT_EQ(LoadPictureToBitmap32(&preview, Dir() + "/ex/Wide/Preview.jpg"), "");
  // 16 / 9 x 128 = 227.56, which rounds up to 228; the height stays 128 whatever the proportion.
  EXPECT_EQ(preview.Width(), 228);  // 227.56
  // The first slide drawn: its red background fills the corner.
  const TColor32 corner = preview.Pixel(2, 2);
  // The limits are loose because JPEG compression shifts colours a little, so pure 255 and 0
  // cannot be expected.
  EXPECT_GT(corner.R(), 200);
  EXPECT_LT(corner.G(), 60);
}

TEST_F(ShowTemplatesTest, ThemeAndMaskReferences) {
  TSimploXML doc;
  TElementDocXML* root = doc.CreateRoot("VarnettProject");
  const QString frame = testenv::WriteFile("prog/Themes/Gold/Frame.png", "x");
  const QString mask = testenv::WriteFile("prog/Resources/Masks/3.jpg", "x");
  root->AddElement("ThemeName")->SetText(frame);
  // One path gives two results depending on the element: ThemeName keeps the theme's folder and
  // the file, joined by a backslash, while ThemeNameMask keeps the file name alone.
  root->AddElement("ThemeNameMask")->SetText(frame);
  root->AddElement("Slide")->AddElement("MaskFileName")->SetText(mask);
  // A window title that happens to be the path of an existing file is still text. The rewrite goes
  // by the element's name, not by what the value looks like.
  root->AddElement("WindowTitle")->SetText(frame);
  root->AddElement("IconName")->SetText("bare.ico");  // no folder part: unchanged
  TTemplateRewrite rewrite{{}, Dir() + "/t/", 1, 0};
  // The target folder exists before the rewrite, so a copy would have somewhere to land and the
  // empty listing at the end means that none was made.
  QDir().mkpath(rewrite.Folder);
  RewriteTemplateXml(root, rewrite);
  EXPECT_EQ(root->Element(0)->Text(), "Gold\\Frame.png");
  EXPECT_EQ(root->Element(1)->Text(), "Frame.png");
  EXPECT_EQ(root->Element(2)->FirstChild()->Text(), "3.jpg");
  EXPECT_EQ(root->Element(3)->Text(), frame);
  EXPECT_EQ(root->Element(4)->Text(), "bare.ico");
  EXPECT_EQ(rewrite.SlideCounter, 1);
  EXPECT_EQ(QDir(rewrite.Folder).entryList(QDir::Files), QStringList{});  // nothing copied
}

TEST_F(ShowTemplatesTest, SavingTwiceMakesTwoFoldersAndABadFolderIsRefused) {
  MakeTemplate("Same", 2, false, false);
  MakeTemplate("Same", 2, false, false);
  EXPECT_TRUE(QFileInfo(Dir() + "/examples/Cat/Same/SlideShow.template").isFile());
  // The second save must not overwrite the first, so it takes the next free folder, Same_0.
  EXPECT_TRUE(QFileInfo(Dir() + "/examples/Cat/Same_0/SlideShow.template").isFile());

  // A category that cannot hold folders (a file stands in its way; root may write anywhere).
  const QString blocker = testenv::WriteFile("blocked", "x");
  TSlideShow show;
  show.AddSlide(PhotoSlide(Jpeg("p.jpg")), false);
  // The three names fail for two reasons. "Name" is valid, but its category lies below a plain
  // file; ".." and "a/b" have a usable category but would leave the template's own level.
  for (const QString& name : {QString("Name"), QString(".."), QString("a/b")}) {
    // Earlier rounds' messages are dropped, so the count of one below belongs to this name alone.
    Ui.Clear();
    const QString category = name == "Name" ? blocker + "/Examples" : Dir() + "/ex2";
    EXPECT_FALSE(SaveShowTemplate(show, {name, "", "", false, false, category}));
    ASSERT_EQ(Ui.Messages().size(), 1u);
    EXPECT_EQ(Ui.Messages()[0].Text, MSG_NOT_DIR_TEMP);
  }
  // A refused name leaves nothing behind, not even the category folder it was meant for.
  EXPECT_FALSE(QFileInfo::exists(Dir() + "/ex2"));
}

// These files are never created. Pouring stores their paths in the slides, so a test can compare
// paths without making pictures.
QStringList Pictures(int n) {
  QStringList list;
  for (int i = 0; i < n; ++i) list.append(Dir() + QString("/mine/photo%1.jpg").arg(i));
  return list;
}

TEST_F(ShowTemplatesTest, PicturesArePouredIntoThePhotoSlides) {
  // Five slides with the first and last kept leave three photo slides, numbered 1 to 3, to be
  // filled.
  const QString file = MakeTemplate("Five", 5, true, true);
  const QString folder = QFileInfo(file).absolutePath() + "/";
  struct Case {
    int Pictures;
    // With 7 pictures the photo slides repeat as 1 2 3 1 2 3 1 between title and end, giving nine
    // slides. With 2 pictures the third photo slide is dropped, and with none only the title and
    // end remain.
    std::vector<int> Pattern;  // per slide of the result: -1 title, -2 end, else the template slide
  } cases[] = {
      {7, {-1, 1, 2, 3, 1, 2, 3, 1, -2}},
      {3, {-1, 1, 2, 3, -2}},
      {2, {-1, 1, 2, -2}},
      {0, {-1, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Pictures);
    TSlideShow show;
    // The show starts with a slide of its own, so the exact count below also proves that the old
    // content is replaced and not added to.
    show.AddSlide(PhotoSlide(Jpeg("old.jpg")), false);
    const QStringList pictures = Pictures(c.Pictures);
    ASSERT_TRUE(ApplyShowTemplate(show, file, pictures));
    ASSERT_EQ(show.CountSlides(), int(c.Pattern.size()));
    // Counts the pictures used so far. Title and end slides do not advance it, so the pictures
    // must appear in the order given, without gaps or repeats.
    int next = 0;
    for (int i = 0; i < show.CountSlides(); ++i) {
      const TSlide* s = show.GetSlide(i);
      const QString photo = s->ImageObject()->FileName;
      if (c.Pattern[size_t(i)] == -1) {
        // The two kept photos were copied as Image.jpg and Image_0.jpg in slide order. The file
        // stores bare names; reading puts the template's folder in front of them.
        EXPECT_EQ(photo, folder + "Image.jpg");
      } else if (c.Pattern[size_t(i)] == -2) {
        EXPECT_EQ(photo, folder + "Image_0.jpg");
      } else {
        EXPECT_EQ(photo, pictures[next]);
        EXPECT_EQ(s->Name, QString("photo%1.jpg").arg(next));
        ++next;
      }
    }
    EXPECT_EQ(show.OpenGLResampler, TResamplerType::rtDraft);
  }
  EXPECT_TRUE(Ui.Messages().empty());
}

TEST_F(ShowTemplatesTest, TemplatesThatCannotBeApplied) {
  TSlideShow show;
  show.AddSlide(PhotoSlide(Jpeg("keep.jpg")), false);
  // One slide, kept first and last: no photo slides.
  EXPECT_FALSE(ApplyShowTemplate(show, MakeTemplate("One", 1, true, true), Pictures(3)));
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_WIZ_ERR_COUNT);
  // The refusal comes before the show is touched, so its own slide is still there.
  EXPECT_EQ(show.CountSlides(), 1);
  // One slide without kept ones takes every picture.
  ASSERT_TRUE(ApplyShowTemplate(show, MakeTemplate("Single", 1, false, false), Pictures(3)));
  EXPECT_EQ(show.CountSlides(), 3);

  // No description, or a template text that is not a project: Show stays.
  Ui.Clear();
  const QString bare = testenv::WriteFile("bare/SlideShow.template", "<?xml?><VarnettProject/>");
  // The same file fails twice in different ways. Without Info.txt the call returns false in
  // silence; once a description exists, the show text is read and its failure is reported.
  EXPECT_FALSE(ApplyShowTemplate(show, bare, Pictures(1)));
  EXPECT_TRUE(Ui.Messages().empty());
  testenv::WriteFile("bare/Info.txt", "[Info]\r\nName=Bare\r\n");
  EXPECT_FALSE(ApplyShowTemplate(show, bare, Pictures(1)));
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_TRUE(Ui.Messages()[0].Text.startsWith(MSG_ERROR_READ + "\r\nEFOpenError: "))
      << Ui.Messages()[0].Text.toStdString();
  EXPECT_EQ(show.CountSlides(), 3);
}

TEST_F(ShowTemplatesTest, LookUpOverBothFolders) {
  // The show text is a stub, as the look-up asks only whether the file is there and does not parse
  // it. SaveFirst=7 checks that a value other than 1 also counts as true.
  auto write = [](const QString& folder, const QString& name) {
    testenv::WriteFile(folder + "/SlideShow.template", "<?xml?>");
    testenv::WriteFile(folder + "/Info.txt", ("[Info]\r\nName=" + name + "\r\nSaveFirst=7\r\n").toUtf8());
  };
  write("prog/Examples/Travel/b", "Shipped B");
  write("prog/Examples/Travel/A", "Shipped A");
  write("prog/Examples/Family/x", "Family");
  write("data/Examples/travel/mine", "Mine");
  // Each of these two lacks one half, the description or the show text, and must be missing from
  // both listings.
  testenv::WriteFile("data/Examples/travel/nameless/SlideShow.template", "<?xml?>");
  testenv::WriteFile("prog/Examples/Travel/noshow/Info.txt", "[Info]\r\nName=No show\r\n");
  const QString data = Dir() + "/data";
  EXPECT_EQ(ShowTemplateRoots(data), (QStringList{Dir() + "/prog/Examples/", data + "/Examples/"}));

  QStringList names;
  // The category is matched without regard to case, so TRAVEL finds both Travel and travel.
  // Shipped templates come first, sorted by folder name, then the user's.
  for (const TInfoTemplate& t : FindShowTemplates(data, "TRAVEL")) names.append(t.Name);
  EXPECT_EQ(names, (QStringList{"Shipped A", "Shipped B", "Mine"}));
  const TInfoTemplateDynArray all = FindShowTemplates(data);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].Name, "Family");
  EXPECT_TRUE(all[0].SaveFirstSlide);
  EXPECT_EQ(all[3].CategoryFolder, data + "/Examples/travel/mine/");
}

TEST_F(ShowTemplatesTest, ShippedTemplateFillsANewShow) {
  qunsetenv("VARNETT_DATA");
  // One in each gallery category; the first, of the first category, keeps its title and end.
  const TInfoTemplateDynArray found = FindShowTemplates(QString());
  ASSERT_EQ(found.size(), 7u);
  EXPECT_EQ(found[0].Name, "Memories");
  EXPECT_TRUE(found[0].SaveFirstSlide && found[0].SaveLastSlide);
  TSlideShow show;
  ASSERT_TRUE(ApplyShowTemplate(show, found[0].CategoryFolder + "SlideShow.template", Pictures(4)));
  // Four pictures plus the kept title and end make six slides, so index 4 holds the last picture
  // and index 5 the end.
  ASSERT_EQ(show.CountSlides(), 6);
  EXPECT_TRUE(QFileInfo(show.GetSlide(0)->ImageObject()->FileName).isFile());
  EXPECT_TRUE(QFileInfo(show.GetSlide(5)->ImageObject()->FileName).isFile());
  EXPECT_EQ(show.GetSlide(4)->ImageObject()->FileName, Pictures(4)[3]);
  EXPECT_EQ(show.GetSlide(4)->Name, "photo3.jpg");
  EXPECT_TRUE(Ui.Messages().empty());
}

}  // namespace

// An Info.txt that is a device, a pipe or huge is no description: the template is left out at
// once, and the listing goes on (a link to /dev/zero used to grow until memory ran out, a
// pipe to wait for a writer for ever).
TEST_F(ShowTemplatesTest, HostileDescriptionsAreLeftOut) {
  auto make = [](const QString& folder) { testenv::WriteFile(folder + "/SlideShow.template", "<?xml?>"); };
  // The ordinary template shows that the listing still works beside the three that must be left
  // out.
  make("prog/Examples/Cat/good");
  testenv::WriteFile("prog/Examples/Cat/good/Info.txt", "[Info]\r\nName=Good\r\n");
  make("prog/Examples/Cat/zero");
  ASSERT_TRUE(QFile::link("/dev/zero", Dir() + "/prog/Examples/Cat/zero/Info.txt"));
  make("prog/Examples/Cat/pipe");
  // Opening a pipe for reading waits until a writer comes, and this test has none, so a reader
  // that simply opened the file would hang here.
  ASSERT_EQ(::mkfifo(QFile::encodeName(Dir() + "/prog/Examples/Cat/pipe/Info.txt").constData(), 0600), 0);
  make("prog/Examples/Cat/huge");
  {
    // The file begins with a valid description and is then stretched to 64 MiB. Its name would be
    // found if the reader looked only at the start, so size alone must rule it out. The block
    // closes the file before the look-up.
    QFile huge(Dir() + "/prog/Examples/Cat/huge/Info.txt");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_GT(huge.write("[Info]\r\nName=Huge\r\n"), 0);
    ASSERT_TRUE(huge.resize(int64_t(64) << 20));  // sparse
  }
  QStringList names;
  for (const TInfoTemplate& t : FindShowTemplates(QString())) names.append(t.Name);
  EXPECT_EQ(names, QStringList{"Good"});
  // The reader is also called directly, which shows that it refuses these files itself instead of
  // relying on the listing to filter them.
  for (const char* folder : {"zero", "pipe", "huge"}) {
    TInfoTemplate info;
    ReadTemplateInfo(Dir() + "/prog/Examples/Cat/" + folder, info);
    EXPECT_EQ(info.Name, "") << folder;
  }
}
