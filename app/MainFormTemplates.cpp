// The Title slides tab: the category buttons, the template gallery with its preview (scaled to
// the show's canvas), adding a template as a slide by button, double click or drop onto the
// storyboard, and deleting one.

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "app/CommandState.h"
#include "app/DragDropForm.h"
#include "app/FormSaveTemplate.h"
#include "app/MainForm.h"
#include "app/PreviewForm.h"
#include "controls/StoryBoardBlock.h"
#include "controls/ThumbGrid.h"
#include "controls/TimeLine.h"
#include "foundation/AppData.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/PlayerSlideShow.h"
#include "playback/VexSlideShow.h"
#include "show/ShowTemplates.h"
#include "show/ShowTypes.h"
#include "show/SlideCompositor.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

namespace {
// Painting stays off while the gallery is refilled, whatever happens meanwhile.
struct TUpdatesOff {
  QWidget* W;
  explicit TUpdatesOff(QWidget* Widget) : W(Widget) { W->setUpdatesEnabled(false); }
  ~TUpdatesOff() { W->setUpdatesEnabled(true); }
};
}  // namespace

void TMainForm::BuildTemplates() {
  // The one catalogue of the window (the start loads it again).
  TemplatesManager();
  FAppDataManager->UpdateAppDirectory();
  for (int i = 0; i < 3; ++i)
    connect(FSaversButtons[i], &QPushButton::clicked, this, [this, i] { PageTemplatesShow(i + 1); });
  connect(FTemplateButtons[0], &QPushButton::clicked, this, &TMainForm::AddTemplateButtonClick);
  connect(FTemplateButtons[3], &QPushButton::clicked, this, &TMainForm::DeleteTemplatelButtonClick);
  ConnectAction("ItemAddTemplate", &TMainForm::ItemAddTemplateClick);
  FBrowserTemplates->PressSelects = false;
  FBrowserTemplates->OnMouseDown = [this](TThumbGrid*, QMouseEvent* E) { BrowserTemplatesMouseDown(E); };
  FBrowserTemplates->OnMouseMove = [this](TThumbGrid*, QMouseEvent* E) { BrowserTemplatesMouseMove(E); };
  FBrowserTemplates->OnMouseUp = [this](TThumbGrid*, QMouseEvent* E) { BrowserTemplatesMouseUp(E); };
  FBrowserTemplates->OnDblClick = [this](TThumbGrid*, int) { AddTemplateButtonClick(); };
  FBrowserTemplates->OnImageSelect = [this](TThumbGrid*, int Index) { BrowserTemplatesImageSelect(Index); };
  FBrowserTemplates->OnKeyDown = [this](TThumbGrid*, QKeyEvent* E) {
    if (E->key() != Qt::Key_Delete) return;
    E->accept();
    DeleteTemplatelButtonClick();
  };
}

QString TMainForm::SelectedTemplateName() const {
  const TThumbGrid::TItem* I = FBrowserTemplates->Item(FBrowserTemplates->SelectedItem());
  return I ? I->Caption : QString();
}

void TMainForm::PageTemplatesShow(int Index) {
  SlideShowStop(false);
  {
    TUpdatesOff Off(FBrowserTemplates);
    FSaversButton = std::clamp(Index, 1, 3);
    FSaversButtons[FSaversButton - 1]->setChecked(true);
    if (PreviewCode() == pcTemplate) {
      DrawPreviewLogo();
      SetPreviewCode(pcNothing);
    }
    // Reloaded on every showing, so templates saved meanwhile appear.
    FTemplatesManager->LoadTemplates();
    FTemplatesManager->ShowTemplates(TemplateCategory(), *FBrowserTemplates);
    FBrowserTemplates->DeselectAll();
  }
  FLabelEmptyTemplates->setVisible(FBrowserTemplates->Count() == 0);
  UpdateNavigationButtons();
  PageControl1Resize();
}

