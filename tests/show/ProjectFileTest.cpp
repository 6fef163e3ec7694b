// The project text: the exact bytes of a fresh project, round trips, files made on Windows,
// hostile values, rejected texts, a cancelled load, a failed save, slides copied through XML.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>

#include <sys/stat.h>

#include "controls/core/IProgress.h"
#include "foundation/CaptionMacros.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "platform/core/AppPaths.h"
#include "platform/ui/UiService.h"
#include "show/ShowRandom.h"
#include "show/SlideShow.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

// The progress dialog as a load sees it; Stop turns on once the bar reaches StopAt.
class TLocalFakeProgress : public IProgress {
 public:
  // Besides clearing a Stop left from an earlier load, this resets the position without recording
  // it, so the entries in Positions come from SetPosition calls alone.
  void SetSettingsDlg(QObject*, bool ShowStopButton) override {
    FStop = false;
    StopButton = ShowStopButton;
    FPosition = 0;
  }
  void SetPosition(int Position) override {
    FPosition = Position;
    Positions.push_back(Position);
    // Stop latches: once set, a later, lower position does not clear it, and it stays on until the
    // next SetSettingsDlg. A negative StopAt means the user never stops the load.
    if (StopAt >= 0 && Position >= StopAt) FStop = true;
  }
  int Position() const override { return FPosition; }
  bool Stop() const override { return FStop; }
  void Show() override {
    FVisible = true;
    ++Shown;
  }
  void Hide() override { FVisible = false; }
  bool Visible() const override { return FVisible; }

  int StopAt = -1;
  int Shown = 0;
  bool StopButton = false;
  std::vector<int> Positions;

 private:
  bool FStop = false;
  bool FVisible = false;
  int FPosition = 0;
};

// Puts the byte-order mark FF FE first, then the low byte of each UTF-16 unit before the high one
// by shifting, so the result does not depend on the byte order of the machine. 'A' becomes 41 00.
QByteArray Utf16LE(const QString& s) {
  QByteArray b("\xFF\xFE", 2);
  for (QChar c : s) b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return b;
}

// Joins the items in the order given, since the tests compare whole texts and the order of
// elements counts. The text goes in as it is, with no escaping, so a value holding '<' would have
// to be passed already escaped.
QString Elements(std::initializer_list<std::pair<const char*, QString>> items) {
  QString out;
  for (const auto& [name, text] : items) out += QString("<%1>%2</%1>").arg(name, text);
  return out;
}

class ProjectFileTest : public ::testing::Test {
 protected:
  // Pins the display size so that results cannot vary with the screen of the machine, and routes
  // messages to the scripted service, where a test can count and read them.
  void SetUp() override {
    SetDisplaySize(TPoint{1600, 1200});
    SetUiService(&ui);
    InitCaptionMacros();
  }
  // The service is held globally by pointer, so it is taken away here, before the fixture and its
  // ui member are destroyed.
  void TearDown() override {
    SetUiService(nullptr);
    SetDisplaySize(std::nullopt);
  }
  // Writes a small real picture into the test folder and returns its full path. The folder is made
  // first, since a name may carry one, as "album/beach.jpg" does. The check is an EXPECT because a
  // function that returns a value cannot use ASSERT.
  QString Photo(const QString& name) {
    TBitmap32 b(8, 6);
    b.Clear(clRed32);
    const QString path = testenv::TestDir() + "/" + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    EXPECT_TRUE(SaveBitmap32ToFile(b, path));
    return path;
  }
  TScriptedUiService ui;
};

}  // namespace

// Pins the file format itself: a renamed element, a changed default or a different order fails
// here, even where a round trip through the same reader and writer would still agree.
TEST_F(ProjectFileTest, FreshProjectBytes) {
  TSlideShow show;
  show.NewProject();
  // A true flag is written as -1 and a false one as 0. Colours are plain decimal numbers: 16777215
  // is 0xFFFFFF, 8421504 is 0x808080, and the caption's 4294967040 is 0xFFFFFF00 with its alpha in
  // the top byte.
  const QString settings = Elements({{"RandomSlides", "0"},       {"StretchMode", "0"},
                                     {"AutoMode", "-1"},          {"ShowPlayer", "0"},
                                     {"CursorMode", "3000"},      {"EventEndShow", "0"},
                                     {"DefaultInterval", "3000"}, {"DefaultEffectInterval", "2000"},
                                     {"FullScreen", "-1"},        {"WindowWidth", "800"},
                                     {"WindowHeight", "600"},     {"ScreenProportion", "0"},
                                     {"BorderWidth", "0"},        {"BorderHeight", "0"},
                                     {"WindowTitle", ""},         {"IconName", ""},
                                     {"ImageBorder", "0"},        {"ImageBorderColor", "16777215"},
                                     {"ImageBorderWidth", "10"},  {"FillStyle", "0"},
                                     {"FillColor1", "0"},         {"FillColor2", "8421504"},
                                     {"GradientStyle", "17"},     {"PictureName", ""},
                                     {"PictureStyle", "0"},       {"RandomMusic", "0"},
                                     {"RepeatMusic", "0"},        {"BeginPlayMusic", "0"},
                                     {"FaderEnabled", "0"},       {"FaderIn", "3000"},
                                     {"FaderOut", "3000"},        {"OpenGLResampler", "1"}}) +
                           "<Effects>" +
                           Elements({{"Type", "8"},
                                     {"Def", "-1"},
                                     {"Fun", "0"},
                                     {"Eff", ""},
                                     {"Dur", "100"},
                                     {"RotE", "0"},
                                     {"Rot", "5"},
                                     {"RotD", "1"},
                                     {"PanE", "0"},
                                     {"PanX", "0"},
                                     {"PanY", "0"},
                                     {"Zoom", "10"},
                                     {"PanD", "1"}}) +
                           "</Effects>" +
                           Elements({{"Password", ""},
                                     {"ThemeName", ""},
                                     {"ThemeNameMask", ""},
                                     {"ThemeRectL", "0"},
                                     {"ThemeRectT", "0"},
                                     {"ThemeRectR", "1"},
                                     {"ThemeRectB", "1"},
                                     {"ThemeAll", "0"},
                                     {"AutoText", "0"},
                                     {"AutoTextPos", "0"}}) +
                           "<AutoTextObject>" +
                           Elements({{"Type", "4"},
                                     {"L", "0"},
                                     {"T", "0"},
                                     {"W", "0"},
                                     {"H", "72"},
                                     {"Text", QString::fromUtf8("Слайд №[&SlideNum]")},
                                     {"FontName", "Arial"},
                                     {"Bold", "0"},
                                     {"Italic", "0"},
                                     {"Underline", "0"},
                                     {"AlignH", "2"},
                                     {"Bkgnd", "0"},
                                     {"Color1", "4294967040"},
                                     {"Color2", "4294967295"},
                                     {"Contur", "-1"},
                                     {"CnW", "2"},
                                     {"CnColor", "4286545791"},
                                     {"Shadow", "-1"},
                                     {"Angle", "0"},
                                     {"AT", "0"},
                                     {"GradIndex", "0"},
                                     {"TextureName", ""}}) +
                           "</AutoTextObject>";
  // There are no line breaks between elements, just one CR LF at the very end. The declaration
  // names UTF-16, which the byte-order mark added by Utf16LE bears out.
  const QString expected = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><VarnettProject><Settings>" + settings +
                           "</Settings></VarnettProject>\r\n";
  const QString path = testenv::TestDir() + "/fresh.vnp";
  ASSERT_TRUE(show.SaveToFile(path));
  EXPECT_EQ(testenv::ReadFile(path), Utf16LE(expected));
  // A successful save also makes the path the project's own and clears the modified flag.
  EXPECT_EQ(show.FileProject, path);
  EXPECT_FALSE(show.Modified);
}

