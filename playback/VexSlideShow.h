#pragma once
// The OpenGL layer animator: a scene of textured quads, each moving, turning and fading between
// a start and an end state over a range of frames along its easing curves. It renders on a
// context of its own (platform/gl) into framebuffer objects: a screen one of the viewport's size,
// which a widget sharing the context shows as a texture, and a print one for frames read back
// into bitmaps at any size. Every call that touches OpenGL needs the animator's context current
// (MakeCurrent); DrawFrameTo and the print calls make it current themselves.

#include <QImage>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "playback/VexEasing.h"

class QOpenGLContext;
class TGlContext;
class TVexSlideShow;

struct TVexSlideShowColor {
  float R = 0, G = 0, B = 0, A = 0;
  friend bool operator==(const TVexSlideShowColor&, const TVexSlideShowColor&) = default;
};

// Angles in degrees about the x, y and z axes.
struct TVexSlideShowVector3 {
  float X = 0, Y = 0, Z = 0;
  friend bool operator==(const TVexSlideShowVector3&, const TVexSlideShowVector3&) = default;
};

// One pixel as read back.
struct TColorBGRA {
  uint8_t B = 0, G = 0, R = 0, A = 0;
};

enum TVexSlideShowTextureFilter {
  tfNearest,
  tfNearestMipmap,
  tfLinear,
  tfLinearMipmap,
  tfAnisotropy,
  tfAnisotropyMipmap,
};

// Where frames that are read back are drawn: by OpenGL, or on the processor from the textures'
// own pixels (playback/SceneRaster.h); vrAuto takes the processor when the OpenGL is a software
// one. Frames shown on screen through the screen texture are always OpenGL's.
enum TVexRaster { vrOpenGL, vrProcessor, vrAuto };

// How much of a texture's picture covers: nothing (every pixel transparent), all of it, or part.
enum TTexelCoverage { tcNone, tcOpaque, tcPartial };

TFloatPoint FitSizeF(TFloatPoint size, TFloatPoint box, int mode);
TPoint FitSize(TPoint size, TPoint box, int mode);
int NextPowerOfTwo(int n, int maxValue);
TVexSlideShowColor MakeSlideShowColor(int r, int g, int b, int a);
TVexSlideShowVector3 MakeVector3(float x, float y, float z);

class TVexSlideShowTexture {
 public:
  // A negative Id makes a new texture name. The texture is bound, its filter set and both wraps
  // clamped to the edge.
  explicit TVexSlideShowTexture(int id = -1, TVexSlideShowTextureFilter filter = tfLinearMipmap,
                                bool keepPixels = false);
  ~TVexSlideShowTexture();
  TVexSlideShowTexture(const TVexSlideShowTexture&) = delete;
  TVexSlideShowTexture& operator=(const TVexSlideShowTexture&) = delete;

  // Uploads the picture with an 8-pixel transparent margin into a texture of exactly that size
  // (at most 4096 a side, halved while the card refuses it). False when even a side of 256 fails.
  bool SetBitmap(const TBitmap32& bitmap);
  // The same upload in steps: BeginBitmap sizes the texture (margins cleared, no picture rows
  // yet) and keeps the picture; each UploadRows sends the next rows of it, so a large picture can
  // go up over several frames. False from BeginBitmap when no texture could be made.
  bool BeginBitmap(std::shared_ptr<const TBitmap32> bitmap);
  // Sends up to maxRows more rows; the number sent (0 when none are left or sending failed).
  int UploadRows(int maxRows);
  int RowsLeft() const { return mPending ? mSize.Y - mRowsDone : 0; }
  // Rows sent over the texture's life, for tests and benchmarks.
  int64_t RowsSent() const { return mRowsSent; }
  // Times the texture's storage was made: a picture of the size before goes into the same one.
  int StoragesMade() const { return mStoragesMade; }
  // Applies the filter to the texture bound at the time.
  void SetFilter(TVexSlideShowTextureFilter mode);
  // Mipmap levels are built only once the picture is drawn smaller than its texture: at its own
  // size or larger, level 0 is all a mipmap filter reads. Nothing for a filter without mipmaps.
  void EnsureMipmaps();
  bool HasMipmaps() const { return mMipmaps; }
  // Every pixel of the picture is opaque (known once all its rows are in).
  bool Opaque() const { return mOpaque && RowsLeft() == 0; }

