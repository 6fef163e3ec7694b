// The program's entry: the application object, the real user-interface service and the main
// window. Only this file sees both the main window and the editors.

#include <QApplication>

#include "app/MainForm.h"
#include "foundation/Texts.h"
#include "platform/widgets/WidgetUiService.h"
#include "show/SlideShow.h"

int main(int argc, char** argv) {
  // The preview player, the show window and the editors' views share one set of GL objects;
  // Qt needs this before the application object exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication App(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Varnett"));
  InstallWidgetUiService();
  SetUiProductName(ProductName);

  TMainForm MainForm(SlideShow(), OpenGLPlayerFactory());
  MainForm.show();
  return App.exec();
}