// Saves, loads and saves again, then compares the two texts, so a field lost in reading shows up
// without a check of its own. This works just for values that differ from what a load would leave
// there anyway, which is why so many fields are set to unusual values first.
TEST_F(ProjectFileTest, RoundTripIsByteExact) {
  TSlideShow show;
  show.NewProject();
  show.DefaultInterval = 4500;
  show.WindowTitle = "Trip <2019> & more";
  show.ImageBorder = true;
  show.ImageBorderWidth = 7;
  show.FillColor1 = TColor(0xFFFFFFFF);  // a system colour is stored signed
  show.Password = "secret";
  show.AutoTextEnabled = true;
  show.AutoTextPosition = 4;
  show.EffectsObject.ZoomValue = 33;
  auto track = std::make_unique<TSoundObject>();
  track->Params = TSoundParams{"/music/a.mp3", 180000, 1000, 170000};
  show.Tracks.push_back(std::move(track));

  auto slide = std::make_unique<TSlide>();
  slide->Name = "one";
  slide->TimeDelay = 5000;
  auto bg = std::make_unique<TBackgroundObject>();
  bg->FillStyle = fsTwoColor;
  bg->GradientStyle = TGradientStyle::gsDiamond;
  slide->AddObject(std::move(bg));
  auto image = std::make_unique<TImageObject>();
  image->FileName = Photo("a.jpg");
  image->Angle = -90;
  image->EffectsObject().IsDefault = false;
  // Character references inside a value have to come through the load and the second save
  // unchanged, or the comparison of the two texts fails.
  image->EffectsObject().EffectsValues = "&#60;Settings&#62;";
  slide->AddObject(std::move(image));
  auto text = std::make_unique<TTextObject>();
  text->Text = "a <b> & c\r\nline two";
  text->ConturWidth = 1.5f;
  text->Color1 = TColor32(0x80FF0000);
  slide->AddObject(std::move(text));
  auto dvd = std::make_unique<TDVDMenuObject>();
  dvd->MusicFileName = "/music/menu.mp3";
  slide->AddObject(std::move(dvd));
  slide->AddObject(std::make_unique<TThemeObject>());
  // The show takes over the slide here, so from now on it is reached through show.Slides, and its
  // transition is set by index.
  show.AddSlide(std::move(slide), false);
  // Transition 46 is given mask 12. The text must then also name the mask's picture,
  // Resources/Masks/12.jpg under the program folder, which is checked below.
  show.SetEffect(0, TTransitionChoice{46, 12, false});
  auto second = std::make_unique<TSlide>();
  second->AddObject(std::make_unique<TImageObject>());
  show.AddSlide(std::move(second), false);
  show.SetEffect(1, TTransitionChoice{45, -1, true});

  QString first;
  show.SaveToText(first, QString(), smxFileProject);
  // Fractions are written with a point. A comma is accepted in reading, as the Windows file test
  // shows, but must not be written.
  EXPECT_TRUE(first.contains("<CnW>1.5</CnW>"));
  // 0x80FF0000 as an unsigned decimal is 2147483648 + 16711680 = 2164195328. Caption colours are
  // written unsigned, unlike the fill colour on the next line, which comes out as -1.
  EXPECT_TRUE(first.contains("<Color1>2164195328</Color1>"));
  EXPECT_TRUE(first.contains("<FillColor1>-1</FillColor1>"));
  EXPECT_TRUE(first.contains("<MaskFileName>" + ProgramFolder() + "Resources/Masks/12.jpg</MaskFileName>"));
  // The writer escapes '<' and '>' but leaves '&' bare and keeps CR LF as it is, so the reader has
  // to accept a lone ampersand.
  EXPECT_TRUE(first.contains("<Text>a &lt;b&gt; & c\r\nline two</Text>"));

  TSlideShow loaded;
  loaded.LoadFromText(first, QString(), smxFileProject);
  QString second_;
  loaded.SaveToText(second_, QString(), smxFileProject);
  // The image border is not read back; everything else is.
  QString expected = first;
  // A loaded project has a border width of 0, not the 10 of a fresh one, so both border elements
  // are patched before the texts are compared.
  expected.replace("<ImageBorder>-1</ImageBorder>", "<ImageBorder>0</ImageBorder>")
      .replace("<ImageBorderWidth>7</ImageBorderWidth>", "<ImageBorderWidth>0</ImageBorderWidth>");
  EXPECT_EQ(second_, expected);
  EXPECT_EQ(loaded.ImageBorderWidth, 0);
  ASSERT_EQ(loaded.CountSlides(), 2);
  EXPECT_EQ(loaded.Slides[1]->EffectDelay, 300);
  EXPECT_TRUE(loaded.Slides[1]->Effect2Passes);
  // Objects keep the order in which they were added: background 0, image 1, caption 2.
  const auto* caption = loaded.Slides[0]->ObjectAs<TTextObject>(2);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Text, "a <b> & c\r\nline two");
  EXPECT_EQ(loaded.Slides[0]->ImageObject()->Angle, -90);
  EXPECT_FALSE(loaded.Slides[0]->ImageObject()->EffectsObject().IsDefault);
  EXPECT_EQ(loaded.GetTrack(0)->Params, (TSoundParams{"/music/a.mp3", 180000, 1000, 170000}));
  // The second slide's image has no file, yet it takes its place in the list as an empty string.
  EXPECT_EQ(loaded.ImageFiles, (QStringList{testenv::TestDir() + "/a.jpg", ""}));
}

