#pragma once
// The OpenGL context seam. The animator renders into framebuffer objects of one context of its
// own; where that context comes from depends on the platform: a Qt context (sharing with Qt's
// global share context, so widgets can draw its textures) where the Qt platform offers OpenGL,
// else an EGL context on Mesa with no display and no surface (tests, CI, headless tools).
// One injectable factory makes every context, so a test can make creation fail.

#include <functional>
#include <memory>

class QOpenGLContext;

class TGlContext {
 public:
  virtual ~TGlContext() = default;
  // Makes the context current on the calling thread; false when that fails.
  virtual bool MakeCurrent() = 0;
  virtual void DoneCurrent() = 0;
  virtual bool Valid() const = 0;
  // Whether texture names are shared with the given Qt context (false for a context outside Qt).
  virtual bool SharesWith(const QOpenGLContext* other) const = 0;
  // "Qt" or "EGL": which kind of context this is, for messages and tests.
  virtual const char* Kind() const = 0;
};

using TGlContextFactory = std::function<std::unique_ptr<TGlContext>()>;

// The context the program gets: Qt's where the platform offers OpenGL, EGL surfaceless otherwise.
// nullptr when neither can be made.
std::unique_ptr<TGlContext> DefaultGlContextFactory();

// Each kind on its own; nullptr when it cannot be made here.
std::unique_ptr<TGlContext> CreateQtGlContext();
std::unique_ptr<TGlContext> CreateEglGlContext();

// Whether the running Qt platform can give OpenGL contexts (xcb, wayland; not offscreen).
bool QtPlatformOffersOpenGL();

// The factory in use (DefaultGlContextFactory until another is installed); an empty function
// puts the default back. Returns the one it replaced.
TGlContextFactory SetGlContextFactory(TGlContextFactory factory);
std::unique_ptr<TGlContext> CreateGlContext();
