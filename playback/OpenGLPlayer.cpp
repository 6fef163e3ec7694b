#include "playback/OpenGLPlayer.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/core/Math.h"
#include "playback/transitions/FramePool.h"

namespace {

constexpr float kPlayFps = 60;

}  // namespace

namespace {
// User-interface thread only, as the surfaces themselves.
int LiveSurfaces = 0;
}  // namespace

TOpenGLPlayer::TOpenGLPlayer(IClock& clock)
    : TTransitionSurface(clock),
      FClock(clock),
      FOpenGL(std::make_unique<TVexSlideShow>(clock)),
      FScenePool(std::make_shared<TFramePool>()) {
  HookAnimator();
  ++LiveSurfaces;
}

TOpenGLPlayer::~TOpenGLPlayer() {
  // The animator first: its context goes with it, and nothing is left current.
  FOpenGL.reset();
  --LiveSurfaces;
}

int TOpenGLPlayer::LiveCount() { return LiveSurfaces; }

void TOpenGLPlayer::HookAnimator() {
  FOpenGL->OnRender = [this] { RenderTick(); };
  FOpenGL->OnFrameAdvanced = [this] { RenderTick(); };
}

void TOpenGLPlayer::Repaint() {
  FAskedFrame = -1;
  if (OnFrameChanged) OnFrameChanged();
}

void TOpenGLPlayer::SetEnableTEImage(bool value) {
  if (FEnableTEImage == value) return;
  FEnableTEImage = value;
  FSceneDirty = true;
  Repaint();
}

void TOpenGLPlayer::SceneOutdated() {
  FSceneDirty = true;
  FScreenValid = false;
  ++FSceneGeneration;
}

void TOpenGLPlayer::SceneChanged() {
  SceneOutdated();
  if (PaintsScene()) Repaint();
}

void TOpenGLPlayer::RenderTick() {
  // Every 10 ms while playing; a repaint only when there is something new to show.
  const int frame = FOpenGL->CurrentFrame();
  if (!PaintsScene() || (!FSceneDirty && frame == FDrawnFrame) || frame == FAskedFrame) return;
  // Asked once per frame: the frame timer and the render tick may both see it new.
  Repaint();
  FAskedFrame = frame;
}

void TOpenGLPlayer::InitOpenGL() {
  if (FInit) return;
  FOpenGL->Layers().Clear();
  FOpenGL->Textures().Clear();
  FInit = FOpenGL->Init();
  FOpenGL->SetClearColor(MakeSlideShowColor(0, 0, 0, 255));
  FOpenGL->OnFinishAnimate = OnFinishOpenGL;
  if (FInit) ApplyViewport();
  SceneOutdated();
}

void TOpenGLPlayer::ReinitOpenGL() {
  const bool wasInit = FInit;
  FInit = false;
  FOpenGL = std::make_unique<TVexSlideShow>(FClock);
  HookAnimator();
  FDrawnFrame = -1;
  FScreenValid = false;
  ++FSceneGeneration;
  if (wasInit) InitOpenGL();
  ApplyViewport();
  Repaint();
}

void TOpenGLPlayer::SetDevicePixelRatio(double ratio) {
  if (!(ratio > 0) || ratio == FDevicePixelRatio) return;
  FDevicePixelRatio = ratio;
  ApplyViewport();
}

void TOpenGLPlayer::ApplyViewport() {
  if (!FInit) return;
  // The framebuffer in device pixels, the layers in logical ones.
  FOpenGL->SetProjectionSize({Width(), Height()});
  FOpenGL->SetViewport(TRect(0, 0, Round(Width() * FDevicePixelRatio), Round(Height() * FDevicePixelRatio)));
  SceneOutdated();
}

void TOpenGLPlayer::Resized(int width, int height) {
  const bool changed = width != Width() || height != Height();
  SetSize(width, height);
  if (changed) ApplyViewport();
}

void TOpenGLPlayer::BeginDraw() {
  // The print buffer is made by the first Draw that prints: a slide change reads the frame on
  // screen as it is and needs none.
  FDrawing = FInit;
}