TEST_F(ProjectFileTest, WindowsFileOpensWithItsMediaBeside) {
  // The photo lies in the same folder as the project file written below, while the path stored in
  // the project points to a folder that does not exist here.
  Photo("album/beach.jpg");
  // No byte-order mark, Windows paths, a comma in "CnW", a theme from another machine, a
  // caption in the ANSI code page.
  const QByteArray text =
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<VarnettProject>\n<Settings>"
      "<ScreenProportion>2</ScreenProportion>"
      "<ThemeName>D:\\Program Files\\Old\\Themes\\Screens\\Film.png</ThemeName>"
      "<ThemeAll>0</ThemeAll></Settings>"
      "<Slide><Name>beach.jpg</Name><Effect>7</Effect><CountObjects>2</CountObjects>"
      "<Object0><Type>2</Type><FileName>C:\\Users\\Ann\\Pictures\\beach.jpg</FileName><Angle>725</Angle></Object0>"
      "<Object1><Type>4</Type><Text>\xC0\xE1</Text><CnW>1,5</CnW><Color1>-256</Color1></Object1>"
      "<Index>0</Index></Slide></VarnettProject>";
  // The bytes are written as they stand. Though the declaration says UTF-16, there is no
  // byte-order mark and each character takes one byte, so the reader has to judge the encoding by
  // the bytes and not by the declaration.
  const QString path = testenv::WriteFile("album/old.vnp", text);
  TFakeStoryboard storyboard;
  TSlideShow show;
  // The storyboard is attached before the load, because the load itself sets its ratio and fills
  // its frames.
  show.TimeLine = &storyboard;
  EXPECT_EQ(show.LoadFromFile(path), "");
  EXPECT_EQ(show.FileProject, path);
  EXPECT_FALSE(show.Modified);
  EXPECT_EQ(show.ScreenProportion, sp16_9);
  EXPECT_EQ(storyboard.StoryBoardRatioX(), 16);
  EXPECT_EQ(storyboard.StoryBoardRatioY(), 9);
  // The tail Themes/Screens/Film.png of the foreign path is looked up under this program's own
  // folder.
  EXPECT_EQ(show.ThemeName(), ProgramFolder() + "Themes/Screens/Film.png");
  ASSERT_NE(show.Theme.Bitmap(), nullptr);
  // The project says ThemeAll 0, yet the flag ends up true: the frame's own settings win over the
  // value stored in the project.
  EXPECT_TRUE(show.Theme.AllEffectsUsed);  // from the frame's settings file
  ASSERT_EQ(show.CountSlides(), 1);
  const TSlide& slide = *show.Slides[0];
  // The stored folder is dropped and the bare name is found beside the project file.
  EXPECT_EQ(slide.ImageObject()->FileName, testenv::TestDir() + "/album/beach.jpg");
  // Angles are brought within one turn: 725 - 2 * 360 = 5.
  EXPECT_EQ(slide.ImageObject()->Angle, 5);
  const auto* caption = slide.ObjectAs<TTextObject>(1);
  ASSERT_NE(caption, nullptr);
  // The bytes C0 E1 are not valid UTF-8; in the Windows Cyrillic code page they are these two
  // letters.
  EXPECT_EQ(caption->Text, QString::fromUtf8("Аб"));
  EXPECT_EQ(caption->ConturWidth, 1.5f);
  // A negative number is taken as the same 32 bits read as signed: -256 is 0xFFFFFF00.
  EXPECT_EQ(caption->Color1, TColor32(0xFFFFFF00));
  EXPECT_EQ(slide.EffectIndex(), 7);  // the frame allows every transition: not remapped
  ASSERT_EQ(storyboard.FrameList().Count(), 1);
  // The frame points at the slide inside the show and not at a copy, so it is valid no longer than
  // that slide.
  EXPECT_EQ(storyboard.FrameList().GetFrame(0)->DataPointer, &slide);
  EXPECT_EQ(storyboard.FrameIndex(), 0);
  // With the pointer cleared, nothing the show does while it is destroyed can reach the
  // storyboard.
  show.TimeLine = nullptr;
}

