// The photo browser as the user works it: the folder history, presses, the preview delay, drags
// onto the storyboard, the popup commands, the used-picture marker, the favourites and the drag
// hint, through the main window with the scripted user-interface service.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include "app/CommandState.h"
#include "app/DragDropForm.h"
#include "app/FavoritesForm.h"
#include "app/MainForm.h"
#include "app/ShellPictures.h"
#include "app/ShellTree.h"
#include "app/ThreadPreview.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Texts.h"
#include "show/SlideShow.h"
#include "tests/support/MainFormHarness.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Spin.h"
#include "tests/support/TestEnv.h"

namespace {

// mkpath creates missing parents and accepts a folder that already exists, so tests may ask for
// nested names in any order.
QString MakeFolder(const QString& Relative) {
  const QString Path = testenv::TestDir() + QLatin1Char('/') + Relative;
  QDir().mkpath(Path);
  return Path;
}

// Takes a full path, unlike MakeFolder, whose argument is relative to the test folder.
QString WritePicture(const QString& Path, QColor Colour) {
  QImage I(320, 240, QImage::Format_RGB32);
  I.fill(Colour);
  I.save(Path, "JPG", 95);
  return Path;
}

// Once its folder is open the grid holds five items, and the tests address them by number: 0 is
// the parent item, 1 the folder "sub", and 2, 3 and 4 are p1.jpg, p2.jpg and p3.jpg.
class BrowserCommands : public ::testing::Test {
 protected:
  // H is a member and so is built before this body runs: the window exists before the album does,
  // and the tests list the album with Open.
  BrowserCommands() {
    Dir = MakeFolder(QStringLiteral("album"));
    MakeFolder(QStringLiteral("album/sub"));
    for (int i = 1; i <= 3; ++i) WritePicture(Dir + QStringLiteral("/p%1.jpg").arg(i), QColor(60 * i, 40, 90));
  }
  TThumbGrid& Grid() { return *H.Form->ImageBrowser(); }
  void Open(const QString& Folder) { H.Form->SetNavigationPath(Folder, H.Form->ShellTreeView1()); }
  // The centre of item Index's thumbnail in viewport coordinates.
  QPoint At(int Index) { return Grid().ThumbRect(Index).center() - QPoint(0, Grid().ScrollOffset()); }
  // Sends a press without its release, so that a test can go on to a drag or check the state in
  // between.
  void Press(int Index, Qt::KeyboardModifiers Mods = Qt::NoModifier, Qt::MouseButton B = Qt::LeftButton) {
    const QPoint P = At(Index);
    mouse::Send(Grid().viewport(), QEvent::MouseButtonPress, P.x(), P.y(), B, B, Mods);
  }
  // A point of the storyboard in the grid viewport's coordinates.
  QPoint OverTimeLine(QPoint InTimeLine) {
    // The point may lie outside the viewport. The grid still gets the event, as a widget does in
    // Qt while a mouse button pressed on it is held.
    return Grid().viewport()->mapFromGlobal(H.Form->TimeLineWidget()->mapToGlobal(InTimeLine));
  }

