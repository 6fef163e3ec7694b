/*
 * Exercises the effects manager from construction through text storage to painting, and the
 * filters and mask files beneath it. Settings travel as an XML string with escaped angle brackets:
 * SaveToString writes them and LoadFromString rebuilds the effects, the overlay layer text and the
 * derived tables. Painting goes through OnPaint, which takes the enabled effects in list order
 * inside the effect rectangle, while mask effects first need Prepare, or Init, to load their
 * pictures at the target size. Helper functions build known pictures and compare pixels, so many
 * expectations are exact integer results that change with any rounding change in the filters.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "imaging/Effects.h"
#include "imaging/PixelBuffers.h"
#include "imaging/PixelFilters.h"
#include "platform/core/AppPaths.h"
#include "tests/support/Fixtures.h"
#include "tests/support/TestEnv.h"

namespace {

using fixtures::Solid;

using testenv::ProgramFolderAt;

// The folder that holds Resources/Vignette and Resources/OldPhoto in the source tree. Passing it
// to ProgramFolderAt lets the mask tests use the real picture files.
QString RepoData() { return testenv::SourceDir() + QStringLiteral("/data"); }

// Looks an effect up by class name, using a temporary T to ask for that name, so T must be default
// constructible. The pointer is borrowed from the manager and must not outlive it.
template <typename T>
T* Get(TEffectsManager& m) {
  // An unknown class gives index -1, for which GetEffect returns null, and dynamic_cast passes the
  // null on. A wrong type at that index ends as null too.
  T* e = dynamic_cast<T*>(m.GetEffect(m.FindEffect(T().ClassName())));
  EXPECT_NE(e, nullptr);
  return e;
}

// Needed before a test that wants a single effect, because a new manager starts with TBCSEffect
// and TMosaicEffect enabled and both would otherwise join in.
void DisableAll(TEffectsManager& m) {
  for (int i = 0; i < m.EffectsCount(); ++i) m.GetEffect(i)->Enabled = false;
}

// A picture with a different colour in every pixel, so any filter shows.
TBitmap32 Pattern(int w, int h) {
  TBitmap32 b(w, h);
  // Pixel (1, 2) becomes red 9, green 13, blue 198. Blue identifies the row and red advances by 7,
  // an odd step, so colours cannot repeat within 256 by 256; a wider picture repeats along a row
  // after 256 columns.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetPixel(x, y, Color32(uint8_t(x * 7 + y), uint8_t(x * 3 + y * 5), uint8_t(200 - y), 255));
  return b;
}

// Compares whole colours, alpha included, and ignores the clip rectangles of both bitmaps.
bool SamePixels(const TBitmap32& a, const TBitmap32& b) {
  // Sizes are checked first because the loop below reads both bitmaps with the bounds of a.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// Turns "<E>" into "&#60;E&#62;", the form the effects string uses. Ampersands are left as they
// are, so an XML entity such as "&amp;" in the input passes through untouched.
QString Esc(QString s) {
  s.replace(u'<', QStringLiteral("&#60;"));
  s.replace(u'>', QStringLiteral("&#62;"));
  return s;
}

// A picture file made by the test: black left of splitX, white from it on.
QString WriteSplitPicture(const QString& name, int w, int h, int splitX) {
  // Saved as PNG because that format is lossless: the edge at splitX stays one pixel sharp, and
  // tests can expect pure black and pure white beside it. A JPEG would blur it.
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, x < splitX ? 0xFF000000u : 0xFFFFFFFFu);
  const QString path = testenv::TestDir() + u'/' + name;
  EXPECT_TRUE(img.save(path, "PNG"));
  return path;
}

// The escaped effects string of a manager with only greyscale enabled: every element, every
// key, in writing order.
const char* const kGreyOnly =
    "&#60;?xml version=\"1.0\" encoding=\"UTF-16\"?&#62;"
    "&#60;Settings&#62;&#60;Effects&#62;"
    "&#60;TAutoLevelsEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;/TAutoLevelsEffect&#62;"
    "&#60;TBCSEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;B&#62;0&#60;/B&#62;&#60;C&#62;0&#60;/"
    "C&#62;"
    "&#60;S&#62;0&#60;/S&#62;&#60;A&#62;0&#60;/A&#62;&#60;/TBCSEffect&#62;"
    "&#60;THSLEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;H&#62;0&#60;/H&#62;&#60;S&#62;0&#60;/"
    "S&#62;"
    "&#60;L&#62;0&#60;/L&#62;&#60;/THSLEffect&#62;"
    "&#60;TMosaicEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;C&#62;1000&#60;/C&#62;"
    "&#60;L&#62;10&#60;/L&#62;&#60;T&#62;2&#60;/T&#62;&#60;/TMosaicEffect&#62;"
    "&#60;TVignetteEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;Op&#62;255&#60;/Op&#62;"
    "&#60;Sc&#62;100&#60;/Sc&#62;&#60;F&#62;0&#60;/F&#62;&#60;/TVignetteEffect&#62;"
    "&#60;TOldPhotoEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;F&#62;0&#60;/F&#62;&#60;/"
    "TOldPhotoEffect&#62;"
    "&#60;TGrayScaleEffect&#62;&#60;E&#62;-1&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;/TGrayScaleEffect&#62;"
    "&#60;TNegativeEffect&#62;&#60;E&#62;0&#60;/E&#62;&#60;D&#62;0&#60;/D&#62;&#60;/TNegativeEffect&#62;"
    "&#60;/Effects&#62;&#60;/Settings&#62;";

// ---------------------------------------------------------------------------------------------

TEST(EffectsManager, NewManagerDefaults) {
  // The table is in list order, which is also the painting order and the order of elements in the
  // saved string. Moving an effect therefore changes painted results and stored text, not just
  // this test.
  TEffectsManager m;
  ASSERT_EQ(m.EffectsCount(), 8);
  // The names contain Cyrillic text, which is why they are compared through QString::fromUtf8.
  const struct {
    const char* cls;
    const char* name;
    bool enabled;
  } expected[] = {
      {"TAutoLevelsEffect", "Авто-уровни", false},   {"TBCSEffect", "BCSHEffect", true},
      {"THSLEffect", "Цветовой тон", false},         {"TMosaicEffect", "MosaicEffect", true},
      {"TVignetteEffect", "Виньетирование", false},  {"TOldPhotoEffect", "Старое кино", false},
      {"TGrayScaleEffect", "Оттенки серого", false}, {"TNegativeEffect", "Негатив", false},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(m.GetEffect(i), nullptr);
    EXPECT_EQ(m.GetEffect(i)->ClassName(), QString::fromUtf8(expected[i].cls));
    EXPECT_EQ(m.GetEffect(i)->Name, QString::fromUtf8(expected[i].name));
    EXPECT_EQ(m.GetEffect(i)->Enabled, expected[i].enabled);
    EXPECT_EQ(m.GetEffect(i)->Data, esNoDynamic);
    EXPECT_EQ(m.FindEffect(QString::fromUtf8(expected[i].cls)), i);
  }
  // Indexes on both sides of the valid range 0 to 7 give null. That lets the -1 from a failed
  // FindEffect be handed straight to GetEffect.
  EXPECT_EQ(m.GetEffect(-1), nullptr);
  EXPECT_EQ(m.GetEffect(8), nullptr);
  EXPECT_EQ(m.FindEffect(QStringLiteral("TGrayScaleEffect")), 6);
  // Class names are matched with letter case, unlike the keys inside the XML, which load in either
  // case.
  EXPECT_EQ(m.FindEffect(QStringLiteral("tgrayscaleeffect")), -1);
  // Despite its name, FindEffectByName is given the class name here, not the display text held in
  // Name.
  EXPECT_EQ(m.FindEffectByName(QStringLiteral("TNegativeEffect")), m.GetEffect(7));
  EXPECT_EQ(m.FindEffectByName(QStringLiteral("TNothing")), nullptr);
  EXPECT_EQ(m.EffectRect(), TRect());
  // The set reports effects without any being switched on by the test, since two of the eight
  // start enabled.
  EXPECT_EQ(m.IsActive(), TActiveEffects({aeEffects}));

  const auto* bcs = Get<TBCSEffect>(m);
  EXPECT_EQ(bcs->Values(), TBCSValues{});
  EXPECT_FALSE(bcs->AutoValues());
  const auto* hsl = Get<THSLEffect>(m);
  EXPECT_EQ(hsl->Hue, 0);
  EXPECT_EQ(hsl->Saturation, 0);
  EXPECT_EQ(hsl->Lightness, 0);
  const auto* mosaic = Get<TMosaicEffect>(m);
  EXPECT_EQ(mosaic->TypeCell, 2);
  EXPECT_EQ(mosaic->LineWidth, 10);
  EXPECT_EQ(mosaic->CountElements, 1000);
  const auto* vignette = Get<TVignetteEffect>(m);
  // The default mask name is the single character "0". It stays unexpanded in a new effect; the
  // change to a full path happens while a string is loaded.
  EXPECT_EQ(vignette->MaskFile, QStringLiteral("0"));
  EXPECT_TRUE(vignette->Mask.Empty());
  EXPECT_EQ(vignette->Opacity, 255);
  EXPECT_EQ(vignette->Scale, 100);
  EXPECT_EQ(Get<TOldPhotoEffect>(m)->MaskFile, QStringLiteral("0"));
  EXPECT_TRUE(Get<TOldPhotoEffect>(m)->Mask.Empty());
}

TEST(EffectsManager, BaseEffectDefaultsAndCopyStep) {
  // The smallest concrete effect: its overrides do nothing, so what the test sees comes from
  // TImageEffect alone.
  struct TPlain final : TImageEffect {
    QString ClassName() const override { return QStringLiteral("TPlain"); }
    void Init(TPoint) override {}
    void OnPaint32(TBitmap32&) override {}
    void SaveToXML(TProjectFile&, TElementDocXML*) const override {}
    void LoadFromXML(TProjectFile&, TElementDocXML*) override {}
  } plain, other;
  EXPECT_EQ(plain.Name, QStringLiteral("Unkown"));
  EXPECT_FALSE(plain.Enabled);
  EXPECT_EQ(plain.Data, esNoDynamic);
  plain.Enabled = true;
  other.Enabled = false;
  other.Data = esPostDynamic;
  plain.CopyFrom(&other);  // neither Enabled nor Data travels with the base step
  EXPECT_TRUE(plain.Enabled);
  EXPECT_EQ(plain.Data, esNoDynamic);
  // Copying from null is a way to switch an effect off, not a no-op: Enabled was true just before
  // this call.
  plain.CopyFrom(nullptr);
  EXPECT_FALSE(plain.Enabled);
}

// Compares the complete text, so the order of elements, the order of keys, the -1 for true and the
// defaults of disabled effects are all fixed. Changing any of them changes the stored format.
TEST(EffectsString, ExactTextWithOnlyGreyscale) {
  TEffectsManager m;
  DisableAll(m);
  Get<TGrayScaleEffect>(m)->Enabled = true;
  const QString s = m.SaveToString();
  EXPECT_EQ(s, QString::fromUtf8(kGreyOnly));
  EXPECT_TRUE(s.startsWith(QStringLiteral("&#60;?xml version=")));
  EXPECT_FALSE(s.contains(u'<'));
  EXPECT_FALSE(s.contains(u'>'));
}

TEST(EffectsString, RoundTripOfTheGreyscaleString) {
  // Set before loading because the one-character mask names are expanded against the program
  // folder. The path has no trailing slash here, while another test passes one; both must give a
  // single separator.
  const ProgramFolderAt folder(testenv::TestDir() + QStringLiteral("/prog"));
  TEffectsManager m;
  m.LoadFromString(QString::fromUtf8(kGreyOnly));
  // Index 6 is the greyscale effect. TBCSEffect and TMosaicEffect, enabled in a new manager, must
  // have been switched off by their stored 0.
  for (int i = 0; i < m.EffectsCount(); ++i) EXPECT_EQ(m.GetEffect(i)->Enabled, i == 6) << i;
  // The one-character mask names come back as full paths; everything else is as it was.
  const QString prog = testenv::TestDir() + QStringLiteral("/prog/");
  // The closing tag of the effect is part of each search text, because the key F with value 0
  // occurs in two elements and each needs a different folder.
  QString expected = QString::fromUtf8(kGreyOnly);
  expected.replace(QStringLiteral("&#60;F&#62;0&#60;/F&#62;&#60;/TVignetteEffect"),
                   QStringLiteral("&#60;F&#62;") + prog +
                       QStringLiteral("Resources/Vignette/0.jpg&#60;/F&#62;&#60;/TVignetteEffect"));
  expected.replace(QStringLiteral("&#60;F&#62;0&#60;/F&#62;&#60;/TOldPhotoEffect"),
                   QStringLiteral("&#60;F&#62;") + prog +
                       QStringLiteral("Resources/OldPhoto/0.jpg&#60;/F&#62;&#60;/TOldPhotoEffect"));
  EXPECT_EQ(m.SaveToString(), expected);
  // A second round changes nothing more.
  TEffectsManager again;
  // The names are now longer than one character, so they are taken as they stand and the text
  // reaches a fixed point.
  again.LoadFromString(expected);
  EXPECT_EQ(again.SaveToString(), expected);
}

// Gives the effects values that differ from their defaults, so a key that is dropped on saving or
// ignored on loading shows up as a default value in the second manager.
TEST(EffectsString, EveryValueSurvivesARoundTrip) {
  TEffectsManager m;
  Get<TAutoLevelsEffect>(m)->Enabled = true;
  Get<TAutoLevelsEffect>(m)->Data = esPreDynamic;
  auto* bcs = Get<TBCSEffect>(m);
  // Set before SetValues, since the table is rebuilt only by SetValues. In the other order the
  // table would lack the automatic raise and differ from the loaded one.
  bcs->SetAutoValues(true);
  bcs->SetValues({-20, 40, 75});
  bcs->Data = esPostDynamic;
  auto* hsl = Get<THSLEffect>(m);
  hsl->Enabled = true;
  hsl->Hue = -90;
  hsl->Saturation = 12;
  // Stored as it is: the hue, saturation and lightness values come back without limiting, unlike
  // the mosaic count and line width.
  hsl->Lightness = -200;
  auto* mosaic = Get<TMosaicEffect>(m);
  mosaic->TypeCell = 1;
  mosaic->LineWidth = 30;
  mosaic->CountElements = 250;
  auto* vig = Get<TVignetteEffect>(m);
  vig->Enabled = true;
  vig->Opacity = 90;
  vig->Scale = 115;
  vig->MaskFile = QStringLiteral("/some/where/v.jpg");
  auto* old = Get<TOldPhotoEffect>(m);
  old->MaskFile = QStringLiteral("");  // an empty value is taken as it stands
  Get<TNegativeEffect>(m)->Enabled = true;
  // The text has its own declaration and a Layers root. On saving, the root's content moves into a
  // TVideoWaterMarksAndTexts element; on loading it must come back as this same text, declaration
  // included.
  m.Layers().XMLData = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Layers><Layer0>a<Type>2</Type><Text>Hi &amp; bye</Text>"
      "</Layer0><Count>1</Count></Layers>");

  const QString s = m.SaveToString();
  TEffectsManager n;
  n.LoadFromString(s);
  // Equal strings alone would not reveal a value that is lost in both directions, so the fields
  // are also read one by one below.
  EXPECT_EQ(n.SaveToString(), s);
  EXPECT_TRUE(Get<TAutoLevelsEffect>(n)->Enabled);
  EXPECT_EQ(Get<TAutoLevelsEffect>(n)->Data, esPreDynamic);
  EXPECT_EQ(Get<TBCSEffect>(n)->Values(), (TBCSValues{-20, 40, 75}));
  EXPECT_TRUE(Get<TBCSEffect>(n)->AutoValues());
  EXPECT_EQ(Get<TBCSEffect>(n)->Data, esPostDynamic);
  // Compares the raw bytes of the two tables. The table itself is not among the saved keys;
  // loading has to rebuild it from the stored values and the automatic flag.
  EXPECT_EQ(std::memcmp(&Get<TBCSEffect>(n)->Lut(), &bcs->Lut(), sizeof(TBCSCorrectLut)), 0);
  EXPECT_EQ(Get<THSLEffect>(n)->Hue, -90);
  EXPECT_EQ(Get<THSLEffect>(n)->Saturation, 12);
  EXPECT_EQ(Get<THSLEffect>(n)->Lightness, -200);
  EXPECT_EQ(Get<TMosaicEffect>(n)->TypeCell, 1);
  EXPECT_EQ(Get<TMosaicEffect>(n)->LineWidth, 30);
  EXPECT_EQ(Get<TMosaicEffect>(n)->CountElements, 250);
  EXPECT_EQ(Get<TVignetteEffect>(n)->Opacity, 90);
  EXPECT_EQ(Get<TVignetteEffect>(n)->Scale, 115);
  EXPECT_EQ(Get<TVignetteEffect>(n)->MaskFile, QStringLiteral("/some/where/v.jpg"));
  // An empty mask name that is present in the text stays empty. It is different from a missing
  // key, which loads the default "0" and is expanded to a full path.
  EXPECT_EQ(Get<TOldPhotoEffect>(n)->MaskFile, QString());
  EXPECT_FALSE(Get<TOldPhotoEffect>(n)->Enabled);
  EXPECT_EQ(n.Layers().XMLData, m.Layers().XMLData);
  EXPECT_EQ(n.IsActive(), TActiveEffects({aeLayers, aeEffects}));
  // The overlay element stands last inside "Effects", its two levels carried.
  EXPECT_TRUE(
      s.endsWith(Esc(QStringLiteral("<TNegativeEffect><E>-1</E><D>0</D></TNegativeEffect>"
                                    "<TVideoWaterMarksAndTexts><Layer0>a<Type>2</Type><Text>Hi &amp; bye</Text>"
                                    "</Layer0><Count>1</Count></TVideoWaterMarksAndTexts></Effects></Settings>"))))
      << s.toStdString();
}

// The enabled effects decide whether anything is written at all. With none enabled the overlay
// text is left out too, even though IsActive reports the layers.
TEST(EffectsString, NoEnabledEffectGivesTheEmptyStringEvenWithLayers) {
  TEffectsManager m;
  DisableAll(m);
  m.Layers().XMLData = QStringLiteral("<Layers><Count>0</Count></Layers>");
  EXPECT_EQ(m.IsActive(), TActiveEffects({aeLayers}));
  EXPECT_EQ(m.SaveToString(), QString());
}

// Covers plain words, a tag cut off in the middle, brackets that enclose nothing and brackets that
// were not escaped. A failed read must leave a cleared manager, not the previous state.
TEST(EffectsString, TextThatIsNotXmlDisablesEverything) {
  for (const char* text : {"", "not xml at all", "&#60;Settings&#62;&#60;Effects", "<<<>>>", "&#60;&#62;"}) {
    SCOPED_TRACE(text);
    TEffectsManager m;
    // Everything is switched on and the layers filled beforehand, so the checks below prove that
    // loading cleared them and do not merely see initial values.
    for (int i = 0; i < m.EffectsCount(); ++i) m.GetEffect(i)->Enabled = true;
    m.Layers().XMLData = QStringLiteral("<Layers><Count>0</Count></Layers>");
    m.LoadFromString(QString::fromUtf8(text));
    for (int i = 0; i < m.EffectsCount(); ++i) EXPECT_FALSE(m.GetEffect(i)->Enabled) << i;
    EXPECT_TRUE(m.Layers().XMLData.isEmpty());
    EXPECT_TRUE(m.IsActive().Empty());
    EXPECT_EQ(m.SaveToString(), QString());
  }
}

// Loading does not merge into the present state: a missing element or key is set to a load
// default, which can differ from the value of a newly made effect.
TEST(EffectsString, MissingElementsAndKeysLoadTheDefaults) {
  const ProgramFolderAt folder(QStringLiteral("/opt/prog"));
  TEffectsManager m;
  // Mosaic without "T" (and with an unreadable "L"), vignette without its element at all, a
  // key in other letter case, a state outside the three known ones.
  m.LoadFromString(
      Esc(QStringLiteral("<Settings><Effects><TMosaicEffect><e>-1</e><D>7</D><C>300</C><L>x</L>"
                         "</TMosaicEffect><THSLEffect><E>True</E><h>33</h></THSLEffect></Effects></Settings>")));
  const auto* mosaic = Get<TMosaicEffect>(m);
  EXPECT_TRUE(mosaic->Enabled);
  // The stored state 7 is outside the known ones and falls back to esNoDynamic.
  EXPECT_EQ(mosaic->Data, esNoDynamic);
  EXPECT_EQ(mosaic->CountElements, 300);
  // The text "x" is not a number, so the default 10 is used. A number that is merely too large is
  // limited to the range instead.
  EXPECT_EQ(mosaic->LineWidth, 10);
  EXPECT_EQ(mosaic->TypeCell, 0);  // diamonds, not the hexagons of a new effect
  // The word True is accepted for a flag as well as the -1 that saving writes.
  EXPECT_TRUE(Get<THSLEffect>(m)->Enabled);
  EXPECT_EQ(Get<THSLEffect>(m)->Hue, 33);
  const auto* vig = Get<TVignetteEffect>(m);
  EXPECT_FALSE(vig->Enabled);
  EXPECT_EQ(vig->Opacity, 255);
  EXPECT_EQ(vig->Scale, 100);
  EXPECT_EQ(vig->MaskFile, QStringLiteral("/opt/prog/Resources/Vignette/0.jpg"));
  EXPECT_EQ(Get<TOldPhotoEffect>(m)->MaskFile, QStringLiteral("/opt/prog/Resources/OldPhoto/0.jpg"));
  EXPECT_FALSE(Get<TBCSEffect>(m)->Enabled);  // enabled on creation, disabled by every load

  // Without "Effects" nothing is read, whatever the root holds.
  TEffectsManager n;
  // The root name does not matter, since other tests load with Settings or S as the root. What
  // counts is the Effects element inside it, and here it is absent, so the stored -1 is not seen.
  n.LoadFromString(Esc(QStringLiteral("<Other><TBCSEffect><E>-1</E></TBCSEffect></Other>")));
  EXPECT_TRUE(n.IsActive().Empty());
}

TEST(EffectsString, OneCharacterMaskNameIsExpanded) {
  const ProgramFolderAt folder(QStringLiteral("/opt/prog/"));
  const struct {
    const char* vignette;
    const char* oldPhoto;
    const char* vignetteLoaded;
    const char* oldPhotoLoaded;
  } cases[] = {
      {"3", "5", "/opt/prog/Resources/Vignette/3.jpg", "/opt/prog/Resources/OldPhoto/5.jpg"},
      {"12", "ab", "12", "ab"},
      {"", "", "", ""},
      {"C:\\P\\Resources\\Vignette\\2.jpg", "x.jpg", "C:\\P\\Resources\\Vignette\\2.jpg", "x.jpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vignette);
    TEffectsManager m;
    // Passing both names in one arg call replaces the two markers together, so nothing inside the
    // first name can be taken for a marker of the second.
    m.LoadFromString(Esc(QStringLiteral("<Settings><Effects><TVignetteEffect><E>-1</E><F>%1</F></TVignetteEffect>"
                                        "<TOldPhotoEffect><E>-1</E><F>%2</F></TOldPhotoEffect></Effects></Settings>")
                             .arg(QString::fromUtf8(c.vignette), QString::fromUtf8(c.oldPhoto))));
    EXPECT_EQ(Get<TVignetteEffect>(m)->MaskFile, QString::fromUtf8(c.vignetteLoaded));
    EXPECT_EQ(Get<TOldPhotoEffect>(m)->MaskFile, QString::fromUtf8(c.oldPhotoLoaded));
    // The full path is what is saved again.
    EXPECT_TRUE(m.SaveToString().contains(Esc(QStringLiteral("<F>%1</F>").arg(QString::fromUtf8(c.vignetteLoaded)))));
  }
}

// The count is held to 20 through 4000 and the line width to 0 through 70, ends included. Digits
// too long for a 32-bit integer land on the upper limit, not on the default. A count of 20 is
// valid to load but paints nothing.
TEST(EffectsString, MosaicValuesAreKeptInsideThePanelRanges) {
  const struct {
    const char* c;
    const char* l;
    int count;
    int width;
  } cases[] = {
      {"100000000", "1000000", 4000, 70},          {"-5", "-3", 20, 0}, {"21", "0", 21, 0}, {"4000", "70", 4000, 70},
      {"99999999999999", "99999999999", 4000, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.c);
    TEffectsManager m;
    m.LoadFromString(Esc(QStringLiteral("<Settings><Effects><TMosaicEffect><E>-1</E><C>%1</C><L>%2</L><T>1</T>"
                                        "</TMosaicEffect></Effects></Settings>")
                             .arg(QString::fromUtf8(c.c), QString::fromUtf8(c.l))));
    EXPECT_EQ(Get<TMosaicEffect>(m)->CountElements, c.count);
    EXPECT_EQ(Get<TMosaicEffect>(m)->LineWidth, c.width);
  }
  // The largest count on a small picture paints in good time and leaves it opaque.
  TEffectsManager m;
  // The count is limited to 4000 cells while the picture has 64 * 48 = 3072 pixels, so the cells
  // are smaller than a pixel. The painting code has to cope with that.
  m.LoadFromString(
      Esc(QStringLiteral("<Settings><Effects><TMosaicEffect><E>-1</E><C>2000000000</C><L>2000000000</L><T>2</T></"
                         "TMosaicEffect></Effects></Settings>")));
  TBitmap32 b = Pattern(64, 48);
  EXPECT_TRUE(m.OnPaint(b, {}, false));
  EXPECT_EQ(b.Pixel(10, 10).A(), 255);
}

// The cases fit (w + h) * lineWidth / 8000, rounded with halves going to the even neighbour. For
// 1600 by 1200 and width 10 that is 2800 * 10 / 8000 = 3.5, giving 4; width 70 gives 24.5 and so
// 24, where rounding halves up would give 25.
TEST(MosaicEffect, SeamWidthFormula) {
  const struct {
    int w, h, lineWidth, expected;
  } cases[] = {
      {1600, 1200, 10, 4},   // 3.5: halves to even
      {1600, 1200, 70, 24},  // 24.5
      {600, 400, 20, 2},     // 2.5
      {600, 400, 30, 4},     // 3.75
      {800, 600, 10, 2},     // 1.75
      {800, 600, 0, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TMosaicEffect::SeamWidth(c.w, c.h, c.lineWidth), c.expected) << c.w << " " << c.lineWidth;
}

// Number of maximal runs of `colour` along a row or a column.
int Runs(const TBitmap32& b, bool row, int at, TColor32 colour) {
  // A run is counted where it begins, so one that reaches the border needs no special case.
  // Carrying the last state in a flag makes a wide cell count once, and a seam of another colour
  // separates two cells.
  int runs = 0;
  bool in = false;
  const int n = row ? b.Width() : b.Height();
  for (int i = 0; i < n; ++i) {
    const bool is = (row ? b.Pixel(i, at) : b.Pixel(at, i)) == colour;
    if (is && !in) ++runs;
    in = is;
  }
  return runs;
}

// Checks that CountElements sets the number of cells and not their size. With 48 square cells, 400
// * 300 / 48 = 2500 gives a side of 50, and 800 * 600 / 48 = 10000 gives 100.
TEST(MosaicEffect, CellCountAndSeamsOnTwoSizes) {
  const TColor32 grey = Color32(90, 140, 210, 255);
  // 48 cells: sides of 50 on 400 x 300 and of 100 on 800 x 600, so 8 x 6 squares on both.
  for (const auto& [w, h] : {std::pair{400, 300}, std::pair{800, 600}}) {
    SCOPED_TRACE(w);
    TMosaicEffect e;
    e.TypeCell = 1;
    e.CountElements = 48;
    e.LineWidth = 40;
    // One colour throughout means cell averaging returns the same colour. The alpha starts at 7
    // while the comparisons use the opaque grey, so the runs are found only if the mosaic has set
    // alpha to 255.
    TBitmap32 b = Solid(w, h, SetAlpha(grey, 7));
    e.OnPaint32(b);
    const int side = w / 8;
    // The line at side / 2 passes through the middle of the first row of cells, clear of the seams
    // parallel to it, and so crosses one cell after another.
    EXPECT_EQ(Runs(b, true, side / 2, grey), 8);
    EXPECT_EQ(Runs(b, false, side / 2, grey), 6);
    // Seams are black with the width of the formula (plus the softened edge pixels).
    const int seam = TMosaicEffect::SeamWidth(w, h, 40);
    int dark = 0, notGrey = 0;
    // The window surrounds the boundary between the first two cells with some room on both sides,
    // so the check does not depend on which side an uneven seam leans to.
    for (int x = side - seam; x < side + seam + 2; ++x) {
      dark += b.Pixel(x, side / 2) == clBlack32;
      notGrey += b.Pixel(x, side / 2) != grey;
    }
    // The two limits hold the width from both sides: at least seam - 1 pure black pixels, and at
    // most seam + 1 pixels that are not the cell colour, which leaves room for softened edges.
    EXPECT_GE(dark, seam - 1);
    EXPECT_LE(notGrey, seam + 1);
    EXPECT_EQ(b.Pixel(side / 2, side / 2).A(), 255);  // the mosaic makes the picture opaque
  }
}

// Pins the mapping from TypeCell to the filter arguments: 0 is a square grid turned by 45 degrees,
// 1 an upright one, 2 hexagons. It also shows that the effect converts LineWidth with SeamWidth
// before calling Mosaic.
TEST(MosaicEffect, PaintsThroughTheFilterEntry) {
  const struct {
    int typeCell, angle;
    bool hexagon;
  } kinds[] = {{0, 45, false}, {1, 0, false}, {2, 0, true}};
  for (const auto& [w, h] : {std::pair{200, 150}, std::pair{320, 240}})
    for (const auto& k : kinds) {
      SCOPED_TRACE(k.typeCell);
      TMosaicEffect e;
      e.TypeCell = k.typeCell;
      e.CountElements = 60;
      e.LineWidth = 50;
      TBitmap32 painted = Pattern(w, h), direct = Pattern(w, h);
      e.OnPaint32(painted);
      Mosaic(direct, 60, k.angle, TMosaicEffect::SeamWidth(w, h, 50), k.hexagon, true);
      EXPECT_TRUE(SamePixels(painted, direct));
      // Guards the comparison above, which would also hold if neither call painted anything.
      EXPECT_FALSE(SamePixels(painted, Pattern(w, h)));
    }
  // 20 cells or fewer, and an unknown cell type, paint nothing.
  for (const auto& [count, type] : {std::pair{20, 1}, std::pair{5, 0}, std::pair{500, 3}}) {
    TMosaicEffect e;
    e.CountElements = count;
    e.TypeCell = type;
    TBitmap32 b = Pattern(100, 80);
    e.OnPaint32(b);
    EXPECT_TRUE(SamePixels(b, Pattern(100, 80))) << count << " " << type;
  }
}

// The low starting alpha of 40 makes both halves of the rule visible: inside the clip rectangle
// alpha must become 255, and outside it the pixels, alpha included, must stay as they were.
TEST(MosaicFilter, StaysInsideTheClipRegionAndMakesItOpaque) {
  TBitmap32 b = Pattern(120, 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) b.SetPixel(x, y, SetAlpha(b.Pixel(x, y), 40));
  const TBitmap32 before = b;
  b.ClipRect = TRect(20, 10, 100, 70);
  Mosaic(b, 30, 0, 2, false, true);
  bool changedInside = false;
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) {
      if (b.ClipRect.Contains(x, y)) {
        EXPECT_EQ(b.Pixel(x, y).A(), 255);
        // The old pixel is compared with its alpha raised to 255, so a change of opacity alone
        // does not count as painting.
        changedInside |= b.Pixel(x, y) != SetAlpha(before.Pixel(x, y), 255);
      } else {
        EXPECT_EQ(b.Pixel(x, y), before.Pixel(x, y));
      }
    }
  EXPECT_TRUE(changedInside);
  // Whole bitmap: the same as the cell routine, made opaque.
  TBitmap32 whole = Pattern(64, 64), cells = Pattern(64, 64);
  Mosaic(whole, 16, 45, 3, false, true);
  MosaicCells(cells, 16, 45, 3, 0, true);
  EXPECT_TRUE(SamePixels(whole, cells));
  TBitmap32 empty;
  Mosaic(empty, 16, 0, 1, true, true);  // nothing to do, nothing breaks
  EXPECT_TRUE(empty.Empty());
}

// ---------------------------------------------------------------------------------------------

TEST(EffectsPaint, StateSetsChooseTheEffects) {
  const TColor32 red = Color32(200, 30, 40, 255);
  const TColor32 grey = Color32(71, 71, 71, 255);  // luma of red: (200*61 + 30*174 + 40*21) >> 8
  const struct {
    TEffectState data;
    TEffectStates only;
    bool paints;
  } cases[] = {
      {esPreDynamic, {}, true},
      {esPreDynamic, {esNoDynamic, esPostDynamic}, false},
      {esPreDynamic, {esNoDynamic, esPreDynamic}, true},
      {esPostDynamic, {esNoDynamic, esPostDynamic}, true},
      {esPostDynamic, {esNoDynamic, esPreDynamic}, false},
      {esNoDynamic, {esNoDynamic, esPostDynamic}, true},
      {esNoDynamic, {esNoDynamic, esPreDynamic}, true},
      {esNoDynamic, {esPreDynamic}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.data) * 10 + int(c.only.Bits()));
    TEffectsManager m;
    DisableAll(m);
    Get<TGrayScaleEffect>(m)->Enabled = true;
    Get<TGrayScaleEffect>(m)->Data = c.data;
    TBitmap32 b = Solid(4, 3, red);
    EXPECT_EQ(m.OnPaint(b, c.only, false), c.paints);
    EXPECT_EQ(b.Pixel(1, 1), c.paints ? grey : red);
  }
  // Nothing enabled: nothing painted.
  TEffectsManager none;
  DisableAll(none);
  TBitmap32 b = Solid(4, 3, red);
  EXPECT_FALSE(none.OnPaint(b, {}, true));
  EXPECT_EQ(b.Pixel(0, 0), red);
}

TEST(EffectsPaint, EffectsRunInListOrder) {
  // Greyscale before negative: the negative of the grey, not the grey of the negative.
  TEffectsManager m;
  DisableAll(m);
  // Enabled in the reverse of the list order on purpose: the order of switching on must not
  // matter. Grey first gives 71 and then 255 - 71 = 184. Negative first would give (55, 225, 215),
  // whose luma is 183, so the exact value tells the two orders apart.
  Get<TNegativeEffect>(m)->Enabled = true;
  Get<TGrayScaleEffect>(m)->Enabled = true;
  TBitmap32 b = Solid(2, 2, Color32(200, 30, 40, 255));
  EXPECT_TRUE(m.OnPaint(b, {}, false));
  EXPECT_EQ(b.Pixel(0, 0), Color32(184, 184, 184, 255));
}

// Right and bottom edges are exclusive, so this rectangle covers columns 2 to 5 and rows 1 to 3.
// Inside it 10 turns into 255 - 10 = 245.
TEST(EffectsPaint, EffectRectLimitsThePaintingAndStays) {
  TEffectsManager m;
  DisableAll(m);
  Get<TNegativeEffect>(m)->Enabled = true;
  m.SetEffectRect(TRect(2, 1, 6, 4));
  TBitmap32 b = Solid(8, 6, Color32(10, 20, 30, 255));
  EXPECT_TRUE(m.OnPaint(b, {}, false));
  // OnPaint leaves the clip rectangle on the bitmap. Code that goes on using the same bitmap is
  // still limited to that area until it sets another one.
  EXPECT_EQ(b.ClipRect, TRect(2, 1, 6, 4));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(b.Pixel(x, y),
                TRect(2, 1, 6, 4).Contains(x, y) ? Color32(245, 235, 225, 255) : Color32(10, 20, 30, 255));
  // A rectangle reaching past the bitmap is cut to it.
  m.SetEffectRect(TRect(5, 3, 50, 40));
  TBitmap32 c = Solid(8, 6, Color32(10, 20, 30, 255));
  EXPECT_TRUE(m.OnPaint(c, {}, false));
  EXPECT_EQ(c.ClipRect, TRect(5, 3, 8, 6));
  EXPECT_EQ(c.Pixel(7, 5), Color32(245, 235, 225, 255));
  EXPECT_EQ(c.Pixel(4, 5), Color32(10, 20, 30, 255));
}

// Runs the eight effects without a call to Prepare, so the mask effects also meet their empty
// masks. The result is still true, because it reports that effects ran and not that pixels
// changed.
TEST(EffectsPaint, EmptyBitmapIsHarmless) {
  TEffectsManager m;
  for (int i = 0; i < m.EffectsCount(); ++i) m.GetEffect(i)->Enabled = true;
  TBitmap32 b;
  EXPECT_TRUE(m.OnPaint(b, {}, false));
  EXPECT_TRUE(b.Empty());
}

TEST(EffectsPaint, QImageOverloadKeepsTheFormat) {
  TEffectsManager m;
  DisableAll(m);
  Get<TNegativeEffect>(m)->Enabled = true;
  QImage img(3, 2, QImage::Format_RGB888);
  img.fill(QColor(10, 20, 30));
  EXPECT_TRUE(m.OnPaint(img, {}, false));
  EXPECT_EQ(img.format(), QImage::Format_RGB888);
  EXPECT_EQ(img.size(), QSize(3, 2));
  EXPECT_EQ(img.pixelColor(2, 1), QColor(245, 235, 225));
  // A null QImage gives false although an effect is enabled, which differs from the empty
  // TBitmap32, where the answer is true.
  QImage null;
  EXPECT_FALSE(m.OnPaint(null, {}, false));
}

// With the three values at zero and no automatic raise the effect is an exact identity. This
// matters because it starts enabled in a new manager, so a picture passing through must not lose
// even one step of colour.
TEST(BCSEffect, AllZeroLeavesThePictureAlone) {
  TBCSEffect e;
  ASSERT_TRUE(e.Enabled);
  TBitmap32 b = Pattern(16, 8);
  e.OnPaint32(b);
  EXPECT_TRUE(SamePixels(b, Pattern(16, 8)));
}

// The automatic mode adds 30 to the second and third values when the table is built and leaves the
// first alone. Values() keeps returning what was set, so callers never see the raised numbers.
TEST(BCSEffect, AutomaticValuesRaiseTheTableNotTheStoredValues) {
  TEffectsManager m;
  DisableAll(m);
  auto* bcs = Get<TBCSEffect>(m);
  bcs->Enabled = true;
  bcs->SetAutoValues(true);
  bcs->SetValues({0, 0, 0});
  EXPECT_EQ(bcs->Values(), TBCSValues{});
  TBCSCorrectLut raised;
  BuildBCSLut(raised, 0, 30, 30);
  EXPECT_EQ(std::memcmp(&bcs->Lut(), &raised, sizeof raised), 0);

  TBitmap32 painted = Pattern(16, 8), expected = Pattern(16, 8);
  // The stored values are zero, yet the picture has to change. A shortcut that skips painting for
  // zero values must take the automatic flag into account.
  EXPECT_TRUE(m.OnPaint(painted, {}, false));
  ApplyBCSLut(expected, raised);
  EXPECT_TRUE(SamePixels(painted, expected));
  EXPECT_FALSE(SamePixels(painted, Pattern(16, 8)));

  // The text holds the zeros and the flag, not the raised 30s. If the raised values were stored,
  // loading them with the flag set would add another 30 on each round trip.
  const QString s = m.SaveToString();
  EXPECT_TRUE(
      s.contains(Esc(QStringLiteral("<TBCSEffect><E>-1</E><D>0</D><B>0</B><C>0</C><S>0</S><A>-1</A></TBCSEffect>"))));
  TEffectsManager n;
  n.LoadFromString(s);
  EXPECT_EQ(Get<TBCSEffect>(n)->Values(), TBCSValues{});
  EXPECT_TRUE(Get<TBCSEffect>(n)->AutoValues());
  EXPECT_EQ(std::memcmp(&Get<TBCSEffect>(n)->Lut(), &raised, sizeof raised), 0);

  // Setting AutoValues alone does not rebuild the table; the next values do.
  TBCSEffect e;
  e.SetValues({10, 20, 0});
  e.SetAutoValues(true);
  TBCSCorrectLut plain, lifted;
  BuildBCSLut(plain, 10, 20, 0);
  BuildBCSLut(lifted, 10, 50, 30);
  EXPECT_EQ(std::memcmp(&e.Lut(), &plain, sizeof plain), 0);
  // Giving the same values again must still rebuild the table, here from (10, 20, 0) to (10, 50,
  // 30). Returning early for unchanged values would leave the automatic mode without effect.
  e.SetValues(e.Values());
  EXPECT_EQ(std::memcmp(&e.Lut(), &lifted, sizeof lifted), 0);
  // The extreme stored value does not overflow when raised.
  e.SetValues({0, 2147483647, 2147483647});
  EXPECT_EQ(e.Values().Contrast, 2147483647);
}

// Unlike TBCSEffect, zero values are no identity here: running the filter costs one step and turns
// red 255 into 254. Adding a shortcut for zeros would change painted results.
TEST(HSLEffect, PaintsAlwaysAndCopiesItsValues) {
  THSLEffect e;
  TBitmap32 b = Solid(2, 2, Color32(255, 0, 0, 255));
  e.OnPaint32(b);  // all zero still runs the filter
  EXPECT_EQ(b.Pixel(0, 0), Color32(254, 0, 0, 255));
  THSLEffect other;
  other.Hue = 5;
  other.Saturation = 6;
  other.Lightness = 7;
  other.Enabled = true;
  e.CopyFrom(&other);
  EXPECT_EQ(e.Hue, 5);
  EXPECT_EQ(e.Saturation, 6);
  EXPECT_EQ(e.Lightness, 7);
  // Copying a single effect does not carry Enabled, though the source had it on;
  // TEffectsManager::CopyFrom transfers that flag in addition to the values.
  EXPECT_FALSE(e.Enabled);
}

// Values are copied for disabled effects as well, such as the mosaic count of 77. The destination
// keeps its own Data, so esPreDynamic from the source does not arrive.
TEST(EffectsManager, CopyFromTakesValuesAndEnabledButNotData) {
  TEffectsManager src;
  DisableAll(src);
  Get<TVignetteEffect>(src)->Enabled = true;
  Get<TVignetteEffect>(src)->Data = esPreDynamic;
  Get<TVignetteEffect>(src)->Opacity = 20;
  Get<TVignetteEffect>(src)->Scale = 90;
  Get<TVignetteEffect>(src)->MaskFile = QStringLiteral("m.jpg");
  Get<TOldPhotoEffect>(src)->MaskFile = QStringLiteral("o.jpg");
  Get<TMosaicEffect>(src)->CountElements = 77;
  Get<TBCSEffect>(src)->SetValues({1, 2, 3});
  src.Layers().XMLData = QStringLiteral("<Layers/>");

  TEffectsManager dst;
  dst.CopyFrom(&src);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(dst.GetEffect(i)->Enabled, src.GetEffect(i)->Enabled) << i;
    EXPECT_EQ(dst.GetEffect(i)->Data, esNoDynamic) << i;
  }
  EXPECT_EQ(Get<TVignetteEffect>(dst)->Opacity, 20);
  EXPECT_EQ(Get<TVignetteEffect>(dst)->Scale, 90);
  EXPECT_EQ(Get<TVignetteEffect>(dst)->MaskFile, QStringLiteral("m.jpg"));
  EXPECT_EQ(Get<TOldPhotoEffect>(dst)->MaskFile, QStringLiteral("o.jpg"));
  EXPECT_EQ(Get<TMosaicEffect>(dst)->CountElements, 77);
  EXPECT_EQ(Get<TBCSEffect>(dst)->Values(), (TBCSValues{1, 2, 3}));
  EXPECT_EQ(dst.Layers().XMLData, QStringLiteral("<Layers/>"));

  // Null switches the effects off and empties the layer text, but keeps the settings, so enabling
  // an effect afterwards brings its old values back.
  dst.CopyFrom(nullptr);
  EXPECT_TRUE(dst.IsActive().Empty());
  EXPECT_TRUE(dst.Layers().XMLData.isEmpty());
  EXPECT_EQ(Get<TVignetteEffect>(dst)->Opacity, 20);  // values stay; only Enabled is cleared
}

// After Clear the manager behaves like an empty list and can still be asked and painted with.
// Looking up an effect then gives null, so Get would fail here.
TEST(EffectsManager, ClearEmptiesTheList) {
  TEffectsManager m;
  m.Clear();
  EXPECT_EQ(m.EffectsCount(), 0);
  EXPECT_EQ(m.GetEffect(0), nullptr);
  EXPECT_EQ(m.FindEffect(QStringLiteral("TBCSEffect")), -1);
  EXPECT_EQ(m.SaveToString(), QString());
  TBitmap32 b = Solid(2, 2, clWhite32);
  EXPECT_FALSE(m.OnPaint(b, {}, false));
}

// Spaces, tabs, line ends and control characters such as \x01 do not count as text. One visible
// character is enough to make the set active, and the surrounding blanks are kept.
TEST(OverlaySet, ActiveOnlyWithRealText) {
  TVideoWaterMarksAndTexts o;
  EXPECT_FALSE(o.IsActive());
  o.XMLData = QStringLiteral(" \t\r\n\x01 ");
  EXPECT_FALSE(o.IsActive());
  o.XMLData = QStringLiteral("  x ");
  EXPECT_TRUE(o.IsActive());
  TVideoWaterMarksAndTexts copy;
  copy.XMLData = QStringLiteral("old");
  copy.CopyFrom(&o);
  EXPECT_EQ(copy.XMLData, o.XMLData);
  copy.CopyFrom(nullptr);
  EXPECT_TRUE(copy.XMLData.isEmpty());
}

// The string is not empty because a new manager has two effects enabled. The layer text counts as
// active but has no XML structure, so its element is left out and the effects are still saved.
TEST(OverlaySet, BrokenLayerTextIsNotSaved) {
  TEffectsManager m;
  m.Layers().XMLData = QStringLiteral("no tags here");
  const QString s = m.SaveToString();
  EXPECT_FALSE(s.isEmpty());
  EXPECT_FALSE(s.contains(QStringLiteral("TVideoWaterMarksAndTexts")));
}

// ---------------------------------------------------------------------------------------------
// Mask effects

TEST(MaskFile, StoredWindowsPathsAreFoundInThisProgramFolder) {
  const ProgramFolderAt folder(RepoData());
  const QString prog = ProgramFolder();
  EXPECT_EQ(ResolveEffectMaskFile(QStringLiteral("C:\\Program Files\\Old\\Resources\\Vignette\\1.jpg")),
            prog + QStringLiteral("Resources/Vignette/1.jpg"));
  EXPECT_EQ(ResolveEffectMaskFile(QStringLiteral("D:\\x\\RESOURCES\\oldphoto\\4.jpg")),
            prog + QStringLiteral("Resources/OldPhoto/4.jpg"));
  // Existing files stay; names that are not there, and other folders, are returned unchanged.
  EXPECT_EQ(ResolveEffectMaskFile(prog + QStringLiteral("Resources/Vignette/2.jpg")),
            prog + QStringLiteral("Resources/Vignette/2.jpg"));
  // These cover a file number that is not there, a folder that is not a mask folder, a parent
  // reference in place of a file name, and names without the folder parts.
  for (const char* s : {"C:\\Old\\Resources\\Vignette\\77.jpg", "C:\\Old\\Resources\\Masks\\1.jpg",
                        "Resources\\Vignette\\..", "", "1.jpg"})
    EXPECT_EQ(ResolveEffectMaskFile(QString::fromUtf8(s)), QString::fromUtf8(s)) << s;
}

TEST(MaskFile, ShippedMasksLoadAtAnySize) {
  const ProgramFolderAt folder(RepoData());
  for (int n = 0; n < 3; ++n) {
    TEffectsManager m;  // the one-character name is expanded on load
    // The root is S and only the vignette element is given, so the key F is the one setting under
    // test. Opacity and scale take their load defaults.
    m.LoadFromString(
        Esc(QStringLiteral("<S><Effects><TVignetteEffect><F>%1</F></TVignetteEffect></Effects></S>").arg(n)));
    auto* vig = Get<TVignetteEffect>(m);
    ASSERT_TRUE(m.Prepare({160, 120}));
    ASSERT_EQ(vig->Mask.Width(), 160) << n;
    ASSERT_EQ(vig->Mask.Height(), 120);
    EXPECT_GT(Luma(vig->Mask.Pixel(80, 60)), 240u) << n;  // white centre
    EXPECT_LT(Luma(vig->Mask.Pixel(0, 0)), 40u) << n;     // dark corners
  }
  for (int n = 0; n < 6; ++n) {
    TOldPhotoEffect o;
    // The effect is used without a manager, so no expansion takes place and the full path has to
    // be given.
    o.MaskFile = RepoData() + QStringLiteral("/Resources/OldPhoto/%1.jpg").arg(n);
    o.Init({200, 100});
    ASSERT_EQ(o.Mask.Width(), 200) << n;
    ASSERT_EQ(o.Mask.Height(), 100) << n;
    // Mostly dark (the photo shows through) with some lighter specks.
    int dark = 0, light = 0;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) {
        const uint32_t l = Luma(o.Mask.Pixel(x, y));
        // Luma from 60 to 100 counts as neither, so the two totals need not add up to 20000. More
        // than half of the pixels must be dark, and at least one light speck has to survive the
        // resizing.
        dark += l < 60;
        light += l > 100;
      }
    EXPECT_GT(dark, 200 * 100 / 2) << n;
    EXPECT_GT(light, 0) << n;
  }
}

// At scale 100 the edge lies at column 25, so column 15 is black. Enlarged to 140 and cropped
// around the centre, the edge moves to 25 * 1.4 - 20 = 15 and that column turns white. Scale 60
// gives the same outcome as 140, so the distance from 100 is what enlarges the mask.
TEST(VignetteEffect, ScaleGrowsThePictureBothWays) {
  const QString file = WriteSplitPicture(QStringLiteral("split.png"), 100, 100, 25);
  for (const auto& [scale, whiteAt15] : {std::pair{100, false}, std::pair{140, true}, std::pair{60, true}}) {
    TVignetteEffect v;
    v.MaskFile = file;
    v.Scale = scale;
    v.Init({100, 100});
    ASSERT_EQ(v.Mask.Width(), 100);
    EXPECT_EQ(Luma(v.Mask.Pixel(15, 50)) > 128, whiteAt15) << scale;
    EXPECT_GT(Luma(v.Mask.Pixel(60, 50)), 250u);
    EXPECT_EQ(v.Mask.Pixel(60, 50).A(), 255);
  }
}

TEST(VignetteEffect, DarkensByOpacityWhereTheMaskIsBlack) {
  const QString file = WriteSplitPicture(QStringLiteral("split.png"), 40, 20, 20);
  TEffectsManager m;
  DisableAll(m);
  auto* v = Get<TVignetteEffect>(m);
  v->Enabled = true;
  v->MaskFile = file;
  v->Opacity = 128;
  ASSERT_TRUE(m.Prepare({40, 20}));
  TBitmap32 b = Solid(40, 20, clWhite32);
  EXPECT_TRUE(m.OnPaint(b, {}, false));
  // Black at opacity 128 over white would leave 255 - 128 = 127 in exact arithmetic. The expected
  // 126 is one lower and pins the integer rounding of the blend. White mask areas leave the
  // picture untouched.
  EXPECT_EQ(b.Pixel(5, 10), Color32(126, 126, 126, 255));
  EXPECT_EQ(b.Pixel(35, 10), clWhite32);
  // Opacity beyond the byte range counts as full.
  v->Opacity = 1000;
  TBitmap32 c = Solid(40, 20, clWhite32);
  m.OnPaint(c, {}, false);
  EXPECT_EQ(c.Pixel(5, 10), clBlack32);
}

// Both a missing file and one that is not a picture leave the mask exactly as it was, including
// its old size of 40 by 20 although 80 by 60 was asked for. Painting can therefore meet a mask
// that differs in size from the picture.
TEST(VignetteEffect, FailedLoadKeepsThePreviousMask) {
  TVignetteEffect v;
  v.MaskFile = WriteSplitPicture(QStringLiteral("split.png"), 40, 20, 20);
  v.Init({40, 20});
  ASSERT_EQ(v.Mask.Width(), 40);
  const TBitmap32 before = v.Mask;
  v.MaskFile = testenv::TestDir() + QStringLiteral("/missing.jpg");
  v.Init({80, 60});
  EXPECT_TRUE(SamePixels(v.Mask, before));
  testenv::WriteFile(QStringLiteral("broken.jpg"), QByteArray("not a picture"));
  v.MaskFile = testenv::TestDir() + QStringLiteral("/broken.jpg");
  v.Init({80, 60});
  EXPECT_TRUE(SamePixels(v.Mask, before));
}

// The mask works the opposite way to the vignette: white areas blacken the picture and black areas
// leave it. Toning comes second, so blackened pixels end as (49, 0, 0) and not as pure black.
TEST(OldPhotoEffect, WhiteMaskBecomesBlackThenSepia) {
  const QString file = WriteSplitPicture(QStringLiteral("split.png"), 30, 10, 15);
  TEffectsManager m;
  DisableAll(m);
  auto* o = Get<TOldPhotoEffect>(m);
  o->Enabled = true;
  o->MaskFile = file;
  // The 30 by 10 file is stretched to 60 by 20, which moves the edge from column 15 to 30. Columns
  // 5 and 55, read below, lie well away from the blended pixels around it.
  ASSERT_TRUE(m.Prepare({60, 20}));  // resized to exactly the picture size
  ASSERT_EQ(o->Mask.Width(), 60);
  ASSERT_EQ(o->Mask.Height(), 20);
  TBitmap32 b = Solid(60, 20, clWhite32);
  EXPECT_TRUE(m.OnPaint(b, {}, false));
  EXPECT_EQ(b.Pixel(5, 10), Color32(255, 241, 199, 255));  // untouched white, toned
  EXPECT_EQ(b.Pixel(55, 10), Color32(49, 0, 0, 255));      // blackened, toned

  // A failed load keeps the previous mask and fits it to the new size.
  o->MaskFile = testenv::TestDir() + QStringLiteral("/missing.jpg");
  ASSERT_TRUE(m.Prepare({30, 40}));
  EXPECT_EQ(o->Mask.Width(), 30);
  EXPECT_EQ(o->Mask.Height(), 40);
}

// A width or height of zero or less is refused before an effect is touched, which is why the mask
// is still empty after the three calls.
TEST(EffectsManager, PrepareNeedsARealSize) {
  TEffectsManager m;
  auto* v = Get<TVignetteEffect>(m);
  v->MaskFile = WriteSplitPicture(QStringLiteral("split.png"), 20, 20, 10);
  for (const TPoint size : {TPoint{0, 10}, TPoint{10, 0}, TPoint{-5, -5}}) EXPECT_FALSE(m.Prepare(size));
  EXPECT_TRUE(v->Mask.Empty());
  EXPECT_TRUE(m.Prepare({20, 20}));  // every effect, enabled or not
  EXPECT_EQ(v->Mask.Width(), 20);
  // This effect still has its default name "0", which was not expanded because no string was
  // loaded. It must nevertheless end with a mask of the requested size.
  EXPECT_EQ(Get<TOldPhotoEffect>(m)->Mask.Width(), 20);
}

}  // namespace
