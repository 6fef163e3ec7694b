/*
 * Checks the path from a language file to translated windows: decoding and parsing the ini,
 * cleaning its texts, and writing them into widgets by object name. The parser cases need no
 * setup, while the others use a fixture that resets the global language state around each test and
 * points the program folder at a test directory. Window cases build real widgets first, then
 * install a language text, then translate, because translation reads the installed file at the
 * moment of the call. Several texts contain keys that must have no effect, so the checks also
 * cover what has to stay untouched.
 */
#include "foundation/Localization.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "foundation/Texts.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/PropertyTranslator.h"
#include "platform/widgets/WidgetTranslators.h"
#include "tests/support/TestEnv.h"

// A custom control that publishes its hints as string properties, as the storyboard does.
class LocalizationTestStrip : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Caption2 MEMBER Caption2)
  Q_PROPERTY(QString HintAddFrame MEMBER HintAddFrame)
  Q_PROPERTY(QString HintDuration MEMBER HintDuration)
  Q_PROPERTY(QString HintEffectDuration MEMBER HintEffectDuration)
  Q_PROPERTY(QString HintMusic MEMBER HintMusic)
  Q_PROPERTY(QString HintStarButton MEMBER HintStarButton)
  Q_PROPERTY(QString HintTextButton MEMBER HintTextButton)
  Q_PROPERTY(QString Hint READ Hint)  // read-only: never written

 public:
  using QObject::QObject;
  // The property has no setter and is not a MEMBER, so Qt refuses to write it and the value stays
  // the same whatever the language file holds.
  QString Hint() const { return QStringLiteral("fixed"); }
  // The MEMBER properties above read and write these fields directly through the meta-object, so a
  // test can look at the fields without going through the property system.
  QString Caption2, HintAddFrame, HintDuration, HintEffectDuration, HintMusic, HintStarButton, HintTextButton;
};

namespace {
// Ini texts use a bar for a line break, and the cleaned strings carry it as this pair of
// characters.
const QString kCrLf = QStringLiteral("\r\n");

// Every test starts and ends without a language file and with the program folder in its own
// test folder.
class LocalizationTest : public testing::Test {
 protected:
  // The folder is created before the program folder is redirected to it, so code that asks for the
  // program folder finds Lang already there. The built-in texts are restored first in case an
  // earlier test in this process left a language installed.
  void SetUp() override {
    RestoreBuiltInTexts();
    programFolder = testenv::TestDir() + QStringLiteral("/program");
    QDir().mkpath(programFolder + QStringLiteral("/Lang"));
    FProgramFolder.emplace(programFolder);
  }
  // The installed language is global state; without this reset it would leak into whatever test
  // runs next in the same process.
  void TearDown() override { RestoreBuiltInTexts(); }
  // Installs Text as the current language file (UTF-16LE with a byte-order mark).
  void LoadLanguage(const QString& text) { LanguageIni = TLanguageIni::FromBytes(EncodeUtf16LEWithBom(text)); }

  // Held in an optional because the path is not known until SetUp runs. The redirection lasts as
  // long as the fixture, so it still holds during TearDown.
  std::optional<testenv::ProgramFolderAt> FProgramFolder;
  QString programFolder;
};

// Each line stands for one rule: blanks around keys, values with commas and quotes, a line without
// an equals sign, an indented comment, duplicates that differ in case, an empty value, blanks
// inside section brackets, and a section that is opened twice.
const QString kSample = QStringLiteral(
    "; comment line\r\n"
    "[Captions]\r\n"
    "CAPTION_CLOSE=Закрыть\r\n"
    "  Spaced Key  =   spaced value  \r\n"
    "Commas=a, b, \"quoted\", c:\\path\\n\r\n"
    "a line without an equals sign\r\n"
    "  ; an indented comment=ignored\r\n"
    "Dup=first\r\n"
    "dup=second\r\n"
    "Empty=\r\n"
    "[ Other ]\r\n"
    "Key=other\r\n"
    "[captions]\r\n"
    "DUP=third\r\n"
    "Later=from the repeated section\r\n");

// The language file read in each encoding -------------------------------------------------------

struct EncodingCase {
  // Becomes the suffix of the generated test name, so it may hold just letters, digits and
  // underscores, and must be unique among the cases.
  const char* name;
  QByteArray bytes;
};

class LanguageIniEncoding : public testing::TestWithParam<EncodingCase> {};

// Beyond the decoded text, the list of sections shows the structure: the blanks in [ Other ] are
// dropped, and [captions] joins the first section instead of adding a third.
TEST_P(LanguageIniEncoding, ReadsCyrillicTextAndStructure) {
  const auto ini = TLanguageIni::FromBytes(GetParam().bytes);
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->ReadString(QStringLiteral("Captions"), QStringLiteral("CAPTION_CLOSE"), QString()),
            QStringLiteral("Закрыть"));
  EXPECT_EQ(ini->ReadString(QStringLiteral("Other"), QStringLiteral("Key"), QString()), QStringLiteral("other"));
  EXPECT_EQ(ini->Sections(), (QStringList{QStringLiteral("Captions"), QStringLiteral("Other")}));
}

