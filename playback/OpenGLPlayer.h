#pragma once
// The player's on-screen surface: a transition surface that also owns an OpenGL layer animator.
// A switch decides which paints: the surface (its picture and transitions) or the animated
// scene. Widget-free: headless and for printing the scene's frame is read back and handed out
// as the frame source's picture (TSurfaceWidget shows it); on screen a presenter sharing the
// animator's context (playback/widgets) draws the screen framebuffer's texture instead, with no
// read-back.

#include <functional>
#include <memory>

#include "playback/VexSlideShow.h"
#include "playback/transitions/TransitionSurface.h"

class QOpenGLContext;

class TOpenGLPlayer : public TTransitionSurface {
 public:
  explicit TOpenGLPlayer(IClock& clock = SystemClock());
  ~TOpenGLPlayer() override;

  // OpenGL has been set up (InitOpenGL succeeded).
  bool Init() const { return FInit; }
  bool OpenGLMode() const { return FOpenGLMode; }
  // When false the scene paints even outside OpenGL mode.
  bool EnableTEImage() const { return FEnableTEImage; }
  void SetEnableTEImage(bool value);
  TVexSlideShow& OpenGL() { return *FOpenGL; }
  const TVexSlideShow& OpenGL() const { return *FOpenGL; }
  // Passed to the animator's OnFinishAnimate.
  std::function<void()> OnFinishOpenGL;

  // Sets OpenGL up once; nothing when it already is.
  void InitOpenGL();
  // A fresh animator; OpenGL is set up again only when it was before.
  void ReinitOpenGL();

  // Frames into bitmaps at the client size, between BeginDraw and EndDraw.
  void BeginDraw();
  // Frame -1 is the current frame. Nothing without a bitmap or without OpenGL.
  void Draw(TBitmap32* Bitmap32, int Frame);
  void EndDraw();

  // OpenGL mode on and the animation from frame 0 at 60 frames per second.
  void Start();
  // OpenGL mode off; the animator stops where it is.
  void Stop();

  // Whether the scene paints now (else the surface does).
  bool PaintsScene() const { return FInit && (FOpenGLMode || !FEnableTEImage); }
  // The scene was changed from outside (pictures, layers): the next tick repaints.
  void SceneChanged();

  // Device pixels per logical pixel of the widget showing the player.
  void SetDevicePixelRatio(double ratio);
  double DevicePixelRatio() const { return FDevicePixelRatio; }

  // The on-screen path: the current frame drawn into the animator's screen framebuffer at the
  // client size in device pixels, with no read-back; its texture name, or 0 when the surface
  // paints or OpenGL fails. The caller makes its own context current again afterwards.
  unsigned DrawScreenFrame();
  // Whether a presenter on the given context can show the screen texture.
  bool SharesWith(const QOpenGLContext* context) const;
  // The frame number drawn last (-1 before any); a tick draws only when it differs.
  int DrawnFrame() const { return FDrawnFrame; }
  // Counts scene frames drawn to the screen framebuffer (for tests and benchmarks).
  int ScreenFramesDrawn() const { return FScreenFrames; }

  // A scene frame is read back into a buffer the player keeps: let go, it comes back for the next
  // frame (no copy, no allocation); a frame still held keeps its pixels.
  QImage RenderFrame(int width, int height) override;
  // Counts the buffers scene frames had to be read into (for tests and benchmarks).
  int SceneBuffersMade() const { return FSceneBuffersMade; }
  void Resized(int width, int height) override;

  // Surfaces alive in the process, each with its animator and GL context (for leak checks).
  static int LiveCount();

 private:
  void ApplyViewport();
  void RenderTick();
  void HookAnimator();
  void Repaint();
  bool ScreenHoldsFrame(int frame) const;

  bool FInit = false;
  bool FOpenGLMode = false;
  bool FEnableTEImage = true;
  bool FDrawing = false;  // between BeginDraw and EndDraw
  IClock& FClock;
  std::unique_ptr<TVexSlideShow> FOpenGL;
  double FDevicePixelRatio = 1;
  int FDrawnFrame = -1;
  int FAskedFrame = -1;  // a repaint was asked for this frame and it is not drawn yet
  bool FSceneDirty = true;
  // The screen framebuffer holds frame FDrawnFrame of the scene as it stands, at the client size.
  bool FScreenValid = false;
  int FSceneGeneration = 0;
  // The scene is to be drawn afresh: what the screen holds is of another one.
  void SceneOutdated();
  int FScreenFrames = 0;
  int FSceneBuffersMade = 0;
  std::shared_ptr<TFramePool> FScenePool;
};