  TMainFormHarness H;
  QString Dir;
};

TEST_F(BrowserCommands, HistoryFollowsTheTreeAndBackNextMoveWithoutAdding) {
  const QString A = MakeFolder(QStringLiteral("h/a")), B = MakeFolder(QStringLiteral("h/b")),
                C = MakeFolder(QStringLiteral("h/c"));
  struct TStep {
    const char* Do;  // "open X", "back", "next"
    QStringList List;
    int Index;
  };
  // The history holds folders with a closing slash, while Open is given them without one.
  const QString a = A + "/", b = B + "/", c = C + "/";
  // Opening the current folder again adds nothing, and back at the start or next at the end stays
  // put. Opening a folder from the middle cuts off what followed: {a, b, c} at index 1 becomes {a,
  // b, a} at index 2. A missing folder changes nothing.
  const TStep Steps[] = {
      {"open a", {a}, 0},       {"open a", {a}, 0},     {"open b", {a, b}, 1},         {"open c", {a, b, c}, 2},
      {"back", {a, b, c}, 1},   {"back", {a, b, c}, 0}, {"back", {a, b, c}, 0},        {"next", {a, b, c}, 1},
      {"open a", {a, b, a}, 2}, {"next", {a, b, a}, 2}, {"open missing", {a, b, a}, 2}};
  for (const TStep& S : Steps) {
    const QString Do = QString::fromLatin1(S.Do);
    // "open missing" is tested before the choice by last letter, which would otherwise send it to
    // C.
    if (Do == "back")
      H.Form->BackButtonClick();
    else if (Do == "next")
      H.Form->NextButtonClick();
    else if (Do.endsWith("missing"))
      Open(testenv::TestDir() + "/h/missing");
    else
      Open(Do.endsWith('a') ? A : Do.endsWith('b') ? B : C);
    EXPECT_EQ(H.Form->NavigationList, S.List) << S.Do;
    EXPECT_EQ(H.Form->NavigationIndex, S.Index) << S.Do;
    // Of three entries, index 0 enables just Next, index 1 both buttons and index 2 just Back.
    EXPECT_EQ(H.Find<QWidget>("BackButton")->isEnabled(), S.Index > 0) << S.Do;
    EXPECT_EQ(H.Find<QWidget>("NextButton")->isEnabled(), S.Index < S.List.size() - 1) << S.Do;
  }
  // The folder that is already the last entry adds nothing.
  EXPECT_TRUE(H.Form->AddNavigationPath(a));
  // The true result above means that the folder is the last entry, not that one was added.
  EXPECT_EQ(H.Form->NavigationList.size(), 3);
  EXPECT_FALSE(H.Form->AddNavigationPath(testenv::TestDir() + "/h/missing/"));
}

TEST_F(BrowserCommands, BackAndNextMoveTheTree) {
  const QString A = MakeFolder(QStringLiteral("t/a")), B = MakeFolder(QStringLiteral("t/b"));
  // Here the tree itself is moved, and the history has to follow it.
  H.Form->ShellTreeView1()->SetCurrentPath(A);
  H.Form->ShellTreeView1()->SetCurrentPath(B);
  EXPECT_EQ(H.Form->NavigationList, QStringList({A + "/", B + "/"}));
  H.Form->BackButtonClick();
  EXPECT_EQ(H.Form->ShellTreeView1()->CurrentPath(), A);
  EXPECT_EQ(H.Form->BrowserFolder(), A + "/");
  // Back moves the tree, and that move must not be recorded as a new visit, or the list would grow
  // to three.
  EXPECT_EQ(H.Form->NavigationList.size(), 2);
  EXPECT_TRUE(H.Form->ShellView);
}

TEST_F(BrowserCommands, DoubleClicksEnterFoldersAndAddPictures) {
  Open(Dir);
  // The handler goes by ImageIndex, which a press on an item sets, so the test sets it directly
  // instead of sending mouse events.
  H.Form->ImageIndex = 1;  // "sub"
  H.Form->ImageBrowserDblClick();
  EXPECT_EQ(H.Form->BrowserFolder(), Dir + "/sub/");
  EXPECT_EQ(H.Form->ShellTreeView1()->CurrentPath(), Dir + "/sub");
  EXPECT_EQ(H.Form->NavigationList.last(), Dir + "/sub/");
  H.Form->ImageIndex = 0;  // "<..>"
  H.Form->ImageBrowserDblClick();
  EXPECT_EQ(H.Form->BrowserFolder(), Dir + "/");
  H.Form->ImageIndex = 3;  // p2.jpg
  H.Form->ImageBrowserDblClick();
  ASSERT_EQ(SlideShow().CountSlides(), 1);
  EXPECT_TRUE(SlideShow().FoundImageInSlideShow(Dir + "/p2.jpg"));
}

TEST_F(BrowserCommands, PressSelectsAndKeepsAMultipleSelection) {
  Open(Dir);
  Press(2);
  EXPECT_EQ(H.Form->ImageIndex, 2);
  EXPECT_EQ(Grid().Selection(), std::vector<int>({2}));
  EXPECT_TRUE(H.Form->Drag.DragDrop);
  Press(4, Qt::ControlModifier);
  EXPECT_EQ(Grid().Selection(), std::vector<int>({2, 4}));
  Press(2);  // already selected: the selection stays for a drag
  EXPECT_EQ(Grid().Selection(), std::vector<int>({2, 4}));
  Press(0);
  EXPECT_FALSE(H.Form->Drag.DragDrop);  // the parent item is not dragged
  // Three pixels inside the bottom right corner, a spot where no item lies.
  mouse::Press(Grid().viewport(), Grid().viewport()->width() - 3, Grid().viewport()->height() - 3);
  EXPECT_EQ(H.Form->ImageIndex, -1);
  EXPECT_TRUE(Grid().Selection().empty());
}

TEST_F(BrowserCommands, ThePreviewFollowsThePressedItemAfterTheTimer) {
  Open(Dir);
  Press(3);
  mouse::Release(Grid().viewport(), At(3).x(), At(3).y());
  // The press merely starts the timer; the preview changes when it fires, which FireTimer brings
  // about without waiting.
  EXPECT_TRUE(H.Find<QTimer>("SelectImageTimer")->isActive());
  ASSERT_TRUE(H.FireTimer("SelectImageTimer"));
  EXPECT_EQ(H.Form->PreviewCode(), pcBrowserPicture);
  Press(1);  // a folder clears the preview
  ASSERT_TRUE(H.FireTimer("SelectImageTimer"));
  EXPECT_EQ(H.Form->PreviewCode(), pcNothing);
  Press(3);
  ASSERT_TRUE(H.FireTimer("SelectImageTimer"));
  mouse::Press(Grid().viewport(), Grid().viewport()->width() - 3, Grid().viewport()->height() - 3);
  // A press on an empty spot starts the timer as well, and its firing clears the preview.
  EXPECT_TRUE(H.Find<QTimer>("SelectImageTimer")->isActive());
  ASSERT_TRUE(H.FireTimer("SelectImageTimer"));
  EXPECT_EQ(H.Form->PreviewCode(), pcNothing);
}

TEST_F(BrowserCommands, ADragStartsOnlyPastThreePixels) {
  Open(Dir);
  struct TCase {
    int Dx, Dy;
    bool Shown;
  };
  // The limit holds for each axis, not for the distance: (-3, -3) is about 4.2 pixels away and
  // starts no drag, while 4 pixels along one axis do.
  for (const TCase& C : {TCase{3, 0, false}, TCase{0, 3, false}, TCase{-3, -3, false}, TCase{4, 0, true},
                         TCase{0, -4, true}, TCase{4, 4, true}}) {
    // Each case needs its own press, because the release at the end of the loop ends the drag.
    Press(2);
    const QPoint P = At(2) + QPoint(C.Dx, C.Dy);
    mouse::Move(Grid().viewport(), P.x(), P.y(), Qt::LeftButton);
    EXPECT_EQ(!H.Form->DragDropForm()->isHidden(), C.Shown) << C.Dx << "," << C.Dy;
    if (C.Shown) {
      // The hint keeps the thumbnail under the mouse where it was grabbed.
      const QPoint Grab = H.Form->Drag.HintTopLeft(Grid().viewport()->mapToGlobal(P));
      EXPECT_EQ(H.Form->DragDropForm()->mapToGlobal(QPoint(0, 0)), Grab);
      EXPECT_EQ(H.Form->DragDropForm()->size(), QSize(140, 110));
    }
    mouse::Release(Grid().viewport(), P.x(), P.y());
    EXPECT_TRUE(H.Form->DragDropForm()->isHidden());
    EXPECT_FALSE(H.Form->Drag.DragDrop);
  }
  // Without the left button held no drag starts.
  Press(2);
  mouse::Move(Grid().viewport(), At(2).x() + 20, At(2).y(), Qt::NoButton);
  EXPECT_TRUE(H.Form->DragDropForm()->isHidden());
}

TEST_F(BrowserCommands, SeveralSelectedShowTheFixedHint) {
  Open(Dir);
  Press(2);
  Press(3, Qt::ControlModifier);
  // Item 2 is already selected, so this press keeps both items selected and readies the pair for a
  // drag.
  Press(2);
  mouse::Move(Grid().viewport(), At(2).x() + 10, At(2).y(), Qt::LeftButton);
  EXPECT_FALSE(H.Form->DragDropForm()->Image2->isHidden());
  EXPECT_TRUE(H.Form->DragDropForm()->Image1->isHidden());
  mouse::Release(Grid().viewport(), At(2).x() + 10, At(2).y());
}

// Drags from item Pressed past the threshold to Target (grid viewport coordinates) and releases.
void DragTo(TThumbGrid& G, int Pressed, QPoint Target) {
  const QPoint From = G.ThumbRect(Pressed).center() - QPoint(0, G.ScrollOffset());
  mouse::Send(G.viewport(), QEvent::MouseButtonPress, From.x(), From.y(), Qt::LeftButton, Qt::LeftButton);
  // This first move goes 10 pixels along both axes, past the limit of three, so the drag is under
  // way before the mouse reaches the target.
  mouse::Move(G.viewport(), From.x() + 10, From.y() + 10, Qt::LeftButton);
  mouse::Move(G.viewport(), Target.x(), Target.y(), Qt::LeftButton);
  mouse::Release(G.viewport(), Target.x(), Target.y());
  // Lets events posted by the drop run before the caller looks at the show.
  QApplication::processEvents();
}

TEST_F(BrowserCommands, DropsAddAtTheStoryboardPointAndNothingElsewhere) {
  Open(Dir);
  TTimeLine* TL = H.Form->TimeLineWidget();
  // An empty strip takes the photos at 0.
  DragTo(Grid(), 2, OverTimeLine(QPoint(TL->width() / 2, TL->height() / 2)));
  ASSERT_EQ(SlideShow().CountSlides(), 1);
  EXPECT_EQ(SlideShow().GetSlide(0)->Name, QStringLiteral("p1.jpg"));
  // Outside the storyboard nothing is added.
  DragTo(Grid(), 3, QPoint(Grid().viewport()->width() / 2, 5));
  EXPECT_EQ(SlideShow().CountSlides(), 1);
  // A sub-folder dragged onto the storyboard adds no slide.
  DragTo(Grid(), 1, OverTimeLine(QPoint(TL->width() / 2, TL->height() / 2)));
  EXPECT_EQ(SlideShow().CountSlides(), 1);
  // Before the first cell: inserted at 0.
  Grid().Select(4);
  // Eight pixels into cell 0, but at least 1, so that the point stays on the strip if the cell
  // begins left of it.
  const int FirstLeft = std::max(1, TL->StoryBoard()->Geometry().CellLeft(0) + 8);
  DragTo(Grid(), 4, OverTimeLine(QPoint(FirstLeft, TL->height() / 2)));
  ASSERT_EQ(SlideShow().CountSlides(), 2);
  EXPECT_EQ(SlideShow().GetSlide(0)->Name, QStringLiteral("p3.jpg"));
  // Past the last cell: appended.
  Grid().Select(3);
  // Two slides exist by now, so cell 1 is the last one; the point lies three pixels inside its
  // right edge and the photo lands after it, at 2.
  const int Last = TL->StoryBoard()->Geometry().CellLeft(1) + TL->StoryBoard()->Geometry().W - 3;
  DragTo(Grid(), 3, OverTimeLine(QPoint(Last, TL->height() / 2)));
  ASSERT_EQ(SlideShow().CountSlides(), 3);
  EXPECT_EQ(SlideShow().GetSlide(2)->Name, QStringLiteral("p2.jpg"));
}

TEST_F(BrowserCommands, PointOverTimeLineIncludesItsEdges) {
  TTimeLine* TL = H.Form->TimeLineWidget();
  const QPoint TopLeft = TL->mapTo(H.Form.get(), QPoint(0, 0));
  struct TCase {
    int X, Y;
    bool Over;
  };
  // Left plus width is one pixel past the last column of the widget, and top plus height one past
  // its last row; both still count as over it.
  const int R = TopLeft.x() + TL->width(), B = TopLeft.y() + TL->height();
  for (const TCase& C : {TCase{TopLeft.x(), TopLeft.y(), true}, TCase{R, B, true}, TCase{TopLeft.x() - 1, B, false},
                         TCase{R, TopLeft.y() - 1, false}, TCase{R + 1, B, false}, TCase{R, B + 1, false}})
    EXPECT_EQ(H.Form->IsPointOverTimeLine(C.X, C.Y), C.Over) << C.X << "," << C.Y;
}

TEST_F(BrowserCommands, SelectAllTakesExactlyThePictures) {
  Open(Dir);
  // The selection starts with just the parent item and the folder, so the command has to drop
  // these two as well as add the pictures.
  Grid().Select(0);
  Grid().MultiSelect(1, false);
  ASSERT_TRUE(H.Trigger("SelectAllItem"));
  EXPECT_EQ(Grid().Selection(), std::vector<int>({2, 3, 4}));
  ASSERT_TRUE(H.Trigger("DeselectItem"));
  EXPECT_TRUE(Grid().Selection().empty());
  Open(Dir + "/sub");
  // The folder "sub" holds no pictures, so there is nothing to select.
  EXPECT_FALSE(H.Action("SelectAllItem")->isEnabled());
}

TEST_F(BrowserCommands, DeleteAsksThenTrashesAndDropsTheItemOnlyWhenGone) {
  Open(Dir);
  const QString File = Dir + "/p1.jpg";
  struct TCase {
    int Answer;
    bool Shell;
    bool Gone;
  };
  // The user refuses, the move to the trash fails, and it succeeds. The cases share one folder, so
  // the one that removes the file comes last.
  for (const TCase& C : {TCase{IDNO, true, false}, TCase{IDYES, false, false}, TCase{IDYES, true, true}}) {
    H.Ui.Clear();
    H.Ui.ShellResult = C.Shell;
    H.Ui.QueueAnswer(C.Answer);
    Press(2);
    ASSERT_TRUE(H.Trigger("DeleteFileItem"));
    const auto Boxes = H.Ui.Messages();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Text, QString(MSG_QUE_DELETE_FILE).replace("%s", "p1.jpg"));
    // The second button, No, is the default, so pressing Enter at once deletes nothing.
    EXPECT_EQ(Boxes[0].Flags, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    // After Yes the trash is asked once even when it then fails; after No it is not asked at all.
    EXPECT_EQ(H.Ui.CallsOf(TUiCallKind::MoveToTrash).size(), C.Answer == IDYES ? 1u : 0u);
    EXPECT_EQ(QFile::exists(File), !C.Gone);
    EXPECT_EQ(Grid().Count(), C.Gone ? 4 : 5);
    // When p1.jpg goes, p2.jpg moves up to its index, so the caption tells a removed item from a
    // kept one.
    EXPECT_EQ(Grid().Item(2)->Caption, C.Gone ? "p2.jpg" : "p1.jpg");
  }
  // A sub-folder goes the same way, with its folder-list entry.
  H.Ui.Clear();
  H.Ui.QueueAnswer(IDYES);
  Press(1);
  ASSERT_TRUE(H.Trigger("DeleteFileItem"));
  EXPECT_FALSE(QFileInfo::exists(Dir + "/sub"));
  // The folder stood at 1 and p2.jpg after it at 2, so the picture has moved up once more.
  EXPECT_EQ(Grid().Item(1)->Caption, "p2.jpg");
  EXPECT_TRUE(H.Form->FolderList.isEmpty());
}

TEST_F(BrowserCommands, OpenEditAndPropertiesGoThroughTheService) {
  Open(Dir);
  Press(3);
  ASSERT_TRUE(H.Trigger("OpenImageItem"));
  ASSERT_TRUE(H.Trigger("EditImageItem"));
  ASSERT_TRUE(H.Trigger("SettingsFileItem"));
  Press(0);
  ASSERT_TRUE(H.Trigger("SettingsFileItem"));
  // Calls are compared in the order they were triggered. For the parent item the properties are
  // those of the listed folder itself, with its closing slash.
  const std::vector<std::pair<TUiCallKind, QString>> Want = {{TUiCallKind::OpenDocument, Dir + "/p2.jpg"},
                                                             {TUiCallKind::EditDocument, Dir + "/p2.jpg"},
                                                             {TUiCallKind::ShowFileProperties, Dir + "/p2.jpg"},
                                                             {TUiCallKind::ShowFileProperties, Dir + "/"}};
  std::vector<std::pair<TUiCallKind, QString>> Got;
  for (const TUiCall& C : H.Ui.Calls)
    if (C.Kind != TUiCallKind::MessageBox) Got.push_back({C.Kind, C.Text});
  EXPECT_EQ(Got, Want);
}

TEST_F(BrowserCommands, UsedPicturesAreBoldAndMarked) {
  // The slide is added before the folder is opened, so the item has to come out bold from the
  // listing itself.
  ASSERT_GE(SlideShow().AddSlideImage(Dir + "/p2.jpg"), 0);
  Open(Dir);
  EXPECT_FALSE(Grid().Item(2)->Bold);
  EXPECT_TRUE(Grid().Item(3)->Bold);
  QImage Canvas(200, 200, QImage::Format_ARGB32);
  Canvas.fill(Qt::black);
  {
    QPainter P(&Canvas);
    // The unused item is drawn first and the used one second, both into the same rectangle on a
    // black canvas.
    H.Form->ImageBrowserImageDraw2(2, P, QRect(0, 0, 140, 130));
    H.Form->ImageBrowserImageDraw2(3, P, QRect(0, 0, 140, 130));
  }
  const QImage Marker = ShellPicture(QStringLiteral("Marker")).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // Opaque marker pixels alone can be compared directly, since others would be mixed with the
      // black canvas.
      if (qAlpha(Marker.pixel(x, y)) == 255) {
        // The marker's 16 x 16 square ends at the right edge of the rectangle, 124 + 16 = 140, and
        // 20 pixels above its bottom, 94 + 16 = 110 of 130.
        ASSERT_EQ(Canvas.pixel(124 + x, 94 + y), Marker.pixel(x, y)) << x << "," << y;
      }
    }
  }
  // Nothing is drawn for the plain item: only the marker's square changed.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (x < 124 || y < 94 || x >= 140 || y >= 110) {
        ASSERT_EQ(Canvas.pixel(x, y), QColor(Qt::black).rgba());
      }
    }
  }
}