void TMainForm::PageTemplatesHide() {
  // A template still looping on a player goes with the tab.
  if (FTemplateSlide) SlideShowStop(false);
  LeaveGallery(FBrowserTemplates, pcTemplate);
}

void TMainForm::ReleaseTemplateSlide() {
  if (!FTemplateSlide) return;
  if (FPreviewForm) {
    TPlayerSlideShow* P = FPreviewForm->Player();
    if (P && P->IsPlaying() && P->IsModeSlide()) P->Stop(false);
  }
  FTemplateSlide.reset();
}

void TMainForm::PlayTemplateSlide(TPlayerSlideShow* Player) {
  const TSlide* Played = FTemplateSlide.get();
  Player->StartSlide(FTemplateSlide.get(), true, true);
  TOpenGLPlayer* Surface = Player->ImageTE;
  if (!Surface || !Player->IsPlaying()) return;
  const std::function<void()> Hold = Surface->OnFinishOpenGL;
  const auto AtEnd = [this, Player, Played, Hold] {
    if (Hold) Hold();
    // The animator stops itself after this call: the start again waits for the event loop.
    QTimer::singleShot(0, this, [this, Player, Played] {
      if (!FTemplateSlide || FTemplateSlide.get() != Played || PreviewPlayer() != Player || !Player->IsPlaying() ||
          !Player->IsModeSlide())
        return;
      try {
        PlayTemplateSlide(Player);
      } catch (...) {
        // A player that cannot start again keeps the picture it holds.
      }
    });
  };
  Surface->OnFinishOpenGL = AtEnd;
  Surface->OpenGL().OnFinishAnimate = AtEnd;
}

void TMainForm::BrowserTemplatesImageSelect(int Index) {
  const TThumbGrid::TItem* I = FBrowserTemplates->Item(Index);
  if (!I) return;
  SlideShowStop(false);
  if (FPlayerSlideShow) {
    FPlayerSlideShow->AbortTransition();
    FPlayerSlideShow->UnPrepareTransition();
  }
  int CanvasH = 0;
  std::unique_ptr<TSlide> Slide;
  FTemplatesManager->ReadTemplate(TemplateCategory(), I->Caption, CanvasH, Slide);
  // A template that cannot be read changes nothing.
  if (!Slide) return;
  if (CanvasH > 0) Slide->CalcPositions(double(GetCanvasSize(FShow.ScreenProportion).Y) / double(CanvasH));
  const TImageObject* Image = Slide->ImageObject();
  if (Image && Image->EffectsObject().IsOpenGLMode()) {
    // Kept past this handler, so nothing the player does later can reach a freed slide; the
    // next stop of the preview frees it.
    FTemplateSlide = std::move(Slide);
    try {
      if (TPlayerSlideShow* P = PreviewPlayer()) PlayTemplateSlide(P);
    } catch (...) {
      // A player that cannot start leaves the preview as it was.
    }
  } else {
    DrawPreviewLogo();
    // The slide the template gives, drawn at the preview's size: the show's proportion and the
    // template's own captions, as the added slide reads. Its stored picture (made at one
    // proportion, without the texts) stands in only where the slide cannot be drawn.
    TOpenGLPlayer* Window = FPreviewForm ? PreviewSurface() : nullptr;
    const QSize Size = Window ? QSize(DisplaySizeOf(FPreviewForm->screen()).X, 0) : FImage32Preview->size();
    const int W = std::max(1, Size.width());
    const int H = Window ? std::max(1, int(Round(W * ProportionHeightRatio(FShow.ScreenProportion))))
                         : std::max(1, Size.height());
    TBitmap32 B;
    bool Drawn = false;
    try {
      Drawn = FShow.DrawSlide(B, Slide.get(), W, H, true, true) && !B.Empty();
    } catch (const std::exception&) {
      Drawn = false;
    }
    if (!Drawn) {
      const QString Picture = FTemplatesManager->GetTemplatePreview(TemplateCategory(), I->Caption);
      Drawn = !Picture.isEmpty() && LoadPictureToBitmap32(&B, Picture).isEmpty();
    }
    if (Drawn) {
      if (Window) {
        Window->SetPicture(B);
      } else {
        ShowPreviewPicture(B);
        FPreviewHasPicture = true;
      }
    }
  }
  SetPreviewCode(pcTemplate);
  UpdateNavigationButtons();
}

