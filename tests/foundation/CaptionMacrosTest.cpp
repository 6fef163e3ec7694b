/*
 * Checks how "[&name]" placeholders in a slide's caption are replaced by facts about the slide,
 * the path of its photo and its picture parameters. Names work in Latin and Cyrillic, and letter
 * case doesn't matter. The lists of known names are globals filled from the loaded texts, so the
 * fixture restores the texts and then fills the lists before each test. Macro looks up one bare
 * name, while Expand runs a whole text through the placeholder parser. An unknown name, or one
 * whose data is missing, gives a single blank, but EXIF text that is present and empty gives an
 * empty string.
 */
#include "foundation/CaptionMacros.h"

#include <gtest/gtest.h>

#include "foundation/Texts.h"
#include "platform/core/TextCodec.h"

namespace {

class CaptionMacrosTest : public testing::Test {
 protected:
  void SetUp() override {
    // This order matters: restoring the built-in texts also empties the macro lists, so
    // InitCaptionMacros has to come second or every name would be unknown.
    RestoreBuiltInTexts();
    InitCaptionMacros();
  }
  void TearDown() override {
    RestoreBuiltInTexts();
    // The code page is global too. One test switches it to 1252, and if that stayed, the
    // description bytes of PhotoWithExif would decode to the wrong letters in later tests.
    SetAnsiCodePage(1251);
  }
  // The third of ten slides, named "Пляж", from a photo stored on Windows.
  QString Expand(const QString& text, const TIOParamsVals* params = nullptr) {
    // The slide index counts from zero, so 2 shows as 3 in the text, while the count 10 is shown
    // as it is.
    return ExpandCaptionText(text, 2, 10, QStringLiteral("Пляж"), QStringLiteral("C:\\Photos\\beach.day.jpg"), params);
  }
  QString Macro(const QString& name, const TIOParamsVals* params = nullptr) {
    // Same picture as in Expand but with forward slashes, so between them the helpers cover both
    // kinds of path separator.
    return ExpandCaptionMacro(name, 2, 10, QStringLiteral("Пляж"), QStringLiteral("/home/u/Photos/beach.day.jpg"),
                              params);
  }
  static TIOParamsVals PhotoWithExif() {
    TIOParamsVals p;
    p.OriginalWidth = 4000;
    p.OriginalHeight = 3000;
    p.Width = 1000;  // delivered smaller: the stored size counts
    p.Height = 750;
    p.EXIF_HasEXIFData = true;
    p.EXIF_DateTime = "2019:07:14 18:05:33";
    p.EXIF_UserComment = QStringLiteral("Закат — sunset");
    // Unlike the user comment, which is already a QString, the description is held as raw bytes
    // and is decoded only when expanded.
    p.EXIF_ImageDescription = EncodeCodePage(QStringLiteral("Описание снимка"), 1251);
    return p;
  }
};

TEST_F(CaptionMacrosTest, NamesAndCaptions) {
  // 11 Latin names come first, then 10 Cyrillic ones. FileNameExt has no Cyrillic twin, so the
  // distance between twins isn't constant: FileName is at 4 and its twin at 15, but SizeImage is
  // at 6 and its twin at 16.
  ASSERT_EQ(MacroNames.size(), 21);
  EXPECT_EQ(MacroNames.mid(0, 11),
            (QStringList{QStringLiteral("SlideNum"), QStringLiteral("SlideCount"), QStringLiteral("NameSlide"),
                         QStringLiteral("FilePath"), QStringLiteral("FileName"), QStringLiteral("FileNameExt"),
                         QStringLiteral("SizeImage"), QStringLiteral("exif-Time"), QStringLiteral("exif-Date"),
                         QStringLiteral("exif-Comment"), QStringLiteral("exif-Descript")}));
  EXPECT_EQ(MacroNames.mid(11),
            (QStringList{QStringLiteral("НомерСлайда"), QStringLiteral("КолвоСлайдов"), QStringLiteral("ИмяСлайда"),
                         QStringLiteral("ПутьКФайлу"), QStringLiteral("ИмяФайла"), QStringLiteral("РазмерКартинки"),
                         QStringLiteral("exif-ВремяСнимка"), QStringLiteral("exif-ДатаСнимка"),
                         QStringLiteral("exif-Комментарий"), QStringLiteral("exif-Описание")}));
  // One caption for each Latin name, in the same order: index 5 describes FileNameExt and index 6
  // SizeImage.
  ASSERT_EQ(MacroCaptions.size(), 11);
  EXPECT_EQ(MacroCaptions[0], QStringLiteral("Номер слайда"));
  EXPECT_EQ(MacroCaptions[5], QStringLiteral("Имя файла картинки без расширения"));
  EXPECT_EQ(MacroCaptions[6], QStringLiteral("Размер картинки в пикселях"));
  EXPECT_EQ(MacroCaptions[10], QStringLiteral("Описание снимка (данные из Exif)"));
  InitCaptionMacros();  // refilled, not appended
  EXPECT_EQ(MacroNames.size(), 21);
  EXPECT_EQ(MacroCaptions.size(), 11);
}

TEST_F(CaptionMacrosTest, ListsAreEmptyBeforeTheFirstLoad) {
  // SetUp has already filled the lists, so this call brings back the state before
  // InitCaptionMacros, in which even SlideNum is unknown.
  RestoreBuiltInTexts();
  EXPECT_TRUE(MacroNames.isEmpty());
  EXPECT_TRUE(MacroCaptions.isEmpty());
  EXPECT_EQ(Macro(QStringLiteral("SlideNum")), QStringLiteral(" "));
}

TEST_F(CaptionMacrosTest, SlideFactsByLatinAndCyrillicNames) {
  EXPECT_EQ(Expand(CAPTION_SLIDE_NUM + QStringLiteral("[&SlideNum]")), QStringLiteral("Слайд №3"));
  EXPECT_EQ(Expand(QStringLiteral("[&slidecount]")), QStringLiteral("10"));
  EXPECT_EQ(Expand(QStringLiteral("[&КолвоСлайдов]")), QStringLiteral("10"));
  // Ignoring case has to work for Cyrillic letters as well, which an ASCII-only comparison would
  // miss.
  EXPECT_EQ(Expand(QStringLiteral("[&номерслайда] из [&SLIDECOUNT]")), QStringLiteral("3 из 10"));
  EXPECT_EQ(Expand(QStringLiteral("[&NameSlide]/[&ИмяСлайда]")), QStringLiteral("Пляж/Пляж"));
  EXPECT_EQ(Expand(QStringLiteral("[&FilePath]")), QStringLiteral("C:\\Photos\\beach.day.jpg"));
  EXPECT_EQ(Expand(QStringLiteral("[&ПутьКФайлу]")), QStringLiteral("C:\\Photos\\beach.day.jpg"));
  EXPECT_EQ(Expand(QStringLiteral("[&FileName]")), QStringLiteral("beach.day.jpg"));
  EXPECT_EQ(Expand(QStringLiteral("[&ИмяФайла]")), QStringLiteral("beach.day.jpg"));
  // FileNameExt is the name without its extension. Only the part from the last dot goes, so
  // "beach.day.jpg" keeps "beach.day".
  EXPECT_EQ(Expand(QStringLiteral("[&FileNameExt]")), QStringLiteral("beach.day"));
  EXPECT_EQ(Macro(QStringLiteral("FileName")), QStringLiteral("beach.day.jpg"));
  EXPECT_EQ(ExpandCaptionMacro(QStringLiteral("FileNameExt"), 0, 1, {}, QStringLiteral("/p/README"), nullptr),
            QStringLiteral("README"));
  // The only dot is in the folder name. Cutting the whole path at its last dot would lose the file
  // name, so the dot must be looked for after the last separator.
  EXPECT_EQ(ExpandCaptionMacro(QStringLiteral("FileNameExt"), 0, 1, {}, QStringLiteral("/p.d/README"), nullptr),
            QStringLiteral("README"));
}

TEST_F(CaptionMacrosTest, PictureWithExifData) {
  const TIOParamsVals p = PhotoWithExif();
  EXPECT_EQ(Macro(QStringLiteral("SizeImage"), &p), QStringLiteral("4000 x 3000"));
  EXPECT_EQ(Macro(QStringLiteral("РазмерКартинки"), &p), QStringLiteral("4000 x 3000"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Date"), &p), QStringLiteral("2019:07:14"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Time"), &p), QStringLiteral("18:05:33"));
  EXPECT_EQ(Macro(QStringLiteral("EXIF-ДАТАСНИМКА"), &p), QStringLiteral("2019:07:14"));
  EXPECT_EQ(Macro(QStringLiteral("exif-ВремяСнимка"), &p), QStringLiteral("18:05:33"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Comment"), &p), QStringLiteral("Закат — sunset"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Комментарий"), &p), QStringLiteral("Закат — sunset"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Descript"), &p), QStringLiteral("Описание снимка"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Описание"), &p), QStringLiteral("Описание снимка"));
  EXPECT_EQ(Expand(QStringLiteral("[&exif-Date] [&exif-Time]: [&exif-Descript]"), &p),
            QStringLiteral("2019:07:14 18:05:33: Описание снимка"));
}

