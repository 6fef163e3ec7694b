#pragma once
// The About box: product name, version, the maker's notice, a paragraph on the program and
// links to the site and to support.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* Owner = nullptr);

  void Label8Click();
  void Label9Click();
  void ButtonCloseClick();

  QLabel* SplashImage = nullptr;
  QLabel* IconImage = nullptr;
  QLabel* LabelAppName = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* LabelVersion = nullptr;
  QLabel* LabelNotice = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label9 = nullptr;
  QPushButton* ButtonClose = nullptr;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
};
