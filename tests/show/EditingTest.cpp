// Editing the show with the storyboard in step: an invariant check after every operation;
// music tracks and timing; the slide and caption clipboard.
#include <gtest/gtest.h>

#include <QDir>

#include "audio/BassPlayer.h"
#include "controls/core/IProgress.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "show/Clipboard.h"
#include "show/SlideShow.h"
#include "tests/support/FakeStoryboard.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

namespace {

// Stands in for the progress dialog and records how a repaint drives it. Stop() answers false
// throughout, so the work is not cut short, and Visible() compares the two counters, so a Show
// without its Hide stays noticeable afterwards.
class TCountingProgress : public IProgress {
 public:
  void SetSettingsDlg(QObject*, bool ShowStopButton) override { StopButton = ShowStopButton; }
  void SetPosition(int Position) override { Positions.push_back(Position); }
  int Position() const override { return Positions.empty() ? 0 : Positions.back(); }
  bool Stop() const override { return false; }
  void Show() override { ++Shown; }
  void Hide() override { ++Hidden; }
  bool Visible() const override { return Shown > Hidden; }
  bool StopButton = true;
  int Shown = 0, Hidden = 0;
  std::vector<int> Positions;
};

// Fixture with one show wired to a fake storyboard and a scripted UI service. Members are
// destroyed in reverse order, so show goes first, while the storyboard and the UI it worked with
// still exist; keep it declared last.
class EditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fixed 4:3 display keeps the machine's own screen out of the results. LayoutOperations
    // counts on the 1600x1200 canvas that goes with it.
    SetDisplaySize(TPoint{1600, 1200});
    SetUiService(&ui);
    show.TimeLine = &storyboard;
    show.NewProject();
  }
  void TearDown() override {
    // The show must let go of the storyboard before the members are destroyed, and the UI service
    // is a global setting that would otherwise point at a dead object in the next test.
    show.TimeLine = nullptr;
    SetUiService(nullptr);
    SetDisplaySize(std::nullopt);
  }
  QString Photo(const QString& name) {
    TBitmap32 b(8, 6);
    b.Clear(clBlue32);
    const QString path = testenv::TestDir() + "/" + name;
    // A failed save is recorded as a test failure, yet the path is still returned, so the calling
    // test goes on and may fail again further down.
    EXPECT_TRUE(SaveBitmap32ToFile(b, path));
    return path;
  }
  // Frame i holds slide i with its times and transition cell; numbering, parents, photo names.
  void CheckInvariants(const char* after) {
    SCOPED_TRACE(after);
    // The counts are asserted because the loop indexes all three lists with the same i. A failed
    // ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(storyboard.FrameList().Count(), show.CountSlides());
    ASSERT_EQ(show.ImageFiles.size(), show.CountSlides());
    for (int i = 0; i < show.CountSlides(); ++i) {
      const TSlide& s = *show.Slides[size_t(i)];
      const TFrame& f = *storyboard.FrameList().GetFrame(i);
      // Frame and slide are tied by address, so a frame that points at a copy of the slide counts
      // as out of step.
      EXPECT_EQ(f.DataPointer, &s);
      EXPECT_EQ(s.IndexSlide, i);
      EXPECT_EQ(s.Parent, &show);
      // A slide without a photo still owns an entry in ImageFiles, an empty string, which keeps
      // the list aligned with the slide indexes.
      EXPECT_EQ(show.ImageFiles[i], s.ImageObject() ? s.ImageObject()->FileName : QString());
      // The frame holds the resolved time: a slide with a delay of -1 shows the show's default
      // here, so a changed default has to reach the frames as well.
      EXPECT_EQ(f.Duration(), show.SlideTimeDelay(s));
      EXPECT_EQ(f.EffectDuration(), show.SlideEffectDelay(s));
      EXPECT_EQ(f.EffectGroup(), TransitionGroup(s.TransitionChoice()));
      EXPECT_EQ(f.EffectIndex(), TransitionShownIndex(s.TransitionChoice()));
    }
  }
  std::vector<QString> Names() const {
    std::vector<QString> names;
    for (const auto& s : show.Slides) names.push_back(s->Name);
    return names;
  }
  TScriptedUiService ui;
  TFakeStoryboard storyboard;
  TSlideShow show;
};

}  // namespace

