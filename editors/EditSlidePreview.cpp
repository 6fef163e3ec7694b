// The slide editor's "Эффекты" tab: the effects panel on the editor's working pair, the photo
// redrawn with its effects, and the animated preview with its first and last frame.
#include <QApplication>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "editors/EditSlideForm.h"
#include "editors/EffectsPanel.h"
#include "editors/SlideEditGeometry.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/TypeName.h"
#include "platform/ui/UiService.h"
#include "platform/widgets/ImageView.h"
#include "playback/OpenGLPlayer.h"
#include "playback/SlideScene.h"
#include "playback/widgets/OpenGLPlayerView.h"
#include "show/SlideShow.h"

namespace {

// What a preview failure is called in the message: the exception's type, readable.
QString ExceptionClassName(const std::exception& E) { return ReadableTypeName(typeid(E)); }

// A W x H rectangle of the canvas's proportions fitted into Room, centred.
QRect FittedRect(const QRect& Room, int W, int H) {
  // An empty canvas or an empty room gives the room back unchanged, which also keeps the divisions
  // below away from zero.
  if (W <= 0 || H <= 0 || Room.width() <= 0 || Room.height() <= 0) return Room;
  // The smaller of the two ratios makes both sides fit. A 1600 x 900 canvas in a 400 x 300 room
  // gives min(0.25, 0.33) = 0.25, so 400 x 225, moved down by (300 - 225) / 2 = 37. A very flat
  // canvas still gets one pixel through the max with 1.
  const double K = std::min(double(Room.width()) / W, double(Room.height()) / H);
  const int w = std::max(1, int(W * K)), h = std::max(1, int(H * K));
  return QRect(Room.x() + (Room.width() - w) / 2, Room.y() + (Room.height() - h) / 2, w, h);
}

}  // namespace

// The scene could not be set up on OpenGL (named in the preview's failure message).
class EOpenGLPreviewError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The panel gets raw pointers to the pair this form owns. Its changes come back through the two
// callbacks, so the form decides when to redraw and whether to apply the effects to the other
// slides.
void TEditSlideForm::BuildEffectsTab() {
  auto* Box = new QVBoxLayout(TabEffects);
  EffectsPanel = new TEffectsPanel(TEffectsPanelMode::epmSlideEditor, TabEffects);
  EffectsPanel->Bind(Effects.get(), EffectObject.get());
  EffectsPanel->OnChange = [this] { EffectsChanged(); };
  EffectsPanel->OnApply = [this] { ButtonApplyEffectsClick(); };
  ButtonApplyEffects = EffectsPanel->ButtonApplyEffects;
  Box->addWidget(EffectsPanel);
}

