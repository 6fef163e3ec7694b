// OpenGL's own headers with prototypes first: Qt's would otherwise declare GL without them.
#include "platform/gl/Gl.h"
// clang-format off
#include "playback/widgets/OpenGLPlayerView.h"
// clang-format on

#include <QMouseEvent>
#include <QPainter>

#include "platform/gl/GlContext.h"
#include "platform/widgets/SurfaceWidget.h"
#include "playback/OpenGLPlayer.h"

// The player is set through SetPlayer rather than stored directly, so the repaint callback, pixel
// ratio and size are set up in one place.
TOpenGLPlayerView::TOpenGLPlayerView(TOpenGLPlayer* player, QWidget* parent) : QOpenGLWidget(parent) {
  SetPlayer(player);
}

// The view does not own the player, which may live on. Its callback captures this view, so it has
// to be removed before the view goes.
TOpenGLPlayerView::~TOpenGLPlayerView() { SetPlayer(nullptr); }

void TOpenGLPlayerView::SetPlayer(TOpenGLPlayer* player) {
  // The old player is released before the pointer changes; otherwise it would go on repainting a
  // view that no longer shows it.
  if (FPlayer) FPlayer->OnFrameChanged = nullptr;
  FPlayer = player;
  if (FPlayer) {
    FPlayer->OnFrameChanged = [this] { update(); };
    FPlayer->SetDevicePixelRatio(devicePixelRatioF());
    FPlayer->Resized(width(), height());
  }
  update();
}

// The arguments are ignored: the player gets the widget's logical size and the ratio separately,
// just as in paintGL.
void TOpenGLPlayerView::resizeGL(int, int) {
  if (!FPlayer) return;
  FPlayer->SetDevicePixelRatio(devicePixelRatioF());
  FPlayer->Resized(width(), height());
  // Resizing may have made the animator's context current.
  makeCurrent();
}

void TOpenGLPlayerView::DrawTexture(unsigned texture) {
  const qreal ratio = devicePixelRatioF();
  // The viewport is in device pixels: a widget of 800 x 600 at ratio 1.5 needs 1200 x 900.
  glViewport(0, 0, GLsizei(width() * ratio), GLsizei(height() * ratio));
  // Blending or a scissor box left on would mix the frame with old pixels or cut it off.
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // This maps the unit square to the whole viewport, so the quad below needs no widget size.
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture);
  // With the default texture environment the texel is multiplied by the current colour; white
  // leaves it unchanged.
  glColor4f(1, 1, 1, 1);
  // The framebuffer's rows run bottom-up like ours: texture and quad corners coincide.
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(1, 0);
  glVertex2f(1, 0);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(0, 1);
  glEnd();
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_TEXTURE_2D);
}

void TOpenGLPlayerView::paintGL() {
  // Cleared first, so the black and read-back paths both report false.
  FLastPaintShared = false;
  if (!FPlayer) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    return;
  }
  // Repeated at each paint because the ratio can change without a resize, as when the window moves
  // to another screen.
  FPlayer->SetDevicePixelRatio(devicePixelRatioF());
  FPlayer->Resized(width(), height());
  if (!FForceReadBack && FPlayer->PaintsScene() && FPlayer->SharesWith(context())) {
    const unsigned texture = FPlayer->DrawScreenFrame();
    makeCurrent();  // back on this widget's context and framebuffer
    // A zero name means there is no texture to draw, and control falls through to the read-back
    // path.
    if (texture != 0) {
      DrawTexture(texture);
      FLastPaintShared = true;
      return;
    }
  }
  const QImage frame = FPlayer->RenderFrame(width(), height());
  makeCurrent();
  QPainter painter(this);
  if (frame.isNull())
    painter.fillRect(rect(), Qt::black);
  else
    painter.drawImage(0, 0, frame);
}

void TOpenGLPlayerView::mouseReleaseEvent(QMouseEvent* e) {
  // A release outside the widget does not count as a click.
  if (FPlayer && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) FPlayer->MouseClick();
}

void TOpenGLPlayerView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (FPlayer && e->button() == Qt::LeftButton) FPlayer->MouseDoubleClick();
}

void TOpenGLPlayerView::enterEvent(QEnterEvent*) {
  if (FPlayer) FPlayer->MouseEnter();
}

QWidget* CreateOpenGLPlayerWidget(TOpenGLPlayer* player, QWidget* parent) {
  if (QtPlatformOffersOpenGL()) return new TOpenGLPlayerView(player, parent);
  return new TSurfaceWidget(player, parent);
}