TEST_F(EditingTest, SlidesAndFramesStayInStep) {
  const QString a = Photo("A.jpg"), b = Photo("b.jpg"), c = Photo("c.jpg");
  EXPECT_EQ(show.AddSlideImage(a), 0);
  EXPECT_EQ(show.AddSlideImage(b), 1);
  EXPECT_TRUE(show.Modified);
  CheckInvariants("add");
  EXPECT_EQ(show.Slides[0]->Name, "A.jpg");
  EXPECT_EQ(storyboard.FrameList().GetFrame(0)->Bitmap32().Width(), storyboard.PreviewFrameSize.cx);
  EXPECT_EQ(storyboard.FrameList().GetFrame(1)->Name, "b.jpg");

  std::unique_ptr<TSlide> bare = std::make_unique<TSlide>();
  bare->Name = "bare";
  EXPECT_EQ(show.InsertSlide(0, bare), 0);
  // InsertSlide takes the pointer by reference and empties it only on success, so a null pointer
  // here proves that the show took the slide over.
  EXPECT_EQ(bare, nullptr);
  CheckInvariants("insert slide");
  EXPECT_EQ(show.ImageFiles, (QStringList{"", a, b}));

  std::unique_ptr<TSlide> refused = std::make_unique<TSlide>();
  EXPECT_EQ(show.InsertSlide(4, refused), -1);
  EXPECT_NE(refused, nullptr);            // still the caller's
  EXPECT_EQ(show.InsertSlide(3, c), -1);  // by name: only inside the list
  // A missing file is refused silently when inserting by name, as the empty message list confirms;
  // AddSlideImage at the end of this test does report it.
  EXPECT_EQ(show.InsertSlide(1, testenv::TestDir() + "/none.jpg"), -1);
  EXPECT_TRUE(ui.Messages().empty());
  EXPECT_EQ(show.InsertSlide(2, c), 2);
  CheckInvariants("insert file");

  // The second index is the final position: bare, A, c, b becomes A, c, b, bare.
  show.MoveSlide(0, 3);
  CheckInvariants("move");
  EXPECT_EQ(Names(), (std::vector<QString>{"A.jpg", "c.jpg", "b.jpg", "bare"}));
  // Moving a slide onto itself and moving it to index 4 in a list of four both leave the order
  // alone.
  show.MoveSlide(1, 1);
  show.MoveSlide(0, 4);
  EXPECT_EQ(Names(), (std::vector<QString>{"A.jpg", "c.jpg", "b.jpg", "bare"}));

  // A drag in the storyboard, then the show takes the order from the frames.
  storyboard.MoveFrame(3, 0);
  // Cleared first, so that the flag seen afterwards can only come from UpdateFromTimeLine.
  show.Modified = false;
  show.UpdateFromTimeLine();
  EXPECT_TRUE(show.Modified);
  CheckInvariants("from timeline");
  EXPECT_EQ(Names(), (std::vector<QString>{"bare", "A.jpg", "c.jpg", "b.jpg"}));
  // Frames that are not exactly our slides change nothing.
  TSlide stranger;
  storyboard.FrameList().GetFrame(1)->DataPointer = &stranger;
  show.UpdateFromTimeLine();
  EXPECT_EQ(Names(), (std::vector<QString>{"bare", "A.jpg", "c.jpg", "b.jpg"}));
  // Now frames 0 and 1 both point at slide 0. The frame count still matches, but slide 1 has no
  // frame, so taking this order over would lose it; the update has to notice duplicates as well as
  // strangers.
  storyboard.FrameList().GetFrame(1)->DataPointer = show.Slides[0].get();
  show.UpdateFromTimeLine();
  EXPECT_EQ(Names(), (std::vector<QString>{"bare", "A.jpg", "c.jpg", "b.jpg"}));
  // The right pointer is put back, because the deletion and the invariant check that follow need
  // frames that match their slides.
  storyboard.FrameList().GetFrame(1)->DataPointer = show.Slides[1].get();

  // Leaves bare, c, b, so index 3 is just past the end for the second call.
  EXPECT_TRUE(show.DeleteSlide(1));
  EXPECT_FALSE(show.DeleteSlide(3));
  CheckInvariants("delete");
  // The photo was saved as c.jpg; the look-up ignores case.
  EXPECT_TRUE(show.FoundImageInSlideShow(testenv::TestDir() + "/C.JPG"));

  EXPECT_EQ(show.AddSlideImage(testenv::TestDir() + "/none.jpg"), -1);
  EXPECT_EQ(show.AddSlide(nullptr, true), -1);
  ASSERT_EQ(ui.Messages().size(), 2u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_FILE_NOT_FOUND);

  show.ClearSlides();
  CheckInvariants("clear");
}