// Creates the widgets and the player without placing most of them: the geometry depends on the
// editor's size and the canvas, and PageControl1Change sets it when the tab is opened.
void TEditSlideForm::BuildPreview() {
  PanelPreview = new QWidget(PanelEditor);
  PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
  PanelPlayer = new QWidget(PanelPreview);
  PanelPlayer->setObjectName(QStringLiteral("PanelPlayer"));
  PanelPlayer->setAutoFillBackground(true);
  PanelPlayer->setStyleSheet(QStringLiteral("#PanelPlayer { background: black; }"));
  PanelPlayer->installEventFilter(this);
  OpenGLPlayer = std::make_unique<TOpenGLPlayer>();
  // True tells the handler that the animation ended by itself, so the play button comes back.
  // Leaving the tab passes false instead.
  OpenGLPlayer->OnFinishOpenGL = [this] { OpenGLPlayerFinishOpenGL(true); };
  OpenGLPlayer->SetEnableTEImage(false);  // the scene shows its first frame while idle
  // The view can be null, so the code below tests it before use and falls back to the size of
  // PanelPlayer.
  OpenGLPlayerView = CreateOpenGLPlayerWidget(OpenGLPlayer.get(), PanelPlayer);
  if (OpenGLPlayerView) OpenGLPlayerView->setObjectName(QStringLiteral("OpenGLPlayer"));
  PanelPlay = new QWidget(PanelPlayer);
  PanelPlay->setObjectName(QStringLiteral("PanelPlay"));
  PanelPlay->resize(48, 48);
  ButtonPlay = new QToolButton(PanelPlay);
  ButtonPlay->setObjectName(QStringLiteral("ButtonPlay"));
  ButtonPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  ButtonPlay->setIconSize(QSize(32, 32));
  ButtonPlay->setGeometry(0, 0, 48, 48);
  connect(ButtonPlay, &QToolButton::clicked, this, [this] { ButtonPlayClick(); });
  LabelHeader10 = new QLabel(QStringLiteral("Появление и затухание эффектов"), PanelPreview);
  LabelHeader10->setObjectName(QStringLiteral("LabelHeader10"));
  PanelFrames = new QWidget(PanelPreview);
  PanelFrames->setObjectName(QStringLiteral("PanelFrames"));
  // Builds one captioned frame. The view is returned while the panel and the label go out through
  // the reference parameters, since PageControl1Change needs the three of them to lay the frame
  // out.
  auto MakeFrame = [this](const char* Panel, const char* Label, const char16_t* Caption, const char* View,
                          QWidget*& PanelOut, QLabel*& LabelOut) {
    PanelOut = new QWidget(PanelFrames);
    PanelOut->setObjectName(QString::fromLatin1(Panel));
    LabelOut = new QLabel(QString::fromUtf16(Caption), PanelOut);
    LabelOut->setObjectName(QString::fromLatin1(Label));
    LabelOut->setAlignment(Qt::AlignCenter);
    auto* V = new TImgView32(PanelOut);
    V->setObjectName(QString::fromLatin1(View));
    V->SetColor(TColor(0));
    V->SetScaleMode(TScaleMode::smOptimalScaled);
    V->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    V->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    V->setFrameShape(QFrame::NoFrame);
    return V;
  };
  ImageFrame1 = MakeFrame("FramePanel1", "FrameLabel1", u"Начальный кадр", "ImageFrame1", FramePanel1, FrameLabel1);
  ImageFrame2 = MakeFrame("FramePanel2", "FrameLabel2", u"Конечный кадр", "ImageFrame2", FramePanel2, FrameLabel2);
  ImageToFrame = new QLabel(QStringLiteral("→"), PanelFrames);
  ImageToFrame->setObjectName(QStringLiteral("ImageToFrame"));
  ImageToFrame->setAlignment(Qt::AlignCenter);
  ImageToFrame->resize(32, 32);
}

// Effects ---------------------------------------------------------------------------------------

void TEditSlideForm::EffectsToControls() {
  // Binding again before reading makes the panel follow the objects the form holds now, not those
  // it held when the tab was built.
  EffectsPanel->Bind(Effects.get(), EffectObject.get());
  EffectsPanel->EffectsToControls();
  // Filling the controls does not switch the page, so this brings the page, the captions and the
  // dynamics in line with the current row.
  EffectsPanel->ListBoxEffectsClick();
}

// Only notes the change and starts the timer. The panel calls this before it has stored the row's
// dynamics, so drawing right here would still show the old ones.
void TEditSlideForm::EffectsChanged() {
  PendingEffectsApply = true;
  UpdateLayerTimer->start();
  Modified = true;
}

// Nothing is copied to other slides here: a Yes just raises the flag, and any other answer leaves
// both flags as they were.
void TEditSlideForm::ButtonApplyEffectsClick() {
  if (ShowMessageBox(MSG_EDIT_EFFECTS, MB_YESNO | MB_ICONINFORMATION) != IDYES) return;
  ApplyEffects = true;
  Modified = true;
}

// Moves the panel's values into the working pair, then redraws what the user is looking at: the
// animated preview on the effects tab, the photo on the canvas elsewhere.
void TEditSlideForm::ControlsToEffects() {
  if (!Effects) return;
  EffectsPanel->ControlsToEffects();
  if (PageControl1->currentWidget() == TabEffects) {
    UpdateOpenGLPanel();
    return;
  }
  ReloadPhotoWithEffects();
}

void TEditSlideForm::ReloadPhotoWithEffects() {
  TBitmapLayer* Photo = GetImageLayer();
  if (Photo == nullptr) return;
  TBitmap32 Picture = Photo->Bitmap();
  // The canvas shows the photo as the slide starts: effects without dynamics and those that
  // fade out; a failed reload keeps the picture the layer had.
  const bool Loaded =
      LoadPictureToBitmap32(&Picture, ImageObjectFileName, &Params, Image32->width(), Image32->height()).isEmpty();
  if (Loaded) {
    // Brings a negative or large angle into 0 to 359 first: -90 becomes 270 and 450 becomes 90.
    // Angles other than the three quarter turns leave the picture as loaded. A picture kept after
    // a failed load is not turned here.
    switch (((ImageAngle % 360) + 360) % 360) {
      case 90:
        Picture.Rotate90();
        break;
      case 180:
        Picture.Rotate180();
        break;
      case 270:
        Picture.Rotate270();
        break;
      default:
        break;
    }
  }
  // Prepare must see the size after the turn, because a quarter turn swaps width and height. The
  // effects are painted only when it returns true.
  if (Effects->Prepare(TPoint{Picture.Width(), Picture.Height()}))
    Effects->OnPaint(Picture, {esNoDynamic, esPostDynamic}, false);
  Picture.Resampler = TResamplerType::rtDraft;
  Photo->SetBitmap(Picture);
}