bool TOpenGLPlayer::ScreenHoldsFrame(int frame) const {
  if (!FScreenValid || FDevicePixelRatio != 1) return false;
  if (frame == FDrawnFrame) return true;
  // Past every layer's last frame each frame looks the same: the motion has come to its end.
  int last = 0;
  for (int i = 0; i < FOpenGL->Layers().Count(); ++i) last = std::max(last, FOpenGL->Layers()[i]->FrameEnd);
  return frame >= last && FDrawnFrame >= last;
}

void TOpenGLPlayer::Draw(TBitmap32* Bitmap32, int Frame) {
  if (!Bitmap32 || !FInit) return;
  const int frame = Frame == -1 ? FOpenGL->CurrentFrame() : Frame;
  // The frame on screen is read back as it is rather than drawn once more (a slide change asks
  // for the frame the show stands on).
  if (ScreenHoldsFrame(frame) && FOpenGL->ReadScreen(*Bitmap32) && Bitmap32->Width() == Width() &&
      Bitmap32->Height() == Height())
    return;
  if (FDrawing && !FOpenGL->Printing()) FOpenGL->BeginPrint({Width(), Height()});
  Bitmap32->SetSize(Width(), Height());
  FOpenGL->PrintFrame32(*Bitmap32, frame, Bitmap32->ClipArea());
}

void TOpenGLPlayer::EndDraw() {
  if (FInit && FOpenGL->Printing()) FOpenGL->EndPrint();
  FDrawing = false;
}

void TOpenGLPlayer::Start() {
  FOpenGLMode = true;
  FOpenGL->OnFinishAnimate = OnFinishOpenGL;
  FOpenGL->Play(kPlayFps);
  FSceneDirty = true;
  Repaint();
}

void TOpenGLPlayer::Stop() {
  FOpenGLMode = false;
  FOpenGL->Stop();
  FSceneDirty = true;
  Repaint();
}

bool TOpenGLPlayer::SharesWith(const QOpenGLContext* context) const {
  return FInit && context && FOpenGL->UnionWithHandle(context);
}

unsigned TOpenGLPlayer::DrawScreenFrame() {
  if (!PaintsScene()) return 0;
  const int frame = FOpenGL->CurrentFrame();
  FDrawnFrame = frame;
  FSceneDirty = false;
  ++FScreenFrames;
  const int framesBefore = FOpenGL->FramesDrawn(), generation = FSceneGeneration;
  FOpenGL->DrawFrameTo(frame);
  // The end of the frames may set up another scene meanwhile.
  FScreenValid = FInit && FOpenGL->FramesDrawn() != framesBefore && generation == FSceneGeneration;
  return FInit ? FOpenGL->ScreenTexture() : 0;
}

QImage TOpenGLPlayer::RenderFrame(int width, int height) {
  Resized(width, height);
  if (!PaintsScene()) return TTransitionSurface::RenderFrame(width, height);
  const int frame = FOpenGL->CurrentFrame();
  FDrawnFrame = frame;
  FSceneDirty = false;
  ++FScreenFrames;
  const int framesBefore = FOpenGL->FramesDrawn(), generation = FSceneGeneration;
  const TRect v = FOpenGL->Viewport();
  auto lent = FScenePool->Take(v.Right, v.Bottom);
  if (lent->Bitmap.Empty()) ++FSceneBuffersMade;
  FOpenGL->DrawFrameTo(frame, &lent->Bitmap);
  // The end of the frames may set up another scene meanwhile.
  FScreenValid = FInit && FOpenGL->FramesDrawn() != framesBefore && generation == FSceneGeneration;
  TBitmap32& b = lent->Bitmap;
  if (b.Empty() || b.Width() != v.Right || b.Height() != v.Bottom) return {};
  // The scene is opaque; blending leaves alpha below 255 where layers fade, which a painter
  // would blend again, so the frame goes out without alpha.
  QImage out = TFramePool::Lend(std::move(lent), QImage::Format_RGB32);
  if (out.isNull()) return {};
  out.setDevicePixelRatio(FDevicePixelRatio);
  return out;
}