TEST_F(EditingTest, JoiningSlidesTakeTheThemeAndTheDefaults) {
  // A zoom of 44 on the show is the value that joining slides should inherit; 3 on the first image
  // is its own.
  show.EffectsObject.ZoomValue = 44;
  auto own = std::make_unique<TSlide>();
  auto image = std::make_unique<TImageObject>();
  // IsDefault decides who wins: with false the image keeps its zoom of 3, while the follower, left
  // at the default, takes 44 from the show.
  image->EffectsObject().IsDefault = false;
  image->EffectsObject().ZoomValue = 3;
  own->AddObject(std::move(image));
  show.AddSlide(std::move(own), false);
  EXPECT_EQ(show.Slides[0]->ImageObject()->EffectsObject().ZoomValue, 3);
  auto follower = std::make_unique<TSlide>();
  follower->AddObject(std::make_unique<TImageObject>());
  show.AddSlide(std::move(follower), false);
  EXPECT_EQ(show.Slides[1]->ImageObject()->EffectsObject().ZoomValue, 44);

  // A frame that limits transitions (no settings file): photos cover the canvas, transitions
  // come from the themed set.
  show.Theme.FileName = testenv::TestDir() + "/frame.png";
  // Thirty slides, because the transition may differ from one to the next and the mask check below
  // runs only for slides that got the mask transition.
  for (int i = 0; i < 30; ++i) {
    // The returned index is used instead of i, since two slides are already in the show: the first
    // photo lands at index 2.
    const int index = show.AddSlideImage(Photo(QString("t%1.jpg").arg(i)));
    const TSlide& s = *show.Slides[size_t(index)];
    EXPECT_TRUE(s.ImageObject()->Stretch);
    EXPECT_TRUE(std::find(ThemedTransitions.begin(), ThemedTransitions.end(), s.EffectIndex()) !=
                ThemedTransitions.end());
    if (s.EffectIndex() == kMaskTransition) {
      EXPECT_NE(std::find(RandomMaskTransitions.begin(), RandomMaskTransitions.end(), s.EffectMask),
                RandomMaskTransitions.end());
    }
  }
  CheckInvariants("themed");
  // A frame that allows every transition leaves a joining slide's transition alone.
  show.Theme.AllEffectsUsed = true;
  auto free = std::make_unique<TSlide>();
  free->SetEffectIndex(3);
  free->EffectMask = -1;
  show.AddSlide(std::move(free), false);
  EXPECT_EQ(show.Slides.back()->EffectIndex(), 3);

  // New project: modified again because a frame was set.
  show.NewProject();
  // The first NewProject still had a theme to drop and so ends up modified; the second starts
  // without one and ends up unmodified.
  EXPECT_TRUE(show.Modified);
  show.NewProject();
  EXPECT_FALSE(show.Modified);
  // These are NewProject's values, not the constructor's: a bare TSlideShow starts with
  // gsButterfly and a FaderIn of 0. The zoom of 10 replaces the 44 set above.
  EXPECT_EQ(show.GradientStyle, TGradientStyle::gsDiagonalRB);
  EXPECT_EQ(show.FaderIn, 3000);
  EXPECT_EQ(show.EffectsObject.ZoomValue, 10);
  CheckInvariants("new project");
}

