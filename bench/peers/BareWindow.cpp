// The peer of the program's start: a bare QMainWindow of the main window's size, ending once it
// has been painted, exactly as the program does with VARNETT_QUIT_AFTER_FIRST_PAINT.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {
class TQuitAfterFirstPaint : public QObject {
 public:
  explicit TQuitAfterFirstPaint(QWidget* Window) : QObject(Window), FWindow(Window) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (!FSeen && E->type() == QEvent::Paint && Watched->isWidgetType() &&
        static_cast<QWidget*>(Watched)->window() == FWindow) {
      FSeen = true;
      // The measuring side reads this line as the moment of the first paint.
      std::fputs("first-paint\n", stdout);
      std::fflush(stdout);
      QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    }
    return false;
  }

 private:
  QWidget* FWindow;
  bool FSeen = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication App(argc, argv);
  QMainWindow W;
  W.resize(964, 730);
  new TQuitAfterFirstPaint(&W);
  W.show();
  return App.exec();
}
