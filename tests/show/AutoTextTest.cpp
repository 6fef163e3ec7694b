// The automatic caption: the template's defaults, its places on the canvas, and adding,
// restyling and removing the slides' captions.
#include <gtest/gtest.h>

#include "foundation/CaptionMacros.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"

namespace {

// Slides go straight into the vector, so the owner and the index are set by hand here. IndexSlide
// matches the position only when the show starts out empty.
void AddSlides(TSlideShow& show, int n) {
  for (int i = 0; i < n; ++i) {
    auto slide = std::make_unique<TSlide>();
    slide->Parent = &show;
    slide->IndexSlide = i;
    show.Slides.push_back(std::move(slide));
  }
}

// A count and not a yes or no, so that a second caption added by mistake shows up as 2. Objects
// that are not captions fail the cast and are passed over.
int AutoCaptions(const TSlide& slide) {
  int n = 0;
  for (const auto& o : slide.Objects)
    if (const auto* t = dynamic_cast<const TTextObject*>(o.get()); t != nullptr && t->AutoText) ++n;
  return n;
}

}  // namespace

TEST(AutoText, TemplateDefaults) {
  InitCaptionMacros();
  TSlideShow show;
  const TTextObject& t = show.AutoText;
  EXPECT_EQ(t.Text, QString::fromUtf8("Слайд №[&SlideNum]"));
  EXPECT_EQ(t.FontName, "Arial");
  EXPECT_EQ(t.Height, 72);
  EXPECT_TRUE(t.DrawContur);
  EXPECT_EQ(t.ConturWidth, 2.0f);
  EXPECT_EQ(t.ColorContur, TColor32(0xFF7F7F7F));
  EXPECT_EQ(t.Color2, clWhite32);
  EXPECT_EQ(t.Color1, TColor32(0xFFFFFF00));
  EXPECT_EQ(t.AlignHorz, TAlignH::aCenter);
  EXPECT_TRUE(t.Shadow);
  EXPECT_EQ(show.AutoTextPosition, 0);

  // Values away from the defaults, so the reset has something to undo and something it must keep.
  show.AutoText.Left = 33;
  show.AutoText.IndexGradient = 4;
  show.AutoText.FontBold = true;
  show.AutoTextPosition = 5;
  ResetAutoTextTemplate(show);
  EXPECT_EQ(show.AutoText.Left, 33);  // places and the gradient row are not the template's
  EXPECT_EQ(show.AutoText.IndexGradient, 4);
  EXPECT_FALSE(show.AutoText.FontBold);
  EXPECT_EQ(show.AutoTextPosition, 0);

  // Without macro names the text is left alone.
  MacroNames.clear();
  show.AutoText.Text = "kept";
  ResetAutoTextTemplate(show);
  EXPECT_EQ(show.AutoText.Text, "kept");
  // MacroNames outlives this test, so it is filled again for whatever runs later in the same
  // process.
  InitCaptionMacros();
}

