#pragma once
// The error report: an exception that reached the event loop is described in a few lines the
// user can copy and send to support; the program keeps running.

#include <QDialog>

#include <exception>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TSlideShow;

class TExceptionForm : public QDialog {
  Q_OBJECT

 public:
  explicit TExceptionForm(QWidget* Owner = nullptr);
  ~TExceptionForm() override;

  // Writes the report of E (a null pointer counts as an exception of unknown type) into the
  // memo, replacing what it held; never throws.
  void LoadFromException(std::exception_ptr E, const TSlideShow& Show);
  void SupportButtonClick();

  QLabel* Image1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QPlainTextEdit* MessageMemo = nullptr;
  QPushButton* SupportButton = nullptr;
  QPushButton* CloseButton = nullptr;

  // The report window open now, or null.
  static TExceptionForm* Current();

 protected:
  void resizeEvent(QResizeEvent* Event) override;

 private:
  void PlaceButtons();
};

// The report's lines for E and the show: Version, Type, Msg, Form, Control, Slide, Effect,
// CountSlides, CountMusic, Faders, Theme, VideoInfo; Form and Control only when a window is
// active or a control has the focus, VideoInfo only when the driver names itself.
QStringList ExceptionReportLines(std::exception_ptr E, const TSlideShow& Show);

// The one way an uncaught exception is shown: a report window owned by Owner, modal; while a
// report is open, a further exception is added to it instead of opening another window.
void ShowExceptionReport(std::exception_ptr E, const TSlideShow& Show, QWidget* Owner);
