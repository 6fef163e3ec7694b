#pragma once
// What a long operation sees of the shared progress dialog: prepare it, show it, move its bar,
// poll its stop flag, hide it. The dialog (controls/ProgressForm) implements it; the model holds
// a borrowed pointer, none in temporary shows.

class QObject;

class IProgress {
 public:
  virtual ~IProgress() = default;

  // Prepares one operation: clears Stop; stores ParentForm unless it is null (then the previous
  // one is kept); shows and enables Cancel when ShowStopButton, hides and disables it otherwise;
  // puts the bar at 0. Does not show the dialog.
  virtual void SetSettingsDlg(QObject* ParentForm, bool ShowStopButton) = 0;
  // The bar's position, 0 to 100.
  virtual void SetPosition(int Position) = 0;
  virtual int Position() const = 0;
  // Set once the user asked to cancel; the working loop polls it between items.
  virtual bool Stop() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
};