TEST_F(EditingTest, LayoutOperations) {
  for (int i = 0; i < 3; ++i) show.AddSlideImage(Photo(QString("p%1.jpg").arg(i)));
  auto caption = std::make_unique<TTextObject>();
  caption->Left = 100;
  caption->Top = 100;
  caption->Width = 200;
  caption->Height = 40;
  // The plain pointer stays usable only while slide 0 owns the caption; the unique_ptr itself is
  // empty after the move.
  TTextObject* c = caption.get();
  show.Slides[0]->AddObject(std::move(caption));
  show.Slides[1]->ImageObject()->UserPosition = true;

  show.Modified = false;
  // The canvas goes from 1600x1200 to 1600x900, a factor of 0.75 on the height. Top, Width and
  // Height are scaled (100 to 75, 200 to 150, 40 to 30), while Left stays at 100 because the
  // canvas width does not change.
  show.SetScreenProportion(sp16_9);
  EXPECT_EQ((std::array{c->Left, c->Top, c->Width, c->Height}), (std::array{100, 75, 150, 30}));
  EXPECT_EQ(show.AutoText.Height, 54);
  EXPECT_FALSE(show.Modified);

  // With false, photos placed by the user are spared; with true they are stretched too and lose
  // their UserPosition mark.
  show.StretchAllSlides(false);
  EXPECT_TRUE(show.IsStretchMode() && show.Modified);
  EXPECT_TRUE(show.Slides[0]->ImageObject()->Stretch);
  EXPECT_FALSE(show.Slides[1]->ImageObject()->Stretch);  // placed by the user
  show.StretchAllSlides(true);
  EXPECT_TRUE(show.Slides[1]->ImageObject()->Stretch);
  EXPECT_FALSE(show.Slides[1]->ImageObject()->UserPosition);
  show.FitAllSlides();
  EXPECT_FALSE(show.IsStretchMode());
  EXPECT_FALSE(show.Slides[0]->ImageObject()->Stretch);

  // A time of its own, which ApplyDefaultsToAllSlides must throw away: the delay returns to -1 and
  // the frame then shows the new default of 2500.
  show.Slides[2]->TimeDelay = 9000;
  show.EffectsObject.RotateValue = 77;
  ApplyDefaultsToAllSlides(show, 2500);
  EXPECT_EQ(show.DefaultInterval, 2500);
  EXPECT_EQ(show.Slides[2]->TimeDelay, -1);
  EXPECT_EQ(storyboard.FrameList().GetFrame(2)->Duration(), 2500);
  EXPECT_EQ(show.Slides[2]->ImageObject()->EffectsObject().RotateValue, 77);

  show.Slides[0]->AddObject(std::make_unique<TThemeObject>());
  show.Slides[0]->ThemeEnabled = false;
  // Removes the slide's own theme object and switches its theme on again, so that nothing on the
  // slide overrides the show's theme.
  show.ApplyThemeOnAllSlides();
  EXPECT_EQ(show.Slides[0]->FindObject(otTheme), -1);
  EXPECT_TRUE(show.Slides[0]->ThemeEnabled);

  // Repainting: the progress dialog shows from three slides on, without its stop button.
  TCountingProgress progress;
  show.ProgressForm = &progress;
  // Slide 0 now has an active effect as well as its caption, which gives its frame both the star
  // and the text mark.
  show.Slides[0]->ImageObject()->EffectsObject().PanZoomEnabled = true;
  RepaintAllSlides(show, false);
  EXPECT_EQ(progress.Shown, 1);
  EXPECT_FALSE(progress.StopButton);
  // Slide i of three reports i * 100 / 3, rounded: 0, 33, 67. A final 100 is not sent; the dialog
  // is just hidden.
  EXPECT_EQ(progress.Positions, (std::vector<int>{0, 33, 67}));
  EXPECT_FALSE(progress.Visible());
  EXPECT_TRUE(storyboard.FrameList().GetFrame(0)->StarEnabled);
  EXPECT_TRUE(storyboard.FrameList().GetFrame(0)->TextEnabled);
  show.DeleteSlide(2);
  progress.Shown = 0;
  RepaintAllSlides(show, false);
  EXPECT_EQ(progress.Shown, 0);
  // The progress object is local to this test while the show belongs to the fixture, so the
  // pointer must not outlive this body.
  show.ProgressForm = nullptr;

  // A picture changed on disk: its frames are redrawn, and the selected frame reported.
  int reported = 0;
  // The right sender adds 1 and a wrong one 100, so a total of 1 means exactly one event from this
  // storyboard.
  storyboard.SetOnSelectFrame([&](TStoryboardSender* sender) { reported += sender == &storyboard ? 1 : 100; });
  storyboard.SelectFrame(1, false);
  storyboard.HasFocus = true;
  // A star planted by hand that the slide does not deserve. Redrawing works the mark out from the
  // slide again, so its disappearance proves that the frame was redrawn.
  storyboard.FrameList().GetFrame(1)->StarEnabled = true;
  // The name is passed in capitals to show that slides are matched to the file without regard to
  // case.
  show.UpdatePictureInSlides(show.ImageFiles[1].toUpper());
  EXPECT_FALSE(storyboard.FrameList().GetFrame(1)->StarEnabled);
  EXPECT_EQ(reported, 1);
  CheckInvariants("layout");
}

