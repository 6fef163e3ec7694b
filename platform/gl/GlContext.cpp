/*
 * Makes OpenGL 2.1 compatibility contexts of two kinds behind one interface: a Qt context on an
 * offscreen surface, or an EGL context with no surface at all. CreateGlContext calls the installed
 * factory, which by default tries Qt first and falls back to EGL. Each class is built in two
 * steps, the constructor and then Create, and the creating functions drop the object when Create
 * fails. A successful Create leaves the new context current on the calling thread.
 */
#include "platform/gl/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <cstring>

namespace {

// OpenGL 2.1 with the compatibility profile: the animator draws with the fixed pipeline.
constexpr int kMajor = 2;
constexpr int kMinor = 1;

class TQtGlContext : public TGlContext {
 public:
  bool Create() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(kMajor, kMinor);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setAlphaBufferSize(8);
    FContext.setFormat(format);
    // The share context has to be set before create() to take effect; a null one means sharing
    // with nothing.
    FContext.setShareContext(QOpenGLContext::globalShareContext());
    if (!FContext.create()) return false;
    // The surface takes the format the context really got, which may differ from the one
    // requested, so that the two stay compatible.
    FSurface.setFormat(FContext.format());
    FSurface.create();
    return FSurface.isValid() && FContext.makeCurrent(&FSurface);
  }
  ~TQtGlContext() override {
    if (QOpenGLContext::currentContext() == &FContext) FContext.doneCurrent();
  }
  bool MakeCurrent() override { return FContext.makeCurrent(&FSurface); }
  void DoneCurrent() override { FContext.doneCurrent(); }
  bool Valid() const override { return FContext.isValid() && FSurface.isValid(); }
  bool SharesWith(const QOpenGLContext* other) const override {
    return other &&
           QOpenGLContext::areSharing(const_cast<QOpenGLContext*>(&FContext), const_cast<QOpenGLContext*>(other));
  }
  const char* Kind() const override { return "Qt"; }

 private:
  // Members are destroyed in reverse order, the surface before the context, so the destructor
  // releases the context first.
  QOpenGLContext FContext;
  QOffscreenSurface FSurface;
};

// The surfaceless Mesa display is one per process and shared by every context on it, so it is
// initialised once and kept: terminating it would end every other context and unload the driver
// while its caches are still referenced.
EGLDisplay SurfacelessDisplay() {
  // The static initialiser runs once even with several threads calling; a failure is remembered
  // too, and later calls return EGL_NO_DISPLAY without another try.
  static const EGLDisplay display = [] {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor)) return EGL_NO_DISPLAY;
    return d;
  }();
  return display;
}

class TEglGlContext : public TGlContext {
 public:
  bool Create() {
    FDisplay = SurfacelessDisplay();
    if (FDisplay == EGL_NO_DISPLAY) return false;
    const char* extensions = eglQueryString(FDisplay, EGL_EXTENSIONS);
    // The first extension lets the context be created without an EGLConfig, the second lets it
    // become current without a surface. Create and MakeCurrent rely on both.
    if (!extensions || !strstr(extensions, "EGL_KHR_no_config_context") ||
        !strstr(extensions, "EGL_KHR_surfaceless_context"))
      return false;
    // The bound API is per-thread state and starts as OpenGL ES, so desktop OpenGL must be chosen
    // before eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) return false;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 kMajor,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 kMinor,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                 EGL_NONE};
    FContext = eglCreateContext(FDisplay, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    return FContext != EGL_NO_CONTEXT && MakeCurrent();
  }
  ~TEglGlContext() override {
    if (FContext != EGL_NO_CONTEXT) {
      // EGL puts off destroying a context that is still current, so it is released first. The
      // shared display is left initialised.
      if (eglGetCurrentContext() == FContext) DoneCurrent();
      eglDestroyContext(FDisplay, FContext);
    }
  }
  bool MakeCurrent() override {
    return FContext != EGL_NO_CONTEXT && eglMakeCurrent(FDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, FContext);
  }
  void DoneCurrent() override { eglMakeCurrent(FDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }
  bool Valid() const override { return FContext != EGL_NO_CONTEXT; }
  bool SharesWith(const QOpenGLContext*) const override { return false; }
  const char* Kind() const override { return "EGL"; }

 private:
  EGLDisplay FDisplay = EGL_NO_DISPLAY;
  EGLContext FContext = EGL_NO_CONTEXT;
};

// A function-local static is built on first use, so the factory is ready even for calls made
// during static initialisation.
TGlContextFactory& Factory() {
  static TGlContextFactory factory = DefaultGlContextFactory;
  return factory;
}

}  // namespace

bool QtPlatformOffersOpenGL() {
  // Without a QGuiApplication there is no platform to ask, and the default factory goes on to EGL.
  if (!qGuiApp) return false;
  const QString platform = QGuiApplication::platformName();
  // The offscreen and minimal platforms may answer yes and then fail (or need a display).
  if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) return false;
  return true;
}

std::unique_ptr<TGlContext> CreateQtGlContext() {
  if (!QtPlatformOffersOpenGL()) return nullptr;
  auto context = std::make_unique<TQtGlContext>();
  if (!context->Create()) return nullptr;
  return context;
}

std::unique_ptr<TGlContext> CreateEglGlContext() {
  auto context = std::make_unique<TEglGlContext>();
  if (!context->Create()) return nullptr;
  return context;
}

std::unique_ptr<TGlContext> DefaultGlContextFactory() {
  if (auto qt = CreateQtGlContext()) return qt;
  return CreateEglGlContext();
}

TGlContextFactory SetGlContextFactory(TGlContextFactory factory) {
  TGlContextFactory old = std::move(Factory());
  // The old factory has been moved out, so the slot is always refilled here, with the default when
  // the argument is empty.
  Factory() = factory ? std::move(factory) : TGlContextFactory(DefaultGlContextFactory);
  return old;
}

std::unique_ptr<TGlContext> CreateGlContext() { return Factory() ? Factory()() : nullptr; }