// The same text goes through four encodings and must read alike. The sample holds nothing but
// ASCII and Cyrillic, so code page 1251 can represent it without loss.
INSTANTIATE_TEST_SUITE_P(Encodings, LanguageIniEncoding,
                         testing::Values(EncodingCase{"Utf16LEWithBom", EncodeUtf16LEWithBom(kSample)},
                                         EncodingCase{"Utf8WithBom", EncodeUtf8WithBom(kSample)},
                                         EncodingCase{"Utf8WithoutBom", kSample.toUtf8()},
                                         EncodingCase{"Windows1251WithoutBom", EncodeCodePage(kSample, 1251)}),
                         [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

TEST(LanguageIni, Windows1251FileIsNotValidUtf8AndStillReadsRight) {
  const QByteArray bytes = EncodeCodePage(kSample, 1251);
  // Makes sure the sample really takes the code page route. The first Cyrillic letter is C7 in
  // 1251, which in UTF-8 would announce a continuation byte, but E0 follows and is not one, so the
  // bytes cannot pass as UTF-8.
  ASSERT_EQ(DetectTextEncoding(bytes), TTextEncoding::Ansi);
  const auto ini = TLanguageIni::FromBytes(bytes);
  EXPECT_EQ(ini->ReadString(QStringLiteral("CAPTIONS"), QStringLiteral("caption_close"), QString()),
            QStringLiteral("Закрыть"));
}

TEST(LanguageIni, FollowsTheFileFormat) {
  const auto ini = TLanguageIni::FromText(kSample);
  const QString caps = QStringLiteral("Captions");
  // Names match ignoring case; blanks around keys and values do not count.
  EXPECT_EQ(ini->ReadString(QStringLiteral("cAPTIONS"), QStringLiteral("spaced key"), QString()),
            QStringLiteral("spaced value"));
  // Values are taken as written: no comma splitting, quotes or escapes.
  EXPECT_EQ(ini->ReadString(caps, QStringLiteral("Commas"), QString()),
            QStringLiteral("a, b, \"quoted\", c:\\path\\n"));
  // The first of duplicate keys wins, also over a repeated section.
  EXPECT_EQ(ini->ReadString(caps, QStringLiteral("DUP"), QString()), QStringLiteral("first"));
  // Keys of the repeated section are added to the first one: DUP loses to the earlier Dup, but
  // Later is new and is found.
  EXPECT_EQ(ini->ReadString(caps, QStringLiteral("Later"), QString()), QStringLiteral("from the repeated section"));
  // Present but empty is not missing.
  EXPECT_TRUE(ini->ValueExists(caps, QStringLiteral("Empty")));
  // The key exists with an empty value, so the caller's default must not be used here.
  // ReadLangString, further down, treats the same situation differently.
  EXPECT_EQ(ini->ReadString(caps, QStringLiteral("Empty"), QStringLiteral("default")), QString());
  // Comments and lines without "=" give no keys.
  EXPECT_EQ(ini->Keys(caps),
            (QStringList{QStringLiteral("CAPTION_CLOSE"), QStringLiteral("Spaced Key"), QStringLiteral("Commas"),
                         QStringLiteral("Dup"), QStringLiteral("Empty"), QStringLiteral("Later")}));
  // The indented semicolon still makes the line a comment, so the text in front of its equals sign
  // is not a key.
  EXPECT_EQ(ini->ReadString(caps, QStringLiteral("; an indented comment"), QStringLiteral("-")), QStringLiteral("-"));
  EXPECT_EQ(ini->ReadString(QStringLiteral("Missing"), QStringLiteral("Key"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_FALSE(ini->SectionExists(QStringLiteral("Missing")));
}

TEST(LanguageIni, AcceptsEveryLineEndAndBrokenInput) {
  // LF, a lone CR and CRLF all end a line. The line with an empty key and the final C without an
  // equals sign are dropped, which leaves A and B as the two keys.
  const auto ini = TLanguageIni::FromText(QStringLiteral("[S]\nA=1\rB=2\r\n=nokey\nC"));
  EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("A"), QString()), QStringLiteral("1"));
  EXPECT_EQ(ini->ReadString(QStringLiteral("S"), QStringLiteral("B"), QString()), QStringLiteral("2"));
  EXPECT_EQ(ini->Keys(QStringLiteral("S")).size(), 2);
  // After the byte order mark comes half of a UTF-16 unit. The result is still an ini object, not
  // null.
  EXPECT_TRUE(TLanguageIni::FromBytes(QByteArray("\xff\xfe\x00", 3)));  // odd UTF-16: no crash
  // A file that does not exist gives null, which lets callers tell it from an empty file.
  EXPECT_EQ(TLanguageIni::FromFile(testenv::TestDir() + QStringLiteral("/none.ini")), nullptr);
}

// Loading a language file -------------------------------------------------------------------

TEST_F(LocalizationTest, LanguageFileNamesByNumber) {
  // The position in this list is the language number, so the order matters as much as the names.
  // Numbers outside 0 to 7 fall back to English.
  const QStringList names{QStringLiteral("English.ini"), QStringLiteral("French.ini"), QStringLiteral("German.ini"),
                          QStringLiteral("Italian.ini"), QStringLiteral("Polish.ini"), QStringLiteral("Russian.ini"),
                          QStringLiteral("Spanish.ini"), QStringLiteral("Czech.ini")};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(LanguageFileTitle(i), names[i]);
  EXPECT_EQ(LanguageFileTitle(8), QStringLiteral("English.ini"));
  EXPECT_EQ(LanguageFileTitle(-1), QStringLiteral("English.ini"));
  EXPECT_EQ(LanguageFilePath(2), programFolder + QStringLiteral("/Lang/German.ini"));
}

TEST_F(LocalizationTest, MissingFileGivesNoIniAndEmptyName) {
  // The name starts non-empty to show that a failed load clears it, so no old path is left next to
  // a null ini.
  QString name = QStringLiteral("old");
  EXPECT_EQ(LoadLanguageFile(1, name), nullptr);
  EXPECT_TRUE(name.isEmpty());
}

TEST_F(LocalizationTest, PresentFileIsLoadedWithItsPath) {
  // This path is relative to the test folder and lands in the Lang directory that SetUp created
  // under the redirected program folder.
  testenv::WriteFile(QStringLiteral("program/Lang/French.ini"),
                     EncodeUtf16LEWithBom(QStringLiteral("[Captions]\r\nCAPTION_CLOSE=Fermer\r\n")));
  QString name;
  const auto ini = LoadLanguageFile(1, name);
  ASSERT_TRUE(ini);
  EXPECT_EQ(name, programFolder + QStringLiteral("/Lang/French.ini"));
  EXPECT_EQ(ini->ReadString(QStringLiteral("Captions"), QStringLiteral("CAPTION_CLOSE"), QString()),
            QStringLiteral("Fermer"));
}

// ReadLangString and CleanLangText -------------------------------------------------------------

TEST_F(LocalizationTest, ReadLangStringWithoutFileReturnsDefaultUnchanged) {
  EXPECT_EQ(ReadLangString(QStringLiteral("Captions"), QStringLiteral("X"), QStringLiteral("  a|b  ")),
            QStringLiteral("  a|b  "));
}

TEST_F(LocalizationTest, ReadLangStringBarsTrimAndDefaults) {
  LoadLanguage(
      QStringLiteral("[S]\r\nOne=first|second\r\nTwo=first||second\r\nEnd=text|\r\nEmpty=\r\nBar=|\r\n"
                     "Phrase=Varnett Slideshow Studio\r\n"));
  const QString s = QStringLiteral("S");
  EXPECT_EQ(ReadLangString(s, QStringLiteral("one"), {}), QStringLiteral("first") + kCrLf + QStringLiteral("second"));
  EXPECT_EQ(ReadLangString(s, QStringLiteral("Two"), {}),
            QStringLiteral("first") + kCrLf + kCrLf + QStringLiteral("second"));
  // Bars become line breaks before the trim, so the break at the end counts as blank and
  // disappears.
  EXPECT_EQ(ReadLangString(s, QStringLiteral("End"), {}), QStringLiteral("text"));  // the break is trimmed
  EXPECT_EQ(ReadLangString(s, QStringLiteral("Empty"), QStringLiteral("  dflt ")), QStringLiteral("dflt"));
  // The value is a lone bar, which turns into a break and is trimmed to nothing. An empty result
  // selects the default, which is itself trimmed.
  EXPECT_EQ(ReadLangString(s, QStringLiteral("Bar"), QStringLiteral(" dflt")), QStringLiteral("dflt"));
  EXPECT_EQ(ReadLangString(s, QStringLiteral("Missing"), QStringLiteral("  a|b ")),
            QStringLiteral("a") + kCrLf + QStringLiteral("b"));
  // A default made of blanks is trimmed as well, so the last resort is an empty string and not the
  // three spaces.
  EXPECT_EQ(ReadLangString(s, QStringLiteral("Missing"), QStringLiteral("   ")), QString());
  // The phrase is left to the callers (the text table puts the product name in).
  EXPECT_EQ(ReadLangString(s, QStringLiteral("Phrase"), {}), ProductPhrase);
}

// Unlike ReadLangString, this trims first and then replaces bars, and a double bar counts as one
// break.
TEST(CleanLangText, BarsTrimmingAndProductPhrase) {
  EXPECT_EQ(CleanLangText(QStringLiteral("first|second")), QStringLiteral("first") + kCrLf + QStringLiteral("second"));
  EXPECT_EQ(CleanLangText(QStringLiteral("first||second")), QStringLiteral("first") + kCrLf + QStringLiteral("second"));
  // The pair is replaced first and the remaining bar after it, so three bars give two line breaks
  // rather than three.
  EXPECT_EQ(CleanLangText(QStringLiteral("a|||b")), QStringLiteral("a") + kCrLf + kCrLf + QStringLiteral("b"));
  // The blanks behind the bar are trimmed while it is still a bar, so the break it becomes stays
  // at the end of the text.
  EXPECT_EQ(CleanLangText(QStringLiteral("  ends with a bar|  ")), QStringLiteral("ends with a bar") + kCrLf);
  EXPECT_EQ(CleanLangText(QStringLiteral("\t Welcome to Varnett Slideshow Studio! Varnett Slideshow Studio.")),
            QStringLiteral("Welcome to Quillory! Quillory."));
  // Control characters count as blanks when trimming, so nothing is left of this text.
  EXPECT_EQ(CleanLangText(QStringLiteral(" \x01 ")), QString());
}

// Translating a window of real widgets ---------------------------------------------------------

struct TestForm {
  // Held by value and the owner of the controls below, which are plain pointers into its object
  // tree and go away together with it.
  QWidget form;
  QLabel* label;
  QPushButton* button;
  QLineEdit* edit;
  QComboBox* combo;
  QListWidget* list;
  QPlainTextEdit* memo;
  QTabWidget* tabs;
  QWidget* page1;
  QGroupBox* group;
  QAction* action;
  QMenu* menu;
  QAction* menuItem;
  QTreeWidget* tree;

  // Builds one control of each kind that the translator handles, each with an object name, since
  // that name is the middle part of its key in the language file. The Russian starting texts make
  // an untouched control easy to tell from a translated one.
  TestForm() {
    form.setObjectName(QStringLiteral("TestForm"));
    form.setWindowTitle(QStringLiteral("Окно"));
    auto* layout = new QVBoxLayout(&form);
    group = new QGroupBox(QStringLiteral("Группа"), &form);
    group->setObjectName(QStringLiteral("GroupBox1"));
    layout->addWidget(group);
    auto* inner = new QVBoxLayout(group);
    label = new QLabel(QStringLiteral("Метка"), group);  // nested: still owned by the form
    label->setObjectName(QStringLiteral("Label1"));
    inner->addWidget(label);
    button = new QPushButton(QStringLiteral("Кнопка"), &form);
    button->setObjectName(QStringLiteral("Button1"));
    layout->addWidget(button);
    edit = new QLineEdit(QStringLiteral("typed"), &form);
    edit->setObjectName(QStringLiteral("Edit1"));
    layout->addWidget(edit);
    combo = new QComboBox(&form);
    combo->setObjectName(QStringLiteral("ComboBox1"));
    combo->addItems({QStringLiteral("один"), QStringLiteral("два"), QStringLiteral("три")});
    layout->addWidget(combo);
    list = new QListWidget(&form);
    list->setObjectName(QStringLiteral("ListBox1"));
    list->addItems({QStringLiteral("первый"), QStringLiteral("второй")});
    layout->addWidget(list);
    memo = new QPlainTextEdit(QStringLiteral("строка 0\nстрока 1\nстрока 2"), &form);
    memo->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(memo);
    tabs = new QTabWidget(&form);
    tabs->setObjectName(QStringLiteral("PageControl1"));
    // Created without a parent; addTab moves it under the tab widget, which then owns it. The
    // caption belongs to the tab bar and not to the page, although the key names the page.
    page1 = new QWidget;
    page1->setObjectName(QStringLiteral("TabSheet1"));
    tabs->addTab(page1, QStringLiteral("Вкладка"));
    layout->addWidget(tabs);
    action = new QAction(QStringLiteral("Действие"), &form);
    action->setObjectName(QStringLiteral("Action1"));
    menu = new QMenu(QStringLiteral("Файл"), &form);
    menu->setObjectName(QStringLiteral("FileMenu"));
    // The action is a child of the menu and not of the form, so the translator has to go through
    // the menu to find it by name.
    menuItem = menu->addAction(QStringLiteral("Открыть"));
    menuItem->setObjectName(QStringLiteral("ItemOpen"));
    tree = new QTreeWidget(&form);
    tree->setObjectName(QStringLiteral("List"));
    tree->setHeaderLabels({QStringLiteral("Имя"), QStringLiteral("Расположение")});
    layout->addWidget(tree);
  }
};

class TranslateFormTest : public LocalizationTest {
 protected:
  // The base setup runs first, then the handlers that know widget properties are registered.
  // Without them, property names such as Caption or Hint would have no meaning for a Qt widget.
  // This can run repeatedly in one process.
  void SetUp() override {
    LocalizationTest::SetUp();
    InstallWidgetTranslators();
  }
};

// Keys have the form window, component, property; the window's own caption leaves out the
// component. Among them are keys that must do nothing: properties the control lacks, indexes past
// the end, an empty item, and a component that does not exist.
const QString kFormSection = QStringLiteral(
    "[TestForm]\r\n"
    "TestForm.Caption=Window | with a bar\r\n"
    "TestForm.Label1.Caption=Label||two lines\r\n"
    "TestForm.Label1.Hint=Label hint\r\n"
    "TestForm.Label1.CommandLinkHint=not a label property\r\n"
    "TestForm.Label1.HintAddFrame=not a label property either\r\n"
    "TestForm.Button1.Caption=Button\r\n"
    "TestForm.Button1.Hint=Press Varnett Slideshow Studio\r\n"
    "TestForm.Edit1.Caption=must not replace what was typed\r\n"
    "TestForm.Edit1.TextHint=Enter a name\r\n"
    "TestForm.ComboBox1.items[0]=one\r\n"
    "TestForm.ComboBox1.Items[2]=three\r\n"
    "TestForm.ComboBox1.items[1]=\r\n"
    "TestForm.ComboBox1.items[3]=never added\r\n"
    "TestForm.ListBox1.items[1]=second\r\n"
    "TestForm.Memo1.lines[0]=line zero\r\n"
    "TestForm.Memo1.lines[5]=no line five\r\n"
    "TestForm.TabSheet1.Caption=Tab\r\n"
    "TestForm.GroupBox1.Caption=Group\r\n"
    "TestForm.Action1.Caption=Action\r\n"
    "TestForm.FileMenu.Caption=File\r\n"
    "TestForm.ItemOpen.Caption=Open\r\n"
    "TestForm.ItemOpen.Hint=Open a project\r\n"
    "TestForm.Missing.Caption=no such component\r\n");

TEST_F(TranslateFormTest, SetsTextsByComponentName) {
  // The widgets are built before the language is loaded, so they start with their design texts and
  // any change comes from TranslateForm.
  TestForm f;
  LoadLanguage(kFormSection);
  TranslateForm(&f.form, QString());

  EXPECT_EQ(f.form.windowTitle(), QStringLiteral("Window | with a bar"));  // the caption as written
  // The double bar became one break, and the label holds it as a plain newline, not as the CR LF
  // pair of the cleaned string.
  EXPECT_EQ(f.label->text(), QStringLiteral("Label\ntwo lines"));
  EXPECT_EQ(f.label->toolTip(), QStringLiteral("Label hint"));
  EXPECT_EQ(f.button->text(), QStringLiteral("Button"));
  EXPECT_EQ(f.button->toolTip(), QStringLiteral("Press Quillory"));
  // An edit field's text is what the user typed, so its Caption key is ignored; TextHint goes to
  // the placeholder instead.
  EXPECT_EQ(f.edit->text(), QStringLiteral("typed"));
  EXPECT_EQ(f.edit->placeholderText(), QStringLiteral("Enter a name"));
  // The key names TabSheet1, but the text has to be written on the tab widget at that page's
  // index.
  EXPECT_EQ(f.tabs->tabText(0), QStringLiteral("Tab"));
  EXPECT_EQ(f.group->title(), QStringLiteral("Group"));
  EXPECT_EQ(f.action->text(), QStringLiteral("Action"));
  EXPECT_EQ(f.menu->title(), QStringLiteral("File"));
  EXPECT_EQ(f.menuItem->text(), QStringLiteral("Open"));
  EXPECT_EQ(f.menuItem->toolTip(), QStringLiteral("Open a project"));
}

TEST_F(TranslateFormTest, PropertyTheComponentLacksIsIgnored) {
  TestForm f;
  LoadLanguage(kFormSection);
  TranslateForm(&f.form, QString());
  EXPECT_FALSE(f.label->property("CommandLinkHint").isValid());
  EXPECT_FALSE(f.label->property("HintAddFrame").isValid());
  // Setting an undeclared property on a QObject quietly creates a dynamic one. The list must be
  // empty, which shows that the translator checks that the property exists before writing it.
  EXPECT_TRUE(f.label->dynamicPropertyNames().isEmpty());
  // Both refusals are reported as false: a property the label does not have, and a null object.
  EXPECT_FALSE(SetStringProperty(f.label, QStringLiteral("HintMusic"), QStringLiteral("x")));
  EXPECT_FALSE(SetStringProperty(nullptr, QStringLiteral("Caption"), QStringLiteral("x")));
}

TEST_F(TranslateFormTest, ReplacesOnlyExistingLinesAndItems) {
  TestForm f;
  LoadLanguage(kFormSection);
  TranslateForm(&f.form, QString());
  // The key for items[3] must not make the list longer: the index is looked up among the existing
  // items, and nothing is appended. Property names match in either case, as Items[2] shows.
  ASSERT_EQ(f.combo->count(), 3);
  EXPECT_EQ(f.combo->itemText(0), QStringLiteral("one"));
  EXPECT_EQ(f.combo->itemText(1), QStringLiteral("два"));  // empty translation keeps the item
  EXPECT_EQ(f.combo->itemText(2), QStringLiteral("three"));
  ASSERT_EQ(f.list->count(), 2);
  EXPECT_EQ(f.list->item(0)->text(), QStringLiteral("первый"));
  EXPECT_EQ(f.list->item(1)->text(), QStringLiteral("second"));
  EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("line zero\nстрока 1\nстрока 2"));
}

TEST_F(TranslateFormTest, EmptyMemoTranslationEmptiesTheLine) {
  TestForm f;
  LoadLanguage(QStringLiteral("[TestForm]\r\nTestForm.Memo1.lines[1]=\r\nTestForm.Button1.Caption=\r\n"));
  TranslateForm(&f.form, QString());
  // Memo lines differ from combo box items and captions here: an empty value is written, so the
  // line stays in place but loses its text, and the lines after it keep their index.
  EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("строка 0\n\nстрока 2"));
  EXPECT_EQ(f.button->text(), QStringLiteral("Кнопка"));  // an empty value keeps the caption
}

TEST_F(TranslateFormTest, ComponentTextEndingWithBarEndsWithLineBreak) {
  TestForm f;
  // Component texts are trimmed before the bar is replaced, so the final break survives. The same
  // value read through ReadLangString would lose it.
  LoadLanguage(QStringLiteral("[TestForm]\r\nTestForm.Label1.Caption=Caption|\r\n"));
  TranslateForm(&f.form, QString());
  EXPECT_EQ(f.label->text(), QStringLiteral("Caption\n"));
}

TEST_F(TranslateFormTest, NothingHappensWithoutFileOrName) {
  TestForm f;
  TranslateForm(&f.form, QString());  // no language file
  EXPECT_EQ(f.label->text(), QStringLiteral("Метка"));

  // This file has an empty section and keys that begin with a dot, exactly what an empty object
  // name would build. A window without a name must be skipped instead of matching them.
  LoadLanguage(QStringLiteral("[]\r\n.Caption=x\r\n.Label1.Caption=x\r\n"));
  f.form.setObjectName(QString());
  TranslateForm(&f.form, QString());
  EXPECT_EQ(f.form.windowTitle(), QStringLiteral("Окно"));
  EXPECT_EQ(f.label->text(), QStringLiteral("Метка"));
  // A null window must be accepted without a crash, even while a language file is loaded.
  TranslateForm(nullptr, QStringLiteral("Any"));
}

TEST_F(TranslateFormTest, VersionSectionUsesKeysOfTheWindowsName) {
  QWidget settings;
  settings.setObjectName(QStringLiteral("SettingsForm"));
  auto* button = new QPushButton(QStringLiteral("Стандартные"), &settings);
  button->setObjectName(QStringLiteral("Button1"));
  LoadLanguage(
      QStringLiteral("[SettingsForm]\r\nSettingsForm.Caption=Project settings\r\n"
                     "[VERSION425]\r\nSettingsForm.Button1.Caption=Defaults\r\n"));
  // The section argument replaces the section name, while the keys inside still start with the
  // window's object name. The title stays empty because the window's own section is read just when
  // the argument is empty.
  TranslateForm(&settings, QStringLiteral("VERSION425"));
  EXPECT_EQ(button->text(), QStringLiteral("Defaults"));
  EXPECT_EQ(settings.windowTitle(), QString());  // the own section was not applied
  TranslateForm(&settings, QString());
  EXPECT_EQ(settings.windowTitle(), QStringLiteral("Project settings"));
}

TEST_F(TranslateFormTest, FramesAndOtherWindowsKeepTheirOwnComponents) {
  TestForm f;
  auto* frame = new QWidget(&f.form);
  frame->setObjectName(QStringLiteral("FrameStart"));
  // Marks the frame as the owner of the controls inside it. Translating the form then stops here,
  // so Label2 is not found under the form's name.
  frame->setProperty(kComponentOwnerProperty, true);
  auto* frameLabel = new QLabel(QStringLiteral("Рамка"), frame);
  frameLabel->setObjectName(QStringLiteral("Label2"));
  // The dialog flag makes this child a window of its own, which also bounds the search: its label
  // is left alone by the form's keys.
  auto* dialog = new QWidget(&f.form, Qt::Dialog);
  dialog->setObjectName(QStringLiteral("Dialog"));
  auto* dialogLabel = new QLabel(QStringLiteral("Диалог"), dialog);
  dialogLabel->setObjectName(QStringLiteral("Label3"));

  LoadLanguage(
      QStringLiteral("[TestForm]\r\nTestForm.Label2.Caption=x\r\nTestForm.Label3.Caption=y\r\n"
                     "TestForm.Dialog.Caption=Dialog title\r\n"
                     "[VERSION425]\r\nFrameStart.Label2.Caption=Frame label\r\n"));
  TranslateForm(&f.form, QString());
  EXPECT_EQ(frameLabel->text(), QStringLiteral("Рамка"));
  EXPECT_EQ(dialogLabel->text(), QStringLiteral("Диалог"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Dialog title"));  // the owned window itself is a component
  // The frame is translated in a separate call, with its own object name in front of the key.
  TranslateForm(frame, QStringLiteral("VERSION425"));
  EXPECT_EQ(frameLabel->text(), QStringLiteral("Frame label"));
}

TEST_F(TranslateFormTest, TreeColumnsAreAList) {
  TestForm f;
  ASSERT_EQ(StringListCount(f.tree, QStringLiteral("Columns")), 2);
  EXPECT_TRUE(SetStringListItem(f.tree, QStringLiteral("Columns"), 1, QStringLiteral("Location")));
  // Index 2 is one past the last of the two columns: the call reports false and adds no column.
  EXPECT_FALSE(SetStringListItem(f.tree, QStringLiteral("Columns"), 2, QStringLiteral("none")));
  EXPECT_EQ(f.tree->headerItem()->text(1), QStringLiteral("Location"));
  EXPECT_EQ(StringListItem(f.tree, QStringLiteral("Columns"), 1), QStringLiteral("Location"));
  EXPECT_EQ(StringListItem(f.tree, QStringLiteral("Columns"), 0), f.tree->headerItem()->text(0));
  EXPECT_EQ(StringListItem(f.tree, QStringLiteral("Columns"), 2), QString());  // out of range
  EXPECT_EQ(StringListItem(f.tree, QStringLiteral("Columns"), -1), QString());
  // A count of -1 says that the component has no such list at all, which differs from a list with
  // 0 entries.
  EXPECT_EQ(StringListCount(f.label, QStringLiteral("Items")), -1);
  EXPECT_EQ(StringListItem(f.label, QStringLiteral("Items"), 0), QString());
}

TEST_F(TranslateFormTest, CustomControlsGetTheirPublishedStringProperties) {
  QWidget form;
  form.setObjectName(QStringLiteral("MainForm"));
  // The strip is no widget, just a QObject with declared string properties, so its texts have to
  // arrive through the meta-object.
  auto* strip = new LocalizationTestStrip(&form);
  strip->setObjectName(QStringLiteral("StoryBoard"));
  auto* link = new QCommandLinkButton(QStringLiteral("Мастер"), QStringLiteral("описание"), &form);
  link->setObjectName(QStringLiteral("ButtonWizard"));
  LoadLanguage(
      QStringLiteral("[MainForm]\r\n"
                     "MainForm.StoryBoard.Caption2=second caption\r\n"
                     "MainForm.StoryBoard.HintAddFrame=Add a slide\r\n"
                     "MainForm.StoryBoard.HintDuration=Slide duration\r\n"
                     "MainForm.StoryBoard.HintEffectDuration=Transition duration\r\n"
                     "MainForm.StoryBoard.HintMusic=Music|track\r\n"
                     "MainForm.StoryBoard.HintStarButton=Effects\r\n"
                     "MainForm.StoryBoard.HintTextButton=Captions\r\n"
                     "MainForm.StoryBoard.Hint=not writable\r\n"
                     "MainForm.ButtonWizard.Caption=Wizard\r\n"
                     "MainForm.ButtonWizard.CommandLinkHint=Make a show step by step\r\n"));
  TranslateForm(&form, QString());
  EXPECT_EQ(strip->Caption2, QStringLiteral("second caption"));
  EXPECT_EQ(strip->HintAddFrame, QStringLiteral("Add a slide"));
  EXPECT_EQ(strip->HintDuration, QStringLiteral("Slide duration"));
  EXPECT_EQ(strip->HintEffectDuration, QStringLiteral("Transition duration"));
  // A plain string property receives the cleaned text as it is, so the break remains CR LF here,
  // whereas the label above shows a plain newline.
  EXPECT_EQ(strip->HintMusic, QStringLiteral("Music") + kCrLf + QStringLiteral("track"));
  EXPECT_EQ(strip->HintStarButton, QStringLiteral("Effects"));
  EXPECT_EQ(strip->HintTextButton, QStringLiteral("Captions"));
  EXPECT_EQ(strip->Hint(), QStringLiteral("fixed"));
  EXPECT_EQ(link->text(), QStringLiteral("Wizard"));
  // For this button the hint is the description line below the caption. The same key is ignored on
  // a label, which has no such property.
  EXPECT_EQ(link->description(), QStringLiteral("Make a show step by step"));
}

// Sections of each window ----------------------------------------------------------------------

TEST(FormLanguageSections, TableOfWindows) {
  // The lists give the order in which sections are applied. An empty string stands for the
  // window's own section, the meaning it also has as an argument to TranslateForm.
  const QString v300 = QStringLiteral("VERSION300"), v425 = QStringLiteral("VERSION425"),
                v515 = QStringLiteral("VERSION515");
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TMainForm")), (QStringList{QString(), v300, v425, v515}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TSettingsForm")), (QStringList{QString(), v300, v425, v515}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TEditSlideForm")), (QStringList{QString(), v300, v425, v515}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TAboutForm")), (QStringList{QString()}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TFormFaceZoom")), (QStringList{QString(), v515}));
  // Without the empty entry the window's own section is not read at all, so its texts come from
  // the version sections alone.
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TFormWizardNull")), (QStringList{v300, v425, v515}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TFormCutMusic")), (QStringList{v300, v425}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TFormView")), (QStringList{v300}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TMessageForm")), (QStringList{v425}));
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TFrameStart")), (QStringList{v425, v515}));
  // A class that is not in the table gets no sections, so it has nothing to translate.
  EXPECT_TRUE(LanguageSectionsOf(QStringLiteral("TUnknown")).isEmpty());
  EXPECT_EQ(LanguageSectionsOf(QStringLiteral("TFormSaveTemplate")), (QStringList{QString(), v300, v425, v515}));
  // Adding or removing a window changes this count, which points out that the expectations above
  // need to follow.
  EXPECT_EQ(FormLanguageSectionsTable().size(), 18u);
}