// Puts one odd value at a time into an otherwise minimal project. None of them may make the load
// fail: each falls back to a default, wraps round or is drawn anew.
TEST_F(ProjectFileTest, HostileValuesTakeTheirDefaults) {
  struct Case {
    const char* element;
    const char* text;
    std::function<bool(const TSlideShow&)> check;
  };
  // Uses at(), so a show without slides would throw here instead of reading past the end.
  const auto slideOf = [](const TSlideShow& s) -> const TSlide& { return *s.Slides.at(0); };
  // A transition out of range is replaced by a draw from 0 to 44, yet 46 is accepted when stated.
  // Masks end at 43, and blanks round a number are ignored. Hexadecimal and non-Latin digits are
  // no numbers, so the default -1 stays. Too large a number keeps its low 32 bits: 99999999999
  // becomes 1215752191. Flags ignore letter case, take any nonzero number as true, and keep their
  // default on other words. A huge or negative object count leaves one object.
  const Case cases[] = {
      {"Effect", "99",
       [&](const TSlideShow& s) { return slideOf(s).EffectIndex() >= 0 && slideOf(s).EffectIndex() < 45; }},
      {"Effect", "46", [&](const TSlideShow& s) { return slideOf(s).EffectIndex() == 46; }},
      {"Effect", "-1",
       [&](const TSlideShow& s) { return slideOf(s).EffectIndex() >= 0 && slideOf(s).EffectIndex() < 45; }},
      {"EffectMask", "44", [&](const TSlideShow& s) { return slideOf(s).EffectMask == -1; }},
      {"EffectMask", " 43 ", [&](const TSlideShow& s) { return slideOf(s).EffectMask == 43; }},
      {"TimeInterval", "0x10", [&](const TSlideShow& s) { return slideOf(s).TimeDelay == -1; }},
      {"TimeInterval", "\u0661\u0662", [&](const TSlideShow& s) { return slideOf(s).TimeDelay == -1; }},
      {"TimeInterval", "99999999999",
       [&](const TSlideShow& s) { return slideOf(s).TimeDelay == int(99999999999 & 0xFFFFFFFF); }},
      {"Enabled", "tRuE", [&](const TSlideShow& s) { return slideOf(s).ThemeEnabled; }},
      {"Enabled", "maybe", [&](const TSlideShow& s) { return slideOf(s).ThemeEnabled; }},
      {"2Passes", "7", [&](const TSlideShow& s) { return slideOf(s).Effect2Passes; }},
      {"CountObjects", "2000000000", [&](const TSlideShow& s) { return slideOf(s).GetCountObjects() == 1; }},
      {"CountObjects", "-4", [&](const TSlideShow& s) { return slideOf(s).GetCountObjects() == 1; }},
  };
  for (const Case& c : cases) {
    // A fixed seed makes the transitions drawn for bad values the same on every run.
    SetRandSeed(3);
    // A bare declaration and a single slide without a Settings element are enough for a valid
    // project.
    const QString text = QString("<?xml?><VarnettProject><Slide><%1>%2</%1></Slide></VarnettProject>")
                             .arg(c.element, QString::fromUtf8(c.text));
    TSlideShow show;
    show.LoadFromText(text, QString(), smxFileProject);
    ASSERT_EQ(show.CountSlides(), 1) << c.element;
    EXPECT_TRUE(c.check(show)) << c.element << " = " << c.text;
  }
  // Enumerations out of range take a fixed default. Window sizes keep their low 16 bits, so 70000
  // becomes 4464. Element names are case-sensitive: "defaultinterval" is not recognised, and the
  // interval becomes the 4000 used when the element is absent, not the 3000 of a fresh project.
  const std::pair<const char*, std::function<bool(const TSlideShow&)>> settings[] = {
      {"<FillStyle>9</FillStyle>", [](const TSlideShow& s) { return s.FillStyle == fsOneColor; }},
      {"<ScreenProportion>-3</ScreenProportion>", [](const TSlideShow& s) { return s.ScreenProportion == sp4_3; }},
      {"<GradientStyle>24</GradientStyle>",
       [](const TSlideShow& s) { return s.GradientStyle == TGradientStyle::gsCustom; }},
      {"<EventEndShow>3</EventEndShow>", [](const TSlideShow& s) { return s.EventEndShow == eesExit; }},
      {"<AutoTextPos>12</AutoTextPos>", [](const TSlideShow& s) { return s.AutoTextPosition == 0; }},
      {"<OpenGLResampler>4</OpenGLResampler>",
       [](const TSlideShow& s) { return s.OpenGLResampler == TResamplerType::rtDraft; }},
      {"<WindowWidth>70000</WindowWidth>", [](const TSlideShow& s) { return s.WindowWidth == 70000 - 65536; }},
      {"<defaultinterval>1</defaultinterval>", [](const TSlideShow& s) { return s.DefaultInterval == 4000; }},
  };
  for (const auto& [xml, check] : settings) {
    TSlideShow show;
    show.LoadFromText(QString("<?xml?><VarnettProject><Settings>%1</Settings></VarnettProject>").arg(xml), QString(),
                      smxFileProject);
    EXPECT_TRUE(check(show)) << xml;
  }
}

// A text that is not a project must be recognised before the open project is cleared. All the
// texts are tried on the same show, so one that did clear it would fail the count at once.
TEST_F(ProjectFileTest, RejectedTextsLeaveTheOpenProject) {
  TSlideShow show;
  show.NewProject();
  show.AddSlide(std::make_unique<TSlide>(), false);
  show.FileProject = "/kept.vnp";
  // The declaration and the root's name are matched by letter case, and a root with no children is
  // no project either.
  const char* texts[] = {
      " <?xml version=\"1.0\"?><VarnettProject><Settings/></VarnettProject>",
      "<?XML version=\"1.0\"?><VarnettProject><Settings></Settings></VarnettProject>",
      "<?xml version=\"1.0\"?><varnettproject><Settings></Settings></varnettproject>",
      "<?xml version=\"1.0\"?><VarnettProject></VarnettProject>",
      "<?xml version=\"1.0\"?>",
      "not a project",
      "",
  };
  for (const char* text : texts) {
    EXPECT_THROW(show.LoadFromText(QString::fromUtf8(text), QString(), smxFileProject), EProjectFormatError) << text;
    EXPECT_EQ(show.CountSlides(), 1);
  }
  const QString bad = testenv::WriteFile("bad.vnp", "<?xml?><Other><A>1</A></Other>");
  // LoadFromFile turns the exception into a returned message of two lines, the general one and the
  // reason. A file that is really absent gives the first line alone, as the last check shows.
  EXPECT_EQ(show.LoadFromFile(bad), MSG_FILE_NOT_FOUND + "\r\n" + MSG_BAD_PROJECT_FORMAT);
  EXPECT_EQ(show.CountSlides(), 1);
  EXPECT_EQ(show.FileProject, "/kept.vnp");
  EXPECT_EQ(show.LoadFromFile(testenv::TestDir() + "/none.vnp"), MSG_FILE_NOT_FOUND);
}

