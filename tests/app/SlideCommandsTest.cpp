/*
 * Runs the main form's storyboard commands and checks the slides, the time line cells and the
 * recorded UI calls. Slides are named by number, so Order() gives their sequence as one string
 * such as "24135". A test adds slides, selects cells in the time line, runs a command through a
 * menu action, a form method or a time line event, then compares slide and cell where both hold
 * the result. UpdateNavigationButtons() or H.AboutToShow() is called before some triggers so that
 * the actions follow the new selection. The show and CopiedSlideText are shared by the process, so
 * tests that fill the clipboard text or attach a progress object reset them.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QImage>
#include <QPushButton>

#include "app/MainForm.h"
#include "app/SlideCommands.h"
#include "controls/FormBallon.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "show/Clipboard.h"
#include "show/SlideShow.h"
#include "tests/support/FakeProgress.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/ShowFixtures.h"
#include "tests/support/TestEnv.h"

namespace {

// A show of Count photo slides named "1" .. Count.
void MakeSlides(int Count) {
  // Names restart at "1" in each call, so a second call appends another slide "1". The red value
  // is 20 * i and must stay within 255, which holds up to 12 slides (240).
  for (int i = 1; i <= Count; ++i) {
    const int Index =
        SlideShow().AddSlideImage(fixtures::WritePhoto(QStringLiteral("s%1.png").arg(i), QColor(20 * i, 0, 0)));
    // Stops this helper before GetSlide() is given a negative index; the calling test continues.
    ASSERT_GE(Index, 0);
    SlideShow().GetSlide(Index)->Name = QString::number(i);
  }
}

// Joins the slide names in show order. The result is unambiguous while names have one digit, that
// is for up to nine slides.
QString Order() {
  QString O;
  for (int i = 0; i < SlideShow().CountSlides(); ++i) O += SlideShow().GetSlide(i)->Name;
  return O;
}

// Earlier selections are dropped first, as they would otherwise be added to the given cells. The
// cells are then marked directly on the frames.
void SelectOnly(TTimeLine* T, std::initializer_list<int> Cells) {
  T->DeselectAll(-1);
  for (int c : Cells) T->FrameList().GetFrame(c)->SetSelect(true);
}

}  // namespace

TEST(SlideCommands, TypedTimeFollowsTheDefaultOrIsClamped) {
  struct TCase {
    int Cell, Default;
    TTypedTime Want;
  };
  // In the expected pair the first number is stored for the slide, with -1 meaning "use the
  // default", and the second is what the cell shows. Times are held between 300 and 650000, so 200
  // becomes {300, 300}. Equality with the default is tested before the limits: 100 with a default
  // of 100 gives {-1, 100}, though it is below 300.
  const TCase Cases[] = {{3000, 3000, {-1, 3000}},   {200, 3000, {300, 300}}, {700000, 3000, {650000, 650000}},
                         {4500, 3000, {4500, 4500}}, {300, 3000, {300, 300}}, {650000, 3000, {650000, 650000}},
                         {100, 100, {-1, 100}}};
  for (const TCase& C : Cases) EXPECT_EQ(TypedTime(C.Cell, C.Default), C.Want) << C.Cell;
}

TEST(SlideCommands, InPlaceTimesAreStoredForTheSlide) {
  TMainFormHarness H;
  MakeSlides(1);
  TTimeLine* T = H.Form->TimeLineWidget();
  TFrame* F = T->FrameList().GetFrame(0);
  TSlide* S = SlideShow().GetSlide(0);
  struct TCase {
    int Typed, WantStored, WantCell;
  };
  // The first row takes the default from the show, so it keeps testing the -1 case whatever that
  // default is.
  const TCase Display[] = {{SlideShow().DefaultInterval, -1, SlideShow().DefaultInterval},
                           {200, 300, 300},
                           {700000, 650000, 650000},
                           {5000, 5000, 5000}};
  for (const TCase& C : Display) {
    // Cleared in each round, so the check below shows that this edit marked the show, even when it
    // merely returns the slide to the default.
    SlideShow().Modified = false;
    // Editing is imitated in two steps: the cell receives the raw value, then the event makes the
    // form read it, store the result in the slide and write the corrected time back to the cell.
    F->SetDuration(C.Typed);
    T->OnChangeFrame(T, 0);
    EXPECT_EQ(S->TimeDelay, C.WantStored) << C.Typed;
    EXPECT_EQ(F->Duration(), C.WantCell);
    EXPECT_TRUE(SlideShow().Modified);
  }
  const TCase Effect[] = {{SlideShow().DefaultEffectInterval, -1, SlideShow().DefaultEffectInterval},
                          {10, 300, 300},
                          {999999, 650000, 650000}};
  for (const TCase& C : Effect) {
    F->SetEffectDuration(C.Typed);
    T->OnChangeFrame(T, 0);
    EXPECT_EQ(S->EffectDelay, C.WantStored) << C.Typed;
    EXPECT_EQ(F->EffectDuration(), C.WantCell);
  }
  // A cell that does not exist changes nothing.
  SlideShow().Modified = false;
  // The show has one slide, so index 5 lies outside it and the handler must leave without touching
  // anything.
  T->OnChangeFrame(T, 5);
  EXPECT_FALSE(SlideShow().Modified);
}

TEST(SlideCommands, MovesKeepTheSelectedOrder) {
  TMainFormHarness H;
  MakeSlides(5);
  TTimeLine* T = H.Form->TimeLineWidget();
  SelectOnly(T, {1, 3});
  // The argument chooses what moves: false for slides, true for music tracks.
  H.Form->MoveBeginItemClick(false);
  // Cells 1 and 3 hold slides 2 and 4. They go to the front in their own order, the others close
  // up behind them, and the current cell becomes the first one moved.
  EXPECT_EQ(Order(), "24135");
  EXPECT_EQ(T->FrameIndex(), 0);
  // The storyboard follows the show.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(T->FrameList().GetFrame(i)->DataPointer, SlideShow().GetSlide(i));

  // Starts over with an empty show but the same form and time line, so T stays usable.
  SlideShow().NewProject();
  MakeSlides(5);
  SelectOnly(T, {1, 3});
  H.Form->UpdateNavigationButtons();
  ASSERT_TRUE(H.Trigger("MoveEndItem2"));
  EXPECT_EQ(Order(), "13524");
  // After a move to the end the current cell is the last one moved, 4, unlike the move to the
  // beginning, which gives the first.
  EXPECT_EQ(T->FrameIndex(), 4);

  // Already at the end, or only the first selected for the beginning: nothing moves.
  SelectOnly(T, {4});
  H.Form->MoveEndItemClick(false);
  EXPECT_EQ(Order(), "13524");
  SelectOnly(T, {0, 4});
  H.Form->MoveBeginItemClick(false);
  // From "13524" cells 0 and 4 hold slides 1 and 4. Slide 1 is already in front and stays, slide 4
  // moves in behind it, which gives "14352".
  EXPECT_EQ(Order(), "14352");
}

TEST(SlideCommands, MusicPopupMovesTheSelectedTrack) {
  TMainFormHarness H;
  MakeSlides(1);
  for (const char* Name : {"a.wav", "b.wav", "c.wav"}) {
    const QString Path = testenv::TestDir() + QLatin1Char('/') + QLatin1String(Name);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The file holds one byte and no audio, so the duration and the cut end are filled in by hand
    // below.
    F.write("x");
    F.close();
    auto Track = std::make_unique<TMusicTrack>(&H.Form->TimeLineWidget()->TrackList());
    Track->FileName = Path;
    Track->Duration = 1000;
    Track->CutEnd = 1000;
    ASSERT_GE(SlideShow().AddTrack(Track), 0);
  }
  TTimeLine* T = H.Form->TimeLineWidget();
  // Reads the track order as letters: the last five characters of the path are "a.wav", and the
  // first of those is "a".
  const auto Tracks = [] {
    QString O;
    for (int i = 0; i < SlideShow().CountTracks(); ++i) O += SlideShow().GetTrack(i)->Params.FileName.right(5).left(1);
    return O;
  };
  struct TCase {
    int Selected;
    bool ToBegin;
    const char* Want;
    int WantIndex;
  };
  // First to the beginning and last to the end do nothing.
  const TCase Cases[] = {{0, true, "abc", 0}, {2, false, "abc", 2}, {2, true, "cab", 0}, {1, false, "cba", 2}};
  // The rows build on each other, as the order is not reset between them: "abc" stays for two
  // rows, moving index 2 to the front gives "cab", then moving index 1, track a, to the end gives
  // "cba".
  for (const TCase& C : Cases) {
    T->SelectMusic(C.Selected);
    ASSERT_EQ(T->TrackIndex(), C.Selected);
    C.ToBegin ? H.Form->MoveBeginItemClick(true) : H.Form->MoveEndItemClick(true);
    EXPECT_EQ(Tracks(), QString::fromLatin1(C.Want)) << C.Selected << C.ToBegin;
    EXPECT_EQ(T->TrackIndex(), C.WantIndex);
  }
  // The music popup's item reaches the same command.
  T->SelectMusic(1);
  ASSERT_TRUE(H.AboutToShow("PopupMenuMusic"));
  ASSERT_TRUE(H.Trigger("ItemMusicMove1"));
  // In "cba" index 1 is track b, and moving it to the front gives "bca".
  EXPECT_EQ(Tracks(), "bca");
}

TEST(SlideCommands, PopupShowsItemsOfItsMode) {
  TMainFormHarness H;
  MakeSlides(2);
  TTimeLine* T = H.Form->TimeLineWidget();
  const QStringList SlideOnly = {"SepItem1",  "SepItem5",       "EditSlideItem",   "StretchItem1",    "StretchItem2",
                                 "EditItem1", "MoveBeginItem",  "MoveEndItem",     "TimeDelayItem1",  "ShowThemeItem",
                                 "ViewItem3", "ItemFaceDetect", "DeleteSlideItem", "ClearSlidesItem2"};
  struct TCase {
    bool Transition;
    int Effect;
    bool WantSlide, WantSet, WantClearAndDelay;
  };
  // With a slide selected its effect makes no difference to the items. With a transition selected
  // effect 3 offers setting, clearing and the delay, while effect 45 leaves setting alone.
  const TCase Cases[] = {{false, 3, true, false, false},
                         {false, 45, true, false, false},
                         {true, 3, false, true, true},
                         {true, 45, false, true, false}};
  for (const TCase& C : Cases) {
    SlideShow().GetSlide(1)->SetEffectIndex(C.Effect);
    // Slide and transition selection are separate marks on a cell. Clearing first keeps the popup
    // in a single mode per row.
    T->DeselectAll(-1);
    if (C.Transition)
      T->FrameList().GetFrame(1)->SetSelectEffect(true);
    else
      T->FrameList().GetFrame(1)->SetSelect(true);
    ASSERT_TRUE(H.AboutToShow("VideoLinePopupMenu"));
    for (const QString& N : SlideOnly) EXPECT_EQ(H.Action(N)->isVisible(), C.WantSlide) << N.toStdString();
    EXPECT_EQ(H.Action("SetEffectItem1")->isVisible(), C.WantSet);
    EXPECT_EQ(H.Action("EffectDelayItem1")->isVisible(), C.WantClearAndDelay);
    EXPECT_EQ(H.Action("ClearEffectItem1")->isVisible(), C.WantClearAndDelay);
    // These two belong to both modes, so they are expected whatever is selected.
    EXPECT_TRUE(H.Action("AddImageItem1")->isVisible());
    EXPECT_TRUE(H.Action("ItemPasteEmpty2")->isVisible());
  }
}

TEST(SlideCommands, CopyCutPasteAndDuplicate) {
  TMainFormHarness H;
  MakeSlides(3);
  TTimeLine* T = H.Form->TimeLineWidget();
  // The held slide is a global text, so a copy left by another test would be pasted here.
  CopiedSlideText.clear();
  // Nothing held: paste does nothing.
  H.Form->PasteSlideitem1Click();
  EXPECT_EQ(SlideShow().CountSlides(), 3);

  T->SelectFrame(0, false);
  H.Form->CopySlideItem1Click();
  ASSERT_TRUE(SlideClipboardHasData());
  // With a selection the copy goes after it and is selected.
  T->SelectFrame(1, false);
  H.Form->PasteSlideitem1Click();
  // Slide 1 was copied and cell 1 selected, so the copy lands at index 2: 1, 2, 1, 3.
  EXPECT_EQ(Order(), "1213");
  EXPECT_EQ(T->FrameIndex(), 2);
  // Without one it is appended.
  T->DeselectAll(-1);
  // Selection and current index are both cleared, so there is no cell left to paste after.
  T->SetFrameIndex(-1);
  H.Form->PasteSlideitem1Click();
  EXPECT_EQ(Order(), "12131");
  EXPECT_EQ(T->FrameIndex(), 4);

  // Cutting the slide the preview shows clears the preview.
  T->SelectFrame(3, false);
  // Puts the slide of cell 3 in the preview; without a picture there the later check would pass
  // without proving anything.
  H.Form->SelectSlide(3, true, false);
  ASSERT_TRUE(H.Form->CommandInputs().PreviewHasPicture);
  H.Form->CutSlideItem1Click();
  // Cell 3 of "12131" is slide 3. Cutting it leaves "1211" and makes it the held slide, replacing
  // slide 1, so the next paste after cell 0 gives "13211".
  EXPECT_EQ(Order(), "1211");
  EXPECT_FALSE(H.Form->CommandInputs().PreviewHasPicture);
  // The cut slide can be pasted back.
  T->SelectFrame(0, false);
  H.Form->PasteSlideitem1Click();
  EXPECT_EQ(Order(), "13211");

  T->SelectFrame(1, false);
  ASSERT_TRUE(H.Trigger("ItemDoubleSlide"));
  EXPECT_EQ(Order(), "133211");
  EXPECT_EQ(T->FrameIndex(), 2);
  // The two neighbours share a name, so comparing pointers is what shows that the duplicate is a
  // slide of its own.
  EXPECT_NE(SlideShow().GetSlide(1), SlideShow().GetSlide(2));
}

TEST(SlideCommands, AnUnreadableHeldSlideTellsOnlyWhenAppending) {
  TMainFormHarness H;
  MakeSlides(1);
  TTimeLine* T = H.Form->TimeLineWidget();
  // Not empty, so there is something to paste, yet it cannot be read as a slide. Pasting after a
  // selected cell fails silently; appending shows one message.
  CopiedSlideText = QStringLiteral("<<< not a slide");
  T->SelectFrame(0, false);
  H.Form->PasteSlideitem1Click();
  EXPECT_EQ(SlideShow().CountSlides(), 1);
  EXPECT_TRUE(H.Ui.Messages().empty());
  T->DeselectAll(-1);
  T->SetFrameIndex(-1);
  H.Form->PasteSlideitem1Click();
  EXPECT_EQ(SlideShow().CountSlides(), 1);
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_FILE_NOT_FOUND);
  // Leaves the global clipboard text empty for the tests that follow.
  CopiedSlideText.clear();
}

TEST(SlideCommands, StretchAndCentreTheSelectedPhotos) {
  TMainFormHarness H;
  MakeSlides(4);
  TTimeLine* T = H.Form->TimeLineWidget();
  // Set on all four slides, so it can be seen that the commands reset it for the selected ones and
  // leave the others as they were.
  for (int i = 0; i < 4; ++i) SlideShow().GetSlide(i)->ImageObject()->UserPosition = true;
  SelectOnly(T, {0, 2});
  SlideShow().Modified = false;
  H.Form->UpdateNavigationButtons();
  ASSERT_TRUE(H.Trigger("StretchItem1"));
  for (int i = 0; i < 4; ++i) {
    const TImageObject* P = SlideShow().GetSlide(i)->ImageObject();
    EXPECT_EQ(P->Stretch, i == 0 || i == 2) << i;
    EXPECT_EQ(P->UserPosition, !(i == 0 || i == 2)) << i;
  }
  EXPECT_TRUE(SlideShow().Modified);
  EXPECT_EQ(H.Form->PreviewCode(), pcSlide);
  // Slide 2 is in both selections and slide 0 in the first alone, so the second command must undo
  // the stretch of slide 2 and keep that of slide 0.
  SelectOnly(T, {2, 3});
  H.Form->StretchItem2Click();
  EXPECT_TRUE(SlideShow().GetSlide(0)->ImageObject()->Stretch);
  EXPECT_FALSE(SlideShow().GetSlide(2)->ImageObject()->Stretch);
  EXPECT_FALSE(SlideShow().GetSlide(3)->ImageObject()->UserPosition);
  // No selection: nothing.
  T->DeselectAll(-1);
  T->SetFrameIndex(-1);
  SlideShow().Modified = false;
  H.Form->StretchItem1Click();
  EXPECT_FALSE(SlideShow().Modified);
}

TEST(SlideCommands, MenuDurationsAreStoredEvenWhenEqualToTheDefault) {
  TMainFormHarness H;
  MakeSlides(3);
  TTimeLine* T = H.Form->TimeLineWidget();
  // Fixed here so that the first two menu choices equal the defaults. A time typed into a cell
  // would then be stored as -1, but a menu choice is stored as the number itself.
  SlideShow().DefaultInterval = 3000;
  SlideShow().DefaultEffectInterval = 2000;
  SelectOnly(T, {0, 2});
  ASSERT_TRUE(H.Trigger("TimeDelay3"));
  ASSERT_TRUE(H.Trigger("N211"));
  for (int i = 0; i < 3; ++i) {
    const bool Sel = i != 1;
    EXPECT_EQ(SlideShow().GetSlide(i)->TimeDelay, Sel ? 3000 : -1) << i;
    EXPECT_EQ(SlideShow().GetSlide(i)->EffectDelay, Sel ? 2000 : -1) << i;
    // The unselected slide keeps -1 and its cell still shows 3000, taken from the default.
    EXPECT_EQ(T->FrameList().GetFrame(i)->Duration(), 3000);
  }
  // The numbers in the item names are not the times: TimeDelay10 and N52 both store 5000.
  ASSERT_TRUE(H.Trigger("TimeDelay10"));
  ASSERT_TRUE(H.Trigger("N52"));
  EXPECT_EQ(SlideShow().GetSlide(2)->TimeDelay, 5000);
  EXPECT_EQ(T->FrameList().GetFrame(2)->Duration(), 5000);
  EXPECT_EQ(SlideShow().GetSlide(0)->EffectDelay, 5000);
  EXPECT_EQ(T->FrameList().GetFrame(0)->EffectDuration(), 5000);
}

TEST(SlideCommands, ClearAndDissolveTheSelectedTransitions) {
  TMainFormHarness H;
  MakeSlides(3);
  TTimeLine* T = H.Form->TimeLineWidget();
  // The three slides begin with the same transition; the third is never selected and serves as the
  // control.
  for (int i = 0; i < 3; ++i) SlideShow().SetEffect(i, {kMaskTransition, 7, false});
  SelectOnly(T, {0, 1});
  ASSERT_TRUE(H.Trigger("ClearEffectItem1"));
  for (int i = 0; i < 2; ++i) {
    const TSlide* S = SlideShow().GetSlide(i);
    // Clearing shortens the stored transition time to 300 as well, and the cell must show the same
    // time, group and index as the slide.
    EXPECT_EQ(S->TransitionChoice(), (TTransitionChoice{kNoTransition, -1, false}));
    EXPECT_EQ(S->EffectDelay, 300);
    const TFrame* F = T->FrameList().GetFrame(i);
    EXPECT_EQ(F->EffectDuration(), 300);
    EXPECT_EQ(F->EffectGroup(), 1);
    EXPECT_EQ(F->EffectIndex(), kNoTransition);
  }
  EXPECT_EQ(SlideShow().GetSlide(2)->TransitionChoice(), (TTransitionChoice{kMaskTransition, 7, false}));
  SelectOnly(T, {0});
  ASSERT_TRUE(H.Trigger("SetEffectItem1"));
  const TSlide* S = SlideShow().GetSlide(0);
  // Setting a transition again gives choice 0 with index -1, not the mask transition 7 the slide
  // had before clearing.
  EXPECT_EQ(S->TransitionChoice(), (TTransitionChoice{0, -1, false}));
  // Back from no transition: the default transition time again.
  EXPECT_EQ(S->EffectDelay, -1);
  EXPECT_EQ(T->FrameList().GetFrame(0)->EffectDuration(), SlideShow().DefaultEffectInterval);
  EXPECT_EQ(T->FrameList().GetFrame(0)->EffectIndex(), 0);
}

TEST(SlideCommands, BalloonChoicesPlaceProportionAndFaces) {
  TMainFormHarness H;
  MakeSlides(2);
  TTimeLine* T = H.Form->TimeLineWidget();
  auto* Stretch = H.Find<QPushButton>("ButtonStretch");
  auto* Proportions = H.Find<QPushButton>("ButtonProportions");
  Stretch->click();
  TFormBallon& B = H.Form->FormBallon();
  EXPECT_EQ(B.Control(), Stretch);
  EXPECT_EQ(B.width(), 274);
  EXPECT_EQ(B.Captions(), QStringList({CAPTION_STRETCH_1, CAPTION_STRETCH_2, CAPTION_STRETCH_3}));
  EXPECT_EQ(B.Images(), QVector<int>({0, 1, 2}));
  // The balloon's event is raised directly with the index of the chosen caption: 1 stretches all
  // slides, 2 asks for the zoom on faces.
  B.OnSelectItem(&B, 1);
  EXPECT_TRUE(SlideShow().IsStretchMode());
  EXPECT_TRUE(SlideShow().GetSlide(1)->ImageObject()->Stretch);
  H.Form->UpdateNavigationButtons();
  ASSERT_TRUE(H.Trigger("ItemFitAll"));
  EXPECT_FALSE(SlideShow().IsStretchMode());
  EXPECT_FALSE(SlideShow().GetSlide(1)->ImageObject()->Stretch);
  int Zooms = 0;
  H.Form->OnZoomFacesOnAllSlides = [&] { ++Zooms; };
  Stretch->click();
  B.OnSelectItem(&B, 2);
  EXPECT_EQ(Zooms, 1);
  // An index of -1 means that nothing was chosen, so the count stays at 1.
  B.OnSelectItem(&B, -1);
  EXPECT_EQ(Zooms, 1);

  SlideShow().SetScreenProportion(sp16_9);
  Proportions->click();
  EXPECT_EQ(B.width(), 120);
  EXPECT_EQ(B.Captions(), QStringList({"4:3", "5:4", "16:9", "16:10", "15:9", "15:10"}));
  // Image 34 marks the current proportion and 35 the others; 16:9 is third in the list, so 34 is
  // third here.
  EXPECT_EQ(B.Images(), QVector<int>({35, 35, 34, 35, 35, 35}));
  // The same proportion again still redraws every thumbnail.
  for (int i = 0; i < 2; ++i) T->FrameList().GetFrame(i)->SetBitmap32(TBitmap32());
  // Index 2 is the proportion already in use. The thumbnails were emptied just before, so a bitmap
  // afterwards can come from a redraw alone.
  B.OnSelectItem(&B, 2);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(T->FrameList().GetFrame(i)->Bitmap32().Empty()) << i;
  B.OnSelectItem(&B, 0);
  EXPECT_EQ(SlideShow().ScreenProportion, sp4_3);
  EXPECT_EQ(Proportions->text(), "4:3");
}

TEST(SlideCommands, CellsThrownOutOfTheStoryboard) {
  TMainFormHarness H;
  MakeSlides(2);
  TTimeLine* T = H.Form->TimeLineWidget();
  int Deletes = 0, Saves = 0;
  QObject::connect(H.Find<QAbstractButton>("DeleteButton"), &QAbstractButton::clicked, [&] { ++Deletes; });
  H.Form->OnSaveSlideAsTemplate = [&] { ++Saves; };
  // Imitates letting go of dragged cells over another widget. The widget's centre is turned into
  // screen coordinates and from there into those of the time line, and the event is raised with
  // false, meaning outside the storyboard. The pointer has to be set first, as the handler needs
  // it to find what lies underneath.
  const auto ReleaseOver = [&](QWidget* W) {
    const QPoint P = T->mapFromGlobal(W->mapToGlobal(QPoint(W->width() / 2, W->height() / 2)));
    T->SetPointerPos(TPoint{P.x(), P.y()});
    T->OnMoveFrames(T, 0, false);
  };
  // The dragged cells are the selected ones.
  T->SelectFrame(0, false);
  H.Form->UpdateNavigationButtons();
  // The browser has to be on the active page to be a drop target; the template case below switches
  // to page 2 for the same reason.
  H.Form->SetActivePage(0);
  ReleaseOver(H.Find<QWidget>("ImageBrowser"));
  EXPECT_EQ(Deletes, 1);
  EXPECT_EQ(Order(), "2");  // the delete command took the dragged slide
  MakeSlides(1);
  ReleaseOver(H.Find<QWidget>("ButtonPlay"));
  // A drop over a widget that is no target does nothing, so the count stays at 1.
  EXPECT_EQ(Deletes, 1);
  H.Form->SetActivePage(2);
  ReleaseOver(H.Find<QWidget>("BrowserTemplates"));
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(Deletes, 1);
  // Dropped inside: the order comes from the cells.
  T->MoveFrame(0, 1);
  T->OnMoveFrames(T, 1, true);
  // The show was "21", slide 2 being left over and a new slide 1 appended. Moving cell 0 to place
  // 1 changes the cells, and the event carries their order over to the show.
  EXPECT_EQ(Order(), "12");
}

TEST(SlideCommands, StoryboardEventsReachTheirHandlers) {
  TMainFormHarness H;
  MakeSlides(2);
  TTimeLine* T = H.Form->TimeLineWidget();
  int Adds = 0;
  QObject::connect(H.Action("AddImageItem1"), &QAction::triggered, [&] { ++Adds; });
  T->OnDblClickHintFrame(T);
  EXPECT_EQ(Adds, 1);
  // A click restarts the delayed preview, which shows the slide.
  T->SelectFrame(1, false);
  T->OnClick(T);
  EXPECT_TRUE(H.Find<QTimer>("SelectFrameTimer")->isActive());
  // Runs the timer's handler at once, so the test does not have to wait for the delay.
  ASSERT_TRUE(H.FireTimer("SelectFrameTimer"));
  EXPECT_EQ(H.Form->PreviewCode(), pcSlide);
  // Its transition part selected, the preview goes to the transition's gallery item.
  SlideShow().SetEffect(1, {kMaskTransition, 5, false});
  // Selecting the transition part of the cell is what sends the same timer handler to the effect
  // gallery and not to the slide.
  T->FrameList().GetFrame(1)->SetSelectEffect(true);
  ASSERT_TRUE(H.FireTimer("SelectFrameTimer"));
  EXPECT_EQ(H.Form->EffectBrowser(1)->SelectedItem(), 5);
}

TEST(SlideCommands, StretchShowsProgressFromThreeSelectedAndStopsWhenAsked) {
  TMainFormHarness H;
  MakeSlides(4);
  TTimeLine* T = H.Form->TimeLineWidget();
  TFakeProgress Progress;
  SlideShow().ProgressForm = &Progress;
  SelectOnly(T, {0, 1});
  H.Form->StretchItem1Click();
  // Two selected slides are too few for the progress window to appear, yet positions are still
  // reported. They count the slides of the show, not the selected ones: with four slides a step is
  // 100 / 4 = 25.
  EXPECT_EQ(Progress.ShowCount, 0);
  EXPECT_EQ(Progress.Positions, (std::vector<int>{25, 50, 75, 100}));
  ASSERT_FALSE(Progress.Settings.empty());
  EXPECT_EQ(Progress.Settings.back().ParentForm, H.Form.get());
  EXPECT_TRUE(Progress.Settings.back().ShowStopButton);
  // Cancel at the second slide: the first stays done, the rest untouched.
  for (int i = 0; i < 4; ++i) SlideShow().GetSlide(i)->ImageObject()->Stretch = false;
  SelectOnly(T, {0, 1, 2, 3});
  Progress.Positions.clear();
  // Position 50 belongs to the second of four slides. The stop takes effect before that slide is
  // changed, so slide 0 alone is stretched.
  Progress.StopAtPosition = 50;
  H.Form->StretchItem1Click();
  EXPECT_EQ(Progress.ShowCount, 1);
  // A lower bound, because hiding the window more than once does no harm; that it is hidden in the
  // end is checked next.
  EXPECT_GE(Progress.HideCount, 1);
  EXPECT_FALSE(Progress.Visible());
  EXPECT_TRUE(SlideShow().GetSlide(0)->ImageObject()->Stretch);
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(SlideShow().GetSlide(i)->ImageObject()->Stretch) << i;
  // The show holds a plain pointer to a local object that is destroyed before the form, so it has
  // to be taken back here.
  SlideShow().ProgressForm = nullptr;
}

TEST(SlideCommands, RandomTransitionsNeedSlides) {
  TMainFormHarness H;
  // No slides were added, so the command must return without asking or reporting anything.
  H.Form->ButtonRandomTransitionsClick();
  EXPECT_TRUE(H.Ui.Messages().empty());
}
