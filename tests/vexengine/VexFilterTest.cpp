// Filters and the typed collections: the mask filter on a two-tone mask (plain and inverse),
// a missing mask, the effect chain's border and order, the bleed rule, the filter passes.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexCollection.h"
#include "vexengine/VexEffect.h"
#include "vexengine/VexEngine.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

QStringList& Runs() {
  static QStringList runs;
  return runs;
}

// An effect that records its turn and the rectangle it was handed, and grows it by 1.
class TRecEffect : public TVexEffect {
  VEX_CLASS(TRecEffect)
 public:
  QString Name;
  TFloatRect CalcBorder(TVexObject*, const TFloatRect& Border) override {
    return TFloatRect{Border.Left - 1, Border.Top - 1, Border.Right + 1, Border.Bottom + 1};
  }
  void Apply(TVexObject* Target, TBitmap32&, TFloatRect& Rect) override {
    Runs() << QStringLiteral("%1(%2)").arg(Name).arg(Rect.Left);
    Rect = CalcBorder(Target, Rect);
  }

 protected:
  TRecEffect() = default;
};
VEX_CLASS_IMPL(TRecEffect, TVexEffect)

class TRecBleed : public TVexEffectBleed {
  VEX_CLASS(TRecBleed)
 public:
  void Apply(TVexObject*, TBitmap32&, TFloatRect& Rect) override {
    Runs() << QStringLiteral("bleed(%1)").arg(Rect.Left);
  }

 protected:
  TRecBleed() = default;
};
VEX_CLASS_IMPL(TRecBleed, TVexEffectBleed)

class TRecFilter : public TVexFilter {
  VEX_CLASS(TRecFilter)
 public:
  QString Name;
  void Apply(TBitmap32&, const TFloatRect&) override { Runs() << Name; }

 protected:
  TRecFilter() = default;
};
VEX_CLASS_IMPL(TRecFilter, TVexFilter)

class VexFilterTest : public VexFixture {
 protected:
  void SetUp() override {
    VexFixture::SetUp();
    vex::engineStartup();
    Runs().clear();
    ASSERT_TRUE(dir.isValid());
  }
  void TearDown() override { vex::engineShutdown(); }

  // White on the left half, black on the right.
  QString TwoTone(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? 0xFFFFFFFFu : 0xFF000000u);
    const QString path = dir.filePath(QStringLiteral("mask.png"));
    EXPECT_TRUE(img.save(path));
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(VexFilterTest, MaskCutsAlphaInsideTheRectangleAndRestoresTheClip) {
  const QString path = TwoTone(8, 4);
  for (const bool inverse : {false, true}) {
    TVexFilterMask* mask = vexCreate<TVexFilterMask>(nullptr);
    EXPECT_FALSE(mask->Enable());
    EXPECT_EQ(mask->Types(), ft_Pre);
    mask->Image()->SetFileName(path);
    mask->SetInverse(inverse);
    TBitmap32 buffer(20, 10);
    buffer.Clear(Color32(10, 20, 30, 200));
    buffer.ClipRect = TRect(1, 1, 19, 9);
    mask->Apply(buffer, FloatRect(2, 2, 18, 8));
    EXPECT_EQ(buffer.ClipRect, TRect(1, 1, 19, 9));
    // Inside: the white half keeps its alpha (min of 200 and 255), the black half drops to 0;
    // inverse swaps them. Outside the rectangle nothing changes; colours always stay.
    EXPECT_EQ(buffer.Pixel(4, 4), Color32(10, 20, 30, inverse ? 0 : 200)) << inverse;
    EXPECT_EQ(buffer.Pixel(15, 6), Color32(10, 20, 30, inverse ? 200 : 0)) << inverse;
    EXPECT_EQ(buffer.Pixel(1, 4), Color32(10, 20, 30, 200));
    EXPECT_EQ(buffer.Pixel(18, 4), Color32(10, 20, 30, 200));
    // The picture is loaded for the call only.
    EXPECT_TRUE(mask->Image()->Bitmap().Empty());
    vexFree(mask);
  }
}

TEST_F(VexFilterTest, MaskWithoutItsPictureChangesNothing) {
  TVexFilterMask* mask = vexCreate<TVexFilterMask>(nullptr);
  mask->Image()->SetFileName(dir.filePath(QStringLiteral("missing.png")));
  TBitmap32 buffer(6, 6);
  buffer.Clear(Color32(1, 2, 3, 99));
  const TBitmap32 before = buffer;
  buffer.ClipRect = TRect(0, 0, 3, 3);
  mask->Apply(buffer, FloatRect(0, 0, 6, 6));
  EXPECT_EQ(buffer.ClipRect, TRect(0, 0, 3, 3));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) ASSERT_EQ(buffer.Pixel(x, y), before.Pixel(x, y));
  vexFree(mask);
}