TEST_F(CaptionMacrosTest, ExifDateTimeWithoutBlankAndEmptyTexts) {
  TIOParamsVals p = PhotoWithExif();
  p.EXIF_DateTime = "2019:07:14";
  p.EXIF_UserComment.clear();
  p.EXIF_ImageDescription.clear();
  // The text is split at the blank: the date stands before it and the time after it. With no blank
  // the whole text counts as the time and the date is empty.
  EXPECT_EQ(Macro(QStringLiteral("exif-Time"), &p), QStringLiteral("2019:07:14"));
  EXPECT_EQ(Macro(QStringLiteral("exif-Date"), &p), QString());
  EXPECT_EQ(Macro(QStringLiteral("exif-Comment"), &p), QString());
  EXPECT_EQ(Macro(QStringLiteral("exif-Descript"), &p), QString());
}

TEST_F(CaptionMacrosTest, DescriptionIsReadInTheAnsiCodePage) {
  TIOParamsVals p = PhotoWithExif();
  // Byte E9 is "é" in code page 1252 but "й" in 1251, so the result shows which page was used.
  p.EXIF_ImageDescription = QByteArray("caf\xe9");
  SetAnsiCodePage(1252);
  EXPECT_EQ(Macro(QStringLiteral("exif-Descript"), &p), QStringLiteral("café"));
}

