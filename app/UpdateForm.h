#pragma once
// The update check: one GET of the product site's "updates_unicode.txt" (UTF-16LE lines: the
// newest version, its date, up to five news lines) and the window that shows the outcome:
// checking, failed, this is the newest version, or the new version with its news and a link
// to the download page. Nothing blocks: the reply arrives on the event loop, and a window or
// check that is gone by then is simply never told.

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <functional>

class QLabel;
class QNetworkAccessManager;
#include <QNetworkReply>
class QPushButton;
class QTimer;

// The reply's bytes as UTF-16LE code units (an odd last byte ignored), without a leading
// replacement character and then without a leading byte-order mark.
QString DecodeUtf16Bytes(const QByteArray& Received);
// A version number with "." or "," as its separator, whatever the locale; 0 for anything that
// is not a number.
double ParseVersionNumber(const QString& Text);
// The text's lines, split at CR LF, a lone CR or a lone LF; a final line break ends the last
// line rather than starting an empty one. At most MaxLines (-1: all) are cut off the front.
QStringList UpdateTextLines(const QString& Text, int MaxLines = -1);

// The largest reply read: seven lines of at most kMaxUpdateLine characters are a few KiB, so
// a reply beyond 64 KiB is not the news text; reading stops there and the check fails.
inline constexpr qint64 kMaxUpdateReply = 64 * 1024;

// The window's Tag: no result yet, the check failed, no newer version, a newer version.
enum TUpdateTag { utPending = 0, utFailed = 1, utLatest = 2, utNewer = 3 };
// What a reply means against our own version.
struct TUpdateOutcome {
  int Tag = utPending;
  QString Version;   // line 1 as received (newer only)
  QStringList News;  // lines 3 to 7 (newer only)
};
TUpdateOutcome EvaluateUpdateText(const QString& Text, const QString& Err, const QString& OwnVersion);

// One request. Finished runs once, on the event loop, with the decoded text or the error; a
// check that was cancelled or destroyed never calls it. The reply is bounded (kMaxUpdateReply)
// and decoded on a thread of its own, never on the window's.
class TUpdateCheck : public QObject {
 public:
  explicit TUpdateCheck(QObject* Parent = nullptr);
  ~TUpdateCheck() override;
  // A transfer that stalls for TimeoutMs fails.
  void Start(const QUrl& Url, int TimeoutMs = 30000);
  void Cancel();
  bool Running() const { return !FReply.isNull(); }
  std::function<void(const QString& Text, const QString& Err)> Finished;

 private:
  void OnReply();
  void OnData();
  void Fail(const QString& Err);
  QNetworkAccessManager* FManager;
  QPointer<QNetworkReply> FReply;
  QByteArray FReceived;
  unsigned FRequest = 0;  // the request a decoding thread belongs to
};

class TUpdateForm : public QDialog {
  Q_OBJECT

 public:
  explicit TUpdateForm(QWidget* Owner = nullptr);

  // The first activation's step: starts the check of UpdateFileAddress (or Url when given).
  void Start(const QUrl& Url = QUrl(), int TimeoutMs = 30000);
  void ShowResult(const QString& Text, const QString& Err);
  void ButtonCancelClick();
  void DownloadLabelClick();
  void NotDownloadLabelClick();

  // The outcome (TUpdateTag).
  int Tag = utPending;
  // Told once the outcome is known (Tag set).
  std::function<void(int Tag)> OnResult;

  QWidget* PanelStatus = nullptr;
  QLabel* Image5 = nullptr;
  QLabel* InfoLabel = nullptr;
  QPushButton* ButtonCancel = nullptr;
  QWidget* PanelClient = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* CaptionLabel1 = nullptr;
  QLabel* CaptionLabel2 = nullptr;
  QLabel* VersionLabel = nullptr;
  QLabel* CaptionLabel3 = nullptr;
  QLabel* NewsLabel[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  QLabel* DownloadLabel = nullptr;
  QLabel* NotDownloadLabel = nullptr;
  TUpdateCheck* Check() const { return FCheck; }

 protected:
  void showEvent(QShowEvent* Event) override;
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  void ShowStatus(const QString& Text, bool Finished);
  TUpdateCheck* FCheck;
  bool FFirstActive = true;
};

// The automatic check: a hidden window checks; Stored is told the outcome when the check ends
// (whatever it is), and only a newer version shows the window. The window belongs to Owner, so
// closing the program abandons the check.
void StartAutomaticUpdateCheck(QWidget* Owner, std::function<void(int Tag)> Stored, const QUrl& Url = QUrl(),
                               int TimeoutMs = 30000);

// The longest news line shown; a longer one is cut.
inline constexpr int kMaxUpdateLine = 200;