// Favourites ---------------------------------------------------------------------------------

QStringList FavoriteCaptions(TMainFormHarness& H) {
  QStringList Out;
  const QList<QAction*> Items = H.Find<QMenu>("FavoritesMenu")->actions();
  // The first three entries belong to the menu itself, so favourite i is action i + 3.
  for (int i = 3; i < Items.size(); ++i) Out << Items[i]->text();
  return Out;
}

TEST_F(BrowserCommands, FavoritesAddOpenAndDropMissingFolders) {
  const QString A = MakeFolder("fav/a"), B = MakeFolder("fav/b");
  // A missing folder is refused with -1; otherwise the result is the index of the new entry.
  EXPECT_EQ(H.Form->AddFolder("x", testenv::TestDir() + "/fav/none"), -1);
  EXPECT_EQ(H.Form->AddFolder("A", A), 0);
  EXPECT_EQ(H.Form->AddFolder("A again", A), 1);  // the same folder twice is allowed
  EXPECT_EQ(H.Form->AddFolder("B", B), 2);
  EXPECT_EQ(FavoriteCaptions(H), QStringList({"A", "A again", "B"}));
  // Action 5 is favourite 2, the folder B.
  H.Find<QMenu>("FavoritesMenu")->actions()[5]->trigger();
  EXPECT_EQ(H.Form->BrowserFolder(), B + "/");
  QDir(A).removeRecursively();
  // The folder of favourite 0 is gone by now. Choosing it reports that and removes this one entry;
  // "A again" names the same folder but stays until it is chosen itself.
  H.Find<QMenu>("FavoritesMenu")->actions()[3]->trigger();
  ASSERT_EQ(H.Ui.Messages().size(), 1u);
  EXPECT_EQ(H.Ui.Messages()[0].Text, MSG_PATH_NOT_FOUND);
  EXPECT_EQ(H.Form->FavoritesNames, QStringList({"A again", "B"}));
  EXPECT_EQ(FavoriteCaptions(H), QStringList({"A again", "B"}));
  // The menu's add item needs a listed folder.
  ASSERT_TRUE(H.AboutToShow("FavoritesMenu"));
  EXPECT_TRUE(H.Action("AddFavoritesItem")->isEnabled());
  Open(testenv::TestDir() + "/fav/none");
  ASSERT_TRUE(H.AboutToShow("FavoritesMenu"));
  EXPECT_FALSE(H.Action("AddFavoritesItem")->isEnabled());
}