TEST_F(EditingTest, MusicTracksAndTiming) {
  // The files hold a single letter, not sound. Adding a ready-made bar needs only an existing
  // file, since the times come from the bar.
  const QString a = testenv::WriteFile("a.mp3", "x"), b = testenv::WriteFile("b.mp3", "x"),
                c = testenv::WriteFile("c.mp3", "x");
  const auto bar = [&](const QString& file, int64_t cutEnd) {
    auto t = std::make_unique<TMusicTrack>(&storyboard.TrackList());
    t->FileName = file;
    t->Duration = 180000;
    t->CutEnd = cutEnd;
    return t;
  };
  auto ta = bar(a, 60000), tb = bar(b, 40000), tc = bar(c, 1);
  EXPECT_EQ(show.AddTrack(ta), 0);
  EXPECT_TRUE(show.InsertTrack(-5, tb));  // at the front
  EXPECT_TRUE(show.InsertTrack(2, tc));   // at the end
  // Returns the track names in order and, on each call, also checks that the storyboard bars and
  // the show's tracks agree in file and number.
  const auto files = [&] {
    std::vector<QString> names;
    for (int i = 0; i < show.CountTracks(); ++i) {
      EXPECT_EQ(storyboard.TrackList().GetTrack(i)->FileName, show.GetTrack(i)->Params.FileName);
      names.push_back(QFileInfo(show.GetTrack(i)->Params.FileName).baseName());
    }
    EXPECT_EQ(storyboard.TrackList().Count(), show.CountTracks());
    return names;
  };
  EXPECT_EQ(files(), (std::vector<QString>{"b", "a", "c"}));

  auto missing = bar(testenv::TestDir() + "/gone.mp3", 5);
  EXPECT_EQ(show.AddTrack(missing), -1);
  EXPECT_NE(missing, nullptr);
  ASSERT_EQ(ui.Messages().size(), 1u);
  EXPECT_EQ(ui.Messages()[0].Text, MSG_FILE_NOT_FOUND + "\r\n" + testenv::TestDir() + "/gone.mp3");
  // Both ways of adding refuse a missing file and leave the bar with its caller, which is why the
  // same pointer can be tried again here.
  EXPECT_FALSE(show.InsertTrack(0, missing));

  show.Modified = false;
  // The copy goes in directly behind its original, and duplicating does not mark the show as
  // modified.
  EXPECT_TRUE(show.DuplicateTrack(1));
  EXPECT_EQ(files(), (std::vector<QString>{"b", "a", "a", "c"}));
  EXPECT_FALSE(show.Modified);
  EXPECT_FALSE(show.MoveTrack(0, 4));
  EXPECT_FALSE(show.MoveTrack(-1, 0));
  EXPECT_TRUE(show.MoveTrack(3, 0));
  EXPECT_EQ(files(), (std::vector<QString>{"c", "b", "a", "a"}));
  EXPECT_TRUE(show.DeleteTrack(0));
  EXPECT_FALSE(show.DeleteTrack(3));
  EXPECT_EQ(files(), (std::vector<QString>{"b", "a", "a"}));
  // Leaves b and a, whose lengths of 40000 and 60000 feed the SyncMusic sums below.
  EXPECT_TRUE(show.DeleteTrack(2));

  // Timing: three slides with times -1, 5000, -1 and transitions -1, -1, 300 (transition 45).
  for (int i = 0; i < 3; ++i) show.AddSlide(std::make_unique<TSlide>(), false);
  // Set by hand so that the sums do not depend on the transitions the slides joined with.
  for (auto& s : show.Slides) s->SetEffectIndex(1);
  show.Slides[1]->TimeDelay = 5000;
  show.Slides[2]->SetEffectIndex(45);
  // With defaults of 3000 and 2000 the slides take 3000 + 2000, 5000 + 2000 and 3000 + 300, in all
  // 15300. An index gives the time before that slide, so 2 gives 12000; -1 and an index past the
  // end give the total.
  EXPECT_EQ(show.GetDurationShow(-1), 15300);
  EXPECT_EQ(show.GetDurationShow(0), 0);
  EXPECT_EQ(show.GetDurationShow(2), 12000);
  EXPECT_EQ(show.GetDurationShow(99), 15300);

  for (int i = 0; i < 5; ++i) show.AddSlide(std::make_unique<TSlide>(), false);
  for (int i = 3; i < 8; ++i) show.Slides[size_t(i)]->SetEffectIndex(2);
  // The music lasts 100000 and is shared by 8 slides, 12500 each, split three to one into 9375 of
  // display and 3125 of transition. Slide 1 loses its own 5000, but slide 2 keeps its transition
  // time of 300.
  show.SyncMusic();  // tracks b (0..40000) and a (0..60000), 8 slides
  EXPECT_EQ(show.DefaultInterval, 9375);
  EXPECT_EQ(show.DefaultEffectInterval, 3125);
  for (int i = 0; i < 8; ++i) {
    const TFrame& f = *storyboard.FrameList().GetFrame(i);
    EXPECT_EQ(show.Slides[size_t(i)]->TimeDelay, -1);
    EXPECT_EQ(f.Duration(), 9375);
    EXPECT_EQ(f.EffectDuration(), i == 2 ? 300 : 3125);
  }
  EXPECT_EQ(show.Slides[2]->EffectDelay, 300);

  TSlideShow empty;
  empty.SyncMusic();  // no slides: the defaults stay
  EXPECT_EQ(empty.DefaultInterval, 3000);

  show.ClearMusic();
  EXPECT_EQ(show.CountTracks(), 0);
  EXPECT_EQ(storyboard.TrackList().Count(), 0);
}