void TMainForm::InsertTemplateAt(int Index) {
  const QString Error = FTemplatesManager->InsertTemplateTo(&FShow, Index, TemplateCategory(), SelectedTemplateName());
  UpdateDurationProject(true);
  if (!Error.isEmpty())
    ShowMessageBox(Error, MB_OK | MB_ICONWARNING);
  else
    SelectSlide(FTimeLine->FrameIndex(), true, false);
}

void TMainForm::AddTemplateButtonClick() {
  SlideShowStop(false);
  if (FBrowserTemplates->SelectedItem() >= 0) InsertTemplateAt(-1);
  UpdateNavigationButtons();
}

void TMainForm::DeleteTemplatelButtonClick() {
  const int Selected = FBrowserTemplates->SelectedItem();
  if (Selected < 0) return;
  // Only Yes deletes: No is the default, so Escape or closing the box keeps the template.
  if (ShowMessageBox(MSG_DELETE_TEMPLATE_1 + QStringLiteral("\r\n") + MSG_DELETE_TEMPLATE_2,
                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
    return;
  SlideShowStop(false);
  FTemplatesManager->DeleteTemplate(TemplateCategory(), SelectedTemplateName(), nullptr, nullptr, true, QString());
  FTemplatesManager->LoadTemplates();
  FTemplatesManager->ShowTemplates(TemplateCategory(), *FBrowserTemplates);
  FLabelEmptyTemplates->setVisible(FBrowserTemplates->Count() == 0);
  const int Next = std::min(Selected, FBrowserTemplates->Count() - 1);
  if (Next >= 0) FBrowserTemplates->Select(Next);
  UpdateNavigationButtons();
}

void TMainForm::BrowserTemplatesMouseDown(QMouseEvent* E) {
  if (E->type() == QEvent::MouseButtonDblClick) {
    Drag.DragDrop = false;
    return;
  }
  TemplateIndex = GalleryPress(FBrowserTemplates, E);
  // The press selects like a click: the preview follows the selection.
  if (TemplateIndex >= 0) FBrowserTemplates->Select(TemplateIndex);
  UpdateNavigationButtons();
}

void TMainForm::ItemAddTemplateClick() {
  TFormSaveTemplate Form(this);
  if (UiService().RunModal(&Form) != QDialog::Accepted) return;
  TInfoTemplate Info;
  Info.Name = Form.EditName->text().trimmed();
  Info.InfoStr1 = Form.ComboBoxSpeed->currentText();
  Info.InfoStr2 = Form.EditEffects->text();
  Info.SaveFirstSlide = Form.CheckFirstSlide->isChecked();
  Info.SaveLastSlide = Form.CheckLastSlide->isChecked();
  // The program folder is read-only: the user's whole-show templates live in the data folder.
  Info.CategoryFolder = FAppDataManager->ApplicationDataPath() + QStringLiteral("Examples/") +
                        QString::number(Form.ComboBoxCategory->currentIndex() + 1) + QLatin1Char('/');
  SaveShowTemplate(FShow, Info);
}

void TMainForm::BrowserTemplatesMouseMove(QMouseEvent* E) {
  GalleryDragMove(FBrowserTemplates, TemplateIndex, E, TMovingMode::mmFrame);
}

void TMainForm::BrowserTemplatesMouseUp(QMouseEvent* E) {
  int Index = -1;
  if (GalleryDragEnd(E, Index) && Index >= 0 && FBrowserTemplates->SelectedItem() >= 0)
    InsertTemplateAt(Index >= FShow.CountSlides() ? -1 : Index);
  UpdateNavigationButtons();
}