// Unlike a rejected text, a cancelled load does not bring the old project back: by then it has
// been cleared, so what remains is an empty project with fresh defaults.
TEST_F(ProjectFileTest, CancelledLoadLeavesTheEmptyProject) {
  // The settings are child 0 and the nine slides children 1 to 9. With ten children the bar moves
  // 10 per child.
  QString text = "<?xml?><VarnettProject><Settings><DefaultInterval>9000</DefaultInterval></Settings>";
  for (int i = 0; i < 9; ++i) text += "<Slide><Name>s</Name></Slide>";
  text += "</VarnettProject>";
  const QString path = testenv::WriteFile("many.vnp", text.toUtf8());
  TLocalFakeProgress progress;
  progress.StopAt = 50;  // before child 5 of 10
  TFakeStoryboard storyboard;
  TSlideShow show;
  show.TimeLine = &storyboard;
  show.ProgressForm = &progress;
  // A slide of the project open before; it must be gone after the cancelled load.
  show.AddSlide(std::make_unique<TSlide>(), false);
  EXPECT_EQ(show.LoadFromFile(path), MSG_ABORT_LOAD_PROJECT);
  EXPECT_EQ(show.CountSlides(), 0);
  EXPECT_EQ(show.CountTracks(), 0);
  EXPECT_EQ(show.FileProject, "");
  EXPECT_FALSE(show.Modified);
  // The settings had already been read as 9000 when the stop came, so the default shows that the
  // half-read values were dropped again.
  EXPECT_EQ(show.DefaultInterval, 3000);
  EXPECT_EQ(storyboard.FrameList().Count(), 0);
  // The first 0 is the dialog's start and the second is child 0. At child 5 the bar reaches 50,
  // Stop turns on, and the load ends before that child is read.
  EXPECT_EQ(progress.Positions, (std::vector<int>{0, 0, 10, 20, 30, 40, 50}));
  EXPECT_TRUE(progress.StopButton);
  EXPECT_FALSE(progress.Visible());

  // The same show, dialog and storyboard are used again, to prove that a cancelled load leaves
  // nothing behind that would spoil the next one.
  progress.StopAt = -1;
  EXPECT_EQ(show.LoadFromFile(path), "");
  EXPECT_EQ(show.CountSlides(), 9);
  EXPECT_EQ(storyboard.FrameList().Count(), 9);
  EXPECT_EQ(show.DefaultInterval, 9000);
  show.TimeLine = nullptr;
}

// Counts the events delivered to it.
class TEventCounter : public QObject {
 public:
  // Other event types go on to QObject, so that its own handling still works and does not disturb
  // the count.
  bool event(QEvent* e) override {
    if (e->type() != QEvent::User) return QObject::event(e);
    ++Delivered;
    return true;
  }
  int Delivered = 0;
};

// Posts one event as each bar position is set and notes how many had arrived by then; moves
// the load's clock on by Step each time.
class TPassProbe : public TLocalFakeProgress {
 public:
  // The order matters: the count is noted before the new event is posted, so an entry in Seen
  // tells how many earlier events the load has let through. The clock moves last, so its step
  // counts towards the wait before the next child.
  void SetPosition(int Position) override {
    TLocalFakeProgress::SetPosition(Position);
    Seen.push_back(Counter.Delivered);
    // Qt owns the posted event and deletes it after delivery; if the counter is destroyed first,
    // Qt removes what is still waiting for it.
    QCoreApplication::postEvent(&Counter, new QEvent(QEvent::User));
    Clock.Advance(Step);
  }
  TEventCounter Counter;
  TManualClock Clock;
  int Step = 0;
  std::vector<int> Seen;
};

// Ten children in all, the settings and nine slides, so a full load sets the bar eleven times, the
// start included.
QString NineSlideProject() {
  QString text = "<?xml?><VarnettProject><Settings></Settings>";
  for (int i = 0; i < 9; ++i) text += "<Slide><Name>s</Name></Slide>";
  return text + "</VarnettProject>";
}