TEST_F(VexFilterTest, MaskRoundTripsAndUndoesInverseAndTypes) {
  const QString path = TwoTone(4, 4);
  TVexFilterMask* mask = vexCreate<TVexFilterMask>(nullptr);
  mask->Image()->SetFileName(path);
  mask->SetInverse(true);
  mask->SetTypes(ft_Post);
  TVexXml xml;
  ASSERT_TRUE(mask->SaveNote(xml.Root(), nullptr));
  TVexFilterMask* back = vexCreate<TVexFilterMask>(nullptr);
  ASSERT_TRUE(back->LoadNote(xml.Root(), nullptr));
  EXPECT_TRUE(back->Inverse());
  EXPECT_EQ(back->Types(), ft_Post);
  EXPECT_EQ(back->Image()->FileName(), path);
  vexFree(back);
  vexFree(mask);

  TVexHistory history;
  history.SetEnable(true);
  TRecList* doc = vexCreate<TRecList>(nullptr);
  doc->History = &history;
  TVexFilterMask* m = vexCreate<TVexFilterMask>(doc);
  const int start = history.Count();
  m->SetInverse(true);
  m->SetTypes(ft_Post);
  EXPECT_EQ(history.Count(), start + 2);
  history.Undo();
  history.Undo();
  EXPECT_FALSE(m->Inverse());
  EXPECT_EQ(m->Types(), ft_Pre);
  doc->Clear(true);
  vexFree(doc);
}

TEST_F(VexFilterTest, EffectBorderChainsEnabledAbsoluteEffects) {
  TVexEffectCollection* effects = vexCreate<TVexEffectCollection>(nullptr);
  TVexEffectConture* conture = vexCreate<TVexEffectConture>(effects);
  TVexEffectGlow* glow = vexCreate<TVexEffectGlow>(effects);
  TVexEffectShadow* shadow = vexCreate<TVexEffectShadow>(effects);
  conture->SetSize(FloatRect(2, 2, 2, 2));
  glow->SetSmooth(2);
  struct Case {
    bool conture, glow, shadow, shadowRelative;
    TFloatRect border;
  };
  // Contour 2, then glow 3 more on every side; the soft shadow (smooth 0.5 rounds to 0, offset
  // 2, 2) adds only its offset to the right and bottom; a relative shadow asks for nothing.
  for (const Case& c :
       {Case{false, false, false, false, FloatRect(0, 0, 0, 0)}, Case{true, true, false, false, FloatRect(5, 5, 5, 5)},
        Case{true, false, true, false, FloatRect(2, 2, 4, 4)}, Case{true, true, true, true, FloatRect(5, 5, 5, 5)},
        Case{false, true, true, false, FloatRect(3, 3, 5, 5)}}) {
    conture->SetEnable(c.conture);
    glow->SetEnable(c.glow);
    shadow->SetEnable(c.shadow);
    shadow->SetPersent(c.shadowRelative);
    const TFloatRect r = effects->CalcBorder(nullptr);
    EXPECT_EQ(r.Left, c.border.Left);
    EXPECT_EQ(r.Top, c.border.Top);
    EXPECT_EQ(r.Right, c.border.Right);
    EXPECT_EQ(r.Bottom, c.border.Bottom);
  }
  effects->Clear(true);
  vexFree(effects);
}

