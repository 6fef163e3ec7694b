/*
 * Checks that ApplyRandomEffects gives photo slides effects drawn from a preset file, and that the
 * shipped preset files load. The fixture builds a four-slide show and passes in a scripted draw
 * function, so the test itself fixes which preset each slide gets. That function logs the size of
 * each draw and the scripted UI service logs messages, which lets a test tell a reported failure
 * from a quiet one.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "editors/RandomEffects.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "imaging/Effects.h"
#include "platform/core/TextCodec.h"
#include "show/SlideShow.h"
#include "tests/support/Fixtures.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {
struct RandomEffects : ::testing::Test {
  TScriptedUiService ui;
  TSlideShow show;
  std::vector<int> draws;  // the n of every draw

  // The photos land on slides 0, 2 and 3; slide 1 has none and shows that such slides are skipped.
  void SetUp() override {
    SetUiService(&ui);
    const QString photo = testenv::TestDir() + QStringLiteral("/p.png");
    ASSERT_TRUE(SaveBitmap32ToFile(fixtures::Solid(8, 6, TColor32(0xFF102030)), photo));
    show.AddSlideImage(photo);
    show.AddSlide(std::make_unique<TSlide>(), false);  // a slide without a photo
    show.AddSlideImage(photo);
    show.AddSlideImage(photo);
  }
  // The service is a member of the fixture, so the global pointer is cleared before that member is
  // destroyed.
  void TearDown() override { SetUiService(nullptr); }

  // Returns the path of the written file. Files needed side by side must get different names, or
  // the later one replaces the earlier.
  QString Presets(const QString& body, const char* name = "p.data") {
    return testenv::WriteFile(QString::fromUtf8(name), EncodeUtf8WithBom(body));
  }
  // Draws in turn from Answers.
  std::function<int(int)> Drawing(std::vector<int> answers) {
    // The answers and the index live in the returned function, so each new one starts at the first
    // answer. The list wraps round: {0} serves any number of draws, but an empty list would divide
    // by zero.
    return [this, answers, i = size_t(0)](int n) mutable {
      draws.push_back(n);
      return answers[i++ % answers.size()];
    };
  }
  // For slides with a photo only: the image object is used without a null check.
  TEffectsObject& Effects(int slide) { return show.GetSlide(slide)->ImageObject()->EffectsObject(); }
};

// "True" and "-1" both read as on. A leaves out "PanY" and the rotation, B all of pan and zoom, to
// show what an omitted element becomes.
const QString kTwo = QStringLiteral(
    "<EffectsTemplates><A><PanE>True</PanE><PanX>7</PanX><Zoom>30</Zoom><PanD>2</PanD></A>"
    "<B><RotE>-1</RotE><Rot>12</Rot><Fun>3</Fun><Dur>80</Dur></B></EffectsTemplates>");
}  // namespace

TEST_F(RandomEffects, EveryPhotoSlideDrawsAPresetAndLeavesTheDefaults) {
  Effects(0).PanZoomEnabled = true;  // "B" has no "PanE": pan and zoom goes off
  // The range end 99 lies past the last slide, 3. Answers 1, 0, 1 give slide 0 preset B, slide 2
  // preset A and slide 3 preset B.
  const auto r = ApplyRandomEffects(show, Presets(kTwo), 0, 99, Drawing({1, 0, 1}));
  EXPECT_EQ(r, TRandomEffectsResult::Applied);
  EXPECT_EQ(draws, (std::vector<int>{2, 2, 2}));  // the slide without a photo draws nothing
  EXPECT_FALSE(Effects(0).PanZoomEnabled);
  EXPECT_TRUE(Effects(0).RotateEnabled);
  EXPECT_EQ(Effects(0).RotateValue, 12);
  EXPECT_EQ(Effects(0).OpenGLFunction, 3);
  EXPECT_EQ(Effects(0).Duration, 80);
  EXPECT_TRUE(Effects(2).PanZoomEnabled);
  EXPECT_EQ(Effects(2).PanValueX, 7);
  EXPECT_EQ(Effects(2).PanValueY, 0);
  EXPECT_EQ(Effects(2).ZoomValue, 30);
  EXPECT_EQ(Effects(2).PanZoomDynamic, esPostDynamic);
  EXPECT_FALSE(Effects(2).RotateEnabled);
  for (int i : {0, 2, 3}) EXPECT_FALSE(Effects(i).IsDefault) << i;
  EXPECT_TRUE(ui.Messages().empty());
}

TEST_F(RandomEffects, ARangeOnlyTouchesItsSlides) {
  // Both ends count: 2 to 2 is one slide and one draw.
  EXPECT_EQ(ApplyRandomEffects(show, Presets(kTwo), 2, 2, Drawing({0})), TRandomEffectsResult::Applied);
  EXPECT_EQ(draws.size(), 1u);
  EXPECT_TRUE(Effects(2).PanZoomEnabled);
  EXPECT_TRUE(Effects(3).IsDefault);
  EXPECT_TRUE(Effects(0).IsDefault);
}

TEST_F(RandomEffects, BadFilesShowTheMessageAndChangeNothing) {
  struct {
    const char* Name;
    QString File;
  } cases[] = {
      {"missing", testenv::TestDir() + QStringLiteral("/none.data")},
      {"not xml", Presets(QStringLiteral("just words"), "a.data")},
      {"empty", Presets(QString(), "b.data")},
      {"another root", Presets(QStringLiteral("<Effects><A><PanE>-1</PanE></A></Effects>"), "c.data")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ui.Clear();
    EXPECT_EQ(ApplyRandomEffects(show, c.File, 0, 99, Drawing({0})), TRandomEffectsResult::BadFile);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0].Text, MSG_ERR_RANDROM_EFFECTS);
    EXPECT_EQ(ui.Messages()[0].Flags, 0x40);
    for (int i : {0, 2, 3}) EXPECT_TRUE(Effects(i).IsDefault);
  }
  EXPECT_TRUE(draws.empty());
}

TEST_F(RandomEffects, ARootWithoutPresetsChangesNothingQuietly) {
  // An empty root is a result of its own, apart from a bad file: no message, and no draw because
  // there is nothing to choose from.
  EXPECT_EQ(
      ApplyRandomEffects(show, Presets(QStringLiteral("<EffectsTemplates></EffectsTemplates>")), 0, 99, Drawing({0})),
      TRandomEffectsResult::NoPresets);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_TRUE(draws.empty());
  EXPECT_TRUE(Effects(0).IsDefault);
}

TEST_F(RandomEffects, AnUnreadableFileChangesNothingQuietly) {
  const QString file = Presets(kTwo);
  // Takes the read right away. An account such as root can still read the file, hence the skip
  // below.
  QFile::setPermissions(file, QFileDevice::WriteOwner);
  if (QFile(file).open(QIODevice::ReadOnly)) GTEST_SKIP() << "running with rights that read any file";
  EXPECT_EQ(ApplyRandomEffects(show, file, 0, 99, Drawing({0})), TRandomEffectsResult::Unreadable);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_TRUE(Effects(0).IsDefault);
}

// Every shipped preset is an effects object whose colour-effects string reads back.
TEST(ShippedPresets, EveryPresetLoadsAndItsEffectsStringParses) {
  for (const QString& file : {EffectsPresetsFile(), PanoramPresetsFile(), CreativPresetsFile()}) {
    SCOPED_TRACE(file.toStdString());
    const QByteArray bytes = testenv::ReadFile(file);
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    TSimploXML xml;
    ASSERT_TRUE(xml.LoadFromString(DecodeText(bytes)));
    ASSERT_NE(xml.Root(), nullptr);
    EXPECT_EQ(xml.Root()->Name(), QStringLiteral("EffectsTemplates"));
    ASSERT_GT(xml.Root()->Count(), 0);
    for (int i = 0; i < xml.Root()->Count(); ++i) {
      TEffectsObject e;
      ASSERT_TRUE(e.LoadFromXML(xml.Root()->Element(i), QString(), smxFileProject));
      EXPECT_TRUE(e.PanZoomEnabled || e.RotateEnabled) << i;
      if (e.EffectsValues.isEmpty()) continue;
      TEffectsManager m;
      m.LoadFromString(e.EffectsValues);
      EXPECT_FALSE(m.SaveToString().isEmpty()) << i;
    }
  }
}