  int Id() const { return mId; }
  TPoint Size() const { return mSize; }
  TFloatRect Rect() const { return mRect; }
  TVexSlideShowTextureFilter Filters() const { return mFilters; }
  // The texture's own size in texels, margins included; (0, 0) before any picture.
  TPoint TextureSize() const { return mTextureSize; }

  // The order (GL_RGBA or GL_BGRA) the pictures' bytes go to OpenGL in, and come back in: the
  // texture's own texels are the picture's bytes as they are.
  unsigned PixelOrder() const;
  // With keepPixels the padded picture stays here instead of going to OpenGL.
  bool KeepsPixels() const { return mKeepPixels; }
  TTexelCoverage Coverage() const { return mCoverage; }
  // Mipmap level i of the kept pixels (0 is the padded picture itself), each half the one
  // before, made on first use; an empty bitmap past the last level or without kept pixels.
  const TBitmap32& Level(int i) const;
  int LevelCount() const;

 private:
  bool Allocate(int width, int height);
  bool KeepBitmap(const TBitmap32& bitmap, int w, int h, int maxSide);
  void ApplyMinFilter();

  unsigned mId = 0;
  TPoint mSize;
  TFloatRect mRect;
  TVexSlideShowTextureFilter mFilters = tfLinearMipmap;
  bool mKeepPixels = false;
  bool mSwapsRedBlue = false;  // pixels go up as RGBA and are sampled with red and blue swapped
  TTexelCoverage mCoverage = tcNone;
  mutable std::vector<TBitmap32> mLevels;
  TPoint mTextureSize;
  bool mMipmaps = false;
  bool mMarginsClear = false;  // the texture's storage is made and its margins cleared
  bool mOpaque = false;
  std::shared_ptr<const TBitmap32> mPending;  // the picture while its rows go up
  int mRowsDone = 0;
  int64_t mRowsSent = 0;
  int mStoragesMade = 0;
};

class TVexSlideShowTextures {
 public:
  TVexSlideShowTexture* Add();
  TVexSlideShowTexture* Add(TVexSlideShowTextureFilter mode);
  bool Add(int count);
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  // Textures added from now on keep their pixels on the processor (see TVexRaster).
  void SetKeepPixels(bool keep) { FKeepPixels = keep; }
  // Exchanges two textures' places in the list (layers keep pointing at the textures).
  void Swap(int i, int j) {
    if (i >= 0 && j >= 0 && i < Count() && j < Count()) std::swap(FItems[size_t(i)], FItems[size_t(j)]);
  }
  TVexSlideShowTexture* operator[](int i) const { return i >= 0 && i < Count() ? FItems[size_t(i)].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<TVexSlideShowTexture>> FItems;
  bool FKeepPixels = false;
};

class TVexSlideShowLayer {
 public:
  virtual ~TVexSlideShowLayer() = default;
  virtual void Draw(TVexSlideShow& context, int frame);

  TVexSlideShowTexture* Texture = nullptr;  // not owned
  int FrameStart = 0, FrameEnd = 100;
  TRect LocationStart{400, 0, 800, 300}, LocationEnd{800, 0, 1200, 300};
  TVexSlideShowVector3 AngleStart, AngleEnd;
  float OpacityStart = 1, OpacityEnd = 1;

  TVexEasing& EasingLocation() { return mEasingLocation; }
  TVexEasing& EasingAngle() { return mEasingAngle; }
  TVexEasing& EasingOpacity() { return mEasingOpacity; }

  // The eased state at a frame, as Draw uses it.
  TFloatRect LocationAt(int frame) const;
  TVexSlideShowVector3 AngleAt(int frame) const;
  float OpacityAt(int frame) const;

  // Window pixels (x right, y up from the viewport's framebuffer origin; Left and Top inclusive,
  // Right and Bottom exclusive) that the layer paints opaque at the frame, whatever lies under
  // them: its picture is opaque, it is shown whole, unturned, and every texel the filter samples
  // there is the picture's own. Empty when there is no such area. Needs the drawing's viewport.
  TRect OpaqueArea(TVexSlideShow& context, int frame) const;
  // Set by the layer list before Draw: window pixels (as OpaqueArea counts them) that a layer
  // drawn later paints opaque; Draw leaves them, since nothing of this layer would show there.
  TRect HiddenArea;