TEST_F(BrowserCommands, AddToFavoritesProposesTheFolderName) {
  Open(Dir);
  QString Name, Path;
  bool SaveEnabled = false;
  // Plays the user inside the modal dialog, and its return value is the dialog's result. The texts
  // are copied out because the checks below run after the dialog has closed.
  H.Ui.QueueModal([&](QObject* W) {
    auto* F = qobject_cast<TEditForm*>(W);
    Name = F->Edit1->text();
    Path = F->Edit2->text();
    SaveEnabled = F->ButtonSave->isEnabled();
    F->ButtonSave->click();
    return F->result();
  });
  ASSERT_TRUE(H.Trigger("AddFavoritesItem"));
  EXPECT_EQ(Name, "album");
  // The path is proposed without the closing slash that BrowserFolder carries.
  EXPECT_EQ(Path, Dir);
  EXPECT_TRUE(SaveEnabled);
  EXPECT_EQ(H.Form->FavoritesFolders, QStringList({Dir}));
}

TEST(EditForm, SaveNeedsBothFieldsAndAnExistingFolder) {
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  TEditForm F(nullptr);
  EXPECT_FALSE(F.EditMode);
  // The built-in title; BrowserDialogsLanguage below checks the one from the language file.
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Редактирование"));
  struct TCase {
    const char* Name;
    const char* Path;
    bool Enabled;
  };
  // "/" serves as a folder that exists, so the last case alone has everything that saving needs.
  for (const TCase& C : {TCase{"", "", false}, TCase{"n", "", false}, TCase{"", "/", false}, TCase{"n", "/", true}}) {
    F.Edit1->setText(QString::fromUtf8(C.Name));
    F.Edit2->setText(QString::fromUtf8(C.Path));
    EXPECT_EQ(F.ButtonSave->isEnabled(), C.Enabled) << C.Name << "|" << C.Path;
  }
  F.EditMode = true;
  F.Edit2->setText(testenv::TestDir() + "/none");
  // Called directly, so the button's state plays no part: the handler checks the folder itself,
  // reports it and leaves the result at 0.
  F.ButtonSaveClick();
  EXPECT_EQ(F.result(), 0);
  ASSERT_EQ(Ui.Messages().size(), 1u);
  EXPECT_EQ(Ui.Messages()[0].Text, MSG_PATH_NOT_FOUND);
  EXPECT_EQ(Ui.Messages()[0].Flags, MB_OK | MB_ICONINFORMATION);
  F.Edit2->setText(testenv::TestDir());
  F.ButtonSaveClick();
  EXPECT_EQ(F.result(), QDialog::Accepted);
}