TEST_F(TranslateFormTest, LocalizeFormAppliesSectionsInOrder) {
  QWidget editor;
  editor.setObjectName(QStringLiteral("EditSlideForm"));
  auto* a = new QLabel(&editor);
  a->setObjectName(QStringLiteral("A"));
  auto* b = new QLabel(&editor);
  b->setObjectName(QStringLiteral("B"));
  LoadLanguage(
      QStringLiteral("[EditSlideForm]\r\nEditSlideForm.A.Caption=own\r\nEditSlideForm.B.Caption=own\r\n"
                     "[VERSION300]\r\nEditSlideForm.A.Caption=300\r\n"
                     "[VERSION515]\r\nEditSlideForm.A.Caption=515\r\n"));
  // Sections are applied in turn and the later one wins: A goes from own to 300 and ends at 515,
  // and the absent VERSION425 changes nothing. B appears in the first section alone and keeps that
  // text.
  LocalizeForm(&editor, QStringLiteral("TEditSlideForm"));
  EXPECT_EQ(a->text(), QStringLiteral("515"));
  EXPECT_EQ(b->text(), QStringLiteral("own"));

  // A second window with the same object name but another class shows that the class picks the
  // sections. The own text for B is not applied, because [EditSlideForm] is not in this class's
  // list, so the label stays empty.
  QWidget wizard;
  wizard.setObjectName(QStringLiteral("EditSlideForm"));  // same keys, but only version sections
  auto* c = new QLabel(&wizard);
  c->setObjectName(QStringLiteral("B"));
  LocalizeForm(&wizard, QStringLiteral("TFormWizard"));
  EXPECT_EQ(c->text(), QString());
}

}  // namespace

