/*
 * Sets up picture views for player windows and ties a surface's visibility requests to a widget
 * for as long as that widget exists.
 */
#include "playback/widgets/PlayerHosts.h"

#include "playback/transitions/TransitionSurface.h"

TImgView32* NewPlayerPictureView(QWidget* Parent, const QString& Name, TScaleMode Mode) {
  auto* View = new TImgView32(Parent);
  View->setObjectName(Name);
  View->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View->setFrameShape(QFrame::NoFrame);
  View->SetScaleMode(Mode);
  View->SetColor(clBlack);
  return View;
}

void BindSurfaceRequests(TTransitionSurface& Surface, QWidget* Widget, QWidget* Above) {
  if (!Widget) {
    Surface.OnRequest = nullptr;
    return;
  }
  // The callback can outlive both widgets; a QPointer turns null when its widget is deleted, and
  // later requests then do nothing.
  QPointer<QWidget> target(Widget), over(Above);
  Surface.OnRequest = [target, over](TSurfaceRequest Request) {
    if (!target) return;
    switch (Request) {
      case TSurfaceRequest::srShow:
        target->show();
        break;
      case TSurfaceRequest::srHide:
        target->hide();
        break;
      case TSurfaceRequest::srBringToFront:
        target->raise();
        break;
    }
    // Raising or showing the target could cover this widget, so its place on top is restored.
    if (over && over->isVisible()) over->raise();
  };
  // Visibility set before the binding sent no request here, so it is applied now.
  if (Surface.Visible())
    Widget->show();
  else
    Widget->hide();
}