TEST_F(ProjectFileTest, LoadPassesTheEventLoopAtItsStartAndThenEveryFewMilliseconds) {
  const QString path = testenv::WriteFile("nine.vnp", NineSlideProject().toUtf8());
  for (const int step : {0, 3, 8}) {
    SCOPED_TRACE(step);
    TPassProbe progress;
    progress.Step = step;
    TSlideShow show;
    show.ProgressForm = &progress;
    // The load reads its time from this clock, so how often it passes the event loop depends on
    // the step alone and not on the speed of the machine.
    show.LoadClock = &progress.Clock;
    EXPECT_EQ(show.LoadFromFile(path), "");
    EXPECT_EQ(show.CountSlides(), 9);
    // Seen[0] is the dialog's start, Seen[1 + i] child i. Child 0 always passes the loop; after
    // that a pass comes once 8 ms have gone by since the last.
    const std::vector<std::vector<int>> expected = {
        {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
        {0, 1, 1, 1, 4, 4, 4, 7, 7, 7, 10},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
    };
    // With steps of 3 ms, three bar positions make 9 ms, the first total to reach 8, so each later
    // pass delivers three events at once: 1, 4, 7, 10. Steps of 8 ms give a pass for each child,
    // and a clock standing still gives none after the first.
    EXPECT_EQ(progress.Seen, expected[step == 0 ? 0 : step == 3 ? 1 : 2]);
    show.ProgressForm = nullptr;
  }
}

TEST_F(ProjectFileTest, StopIsSeenBeforeEveryChildWithoutAnyEventPass) {
  const QString path = testenv::WriteFile("nine.vnp", NineSlideProject().toUtf8());
  TPassProbe progress;  // the clock stands still: no pass after child 0
  // The bar reaches 30 at child 3, and Stop is read right after the position is set, before the
  // child itself is read. The load must not wait for its next event pass to look at it.
  progress.StopAt = 30;
  TSlideShow show;
  show.ProgressForm = &progress;
  show.LoadClock = &progress.Clock;
  EXPECT_EQ(show.LoadFromFile(path), MSG_ABORT_LOAD_PROJECT);
  EXPECT_EQ(show.CountSlides(), 0);
  EXPECT_EQ(progress.Positions, (std::vector<int>{0, 0, 10, 20, 30}));
  show.ProgressForm = nullptr;
}

// A clock that moves on by 10 ms at every reading.
class TRunningClock : public IClock {
 public:
  // Ten is more than the 8 ms between event passes, so at each reading a pass is already due, even
  // during the parse. The counter is mutable because the interface makes the reading const.
  int64_t NowMs() const override { return FNow += 10; }

 private:
  mutable int64_t FNow = 0;
};

TEST_F(ProjectFileTest, StopSeenWhileTheTextIsParsedCancelsTheLoad) {
  // A text cut short as well: the user stopped it, so it is not reported damaged.
  for (const bool whole : {true, false}) {
    SCOPED_TRACE(whole);
    QString text = NineSlideProject();
    // Without the end tag the text would otherwise be refused as damaged; the stop has to take
    // precedence over that message.
    if (!whole) text.chop(QStringLiteral("</VarnettProject>").size());
    const QString path = testenv::WriteFile("nine.vnp", text.toUtf8());
    TLocalFakeProgress progress;
    progress.StopAt = 0;  // Stop is set from the dialog's start
    TRunningClock clock;
    TSlideShow show;
    show.AddSlide(std::make_unique<TSlide>(), false);
    show.ProgressForm = &progress;
    show.LoadClock = &clock;
    EXPECT_EQ(show.LoadFromFile(path), MSG_ABORT_LOAD_PROJECT);
    EXPECT_EQ(show.CountSlides(), 0);
    EXPECT_EQ(show.FileProject, "");
    // The parse ended at its first event pass: no child was walked.
    EXPECT_EQ(progress.Positions, (std::vector<int>{0}));
    EXPECT_FALSE(progress.Visible());
    show.ProgressForm = nullptr;
  }
}

// A long project is saved, loaded and written out again. Each slide carries its own number in
// several fields, so slides swapped or mixed up between threads would change the text.
TEST_F(ProjectFileTest, SlidesReadWhileTheTextIsParsedAreThoseReadAfterwards) {
  const QString folder = testenv::TestDir() + "/early/";
  TSlideShow made;
  made.NewProject();
  made.ImageBorderWidth = 0;  // not read: a load always leaves it 0
  made.DefaultInterval = 5000;
  auto track = std::make_unique<TSoundObject>();
  track->Params.FileName = testenv::WriteFile("early/song.mp3", "x");
  track->Params.Duration = 9000;
  made.Tracks.push_back(std::move(track));
  // Enough slides that helper threads read most of them.
  constexpr int kSlides = 100;
  for (int i = 0; i < kSlides; ++i) {
    auto slide = std::make_unique<TSlide>();
    auto image = std::make_unique<TImageObject>();
    // The files hold a single letter and are no real pictures. They exist so that the stored paths
    // can be found again; the pictures themselves play no part in the comparison.
    image->FileName = testenv::WriteFile(QString("early/p%1.jpg").arg(i), "x");
    // The angle stays within 0 to 350, since a load reduces larger ones and the texts would then
    // differ.
    image->Angle = 10 * (i % 36);
    image->EffectsObject().PanValueX = i;
    slide->AddObject(std::move(image));
    // Every second slide gets a caption as well, so neighbouring slides differ in their number of
    // objects.
    if (i % 2 == 1) {
      auto caption = std::make_unique<TTextObject>();
      caption->Text = QString("caption %1").arg(i);
      slide->AddObject(std::move(caption));
    }
    slide->Name = QString("slide %1").arg(i);
    slide->TimeDelay = 1000 + i;
    slide->EffectMask = -1;
    // The remainder keeps the index valid. One out of range would be replaced by a random draw in
    // reading, and the texts would not match.
    slide->SetEffectIndex(i % kTransitionCount);
    made.AddSlide(std::move(slide), false);
  }
  const QString file = folder + "early.vnp";
  ASSERT_TRUE(made.SaveToFile(file));
  QString expected;
  made.SaveToText(expected, folder, smxFileProject);
  TSlideShow read;
  EXPECT_EQ(read.LoadFromFile(file), "");
  ASSERT_EQ(read.CountSlides(), kSlides);
  QString got;
  read.SaveToText(got, folder, smxFileProject);
  EXPECT_EQ(got, expected);
}

// Slides without a transition draw one; a long project, read partly on helper threads, draws
// in document order as a reading of one slide after another does.
TEST_F(ProjectFileTest, RandomDrawsOfALongProjectComeInDocumentOrder) {
  QString text = "<?xml?><VarnettProject><Settings></Settings>";
  // Slide 0 states the valid transition 0. The others get -1 to -199, which are out of range, so
  // each of them has to draw.
  for (int i = 0; i < 200; ++i) text += QString("<Slide><Name>s%1</Name><Effect>%2</Effect></Slide>").arg(i).arg(-i);
  text += "</VarnettProject>";
  // The reference: each slide made and read in turn, from the same seed.
  SetRandSeed(11);
  TSimploXML doc;
  ASSERT_TRUE(doc.LoadFromString(text));
  std::vector<std::pair<int, int>> expected;  // transition and mask of each slide
  // Starts at 1 because child 0 is the settings element.
  for (int i = 1; i < doc.Root()->Count(); ++i) {
    TSlide slide;
    slide.LoadFromXML(doc.Root()->Element(i), QString(), smxFileProject);
    expected.emplace_back(slide.EffectIndex(), slide.EffectMask);
  }
  // The seed is set again, so the show begins at the same point of the random sequence as the
  // reference did.
  SetRandSeed(11);
  TSlideShow show;
  show.LoadFromText(text, QString(), smxFileProject);
  ASSERT_EQ(show.CountSlides(), 200);
  std::vector<std::pair<int, int>> got;
  for (int i = 0; i < show.CountSlides(); ++i)
    got.emplace_back(show.GetSlide(i)->EffectIndex(), show.GetSlide(i)->EffectMask);
  EXPECT_EQ(got, expected);
  // Not all alike: the draws did vary.
  EXPECT_GT(std::count(got.begin(), got.end(), got.front()), 0);
  EXPECT_LT(std::count(got.begin(), got.end(), got.front()), 200);
}

TEST_F(ProjectFileTest, FailedSaveKeepsEverything) {
  TSlideShow show;
  show.NewProject();
  const QString good = testenv::TestDir() + "/good.vnp";
  ASSERT_TRUE(show.SaveToFile(good));
  const QByteArray before = testenv::ReadFile(good);
  // The new slide marks the project as modified, so the loop can see that a failed save does not
  // clear the mark.
  show.AddSlide(std::make_unique<TSlide>(), false);
  ASSERT_TRUE(show.Modified);
  // Two kinds of failure: a folder that does not exist, and a target that is itself a folder.
  for (const QString& target : {testenv::TestDir() + "/no/such/folder/x.vnp", testenv::TestDir()}) {
    // Forgets the message of the previous target, so exactly one message per failed save can be
    // demanded.
    ui.Clear();
    EXPECT_FALSE(show.SaveToFile(target));
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_TRUE(ui.Messages()[0].Text.startsWith(MSG_ERROR_WRITE + "\r\n"));
    EXPECT_EQ(ui.Messages()[0].Flags & MB_ICONMASK, MB_ICONERROR);
    // The path changes after a successful save alone, so the project still belongs to the last
    // file written.
    EXPECT_EQ(show.FileProject, good);
    EXPECT_TRUE(show.Modified);
  }
  EXPECT_EQ(testenv::ReadFile(good), before);
}

TEST_F(ProjectFileTest, SlidesCopiedThroughXml) {
  TSlideShow show;
  auto slide = std::make_unique<TSlide>();
  slide->Name = "src";
  slide->SetEffectIndex(20);
  auto image = std::make_unique<TImageObject>();
  image->FileName = "relative.jpg";  // no folder: never looked for in the working folder
  slide->AddObject(std::move(image));
  show.AddSlide(std::move(slide), false);
  const TSlide& source = *show.Slides[0];

  const auto copy = DuplicateSlide(&source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, "src");
  EXPECT_EQ(copy->EffectIndex(), 20);
  // The copy knows the show as its parent but is not in its list: the caller owns it and has to
  // add it.
  EXPECT_EQ(copy->Parent, &show);
  EXPECT_EQ(show.IndexOf(copy.get()), -1);
  EXPECT_EQ(copy->ImageObject()->FileName, "relative.jpg");
  EXPECT_EQ(DuplicateSlide(nullptr), nullptr);

  TSlide dest;
  dest.AddObject(std::make_unique<TTextObject>());
  // CopySlide appends the copied objects after those already there, while the name is overwritten.
  CopySlide(&source, &dest);
  EXPECT_EQ(dest.GetCountObjects(), 2);  // its own object, then the copies
  EXPECT_EQ(dest.GetObject(0)->ObjectType(), otText);
  EXPECT_EQ(dest.GetObject(1)->ObjectType(), otImage);
  EXPECT_EQ(dest.Name, "src");

  // Template mode: the photo is copied into the folder and stored by its name; no transition.
  const QString photo = Photo("p.jpg");
  TSlide templ;
  auto t = std::make_unique<TImageObject>();
  t->FileName = photo;
  templ.AddObject(std::move(t));
  TSimploXML doc;
  // The element belongs to the document, so doc has to live until the slide has been read back
  // from it below.
  TElementDocXML* e = doc.CreateRoot("Slide");
  const QString folder = testenv::TestDir() + "/tpl/";
  QDir().mkpath(folder);
  templ.SaveToXML(e, folder, smxTemplate);
  EXPECT_TRUE(QFileInfo(folder + "p.jpg").isFile());
  const QString xml = doc.AsString();
  EXPECT_TRUE(xml.contains("<FileName>p.jpg</FileName>"));
  EXPECT_FALSE(xml.contains("<Effect>"));
  EXPECT_FALSE(xml.contains("<EffectMask>"));
  TSlide back;
  // A template stores no transition, so reading one must leave the slide the transition it already
  // had.
  const int drawn = back.EffectIndex();
  back.LoadFromXML(e, folder, smxTemplate);
  EXPECT_EQ(back.EffectIndex(), drawn);
  EXPECT_EQ(back.TimeDelay, -1);  // written -1
  // In template mode a bare file name is joined to the folder given to the load, the reverse of
  // what saving did.
  EXPECT_EQ(back.ImageObject()->FileName, folder + "p.jpg");
}

// A project cut short (a full disk, a broken copy) is damaged: refused with its own message,
// the open project kept. Our writer's UTF-16 and the UTF-8 of files made elsewhere alike.
TEST_F(ProjectFileTest, CutProjectNeverOpensAsWhole) {
  TSlideShow written;
  written.NewProject();
  for (int i = 0; i < 20; ++i) {
    auto slide = std::make_unique<TSlide>();
    slide->Name = QString("slide %1").arg(i);
    written.AddSlide(std::move(slide), false);
  }
  const QString whole16 = testenv::TestDir() + "/whole16.vnp";
  ASSERT_TRUE(written.SaveToFile(whole16));
  const QByteArray utf16 = testenv::ReadFile(whole16);
  QString text;
  written.SaveToText(text, QString(), smxFileProject);
  // This text still declares UTF-16 although its bytes are UTF-8 without a mark, the same mismatch
  // as in files made elsewhere.
  const QByteArray utf8 = text.toUtf8();
  ASSERT_TRUE(utf16.startsWith("\xFF\xFE"));

  for (const QByteArray& bytes : {utf16, utf8}) {
    const QString whole = testenv::WriteFile("whole.vnp", bytes);
    TSlideShow show;
    // The uncut bytes must load first; otherwise a refusal of the shorter ones would prove
    // nothing.
    ASSERT_EQ(show.LoadFromFile(whole), "");
    EXPECT_EQ(show.CountSlides(), 20);
    for (int percent = 10; percent <= 90; percent += 10) {
      // One show serves all the cuts, so it is brought to a known state each time: one slide, a
      // path and the modified mark, each of which the refusal must keep.
      show.NewProject();
      show.AddSlide(std::make_unique<TSlide>(), false);
      show.FileProject = "/kept.vnp";
      show.Modified = true;
      // Multiplying before dividing keeps the whole-number result exact enough. The cut falls
      // wherever it happens to, inside a tag or even between the two bytes of a UTF-16 character.
      const QString cut = testenv::WriteFile("cut.vnp", bytes.left(bytes.size() * percent / 100));
      EXPECT_EQ(show.LoadFromFile(cut), MSG_PROJECT_DAMAGED) << percent;
      EXPECT_EQ(show.CountSlides(), 1) << percent;
      EXPECT_EQ(show.FileProject, "/kept.vnp") << percent;
      EXPECT_TRUE(show.Modified) << percent;
    }
    // The root's end cut off alone is damage as well.
    const QString noEnd = testenv::WriteFile("noend.vnp", QString(text).remove("</VarnettProject>").toUtf8());
    EXPECT_EQ(show.LoadFromFile(noEnd), MSG_PROJECT_DAMAGED);
    // LoadFromText reports damage by an exception of its own, apart from the EProjectFormatError
    // thrown for texts that are no project at all.
    EXPECT_THROW(show.LoadFromText(text.left(text.size() - 1), QString(), smxFileProject), EProjectDamagedError);
  }
}

// A load refused before reading names its reason, never "file not found" for a file that is there.
TEST_F(ProjectFileTest, RefusedFilesNameTheirReason) {
  const QString dir = testenv::TestDir();
  const QString huge = dir + "/huge.vnp";
  {
    // The inner block closes the file before the load looks at it. The file begins like a real
    // project and is one byte over the limit, so its size is the reason for the refusal.
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.write("<?xml?><VarnettProject>") > 0);
    ASSERT_TRUE(f.resize(kProjectFileLimit + 1));  // sparse: no disk space taken
  }
  const QString fifo = dir + "/pipe.vnp";
  // Opening a pipe for reading normally waits for a writer, and there is none here, so the load
  // has to look at the kind of file before it opens it.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const QString zero = dir + "/zero.vnp";
  // The name is a link, so the load has to judge what it leads to: a device that can be read
  // without end.
  ASSERT_TRUE(QFile::link("/dev/zero", zero));
  struct Case {
    QString file;
    QString message;
  };
  for (const Case& c :
       {Case{huge, MSG_FILE_TOO_LARGE}, Case{fifo, MSG_NOT_REGULAR_FILE}, Case{zero, MSG_NOT_REGULAR_FILE},
        Case{dir, MSG_NOT_REGULAR_FILE}, Case{dir + "/none.vnp", MSG_FILE_NOT_FOUND}}) {
    TSlideShow show;
    show.NewProject();
    show.AddSlide(std::make_unique<TSlide>(), false);
    EXPECT_EQ(show.LoadFromFile(c.file), c.message) << c.file.toStdString();
    EXPECT_EQ(show.CountSlides(), 1);
  }
}