 private:
  TVexEasing mEasingLocation, mEasingAngle, mEasingOpacity;
};

class TVexSlideShowLayers {
 public:
  virtual ~TVexSlideShowLayers() = default;
  TVexSlideShowLayer* Add();
  bool Add(int count);
  virtual void Clear() { FItems.clear(); }
  // Orthographic projection over the viewport (y upwards), then every layer, index 0 first.
  virtual void Draw(TVexSlideShow& context, int frame);
  int Count() const { return int(FItems.size()); }
  TVexSlideShowLayer* operator[](int i) const { return i >= 0 && i < Count() ? FItems[size_t(i)].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<TVexSlideShowLayer>> FItems;
};

class TVexSlideShow {
 public:
  explicit TVexSlideShow(IClock& clock = SystemClock());
  ~TVexSlideShow();
  TVexSlideShow(const TVexSlideShow&) = delete;
  TVexSlideShow& operator=(const TVexSlideShow&) = delete;

  // Takes a context from the GL context factory; false when none can be made (the caller plays
  // without OpenGL). Blending is set to source alpha over.
  bool Init();
  void Release();
  bool MakeCurrent();
  // Whether the context shares texture names with the given Qt context (Qt's global share
  // context when none is given): true for the Qt context, false for EGL.
  bool UnionWithHandle(const QOpenGLContext* handle = nullptr) const;
  bool Initialized() const { return mContext != nullptr; }
  // Set before Init: the textures made afterwards follow it. Whether read-back frames are drawn
  // on the processor is known from Init on.
  void SetRaster(TVexRaster raster) { mRaster = raster; }
  bool RastersOnProcessor() const { return mRasterOnProcessor; }
  // The context's GL_RENDERER ("" without one).
  QString RendererName();
  TGlContext* Context() const { return mContext.get(); }

  void ClearBuffer(bool color, bool depth, bool stencil, bool accum);

  // Renders into the screen framebuffer (in place of swapping buffers); the frame is read back
  // into readBack only when one is given (headless, or the control's own frame). A frame past
  // FrameCount fires OnFinishAnimate and stops.
  void DrawFrameTo(int frame, TBitmap32* readBack = nullptr);
  void DrawFrame(int frame) { DrawFrameTo(frame); }
  void DrawFrame() { DrawFrameTo(CurrentFrame()); }
  void NextFrame(int count) { mCurrentFrame += count; }

  // Reads the screen framebuffer back as its last frame left it; false when there is none.
  bool ReadScreen(TBitmap32& bitmap);
  // A frame drawn aside at the given size (the print projection) into a framebuffer of its own,
  // without waiting for it: the renderer draws it while the caller goes on, and TakeFrameAside
  // reads it back later, so that neither call holds the thread for a whole frame. Screen frames
  // and prints may be drawn in between. A frame drawn aside before is dropped.
  bool DrawFrameAside(TPoint size, int frame);
  bool FrameAsidePending() const { return mAsideSize.X > 0; }
  // The frame drawn aside, read back (rows top-down); false when none is pending.
  bool TakeFrameAside(TBitmap32& bitmap);
  void DropFrameAside();
  // Frames read back from OpenGL, screen, print and aside alike (for tests and benchmarks).
  int FramesReadBack() const { return mFramesReadBack; }
  // Frames the layers were drawn for, on screen and printed (for tests and benchmarks).
  int FramesDrawn() const { return mFramesDrawn; }

  // The screen framebuffer's colour texture, for a widget that shares the context; 0 when none.
  unsigned ScreenTexture() const { return mScreenTexture; }

  bool BeginPrint(TPoint size);
  // Into a 24-bit picture (QImage::Format_RGB888); anything else is left alone.
  void PrintFrame(QImage& bitmap, int frame, const TRect& scissor);
  void PrintFrame32(TBitmap32& bitmap, int frame, const TRect& scissor);
  void EndPrint();
  bool Printing() const { return mBuffer != 0 || mPrintingOnProcessor; }
  TPoint BufferSize() const { return mBufferSize; }

  // A 10 ms render timer (asks for a repaint through OnRender) and a trunc(1000 / FPS) frame
  // timer; frames count from Play by the clock, so a late tick never slows the motion.
  void Play(float fps);
  void Stop();