TEST(FavoritesForm, RowsMoveChangeDeleteAndOnlySaveHandsThemOver) {
  TScriptedUiService Ui;
  TUiServiceScope Scope(&Ui);
  const QString D = testenv::TestDir();
  TFavoritesForm F(nullptr, {"a", "b", "c"}, {D + "/a", D + "/b", D + "/c"});
  // Each row as name=path with the test folder cut off, so a row whose path is D itself ends right
  // after the sign.
  const auto Rows = [&] {
    QStringList Out;
    for (int i = 0; i < F.List->topLevelItemCount(); ++i)
      Out << F.List->topLevelItem(i)->text(0) + "=" + F.List->topLevelItem(i)->text(1).mid(D.size());
    return Out;
  };
  // By what the checks below show, Button1 moves the row up, Button2 moves it down, Button3 edits
  // it and Button4 deletes it. Button1 is off on the first row and Button2 on the last.
  const auto Buttons = [&] {
    return std::vector<bool>{F.Button1->isEnabled(), F.Button2->isEnabled(), F.Button3->isEnabled(),
                             F.Button4->isEnabled(), F.Button5->isEnabled()};
  };
  EXPECT_EQ(F.List->headerItem()->text(0), CAPTION_FAVORITES_NAME);
  EXPECT_EQ(F.List->headerItem()->text(1), CAPTION_FAVORITES_PATH);
  EXPECT_EQ(F.SelectedRow(), 0);
  EXPECT_EQ(Buttons(), std::vector<bool>({false, true, true, true, true}));
  F.Button2Click();
  EXPECT_EQ(Rows(), QStringList({"b=/b", "a=/a", "c=/c"}));
  // The selection travels with the moved row, so a second press moves the same entry again.
  EXPECT_EQ(F.SelectedRow(), 1);
  F.Button2Click();
  EXPECT_EQ(F.SelectedRow(), 2);
  EXPECT_EQ(Buttons(), std::vector<bool>({true, false, true, true, true}));
  F.Button1Click();
  EXPECT_EQ(Rows(), QStringList({"b=/b", "a=/a", "c=/c"}));
  // Queued before Button3Click, because the edit dialog opens and closes within that call.
  Ui.QueueModal([&](QObject* W) {
    auto* E = qobject_cast<TEditForm*>(W);
    EXPECT_TRUE(E->EditMode);
    EXPECT_EQ(E->Edit1->text(), "a");
    E->Edit1->setText("renamed");
    // Saving needs a folder that exists, and the test folder is one.
    E->Edit2->setText(D);
    E->ButtonSaveClick();
    return E->result();
  });
  F.Button3Click();
  EXPECT_EQ(Rows(), QStringList({"b=/b", "renamed=", "c=/c"}));
  F.SelectRow(2);
  F.Button4Click();  // the last row: the new last row is selected
  EXPECT_EQ(Rows(), QStringList({"b=/b", "renamed="}));
  EXPECT_EQ(F.SelectedRow(), 1);
  F.Button4Click();
  F.Button4Click();
  EXPECT_EQ(F.SelectedRow(), -1);
  // With no row left just the fifth button stays enabled.
  EXPECT_EQ(Buttons(), std::vector<bool>({false, false, false, false, true}));

  QStringList SavedNames;
  F.OnSave = [&](const QStringList& N, const QStringList&) { SavedNames = N; };
  // BitBtn2 closes the form without calling OnSave, so the names stay empty.
  F.BitBtn2->click();
  EXPECT_TRUE(SavedNames.isEmpty());
}