// Saving on a full disk names the cause instead of Qt's "Unknown error", and keeps the old file.
TEST_F(ProjectFileTest, FullDiskSaveNamesTheCause) {
  TSlideShow show;
  show.NewProject();
  const QString path = testenv::TestDir() + "/full.vnp";
  ASSERT_TRUE(show.SaveToFile(path));
  const QByteArray before = testenv::ReadFile(path);
  // The names alone take 200 * 200 characters of two bytes, 80,000 bytes, well above the limit of
  // 16,384 set below.
  for (int i = 0; i < 200; ++i) {
    auto slide = std::make_unique<TSlide>();
    slide->Name = QString(200, QChar(u'n'));
    show.AddSlide(std::move(slide), false);
  }
  bool saved = true;
  {
    // The limit object lives just for the save. The result is kept outside the block, so the
    // checks run after the object is gone.
    fixtures::TFileSizeLimit full(16 << 10);
    ASSERT_TRUE(full.Set());
    saved = show.SaveToFile(path);
  }
  EXPECT_FALSE(saved);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_ERROR_WRITE + "\r\n" + MSG_NO_SPACE_LEFT);
  EXPECT_EQ(testenv::ReadFile(path), before);
  // Nothing else whose name begins with the project's may remain in the folder, such as a
  // half-written temporary file.
  EXPECT_EQ(QDir(testenv::TestDir()).entryList({"full.vnp*"}, QDir::Files), QStringList{"full.vnp"});
}