TEST_F(EditingTest, SlideClipboard) {
  // The clipboard texts are globals, so this relies on no earlier test leaving a slide behind; the
  // end of the test clears them for the same reason.
  EXPECT_FALSE(SlideClipboardHasData());
  EXPECT_EQ(PasteSlideFromClipboard(), nullptr);
  CopiedTextLayerText = "<?xml?><TextObject><Params></Params></TextObject>";
  EXPECT_FALSE(SlideClipboardHasData());

  show.AddSlideImage(Photo("c.jpg"));
  show.SetEffect(0, TTransitionChoice{17, -1, true});
  CopySlideToClipboard(show.Slides[0].get());
  EXPECT_TRUE(CopiedSlideText.startsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?><CopySlide><Slide><Name>"));
  // The clipboard holds the slide as text, so renaming the original afterwards must not show in
  // what is pasted.
  show.Slides[0]->Name = "changed";
  auto first = PasteSlideFromClipboard(), second = PasteSlideFromClipboard();
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  for (const auto* s : {first.get(), second.get()}) {
    EXPECT_EQ(s->Name, "c.jpg");
    EXPECT_EQ(s->TransitionChoice(), (TTransitionChoice{17, -1, true}));
    // A pasted slide belongs to no show yet; AddSlide sets its parent, which the invariant check
    // afterwards confirms.
    EXPECT_EQ(s->Parent, nullptr);
    EXPECT_EQ(s->ImageObject()->FileName, testenv::TestDir() + "/c.jpg");
  }
  EXPECT_EQ(show.AddSlide(std::move(first), false), 1);
  CheckInvariants("paste");

  CopiedSlideText = "<?xml?><Whatever></Whatever>";  // a root without children: an empty slide
  const auto empty = PasteSlideFromClipboard();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetCountObjects(), 0);
  CopiedSlideText = "no xml here";
  EXPECT_EQ(PasteSlideFromClipboard(), nullptr);

  TTextObject text;
  text.Text = "caption";
  text.Left = 40;
  text.Top = 30;
  text.Height = 24;
  TstrLayer source;
  // SaveToLayer shifts a caption by ten pixels each way, so 40, 30 becomes 50, 40 in the copied
  // text and 60, 50 once pasted. Both pastes start from the same text, so they land on the same
  // spot instead of drifting further.
  text.SaveToLayer(&source);  // placed at (50, 40)
  CopyTextLayerToClipboard(&source);
  EXPECT_TRUE(CopiedTextLayerText.contains("<TextObject><Params><Type>4</Type><L>50</L><T>40</T>"));
  TLayerCollection layers;
  TstrLayer* a = PasteTextLayerFromClipboard(layers);
  TstrLayer* b = PasteTextLayerFromClipboard(layers);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_EQ(a->Location(), b->Location());
  EXPECT_EQ(a->Location().Left, 60);
  EXPECT_EQ(a->Location().Top, 50);
  EXPECT_EQ(a->OriginalText, "caption");
  // Without a Params element there is no caption to build: the result is null and the layer
  // collection does not grow.
  CopiedTextLayerText = "<?xml?><TextObject></TextObject>";
  EXPECT_EQ(PasteTextLayerFromClipboard(layers), nullptr);
  CopiedTextLayerText.clear();
  EXPECT_EQ(PasteTextLayerFromClipboard(layers), nullptr);
  EXPECT_EQ(layers.Count(), 2);
  CopiedSlideText.clear();
}