TEST_F(VexFilterTest, EffectsRunInOrderAndALeadingBleedIsSkipped) {
  TVexEffectCollection* effects = vexCreate<TVexEffectCollection>(nullptr);
  TRecEffect* first = vexCreate<TRecEffect>(effects);
  first->Name = QStringLiteral("first");
  TRecBleed* bleed = vexCreate<TRecBleed>(effects);
  TRecEffect* last = vexCreate<TRecEffect>(effects);
  last->Name = QStringLiteral("last");
  last->SetPersent(true);
  EXPECT_TRUE(bleed->Enable());
  TBitmap32 buffer(4, 4);
  const TFloatRect content = FloatRect(10, 10, 20, 20);

  // Only the bleed is enabled: it is the first enabled effect and does not run.
  effects->Apply(nullptr, buffer, content);
  EXPECT_TRUE(Runs().isEmpty());
  // With an enabled effect before it, the bleed runs after it on the grown rectangle; the
  // relative one still runs (and is handed the rectangle as grown so far).
  first->SetEnable(true);
  last->SetEnable(true);
  effects->Apply(nullptr, buffer, content);
  EXPECT_EQ(Runs(), QStringList({"first(10)", "bleed(9)", "last(9)"}));
  EXPECT_EQ(content.Left, 10);
  // A bleed placed first is skipped even with enabled effects after it; the skip counts.
  Runs().clear();
  bleed->SetIndex(0);
  effects->Apply(nullptr, buffer, content);
  EXPECT_EQ(Runs(), QStringList({"first(10)", "last(9)"}));
  effects->Clear(true);
  vexFree(effects);
}

TEST_F(VexFilterTest, FilterPassesRunTheirOwnTypeOnly) {
  TVexFilterCollection* filters = vexCreate<TVexFilterCollection>(nullptr);
  TRecFilter* pre = vexCreate<TRecFilter>(filters);
  pre->Name = QStringLiteral("pre");
  TRecFilter* post = vexCreate<TRecFilter>(filters);
  post->Name = QStringLiteral("post");
  post->SetTypes(ft_Post);
  TRecFilter* off = vexCreate<TRecFilter>(filters);
  off->Name = QStringLiteral("off");
  TBitmap32 buffer(2, 2);
  filters->Apply(buffer, FloatRect(0, 0, 2, 2), ft_Pre);
  EXPECT_TRUE(Runs().isEmpty());  // all created disabled
  pre->SetEnable(true);
  post->SetEnable(true);
  filters->Apply(buffer, FloatRect(0, 0, 2, 2), ft_Pre);
  filters->Apply(buffer, FloatRect(0, 0, 2, 2), ft_Post);
  EXPECT_EQ(Runs(), QStringList({"pre", "post"}));
  filters->Clear(true);
  vexFree(filters);
}

TEST_F(VexFilterTest, ChangesInsideACollectionReRenderItsOwner) {
  TRecObject* owner = vexCreate<TRecObject>(nullptr);
  TVexEffectCollection* effects = vexCreate<TVexEffectCollection>(owner);
  TVexEffectGlow* glow = vexCreate<TVexEffectGlow>(effects);
  owner->LastDoUpdateLevel = -1;
  glow->SetSmooth(7);
  EXPECT_EQ(owner->LastDoUpdateLevel, 2);
  effects->Clear(true);
  vexFree(effects);
  vexFree(owner);
}

TEST_F(VexFilterTest, StartUpRegistersTheFilterAndCollectionClasses) {
  for (const char* name : {"TVexFilter", "TVexFilterMask", "TVexPageCollection", "TVexLayerCollection",
                           "TVexEffectCollection", "TVexFilterCollection", "TVexText", "TVexGridRect", "TVexGridAngle"})
    EXPECT_NE(FindEngineClass(QString::fromUtf8(name)), nullptr) << name;
}

}  // namespace