// A slide's objects are found by name among its children once each, whatever their order and
// however many children it has: out of order, repeated (the first counts) and 20,000 strangers.
TEST_F(ProjectFileTest, SlideObjectsAreFoundByNameAmongManyChildren) {
  QString slide = "<Slide><CountObjects>3</CountObjects>";
  // Both places marked %1 take the same number, so the opening and closing tags match.
  for (int i = 0; i < 20000; ++i) slide += QString("<Extra%1>x</Extra%1>").arg(i);
  slide +=
      "<Object2><Type>4</Type><Text>third</Text></Object2>"
      "<Object0><Type>4</Type><Text>first</Text></Object0>"
      "<Object0><Type>4</Type><Text>repeated</Text></Object0>"
      "<Object1><Type>4</Type><Text>second</Text></Object1></Slide>";
  TSlideShow show;
  show.LoadFromText("<?xml?><VarnettProject><Settings></Settings>" + slide + "</VarnettProject>", QString(),
                    smxFileProject);
  ASSERT_EQ(show.CountSlides(), 1);
  QStringList texts;
  for (const auto& object : show.GetSlide(0)->Objects)
    if (const auto* text = dynamic_cast<const TTextObject*>(object.get())) texts << text->Text;
  // The order follows the index in the name and not the place in the text: Object2 comes first
  // there but ends up last, and the second Object0 is ignored.
  EXPECT_EQ(texts, (QStringList{"first", "second", "third"}));
}

TEST_F(ProjectFileTest, OnlyTheExactObjectNamesCount) {
  // "Object" and the index as the writer writes it: no leading zero, sign, letter case or tail.
  const QString slide =
      "<Slide><CountObjects>2</CountObjects>"
      "<Object01><Type>4</Type><Text>zero one</Text></Object01>"
      "<Object+1><Type>4</Type><Text>plus one</Text></Object+1>"
      "<Object1x><Type>4</Type><Text>tail</Text></Object1x>"
      "<object0><Type>4</Type><Text>lower case</Text></object0>"
      "<Object00><Type>4</Type><Text>zero zero</Text></Object00>"
      "<Object1><Type>4</Type><Text>second</Text></Object1>"
      "<Object><Type>4</Type><Text>no index</Text></Object>"
      "<Object0><Type>4</Type><Text>first</Text></Object0></Slide>";
  TSlideShow show;
  // The reader takes a name such as "Object+1", which strict XML forbids, so the near misses do
  // reach the search for objects.
  show.LoadFromText("<?xml?><VarnettProject>" + slide + "</VarnettProject>", QString(), smxFileProject);
  ASSERT_EQ(show.CountSlides(), 1);
  QStringList texts;
  for (const auto& object : show.GetSlide(0)->Objects)
    if (const auto* text = dynamic_cast<const TTextObject*>(object.get())) texts << text->Text;
  // With a count of 2, just Object0 and Object1 are looked for. Object0 stands last, behind all
  // its lookalikes, so a looser match would put one of their texts into the list.
  EXPECT_EQ(texts, (QStringList{"first", "second"}));
}