TEST_F(BrowserCommands, TheListEditorChangesTheMenuOnlyOnSave) {
  const QString A = MakeFolder("e/a"), B = MakeFolder("e/b");
  H.Form->AddFolder("A", A);
  H.Form->AddFolder("B", B);
  // Cancel after changes: nothing changes.
  H.Ui.QueueModal([](QObject* W) {
    auto* F = qobject_cast<TFavoritesForm*>(W);
    // Moves the first row down and then deletes it, so both kinds of change have to be forgotten.
    F->Button2Click();
    F->Button4Click();
    // Returns without BitBtn1Click, as a cancelled dialog does.
    return int(QDialog::Rejected);
  });
  ASSERT_TRUE(H.Trigger("EditFavoritesItem1"));
  EXPECT_EQ(FavoriteCaptions(H), QStringList({"A", "B"}));
  // Save after a move: the menu follows, its items tagged by their new index.
  H.Ui.QueueModal([](QObject* W) {
    auto* F = qobject_cast<TFavoritesForm*>(W);
    F->Button2Click();
    F->BitBtn1Click();
    return F->result();
  });
  ASSERT_TRUE(H.Trigger("EditFavoritesItem2"));
  EXPECT_EQ(FavoriteCaptions(H), QStringList({"B", "A"}));
  EXPECT_EQ(H.Form->FavoritesFolders, QStringList({B, A}));
  // Action 4 is the second favourite, now A. It has to carry index 1, where it stood at 0 before
  // the move.
  EXPECT_EQ(H.Find<QMenu>("FavoritesMenu")->actions()[4]->property("Tag").toInt(), 1);
}