// Layout ----------------------------------------------------------------------------------------

void TEditSlideForm::PageControl1Change() {
  const bool EffectsTab = PageControl1->currentWidget() == TabEffects;
  if (!EffectsTab) {
    // Playback stops before the preview is hidden, so it does not run on behind another tab.
    OpenGLPlayerFinishOpenGL(false);
    // A hidden canvas means the effects tab was open until now. The current page has already
    // changed, so ControlsToEffects redraws the photo rather than the preview, and the canvas
    // appears with the effects on it.
    if (Image32->isHidden()) {
      ControlsToEffects();
      Image32->show();
    }
    PanelPreview->hide();
  } else {
    const int EditorW = PanelEditor->width(), EditorH = PanelEditor->height();
    const int CanvasW = std::max(1, Canvas.Bitmap().Width()), CanvasHt = std::max(1, Canvas.Bitmap().Height());
    // The player takes the upper half plus 32 pixels, the header and the two frames share the
    // rest. With an editor 600 high and a header of 16, the player gets 332 and the frames 600 -
    // 332 - 16 - 4 = 248.
    PanelPlayer->setGeometry(0, 0, EditorW, EditorH / 2 + 32);
    if (OpenGLPlayerView) OpenGLPlayerView->setGeometry(FittedRect(PanelPlayer->rect(), CanvasW, CanvasHt));
    const int HeaderH = LabelHeader10->sizeHint().height();
    LabelHeader10->setGeometry(4, PanelPlayer->height() + 2, EditorW - 8, HeaderH);
    const int FramesH = std::max(0, EditorH - PanelPlayer->height() - HeaderH - 4);
    PanelFrames->setGeometry(0, PanelPlayer->height() + HeaderH + 4, EditorW, FramesH);
    // Two equal panels with the arrow between them and a gap of 2 on both sides. For a width of
    // 800 and an arrow of 32 each panel is 382 wide, the arrow stands at 384 and the second panel
    // starts at 418.
    const int PanelW = std::max(0, (EditorW - ImageToFrame->width()) / 2 - 2);
    const int LabelH = FrameLabel1->sizeHint().height();
    FramePanel1->setGeometry(0, 0, PanelW, FramesH);
    FramePanel2->setGeometry(EditorW - PanelW, 0, PanelW, FramesH);
    ImageToFrame->move(PanelW + 2, (FramesH - ImageToFrame->height()) / 2);
    for (QWidget* Panel : {FramePanel1, FramePanel2}) {
      auto* Label = Panel == FramePanel1 ? FrameLabel1 : FrameLabel2;
      auto* View = Panel == FramePanel1 ? ImageFrame1 : ImageFrame2;
      Label->setGeometry(0, 0, PanelW, LabelH);
      View->setGeometry(FittedRect(QRect(0, LabelH, PanelW, std::max(0, FramesH - LabelH)), CanvasW, CanvasHt));
    }
    PanelPlayerResize();
    // Has to follow the layout above, because the scene and the printed frames take their size
    // from the player view.
    UpdateOpenGLPanel();
    PanelPreview->show();
    Image32->hide();
  }
  // The text group and the pan-and-zoom page repaint after the switch.
  GroupText->update();
  EffectsPanel->PageControlEffects->widget(0)->update();
}

void TEditSlideForm::PanelPlayerResize() {
  PanelPlay->move((PanelPlayer->width() - PanelPlay->width()) / 2, (PanelPlayer->height() - PanelPlay->height()) / 2);
  // The button shares its parent with the player view and would be covered by it if it were lower
  // in the stacking order.
  PanelPlay->raise();
}

// The animated preview --------------------------------------------------------------------------