namespace {

// A silent mono 16-bit WAV file of the given length.
QString SilentWav(const QString& name, int ms) {
  // For 3000 ms this gives 24000 samples, or 48000 bytes. The product is an int, so ms must stay
  // at or below 268435.
  const int rate = 8000, samples = rate * ms / 1000;
  QByteArray b;
  // Writes the low byte first, as WAV requires, whatever the byte order of the machine.
  const auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto u16 = [&b](uint16_t v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
  b.append("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36, plus the samples.
  u32(36 + samples * 2);
  b.append("WAVEfmt ");
  u32(16);
  // Format 1 is plain PCM, followed by one channel, the sample rate, the bytes per second, 2 bytes
  // per sample frame and 16 bits per sample.
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b.append("data");
  u32(samples * 2);
  b.append(QByteArray(samples * 2, '\0'));
  return testenv::WriteFile(name, b);
}

}  // namespace

TEST_F(EditingTest, TrackByFileNameThroughTheAudioPlayer) {
  TBassPlayer player;
  ASSERT_TRUE(player.Init());
  const QString wav = SilentWav("quiet.wav", 3000);
  EXPECT_EQ(show.AddTrack(wav, player), 0);
  ASSERT_EQ(show.CountTracks(), 1);
  // Given only a file name, the length comes from the player, and the cut spans the whole file,
  // from 0 to 3000.
  EXPECT_EQ(show.GetTrack(0)->Params, (TSoundParams{wav, 3000, 0, 3000}));
  ASSERT_EQ(storyboard.TrackList().Count(), 1);
  EXPECT_EQ(storyboard.TrackList().GetTrack(0)->CutEnd, 3000);
  EXPECT_NE(player.Mode(), bsmOpen);  // left closed
  EXPECT_EQ(show.AddTrack(testenv::TestDir() + "/none.wav", player), -1);
  // This file exists but cannot be played. Like the missing one it gives -1 without a message,
  // unlike adding a ready-made bar, which reports a missing file.
  EXPECT_EQ(show.AddTrack(testenv::WriteFile("noise.wav", "not audio"), player), -1);
  TSlideShow temporary;  // no storyboard: nothing is added
  EXPECT_EQ(temporary.AddTrack(wav, player), -1);
  EXPECT_EQ(temporary.CountTracks(), 0);
  EXPECT_TRUE(ui.Messages().empty());
}
