// The Decoration tab: theme categories, the theme gallery with its preview, applying a theme to
// the whole show (also by dropping it anywhere on the storyboard), removing it, and the
// per-slide switch that hides the frame on one slide.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include "app/DragDropForm.h"
#include "app/MainForm.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"
#include "show/ThemeCatalogue.h"
#include "show/ThemeGallery.h"

namespace {
// Both numbers are compared with the index that FPageControl reports, so they must follow the
// order of its tabs.
constexpr int kThemesPage = 3;
constexpr int kTemplatesPage = 2;
}  // namespace

// Connects the tab once its widgets exist. The category box is filled only when it is still empty,
// and a category missing from the list gives -1 from indexOf, which the max turns into the first
// entry.
void TMainForm::BuildThemes() {
  FThemesBox = findChild<QComboBox*>(QStringLiteral("ThemesBox"));
  if (FThemesBox->count() == 0) {
    QStringList Categories;
    ListThemeCategories(Categories);
    FThemesBox->addItems(Categories);
    // With no stored choice the screens category is the one shown first.
    FThemesBox->setCurrentIndex(int(std::max<qsizetype>(0, Categories.indexOf(CAPTION_SCREENS))));
  }
  // Connected after the box is filled, so filling it does not run ThemesBoxChange; the gallery
  // gets its items when TabSheet5Show runs.
  connect(FThemesBox, &QComboBox::currentIndexChanged, this, [this] { ThemesBoxChange(); });
  // ThemesBrowserMouseDown selects the pressed item itself, so the grid must not do it as well.
  FThemesBrowser->PressSelects = false;
  FThemesBrowser->OnMouseDown = [this](TThumbGrid*, QMouseEvent* E) { ThemesBrowserMouseDown(E); };
  FThemesBrowser->OnMouseMove = [this](TThumbGrid*, QMouseEvent* E) { ThemesBrowserMouseMove(E); };
  FThemesBrowser->OnMouseUp = [this](TThumbGrid*, QMouseEvent* E) { ThemesBrowserMouseUp(E); };
  FThemesBrowser->OnDblClick = [this](TThumbGrid*, int) { ApplyThemeButtonClick(); };
  connect(FApplyThemeButton, &QPushButton::clicked, this, &TMainForm::ApplyThemeButtonClick);
  connect(FDeleteThemeButton, &QPushButton::clicked, this, &TMainForm::DeleteThemeButtonClick);
  ConnectAction("ItemThemeDelete", &TMainForm::DeleteThemeButtonClick);
  ConnectAction("ItemThemeSelect", &TMainForm::SelectThemeItem1Click);
  ConnectAction("ShowThemeItem", &TMainForm::ShowThemeItemClick);
  ConnectAction("ShowThemeItem2", &TMainForm::ShowThemeItemClick);
  // The tabs' show and hide events.
  connect(FPageControl, &QTabWidget::currentChanged, this, [this](int Index) {
    // The signal carries only the new index, so FShownPage remembers the tab being left. Its hide
    // step runs before the new tab's show step, because both work on the same preview.
    if (FShownPage == kThemesPage) TabSheet5Hide();
    if (FShownPage == kTemplatesPage) PageTemplatesHide();
    FShownPage = Index;
    if (Index == kThemesPage) TabSheet5Show();
    if (Index == kTemplatesPage) PageTemplatesShow(ActiveSaversButton());
  });
}

// Brings the tab in line with the show. With a theme set, its category is opened and the theme
// selected and previewed; without one the gallery is filled and nothing is selected.
void TMainForm::TabSheet5Show() {
  const QString Theme = FShow.ThemeName();
  if (!Theme.isEmpty()) {
    QStringList Categories;
    for (int i = 0; i < FThemesBox->count(); ++i) Categories << FThemesBox->itemText(i);
    {
      // The signal is held back because ThemesBoxChange is called right after. The explicit call
      // is needed anyway: setting an index that is already current emits nothing, and the gallery
      // would not be refilled.
      const QSignalBlocker Block(FThemesBox);
      FThemesBox->setCurrentIndex(FindThemeCategory(Theme, Categories));
    }
    ThemesBoxChange();
    // The gallery must already hold the theme's category here, since ThemesBoxChange clears and
    // refills it.
    SelectThemeInBrowser(Theme, *FThemesBrowser);
    ShowThemePreview(Theme);
  } else {
    if (FThemesBox->currentIndex() < 0 && FThemesBox->count() > 0) {
      const QSignalBlocker Block(FThemesBox);
      FThemesBox->setCurrentIndex(0);
    }
    ThemesBoxChange();
    FThemesBrowser->DeselectAll();
  }
  UpdateNavigationButtons();
  UpdateThemeButtons();
  PageControl1Resize();
}

void TMainForm::TabSheet5Hide() { LeaveGallery(FThemesBrowser, pcTheme); }

void TMainForm::ThemesBoxChange() {
  FThemesBrowser->Clear();
  if (FThemesBox->currentIndex() >= 0) FillThemeBrowser(FThemesBox->currentText(), *FThemesBrowser);
  // Themes show without captions.
  for (int i = 0; i < FThemesBrowser->Count(); ++i) FThemesBrowser->Item(i)->Caption.clear();
  // Refilling drops the old items and their selection, so the apply button has to be judged again.
  UpdateThemeButtons();
}

