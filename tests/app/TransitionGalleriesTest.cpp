/*
 * Checks the three transition galleries from the mapping of items to transitions up to dragging an
 * item onto the storyboard. The first tests call the plain mapping functions; the others build a
 * main form and work it through its buttons, grids and timers. Selecting an item only starts a
 * short timer, and the preview is prepared when that timer fires, so the tests fire it by hand
 * instead of waiting. The form, the slide show and the storyboard share state: pictures must be
 * written before the form that reads them, and slides are added after it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include <set>

#include "app/DragDropForm.h"
#include "app/MainForm.h"
#include "app/TransitionGalleries.h"
#include "controls/FormTimeLineMoving.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "playback/OpenGLPlayer.h"
#include "playback/transitions/Transition.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

// Adds slides whose green value is 40 times their index, so a preview can be traced to its slide:
// slide 1 has green 40. More than seven slides would push the value past 255. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void MakeSlides(int Count) {
  for (int i = 0; i < Count; ++i)
    ASSERT_GE(SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("t%1.png").arg(i), QColor(0, 40 * i, 0))),
              0);
}

// A picture file below the program folder the harness sets up.
void WriteProgramPicture(const QString& Relative, QColor Colour, const char* Format) {
  // The folder is made first because saving an image does not create missing folders.
  const QString Path = testenv::TestDir() + QStringLiteral("/program/") + Relative;
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QImage I(80, 60, QImage::Format_RGB32);
  I.fill(Colour);
  ASSERT_TRUE(I.save(Path, Format));
}

// Reads the middle pixel and forces its alpha to opaque, so that comparisons depend on the colour
// alone. The bitmap must not be empty, as there would be no middle pixel to read.
QRgb Centre(const TBitmap32& B) { return B.ToQImage().pixel(B.Width() / 2, B.Height() / 2) | 0xff000000; }

}  // namespace

TEST(TransitionGalleries, ItemsAndChoicesAreInverse) {
  for (int g = 0; g < kGalleryCount; ++g)
    for (int i = 0; i < kGalleryItems[g]; ++i) {
      // Goes from item to choice and back. Two items sharing one choice would make the way back
      // miss for at least one of them.
      const TTransitionChoice C = GalleryItemChoice(g, i);
      EXPECT_EQ(GalleryItemOf(C), (TEffectSelection{g, i})) << g << " " << i;
    }
  struct TCase {
    int Gallery, Item;
    TTransitionChoice Want;
  };
  // Each choice is effect, mask and two-pass flag. In the first gallery the item is the effect. In
  // the second the effect stays 46 and the item becomes the mask. In the third, effect 10 is left
  // out: item 9 gives 9, item 10 gives 11 and item 43 gives 44. A gallery or item out of range
  // gives -1, -1, false.
  const TCase Cases[] = {{0, 0, {0, -1, false}},   {0, 45, {45, -1, false}}, {1, 0, {46, 0, false}},
                         {1, 43, {46, 43, false}}, {2, 9, {9, -1, true}},    {2, 10, {11, -1, true}},
                         {2, 43, {44, -1, true}},  {0, 46, {-1, -1, false}}, {1, 44, {-1, -1, false}},
                         {2, -1, {-1, -1, false}}, {3, 0, {-1, -1, false}}};
  for (const TCase& C : Cases) EXPECT_EQ(GalleryItemChoice(C.Gallery, C.Item), C.Want) << C.Gallery << " " << C.Item;
}

TEST(TransitionGalleries, PicturePathsAndPreviewSettings) {
  // File names count from one while items count from zero, so item 0 is 1.png and item 45 is
  // 46.png.
  EXPECT_EQ(GalleryPicturePath(0, 0), "Resources/Effects/Standard/1.png");
  EXPECT_EQ(GalleryPicturePath(0, 45), "Resources/Effects/Standard/46.png");
  EXPECT_EQ(GalleryPicturePath(1, 43), "Resources/Effects/Gradient/44.png");
  // The two-pass pictures skip 11.
  std::set<QString> Dual;
  // A set drops duplicates, so a size of 44 proves that each item has a picture path of its own.
  for (int i = 0; i < kGalleryItems[2]; ++i) Dual.insert(GalleryPicturePath(2, i));
  EXPECT_EQ(Dual.size(), 44u);
  EXPECT_EQ(Dual.count("Resources/Effects/Dual/11.png"), 0u);
  EXPECT_EQ(GalleryPicturePath(2, 9), "Resources/Effects/Dual/10.png");
  EXPECT_EQ(GalleryPicturePath(2, 10), "Resources/Effects/Dual/12.png");
  EXPECT_EQ(GalleryPicturePath(2, 43), "Resources/Effects/Dual/45.png");
  EXPECT_EQ(MaskPicturePath(7), "Resources/Masks/7.jpg");
  struct TBlock {
    int Width, Want;
  };
  // A block is a twenty-fourth of the width, rounded down but at least 1: 480 gives 20, 49 gives
  // 2, and 23 and 0 would give 0 and are raised to 1.
  for (const TBlock& B : {TBlock{480, 20}, TBlock{23, 1}, TBlock{0, 1}, TBlock{49, 2}})
    EXPECT_EQ(PreviewBlockSize(B.Width), B.Want) << B.Width;
  // Mask 43 is the exception and gets no smoothing; its neighbour 42 and the first mask get 5.
  EXPECT_EQ(PreviewMaskSmoothing(43), 0);
  EXPECT_EQ(PreviewMaskSmoothing(42), 5);
  EXPECT_EQ(PreviewMaskSmoothing(0), 5);
}

TEST(TransitionGalleries, GalleriesFillOnceWithAnItemPerTransition) {
  // One picture present, the rest unreadable: every item is there all the same.
  WriteProgramPicture("Resources/Effects/Standard/3.png", Qt::red, "PNG");
  // Built after the picture is written, because the first gallery is filled together with the
  // form.
  TMainFormHarness H;
  TThumbGrid* G[3] = {H.Form->EffectBrowser(0), H.Form->EffectBrowser(1), H.Form->EffectBrowser(2)};
  ASSERT_EQ(G[0]->Count(), 46);
  // Item 2 belongs to 3.png. PNG keeps colours exactly, so the pixel can be compared with pure
  // red.
  EXPECT_EQ(G[0]->Item(2)->Picture.pixel(5, 5) | 0xff000000, QColor(Qt::red).rgb());
  // Item 4 has no file behind it and still gets a picture to show.
  EXPECT_FALSE(G[0]->Item(4)->Picture.isNull());
  EXPECT_EQ(G[0]->SelectedItem(), -1);
  // The second and third gallery stay empty until their button is clicked for the first time.
  EXPECT_EQ(G[1]->Count(), 0);
  EXPECT_EQ(G[2]->Count(), 0);
  auto* Pages = H.Find<QStackedWidget>("EffectPages");
  ASSERT_TRUE(H.Click("EffectsButton2"));
  EXPECT_EQ(Pages->currentIndex(), 1);
  EXPECT_EQ(G[1]->Count(), 44);
  ASSERT_TRUE(H.Click("EffectsButton3"));
  EXPECT_EQ(Pages->currentIndex(), 2);
  EXPECT_EQ(G[2]->Count(), 44);
  // Both buttons are clicked again. A gallery that filled on each click would now hold 88 items
  // instead of 44.
  ASSERT_TRUE(H.Click("EffectsButton2"));
  ASSERT_TRUE(H.Click("EffectsButton3"));
  EXPECT_EQ(G[1]->Count(), 44);
  EXPECT_EQ(G[2]->Count(), 44);
  EXPECT_EQ(G[0]->ThumbWidth(), 113);
  EXPECT_EQ(G[0]->ThumbHeight(), 85);
}

TEST(TransitionGalleries, DoubleClickGivesTheSlideTheItemsTransitionAndSelectEffectFindsItBack) {
  TMainFormHarness H;
  MakeSlides(2);
  TTimeLine* T = H.Form->TimeLineWidget();
  // Fills the second and third gallery at once, since the loop below uses them without clicking
  // their buttons. The first is already filled.
  H.Form->LoadTransitionGalleries(false, true, true);
  T->SelectFrame(1, false);
  for (int g = 0; g < kGalleryCount; ++g) {
    TThumbGrid* G = H.Form->EffectBrowser(g);
    for (int i = 0; i < kGalleryItems[g]; ++i) {
      // A full round trip for each item: the double click gives slide 1 the transition, then
      // SelectEffect has to find the same page and item from the slide alone.
      G->Select(i);
      H.Form->EffectBrowserDblClick(g);
      const TSlide* S = SlideShow().GetSlide(1);
      ASSERT_EQ(S->TransitionChoice(), GalleryItemChoice(g, i)) << g << " " << i;
      // The storyboard keeps its own group for the frame, so it has to follow the slide.
      EXPECT_EQ(T->FrameList().GetFrame(1)->EffectGroup(), TransitionGroup(S->TransitionChoice()));
      // All three selections are cleared first. Otherwise the item selected above would still be
      // marked and SelectEffect could do nothing and pass.
      for (int o = 0; o < kGalleryCount; ++o) H.Form->EffectBrowser(o)->DeselectAll();
      H.Form->SelectEffect(false);
      ASSERT_EQ(H.Find<QStackedWidget>("EffectPages")->currentIndex(), g);
      ASSERT_EQ(G->SelectedItem(), i) << g;
    }
  }
  // Without a selected slide, or with an empty show, a double click changes nothing.
  const TTransitionChoice Before = SlideShow().GetSlide(1)->TransitionChoice();
  // Both the selection and the current frame are taken away, so the double click has no slide to
  // work on.
  T->DeselectAll(-1);
  T->SetFrameIndex(-1);
  H.Form->EffectBrowser(0)->Select(4);
  H.Form->EffectBrowserDblClick(0);
  EXPECT_EQ(SlideShow().GetSlide(1)->TransitionChoice(), Before);
}

TEST(TransitionGalleries, PreviewRunsTheItemForFifteenHundredMilliseconds) {
  TMainFormHarness H;
  MakeSlides(3);
  TTimeLine* T = H.Form->TimeLineWidget();
  TOpenGLPlayer* Surface = H.Form->PlayerSlideShow();
  T->SelectFrame(0, false);
  struct TCase {
    int Gallery, Item, WantNumber;
    bool WantTwoPasses;
  };
  // The number is the effect, not the item: item 10 of the two-pass gallery has to run transition
  // 11. One-pass and two-pass items draw on the same list and differ in Passes.
  const TCase Cases[] = {{0, 1, 1, false}, {0, 20, 20, false}, {2, 10, 11, true}, {2, 0, 0, true}};
  for (const TCase& C : Cases) {
    // A gallery that was not opened yet has no items to select, so its button is pressed once.
    if (H.Form->EffectBrowser(C.Gallery)->Count() == 0) H.Form->EffectsButtonClick(C.Gallery);
    H.Form->EffectBrowser(C.Gallery)->Select(C.Item);
    // Selecting has only started the timer. Firing it by hand below prepares the transition
    // without waiting the 55 ms.
    ASSERT_TRUE(H.Find<QTimer>("TimerRunTransition")->isActive());
    EXPECT_EQ(H.Find<QTimer>("TimerRunTransition")->interval(), 55);
    ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
    TTransition* Run = Surface->PreparedTransition();
    ASSERT_EQ(Run, H.Form->TransitionList1().Transitions(C.WantNumber)) << C.Item;
    EXPECT_EQ(Run->Milliseconds, 1500);
    EXPECT_EQ(Run->Passes(), C.WantTwoPasses ? 2 : 1);
    EXPECT_TRUE(Surface->TransitionExecuting());
    EXPECT_EQ(H.Form->PreviewCode(), pcTransition);
    EXPECT_EQ(Surface->Tag, pcTransition);
  }
  // Block transitions get square blocks of a twenty-fourth of the surface width.
  auto* Block = dynamic_cast<TBlockTransition*>(H.Form->TransitionList1().Transitions(1));
  // The cast tells whether transition 1 really is a block transition before its block size is
  // read.
  ASSERT_NE(Block, nullptr);
  EXPECT_EQ(Block->BlockWidth, std::max(1, Surface->Width() / 24));
  EXPECT_EQ(Block->BlockHeight, Block->BlockWidth);
  // The run ends by itself and leaves the surface unprepared.
  H.Form->EffectBrowser(0)->Select(3);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  // The wait must be longer than the 1500 ms run; five seconds leave room for a slow machine.
  ASSERT_TRUE(fixtures::SpinUntil([&] { return Surface->PreparedTransition() == nullptr; }, 5000));
}

TEST(TransitionGalleries, PreviewMasksAndQuickSelections) {
  WriteProgramPicture("Resources/Masks/3.jpg", Qt::gray, "JPG");
  TMainFormHarness H;
  H.Form->EffectsButtonClick(1);
  TBmpMaskTransition& Mask = H.Form->MaskTransition();
  struct TCase {
    int Item, WantSmoothing;
    bool WantMask;
  };
  // Only mask 3 has a picture. It comes first, so the two later cases also show that its mask does
  // not stay behind when the next picture is missing.
  const TCase Cases[] = {{3, 5, true}, {43, 0, false}, {7, 5, false}};
  for (const TCase& C : Cases) {
    H.Form->EffectBrowser(1)->Select(C.Item);
    ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
    // The second gallery shares one mask transition for all its items. Tag tells which item it is
    // set up for now.
    EXPECT_EQ(H.Form->PlayerSlideShow()->PreparedTransition(), &Mask);
    EXPECT_EQ(Mask.Tag, C.Item);
    EXPECT_EQ(Mask.SmoothingLevel, C.WantSmoothing) << C.Item;
    EXPECT_EQ(!Mask.Mask.isNull(), C.WantMask) << C.Item;
  }
  // Quick successive selections give one preview, of the last.
  H.Form->PlayerSlideShow()->UnPrepareTransition();
  // The second selection comes before the timer has fired, so nothing is prepared yet and a single
  // firing has to show item 9 and leave the timer stopped.
  H.Form->EffectBrowser(1)->Select(5);
  H.Form->EffectBrowser(1)->Select(9);
  EXPECT_EQ(H.Form->PlayerSlideShow()->PreparedTransition(), nullptr);
  EXPECT_TRUE(H.Find<QTimer>("TimerRunTransition")->isActive());
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  EXPECT_EQ(Mask.Tag, 9);
  EXPECT_FALSE(H.Find<QTimer>("TimerRunTransition")->isActive());
}

TEST(TransitionGalleries, PreviewPicturesWithAndWithoutASlide) {
  // Red and blue are far apart, so the checks can tell which picture is shown. JPEG changes
  // colours slightly, hence limits of 30 and 220 instead of exact values.
  WriteProgramPicture("Resources/A.JPG", QColor(250, 0, 0), "JPG");
  WriteProgramPicture("Resources/B.JPG", QColor(0, 0, 250), "JPG");
  TMainFormHarness H;
  TOpenGLPlayer* Surface = H.Form->PlayerSlideShow();
  // An empty show: from A to B.
  H.Form->EffectBrowser(0)->Select(0);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  ASSERT_FALSE(Surface->Picture().Empty());
  EXPECT_LT(qRed(Centre(Surface->Picture())), 30);
  EXPECT_GT(qBlue(Centre(Surface->Picture())), 220);
  // The last slide runs into an empty picture.
  MakeSlides(2);
  // Slide 1 is the last of two, so no slide follows whose picture could be the target. The picture
  // then has to be plain black.
  H.Form->TimeLineWidget()->SelectFrame(1, false);
  H.Form->EffectBrowser(0)->Select(0);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  EXPECT_EQ(Centre(Surface->Picture()), 0xff000000u);
  // The first runs into the second.
  H.Form->TimeLineWidget()->SelectFrame(0, false);
  H.Form->EffectBrowser(0)->Select(0);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  // Slide 1 was made with green 40, and its PNG keeps that value exactly.
  EXPECT_EQ(qGreen(Centre(Surface->Picture())), 40);
}

TEST(TransitionGalleries, NoTransitionSwitchesAfterAPause) {
  TMainFormHarness H;
  TOpenGLPlayer* Surface = H.Form->PlayerSlideShow();
  // Item 45 is the last of the first gallery and stands for effect kNoTransition. It is prepared
  // like the others but does not start at once.
  H.Form->EffectBrowser(0)->Select(45);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  EXPECT_EQ(Surface->PreparedTransition(), H.Form->TransitionList1().Transitions(kNoTransition));
  EXPECT_FALSE(Surface->TransitionExecuting());
  auto* Pause = H.Find<QTimer>("TimerNoTransitionPause");
  ASSERT_TRUE(Pause->isActive());
  EXPECT_EQ(Pause->interval(), 300);
  // Only the end of the pause starts the switch. Until then the surface is prepared and idle.
  ASSERT_TRUE(H.FireTimer("TimerNoTransitionPause"));
  EXPECT_TRUE(Surface->TransitionExecuting());
}

TEST(TransitionGalleries, ThePreviewWindowRunsItsOwnPreparedTransition) {
  TMainFormHarness H;
  TTransitionSurface Window;
  Window.SetSize(200, 100);
  // The form now previews on this surface instead of its own. It is a plain pointer, so Window has
  // to live as long as it is set.
  H.Form->PreviewWindowSurface = &Window;
  H.Form->EffectBrowser(0)->Select(1);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  EXPECT_EQ(Window.PreparedTransition(), H.Form->TransitionList1().Transitions(1));
  // The form only prepares the transition here and leaves running it to the window, unlike on its
  // own surface, where it starts it.
  EXPECT_FALSE(Window.TransitionExecuting());
  EXPECT_EQ(Window.Tag, pcTransition);
  EXPECT_EQ(H.Form->PlayerSlideShow()->PreparedTransition(), nullptr);
  // The block size follows the window's width of 200, which gives 8, and not the width of the
  // form's surface.
  EXPECT_EQ(static_cast<TBlockTransition*>(H.Form->TransitionList1().Transitions(1))->BlockWidth, 200 / 24);
  // Window is declared after the harness and so destroyed before it. Without this reset the form
  // would be left with a pointer to a dead surface while it closes.
  H.Form->PreviewWindowSurface = nullptr;
}

TEST(TransitionGalleries, ApplyToAllAndRandomTransitions) {
  TMainFormHarness H;
  MakeSlides(6);
  SlideShow().Modified = false;
  H.Form->EffectsButtonClick(2);
  H.Form->EffectBrowser(2)->Select(12);
  H.Form->UpdateNavigationButtons();
  ASSERT_TRUE(H.Click("ApplyEffectButton"));
  // Item 12 lies behind the gap at 10, so all six slides get effect 13 with two passes.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SlideShow().GetSlide(i)->TransitionChoice(), (TTransitionChoice{13, -1, true}));
  EXPECT_EQ(H.Form->TimeLineWidget()->FrameList().GetFrame(5)->EffectGroup(), 3);
  EXPECT_TRUE(SlideShow().Modified);

  // Random: asked first; No changes nothing.
  H.Ui.QueueAnswer(IDNO);
  // The first click is answered with No, so slide 0 has to keep effect 13 from the step before.
  ASSERT_TRUE(H.Click("ButtonRandomTransitions"));
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_QUE_RANDOM_TRANSITIONS);
  EXPECT_EQ(H.Ui.Messages()[0].Flags, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(SlideShow().GetSlide(0)->TransitionChoice(), (TTransitionChoice{13, -1, true}));
  const std::set<int> Themed(ThemedTransitions.begin(), ThemedTransitions.end());
  const std::set<int> ThemedMasks(RandomMaskTransitions.begin(), RandomMaskTransitions.end());
  // With no theme the choice is drawn from the whole range; a theme name narrows it to the themed
  // lists. Only the name is set, no frame picture is loaded.
  for (bool Theme : {false, true}) {
    if (Theme) SlideShow().Theme.FileName = QStringLiteral("frame.png");
    // The results are random, so each mode is drawn five times for six slides, 30 choices, and
    // each one is checked against the permitted range.
    for (int Round = 0; Round < 5; ++Round) {
      H.Ui.QueueAnswer(IDYES);
      SlideShow().Modified = false;
      ASSERT_TRUE(H.Click("ButtonRandomTransitions"));
      EXPECT_TRUE(SlideShow().Modified);
      for (int i = 0; i < 6; ++i) {
        const TTransitionChoice C = SlideShow().GetSlide(i)->TransitionChoice();
        // The slides start with two passes from the step before, so this also shows that the flag
        // is reset.
        EXPECT_FALSE(C.Ef2Passes);
        if (Theme) {
          EXPECT_EQ(Themed.count(C.Effect), 1u) << C.Effect;
          if (C.Effect == kMaskTransition) {
            EXPECT_EQ(ThemedMasks.count(C.EffectMask), 1u) << C.EffectMask;
          }
        } else if (C.Effect == kMaskTransition) {
          EXPECT_TRUE(C.EffectMask >= 0 && C.EffectMask < kMaskCount) << C.EffectMask;
        } else {
          // Without a theme an ordinary effect lies below kNoTransition and carries no mask.
          // Leaving the slide with no transition is not an allowed result.
          EXPECT_TRUE(C.Effect >= 0 && C.Effect < kNoTransition && C.EffectMask == -1) << C.Effect;
        }
      }
    }
  }
  SlideShow().Theme.FileName.clear();
}

TEST(TransitionGalleries, DraggedOntoTheStoryboard) {
  TMainFormHarness H;
  H.Form->SetActivePage(1);
  // Lets the layout settle, as the drag below works with widget positions and sizes.
  QApplication::processEvents();
  TTimeLine* T = H.Form->TimeLineWidget();
  TThumbGrid* G = H.Form->EffectBrowser(0);
  QWidget* V = G->viewport();
  // The pressed thumbnail, where it is now (a press scrolls it wholly into view).
  const auto PressAt = [&] { return G->ThumbRect(6).center() - QPoint(0, G->ScrollOffset()); };
  // The pointer over the storyboard, as the gallery's viewport sees it.
  const auto Over = [&](int X) { return V->mapFromGlobal(T->mapToGlobal(QPoint(X, T->height() / 3))); };
  // One whole gesture from press to release. To is in the viewport's coordinates, because that
  // widget gets the events even when the pointer is over the storyboard.
  const auto Drag = [&](QPoint To) {
    const QPoint Press = PressAt();
    mouse::Press(V, Press.x(), Press.y());
    mouse::Move(V, Press.x() + 3, Press.y(), Qt::LeftButton);
    QWidget* Hint = H.Form->DragDropForm();
    // The drag starts at four pixels, so at three the hint must be missing or hidden. Null is
    // accepted here and the pointer is fetched again after the next move.
    EXPECT_TRUE(!Hint || !Hint->isVisible()) << "3 pixels start no drag";
    mouse::Move(V, Press.x() + 4, Press.y(), Qt::LeftButton);
    Hint = H.Form->DragDropForm();
    EXPECT_TRUE(Hint && Hint->isVisible());
    if (Hint) {
      // The hint has the size of a thumbnail, 113 by 85.
      EXPECT_EQ(Hint->size(), QSize(113, 85));
    }
    mouse::Move(V, To.x(), To.y(), Qt::LeftButton);
    mouse::Release(V, To.x(), To.y());
    EXPECT_FALSE(Hint && Hint->isVisible());
  };
  // An empty show: nothing.
  Drag(Over(T->width() / 2));
  // With no slides there is no cell to drop on, and the drop must not create one.
  EXPECT_EQ(SlideShow().CountSlides(), 0);

  MakeSlides(3);
  // The storyboard is sized and painted with its new slides before its geometry is read. Cell
  // positions taken earlier would not have to match what is on screen.
  T->Resize();
  QApplication::processEvents();
  T->PaintBuffer();
  const TStoryBoardGeometry Geo = T->StoryBoard()->Geometry();
  // New slides may be given any transition, the dragged one included: start from another.
  for (int i = 0; i < 3; ++i) SlideShow().GetSlide(i)->SetEffectIndex(0);
  const TTransitionChoice Before = SlideShow().GetSlide(0)->TransitionChoice();
  // If the slide already had the dragged transition, the checks below would prove nothing.
  ASSERT_NE(Before, (TTransitionChoice{6, -1, false}));
  // Onto the second cell.
  Drag(Over(Geo.CellLeft(1) + Geo.W / 2));
  // Item 6 of the first gallery is effect 6 without a mask and with one pass. Only the slide under
  // the pointer gets it.
  EXPECT_EQ(SlideShow().GetSlide(1)->TransitionChoice(), (TTransitionChoice{6, -1, false}));
  EXPECT_EQ(SlideShow().GetSlide(0)->TransitionChoice(), Before);
  // Right of the last cell no cell answers: nothing changes.
  const TTransitionChoice Last = SlideShow().GetSlide(2)->TransitionChoice();
  const TTransitionChoice First = SlideShow().GetSlide(0)->TransitionChoice();
  // Three slides have cells 0 to 2, so the middle of cell 3 lies just past the last one.
  Drag(Over(Geo.CellLeft(3) + Geo.W / 2));
  EXPECT_EQ(SlideShow().GetSlide(2)->TransitionChoice(), Last);
  EXPECT_EQ(SlideShow().GetSlide(0)->TransitionChoice(), First);
  // Released off the storyboard: nothing.
  Drag(PressAt() + QPoint(10, 10));
  EXPECT_EQ(SlideShow().GetSlide(0)->TransitionChoice(), First);
}

TEST(TransitionGalleries, LayoutAndTabChangeFollowThePreview) {
  TMainFormHarness H;
  H.Form->SetActivePage(1);
  H.Form->EffectBrowser(0)->Select(1);
  ASSERT_TRUE(H.FireTimer("TimerRunTransition"));
  // Makes sure that a transition is there, so that the later checks for null show it was stopped.
  ASSERT_NE(H.Form->PlayerSlideShow()->PreparedTransition(), nullptr);
  // A new layout with an empty storyboard plays the sample transition again.
  H.Form->PanelRightResize();
  EXPECT_TRUE(H.Find<QTimer>("TimerRunTransition")->isActive());
  // Another tab stops the preview: the timer and the transition.
  H.Form->SetActivePage(0);
  // The resize above had started the timer again, so the tab change has a pending preview to
  // cancel as well as a prepared one.
  EXPECT_FALSE(H.Find<QTimer>("TimerRunTransition")->isActive());
  EXPECT_EQ(H.Form->PlayerSlideShow()->PreparedTransition(), nullptr);
  EXPECT_FALSE(H.Form->PlayerSlideShow()->TransitionExecuting());
}
