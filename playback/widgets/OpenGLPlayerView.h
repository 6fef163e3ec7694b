#pragma once
// The player's presenter on screen: a QOpenGLWidget whose context shares texture names with the
// animator's (Qt::AA_ShareOpenGLContexts, set by each main that shows one), so the scene's
// screen framebuffer is drawn as a texture with no read-back. While the surface paints (idle,
// transitions) or where the contexts cannot share, it paints the player's frame as a picture.

#include <QOpenGLWidget>

class TOpenGLPlayer;

class TOpenGLPlayerView : public QOpenGLWidget {
 public:
  explicit TOpenGLPlayerView(TOpenGLPlayer* player = nullptr, QWidget* parent = nullptr);
  ~TOpenGLPlayerView() override;
  // Not owned; nullptr paints black.
  void SetPlayer(TOpenGLPlayer* player);
  TOpenGLPlayer* Player() const { return FPlayer; }
  // Forces the read-back path even where the texture could be shared (for comparisons).
  void SetForceReadBack(bool value) { FForceReadBack = value; }
  // Whether the last paint drew the shared texture.
  bool LastPaintShared() const { return FLastPaintShared; }

 protected:
  void paintGL() override;
  void resizeGL(int w, int h) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseDoubleClickEvent(QMouseEvent*) override;
  void enterEvent(QEnterEvent*) override;

 private:
  void DrawTexture(unsigned texture);

  TOpenGLPlayer* FPlayer = nullptr;
  bool FForceReadBack = false;
  bool FLastPaintShared = false;
};

// The widget that shows a player: the presenter where Qt's platform offers OpenGL, else the
// surface widget painting the read-back frame (offscreen, headless tools).
QWidget* CreateOpenGLPlayerWidget(TOpenGLPlayer* player, QWidget* parent = nullptr);