void TMainForm::ShowThemePreview(const QString& File) {
  TBitmap32 Picture;
  // The panel's width serves as both width and height limit for the thumbnail, and is kept at 1 or
  // more for a panel that has no size yet.
  const int W = std::max(1, FPanelOpenGL->width());
  LoadThemeThumbnail(Picture, W, W, File);
  // A frame that cannot be read leaves the preview as it was.
  if (Picture.Empty()) return;
  ShowPreviewPicture(Picture);
  FPreviewHasPicture = true;
  SetPreviewCode(pcTheme);
}

void TMainForm::ThemesBrowserImageSelect(int Index) {
  // Comes before the index test, so a lost selection still updates the buttons while the preview
  // keeps its picture.
  UpdateThemeButtons();
  if (Index < 0) return;
  ShowThemePreview(FThemesBrowser->FileOf(Index));
  UpdateNavigationButtons();
}

void TMainForm::UpdateThemeButtons() {
  // The two buttons follow different states: applying needs a selected item in the gallery,
  // removing needs a theme set in the show, whichever category is open.
  FApplyThemeButton->setEnabled(FThemesBrowser->SelectedItem() >= 0);
  FDeleteThemeButton->setEnabled(!FShow.ThemeName().isEmpty());
}

void TMainForm::ThemesBrowserMouseDown(QMouseEvent* E) {
  // The second press of a double click arrives here too. It must not start a drag, and applying
  // the theme is left to OnDblClick.
  if (E->type() == QEvent::MouseButtonDblClick) {
    Drag.DragDrop = false;
    return;
  }
  // ThemeIndex is kept for ThemesBrowserMouseMove, which passes it on as the dragged item. A press
  // that hits no item gives a negative index and leaves the selection alone.
  ThemeIndex = GalleryPress(FThemesBrowser, E);
  if (ThemeIndex >= 0) {
    FThemesBrowser->Select(ThemeIndex);
    ThemesBrowserImageSelect(ThemeIndex);
  }
  UpdateNavigationButtons();
  UpdateThemeButtons();
}

void TMainForm::ThemesBrowserMouseMove(QMouseEvent* E) {
  // A theme is for the whole show: the storyboard shows no drop marker for it.
  GalleryDragMove(FThemesBrowser, ThemeIndex, E, TMovingMode::mmNone);
}

void TMainForm::ThemesBrowserMouseUp(QMouseEvent* E) {
  int Index = -1;
  // Index is filled by the call but not used, because the cell under the mouse makes no difference
  // to a theme.
  if (GalleryDragEnd(E, Index)) ApplyThemeButtonClick();
  UpdateNavigationButtons();
}

// Shared by the button, the double click and the drop. It works on the gallery's selection, so a
// dragged theme must have been selected by the press.
void TMainForm::ApplyThemeButtonClick() {
  Drag.DragDrop = false;
  const int Selected = FThemesBrowser->SelectedItem();
  if (Selected < 0) return;
  SlideShowStop(false);
  const QString File = FThemesBrowser->FileOf(Selected);
  // A theme that does not allow every effect needs the user's consent, since effects in the show
  // get replaced. Answering No leaves effects and theme as they were, although the running show
  // has already been stopped.
  if (!ThemeAllowsAllEffects(File)) {
    if (ShowMessageBox(MSG_APPLY_THEME, MB_YESNO | MB_ICONQUESTION) != IDYES) {
      FTimeLine->Invalidate();
      UpdateThemeButtons();
      return;
    }
    FShow.ReplaceThemeEffects();
  }
  FShow.StretchAllSlides(false);
  FShow.SetThemeName(File);
  RepaintAllSlides(FShow, true);
  FTimeLine->Invalidate();
  UpdateThemeButtons();
  UpdateNavigationButtons();
}

void TMainForm::DeleteThemeButtonClick() {
  SlideShowStop(false);
  FThemesBrowser->DeselectAll();
  // An empty name means no theme, which is also what UpdateThemeButtons and TabSheet5Show test
  // for.
  FShow.SetThemeName(QString());
  // Only a theme picture gives way to the logo; a preview showing something else is kept.
  if (PreviewCode() == pcTheme) {
    DrawPreviewLogo();
    SetPreviewCode(pcNothing);
  }
  RepaintAllSlides(FShow, false);
  FTimeLine->Invalidate();
  UpdateNavigationButtons();
  UpdateThemeButtons();
}

void TMainForm::ShowThemeItemClick() {
  const int Index = FTimeLine->FrameIndex();
  TSlide* Slide = FShow.GetSlide(Index);
  if (!Slide) return;
  SlideShowStop(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Slide->ThemeEnabled = !Slide->ThemeEnabled;
  // ThemeEnabled is written directly as a field, so the change has to be recorded here.
  FShow.Modified = true;
  FShow.RepaintSlideVideoLine(Index, false);
  QApplication::restoreOverrideCursor();
  SelectSlide(Index, true, false);
}

// Switching the tab emits currentChanged, which runs TabSheet5Show. If the tab is already open,
// nothing is emitted and nothing is refreshed.
void TMainForm::SelectThemeItem1Click() { FPageControl->setCurrentIndex(kThemesPage); }