TEST(AutoText, Places) {
  struct Case {
    TScreenProportion proportion;
    int height, place, top;
    TAlignH align;
  };
  // Places go in threes, centre, left, right: 0 to 2 at the top, 3 to 5 at the bottom, 6 to 8 in
  // the middle. On the 900 high canvas a caption of 72 gets 900 - 96 - 72 = 732 at the bottom and
  // (900 - 72) / 2 = 414 in the middle. On 1200, (1200 - 73) / 2 is cut down to 563. Places 9 and
  // -1 are out of range and leave Top and alignment alone.
  const Case cases[] = {
      {sp16_9, 72, 0, 96, TAlignH::aCenter},  {sp16_9, 72, 1, 96, TAlignH::aLeft},
      {sp16_9, 72, 2, 96, TAlignH::aRight},   {sp16_9, 72, 3, 732, TAlignH::aCenter},
      {sp16_9, 72, 4, 732, TAlignH::aLeft},   {sp16_9, 72, 5, 732, TAlignH::aRight},
      {sp16_9, 72, 6, 414, TAlignH::aCenter}, {sp16_9, 72, 7, 414, TAlignH::aLeft},
      {sp16_9, 72, 8, 414, TAlignH::aRight},  {sp4_3, 73, 6, 563, TAlignH::aCenter},
      {sp4_3, 73, 3, 1031, TAlignH::aCenter}, {sp4_3, 73, 9, 11, TAlignH::aJustify},
      {sp4_3, 73, -1, 11, TAlignH::aJustify},
  };
  for (const Case& c : cases) {
    TSlideShow show;
    show.ScreenProportion = c.proportion;
    show.AutoText.Height = c.height;
    show.AutoText.FontItalic = true;
    show.AutoText.IndexGradient = 2;
    show.AutoTextPosition = c.place;
    TTextObject caption;
    // The caption starts with its own box, which shows what the template overwrites and what it
    // leaves: Left and Width stay, Height is copied.
    caption.Top = 11;
    caption.Left = 5;
    caption.Width = 50;
    caption.AlignHorz = TAlignH::aJustify;
    ApplyAutoTextTemplate(show, &caption);
    EXPECT_EQ(caption.Top, c.top) << c.place;
    EXPECT_EQ(caption.AlignHorz, c.align) << c.place;
    EXPECT_EQ(caption.Left, 5);
    EXPECT_EQ(caption.Width, 50);
    EXPECT_TRUE(caption.AutoText && caption.FontItalic);
    EXPECT_EQ(caption.Height, c.height);
    EXPECT_EQ(caption.IndexGradient, 2);
    EXPECT_EQ(caption.Text, show.AutoText.Text);
  }
  // A null caption has to be accepted; the check is that the call returns.
  ApplyAutoTextTemplate(TSlideShow(), nullptr);
}

TEST(AutoText, UpdateAddsRestylesAndRemoves) {
  TSlideShow show;
  AddSlides(show, 5);
  // AutoText is not set on this one, so it must survive the removal below.
  auto other = std::make_unique<TTextObject>();
  other->Text = "mine";
  show.Slides[0]->AddObject(std::move(other));

  show.AutoTextEnabled = true;
  show.UpdateAutoText(-1, false);  // restyles only: nobody has one yet
  for (const auto& s : show.Slides) EXPECT_EQ(AutoCaptions(*s), 0);
  show.UpdateAutoText(3, false);  // one slide: added whatever IgnoreAutoText says
  EXPECT_EQ(AutoCaptions(*show.Slides[3]), 1);
  EXPECT_FALSE(AllSlidesHaveAutoText(show));
  // Slide 3 already has its caption and must still count 1, not 2.
  show.UpdateAutoText(-1, true);
  for (const auto& s : show.Slides) EXPECT_EQ(AutoCaptions(*s), 1);
  EXPECT_TRUE(AllSlidesHaveAutoText(show));
  EXPECT_FALSE(show.Modified);

  show.AutoText.Text = "restyled";
  // An index past the last slide works like -1: all five are restyled.
  show.UpdateAutoText(99, false);
  for (const auto& s : show.Slides) {
    EXPECT_EQ(AutoCaptions(*s), 1);
    EXPECT_EQ(s->ObjectAs<TTextObject>(s->FoundAutoText())->Text, "restyled");
  }

  show.AutoTextEnabled = false;
  // With the captions switched off the same call removes them instead of adding.
  show.UpdateAutoText(-1, true);
  for (const auto& s : show.Slides) EXPECT_EQ(AutoCaptions(*s), 0);
  EXPECT_EQ(show.Slides[0]->FingObjText("mine"), 0);  // other captions stay
  // Naming a single slide does not get round the switch either.
  show.UpdateAutoText(2, true);
  EXPECT_EQ(AutoCaptions(*show.Slides[2]), 0);
  // A show without slides counts as having them all.
  EXPECT_TRUE(AllSlidesHaveAutoText(TSlideShow()));
}