// The drag hint -------------------------------------------------------------------------------

TEST_F(BrowserCommands, APressOnTheHintHidesItAndEndsTheDrag) {
  Open(Dir);
  Press(2);
  // Ten pixels along one axis is past the drag limit, so the hint is on screen for the press
  // below.
  mouse::Move(Grid().viewport(), At(2).x() + 10, At(2).y(), Qt::LeftButton);
  TDragDropForm* Hint = H.Form->DragDropForm();
  ASSERT_FALSE(Hint->isHidden());
  EXPECT_EQ(Hint->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(Hint->parentWidget(), H.Form.get());
  EXPECT_EQ(TDragDropForm::kAlpha, 125);
  mouse::Press(Hint, 5, 5);
  EXPECT_TRUE(Hint->isHidden());
  EXPECT_FALSE(H.Form->Drag.DragDrop);
  // The rest of that drag neither shows the hint again nor drops.
  mouse::Move(Grid().viewport(), At(2).x() + 20, At(2).y(), Qt::LeftButton);
  EXPECT_TRUE(Hint->isHidden());
  mouse::Release(Grid().viewport(), At(2).x() + 20, At(2).y());
  EXPECT_EQ(SlideShow().CountSlides(), 0);
}

TEST(DragDropForm, DrawsItsPictureHalfTransparent) {
  QWidget Main;
  Main.resize(300, 300);
  TDragDropForm Hint(&Main);
  Hint.SetHintSize(QSize(140, 110));
  QImage Red(140, 110, QImage::Format_ARGB32);
  Red.fill(Qt::red);
  Hint.SetPicture(Red, false);
  Hint.show();
  QImage Shot(Hint.size(), QImage::Format_ARGB32);
  Shot.fill(Qt::transparent);
  // DrawChildren without the background flag leaves the widget's own background out, so the alpha
  // read below belongs to the picture alone.
  Hint.render(&Shot, QPoint(), QRegion(), QWidget::DrawChildren);
  // The centre of the 140 x 110 picture; the tolerance of 2 leaves room for rounding in the blend.
  EXPECT_NEAR(qAlpha(Shot.pixel(70, 55)), 125, 2);
  // ARGB32 stores colour apart from alpha, so red stays at its full value although the pixel is
  // half transparent.
  EXPECT_EQ(qRed(Shot.pixel(70, 55)), 255);
}

TEST(BrowserDialogsSmoke, BothFavouriteDialogsShowTheirControls) {
  TEditForm E(nullptr);
  E.show();
  // Lets the layout and paint events run before the dialog is captured.
  QApplication::processEvents();
  EXPECT_FALSE(E.grab().isNull());
  EXPECT_FALSE(E.ButtonSave->text().isEmpty());
  TFavoritesForm F(nullptr, {"n"}, {"/"});
  F.show();
  QApplication::processEvents();
  EXPECT_GE(F.List->width(), 150 + 304);
  EXPECT_EQ(F.windowTitle(), QStringLiteral("Избранные папки"));
  EXPECT_FALSE(F.grab().isNull());
}

}  // namespace

namespace {

TEST(BrowserDialogsLanguage, BothDialogsTranslateFromTheLanguageFile) {
  // Points the program folder at the data of the source tree, so that the language is loaded from
  // there.
  testenv::ProgramFolderAt Program(testenv::SourceDir() + QStringLiteral("/data/"));
  // The language is loaded before the dialogs are built, since they take their texts while being
  // constructed.
  ReloadLanguage(0);
  {
    TEditForm E(nullptr);
    EXPECT_EQ(E.windowTitle(), QStringLiteral("Edit"));
    EXPECT_EQ(E.findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("Folder path:"));
    EXPECT_EQ(E.ButtonCancel->text(), QStringLiteral("Cancel"));
    // The list editor reads only the version section, whose texts are the table's: its column
    // captions come from there.
    TFavoritesForm F(nullptr, {}, {});
    EXPECT_EQ(F.List->headerItem()->text(1), QStringLiteral("Location"));
  }
  // The texts are shared by the whole test program, so the built-in ones are put back; the block
  // above has destroyed both dialogs by then.
  RestoreBuiltInTexts();
}

}  // namespace