TEST_F(CaptionMacrosTest, PictureWithoutExifOrWithoutParameters) {
  TIOParamsVals noExif;
  noExif.OriginalWidth = 640;
  noExif.OriginalHeight = 480;
  noExif.EXIF_DateTime = "2019:07:14 18:05:33";  // ignored without the EXIF flag
  for (const char* name : {"exif-Time", "exif-Date", "exif-Comment", "exif-Descript", "exif-ДатаСнимка"}) {
    EXPECT_EQ(Macro(QString::fromUtf8(name), &noExif), QStringLiteral(" ")) << name;
    EXPECT_EQ(Macro(QString::fromUtf8(name), nullptr), QStringLiteral(" ")) << name;
  }
  // The size doesn't depend on the EXIF flag, only on there being parameters with a usable size.
  EXPECT_EQ(Macro(QStringLiteral("SizeImage"), &noExif), QStringLiteral("640 x 480"));
  EXPECT_EQ(Macro(QStringLiteral("SizeImage"), nullptr), QStringLiteral(" "));
  TIOParamsVals zeroWidth = noExif;
  // A zero side means there is no size to show, so the result is a blank and not "0 x 480".
  zeroWidth.OriginalWidth = 0;
  EXPECT_EQ(Macro(QStringLiteral("SizeImage"), &zeroWidth), QStringLiteral(" "));
}

TEST_F(CaptionMacrosTest, PlaceholderSyntax) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Only the pair "[&" opens a placeholder, so a lone "[" stays in the text. One that is never
  // closed swallows the rest: "start [&SlideNum" leaves "start ", without the blank an unknown
  // name would give.
  const Case cases[] = {
      {"[&Unknown]", " "},
      {"a[&]b", "a b"},
      {"[& SlideNum]", " "},  // names are not trimmed
      {"start [&SlideNum", "start "},
      {"start [&SlideNum] then [&", "start 3 then "},
      {"last [", "last ["},
      {"[no macro] [&x", "[no macro] "},
      {"[&SlideNum]]", "3]"},
      {"[&[&SlideNum]]", " ]"},  // no nesting: the name runs to the first "]"
      {"&[SlideNum]", "&[SlideNum]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

}  // namespace