void TEditSlideForm::UpdateOpenGLPanel() {
  // Builds the scene from a temporary slide filled from the editor, so the slide stored in the
  // show is not the one being written. The two still frames are then printed from that same scene.
  TSlide Temp;
  Temp.Parent = &FShow;
  // The show's resampler is switched to linear for the preview alone. Exceptions derived from
  // std::exception are caught below, so the restoring line after the try block is reached on
  // failure too.
  const TResamplerType Resampler = FShow.OpenGLResampler;
  FShow.OpenGLResampler = TResamplerType::rtLinear;
  TOpenGLPlayer& Player = *OpenGLPlayer;
  const int W = OpenGLPlayerView ? OpenGLPlayerView->width() : PanelPlayer->width();
  const int H = OpenGLPlayerView ? OpenGLPlayerView->height() : PanelPlayer->height();
  Player.Resized(W, H);
  // True only between a successful BeginPrint and its EndPrint, so the catch block closes a print
  // that was left open and does not close one that never began.
  bool Printing = false;
  try {
    Player.InitOpenGL();
    if (!Player.Init()) throw EOpenGLPreviewError("no OpenGL context could be made");
    SaveToSlide(&Temp);
    Player.Stop();
    // A template has no slide in the show to borrow from, so a fresh project stands in, with its
    // proportion derived from the canvas height.
    if (InTemplateMode()) {
      TSlideShow Show;
      Show.NewProject();
      Temp.IndexSlide = 0;
      Show.ScreenProportion = PreviewProportion(CanvasH, Show.ScreenProportion);
      PrepareOpenGLSlidePreview(Player, Show, &Temp, TPoint{W, H});
    } else {
      // The captions number the slide as the edited one.
      if (const TSlide* Edited = FShow.GetSlide(SlideIndex)) Temp.IndexSlide = Edited->IndexSlide;
      PrepareOpenGLSlidePreview(Player, FShow, &Temp, TPoint{W, H});
    }
    Printing = Player.OpenGL().BeginPrint(TPoint{W, H});
    if (!Printing) throw EOpenGLPreviewError("the frames could not be printed");
    const TRect Scissor(0, 0, W, H);
    ImageFrame1->Bitmap().SetSize(W, H);
    ImageFrame2->Bitmap().SetSize(W, H);
    Player.OpenGL().PrintFrame32(ImageFrame1->Bitmap(), 0, Scissor);
    Player.OpenGL().PrintFrame32(ImageFrame2->Bitmap(), Player.OpenGL().FrameCount(), Scissor);
    Player.OpenGL().EndPrint();
    Printing = false;
  } catch (const std::exception& E) {
    if (Printing) Player.OpenGL().EndPrint();
    ShowMessageBox(MSG_EDIT_NOTLOAD_OPENGL + QLatin1Char('\n') + QLatin1Char('(') + ExceptionClassName(E) +
                       QStringLiteral(": ") + QString::fromUtf8(E.what()) + QLatin1Char(')'),
                   MB_OK | MB_ICONINFORMATION);
  }
  FShow.OpenGLResampler = Resampler;
  Player.SceneChanged();
  if (OpenGLPlayerView) OpenGLPlayerView->update();
  // The frames were printed straight into the views' bitmaps, so the views have to be told about
  // it.
  ImageFrame1->BitmapChanged();
  ImageFrame2->BitmapChanged();
  // Without enabled effects there is nothing to play, and the button stays hidden.
  PanelPlay->setVisible(Temp.EffectsEnabled());
  FPreviewBuilt = true;
}

// Works as a toggle: during playback, or without effects, it stops, goes back to frame 0 and shows
// the button. Otherwise it hides the button and starts.
void TEditSlideForm::ButtonPlayClick() {
  TOpenGLPlayer& Player = *OpenGLPlayer;
  if (Player.OpenGL().Playing() || !Effects) {
    Player.Stop();
    Player.OpenGL().SetCurrentFrame(0);
    Player.SceneChanged();
    PanelPlay->show();
  } else {
    PanelPlay->hide();
    Player.Start();
  }
}

// Returns the player to its first frame. With BySender false the button stays hidden until
// UpdateOpenGLPanel decides about it again when the tab is next opened.
void TEditSlideForm::OpenGLPlayerFinishOpenGL(bool BySender) {
  if (!OpenGLPlayer) return;
  OpenGLPlayer->Stop();
  OpenGLPlayer->OpenGL().Stop();
  OpenGLPlayer->OpenGL().SetCurrentFrame(0);
  OpenGLPlayer->SceneChanged();
  if (OpenGLPlayerView) OpenGLPlayerView->update();
  PanelPlay->setVisible(BySender);
}