  TVexSlideShowColor ClearColor() const;
  void SetClearColor(const TVexSlideShowColor& c);
  // (x, y, width, height) in Left, Top, Right, Bottom.
  TRect Viewport() const;
  void SetViewport(const TRect& r);
  // Whether layers leave the pixels a later layer paints opaque, and draw blending only where
  // their picture does not cover opaque (the frame comes out the same; on by default, off for
  // comparisons).
  bool SkipsHiddenPixels() const { return mSkipHiddenPixels; }
  void SetSkipHiddenPixels(bool value) { mSkipHiddenPixels = value; }
  // Whether frames read back may come from the driver top-down where it offers that (on); off,
  // they are read bottom-up and turned. Either way they come out upright.
  bool ReadsTopDown() const { return mPackInvert && mTopDownReads; }
  void SetTopDownReads(bool value) { mTopDownReads = value; }
  // The size layer rectangles are given in on screen; (0, 0) means the viewport's own. With a
  // device pixel ratio above 1 the screen framebuffer is in device pixels, the layers logical.
  TPoint ProjectionSize() const { return mProjectionSize; }
  void SetProjectionSize(TPoint size) { mProjectionSize = size; }
  // The projection of the frame being drawn: the screen's logical size, or the viewport's.
  TPoint DrawingProjection() const;

  TVexSlideShowTextures& Textures() { return mTextures; }
  TVexSlideShowLayers& Layers() { return mLayers; }
  float FPS() const { return mFPS; }
  int CurrentFrame() const { return mCurrentFrame; }
  void SetCurrentFrame(int frame) { mCurrentFrame = frame; }
  int FrameCount() const { return mFrameCount; }
  void SetFrameCount(int count) { mFrameCount = count; }
  bool Playing() const { return mPlayning; }
  int FrameTimerInterval() const { return mTimerParams.isActive() ? mTimerParams.interval() : 0; }
  int RenderTimerInterval() const { return mTimerRender.isActive() ? mTimerRender.interval() : 0; }

  std::function<void()> OnFinishAnimate;
  // Asked every 10 ms while playing: the control repaints (it is the window's invalidation).
  std::function<void()> OnRender;
  // Asked as soon as the frame timer counts a new frame, so that a frame shows when it is due
  // rather than at the render tick after it (10 ms ticks against 16 ms frames would show frames
  // 10 and 20 ms apart in turn).
  std::function<void()> OnFrameAdvanced;

  // The timers' work, callable directly.
  friend void RenderTimerProc(TVexSlideShow& show);
  friend void FrameTimerProc(TVexSlideShow& show);

 private:
  bool EnsureScreenBuffer(int width, int height);
  void FreeScreenBuffer();
  void ReadBack(TBitmap32& bitmap, int width, int height);
  // The framebuffer and viewport the next draw goes to: the print buffer while printing.
  void BindCurrentTarget();
  // The frame drawn on the processor into bitmap (size x size), within the clip.
  void RasterFrame(TBitmap32& bitmap, TPoint size, const TRect& viewport, TPoint projection, const TRect& clip,
                   int frame) const;

  IClock& mClock;
  std::unique_ptr<TGlContext> mContext;
  TRect mScreenViewport;  // (x, y, w, h) of the screen framebuffer
  TRect mScreenRect;      // the viewport saved while printing
  unsigned mScreenFbo = 0, mScreenTexture = 0;
  TPoint mScreenSize;
  unsigned mBuffer = 0, mBufferColor = 0;  // the print framebuffer and its colour storage
  TPoint mBufferSize;
  unsigned mAsideFbo = 0, mAsideColor = 0;  // the frame drawn aside, until taken
  TPoint mAsideSize;
  TBitmap32 mAsideRaster;  // the same on the processor
  int mFramesReadBack = 0;
  bool mPackInvert = false;  // the context reads rows out top-down on request
  bool mTopDownReads = true;
  bool mSkipHiddenPixels = true;
  TPoint mProjectionSize;
  bool mDrawingScreen = false;  // a screen frame is being drawn (not a printed one)
  TVexRaster mRaster = vrOpenGL;
  bool mRasterOnProcessor = false;
  bool mPrintingOnProcessor = false;
  int mFramesDrawn = 0;
  TVexSlideShowColor mClearColor;
  TVexSlideShowTextures mTextures;
  TVexSlideShowLayers mLayers;
  float mFPS = 0;
  int mCurrentFrame = 0;
  int mFrameCount = 1000;
  bool mPlayning = false;
  int64_t mPlayStartMs = 0;
  int mFramePeriodMs = 16;
  QTimer mTimerRender, mTimerParams;
};

void RenderTimerProc(TVexSlideShow& show);
void FrameTimerProc(TVexSlideShow& show);