#include "LocalizationTest.moc"

TEST_F(TranslateFormTest, MenuItemKeepsTheKeyItShowsAfterATab) {
  QWidget form;
  form.setObjectName(QStringLiteral("MainForm"));
  QMenu menu(&form);
  // A menu text may carry the key it shows after a tab. If the translation has no tab, the part
  // from the design text is kept, so Add becomes Add with Ins behind it; a translation that names
  // its own key replaces the old one.
  struct TCase {
    const char* Name;
    QString Design, Translation, Expected;
  } cases[] = {
      {"ItemShown", QStringLiteral("Добавить\tIns"), QStringLiteral("Add"), QStringLiteral("Add\tIns")},
      {"ItemOwnKey", QStringLiteral("Добавить\tIns"), QStringLiteral("Add\tShift+Ins"),
       QStringLiteral("Add\tShift+Ins")},
      {"ItemPlain", QStringLiteral("Удалить"), QStringLiteral("Delete"), QStringLiteral("Delete")},
  };
  QString ini = QStringLiteral("[MainForm]\r\n");
  // Filled in the same order as the cases, so one index serves both in the final check.
  std::vector<QAction*> actions;
  for (const TCase& c : cases) {
    QAction* a = menu.addAction(c.Design);
    a->setObjectName(QString::fromLatin1(c.Name));
    actions.push_back(a);
    // Both arguments are inserted in one step, so a percent sign in a translation would not be
    // taken as another placeholder.
    ini += QStringLiteral("MainForm.%1.Caption=%2\r\n").arg(QString::fromLatin1(c.Name), c.Translation);
  }
  // The whole section is installed at once after the menu is complete, and a single TranslateForm
  // call then has to reach each action through the menu.
  LoadLanguage(ini);
  TranslateForm(&form, QString());
  for (size_t i = 0; i < actions.size(); ++i) EXPECT_EQ(actions[i]->text(), cases[i].Expected) << cases[i].Name;
}
