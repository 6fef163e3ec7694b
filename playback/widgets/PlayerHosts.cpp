#include "playback/widgets/PlayerHosts.h"

#include "playback/transitions/TransitionSurface.h"

void BindSurfaceRequests(TTransitionSurface& Surface, QWidget* Widget, QWidget* Above) {
  if (!Widget) {
    Surface.OnRequest = nullptr;
    return;
  }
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
    if (over && over->isVisible()) over->raise();
  };
  if (Surface.Visible())
    Widget->show();
  else
    Widget->hide();
}
