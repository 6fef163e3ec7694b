/*
 * Pins down three layers: the numeric message-box flags, the replaceable UI service, and the
 * widget implementation that shows real Qt dialogs. The flag tests call free functions directly,
 * while the service tests use either the installed service or a local object. The installed
 * service and the product name are shared state, so tests that change them do so through scope
 * objects that put the earlier value back. Tests that open a message box queue a timer first,
 * because the call blocks until a button is clicked.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include "platform/ui/UiService.h"
#include "platform/widgets/WidgetUiService.h"
#include "tests/support/ScriptedUiService.h"
#include "tests/support/TestEnv.h"

TEST(UiFlagsTest, WindowsValues) {
  // Callers and stored settings compare these as numbers: they must be the Windows ones.
  EXPECT_EQ(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0x124);
  // The button set is 1 and the warning icon 0x30, which together make 0x31.
  EXPECT_EQ(MB_OKCANCEL | MB_ICONWARNING, 0x31);
  EXPECT_EQ(MB_RETRYCANCEL | MB_ICONERROR, 0x15);
  // Each hex digit is a separate field: button set 3, icon 0x40 and default button 0x200 add up to
  // 0x243.
  EXPECT_EQ(MB_YESNOCANCEL | MB_ICONINFORMATION | MB_DEFBUTTON3, 0x243);
  // Every id is weighted with its own decimal place, IDOK lowest, so one sum checks that IDOK to
  // IDNO run from 1 to 7.
  EXPECT_EQ(IDOK + IDCANCEL * 10 + IDABORT * 100 + IDRETRY * 1000 + IDIGNORE * 10000 + IDYES * 100000 + IDNO * 1000000,
            7654321);
}

// The expected buttons are an ordered list, since MB_DEFBUTTONn picks by position: with OK and
// Cancel, MB_DEFBUTTON2 gives IDCANCEL. The last row has a button-set value that matches no known
// set and falls back to OK alone.
TEST(UiFlagsTest, ButtonsAndDefaultButton) {
  struct Case {
    int flags;
    std::vector<int> buttons;
    int def;
  };
  const Case cases[] = {
      {MB_OK, {IDOK}, IDOK},
      {MB_OK | MB_DEFBUTTON2, {IDOK}, IDOK},  // beyond the last: the first
      {MB_OKCANCEL | MB_DEFBUTTON2, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {IDABORT, IDRETRY, IDIGNORE}, IDIGNORE},
      {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDYES},
      {MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY},
      {0x000F, {IDOK}, IDOK},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageBoxButtons(c.flags), c.buttons) << c.flags;
    EXPECT_EQ(MessageBoxDefaultButton(c.flags), c.def) << c.flags;
  }
}

TEST(UiFlagsTest, UrlForTarget) {
  EXPECT_EQ(UrlForTarget(QStringLiteral("https://example.org/a?b=1")).scheme(), QStringLiteral("https"));
  EXPECT_EQ(UrlForTarget(QStringLiteral("mailto:a@b.c")).scheme(), QStringLiteral("mailto"));
  // Read as a plain URL, the text before the colon would become the scheme "c", so drive letters
  // have to be recognised first.
  const QUrl win = UrlForTarget(QStringLiteral("C:\\Photos\\a b.jpg"));
  EXPECT_TRUE(win.isLocalFile());  // a drive letter is not a scheme
  // Only the tail is compared, which leaves room for a prefix before the drive. Backslashes must
  // have become slashes, and the space must come back unescaped.
  EXPECT_TRUE(win.toLocalFile().endsWith(QStringLiteral("C:/Photos/a b.jpg")));
  // In a parsed URL the # would start a fragment and cut the file name short; getting the whole
  // path back shows it was treated as a file path.
  EXPECT_EQ(UrlForTarget(QStringLiteral("/home/u/#1.jpg")).toLocalFile(), QStringLiteral("/home/u/#1.jpg"));
}

// The product name comes from the layers above; these tests supply one of their own.
class ProductNameGiven {
 public:
  // FOld is initialised before the body runs, so it captures the name that was in force before the
  // change.
  explicit ProductNameGiven(const QString& name) : FOld(UiProductName()) { SetUiProductName(name); }
  ~ProductNameGiven() { SetUiProductName(FOld); }

 private:
  QString FOld;
};

TEST(UiServiceTest, HeadlessDefault) {
  const ProductNameGiven name(QStringLiteral("Varnett"));
  // Relies on no other service being installed at this point.
  IUiService& ui = UiService();
  // Nobody can answer here, so the result is the default button of the flags: the second of Yes
  // and No, IDNO.
  EXPECT_EQ(ui.MessageBox(QStringLiteral("t"), QStringLiteral("c"), MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(ui.ActiveWindowCaption(), QStringLiteral("Varnett"));
  EXPECT_TRUE(ui.BrowseForFolder(QStringLiteral("x")).isEmpty());
  EXPECT_FALSE(ui.OpenDocument(QStringLiteral("https://example.org/")));
  EXPECT_FALSE(ui.EditDocument(QStringLiteral("/a")));
  EXPECT_FALSE(ui.ShowFileProperties(QStringLiteral("/a")));
  EXPECT_FALSE(ui.RevealInFileManager(QStringLiteral("/a")));
  EXPECT_FALSE(ui.StartProgram(QStringLiteral("/bin/true"), {}, QStringLiteral("/")));
}

TEST(UiServiceTest, ScopeInstallsAndRestores) {
  IUiService* before = &UiService();
  // Declared outside the scopes so that both services outlive the time their addresses are
  // installed.
  TScriptedUiService outer, inner;
  {
    TUiServiceScope a(&outer);
    EXPECT_EQ(&UiService(), &outer);
    {
      // Scopes nest: when b ends, the service current at its start returns, which is outer and not
      // the original one.
      TUiServiceScope b(&inner);
      EXPECT_EQ(&UiService(), &inner);
    }
    EXPECT_EQ(&UiService(), &outer);
  }
  EXPECT_EQ(&UiService(), before);
}

TEST(UiServiceTest, ScriptedAnswersAndRecords) {
  const ProductNameGiven name(QStringLiteral("Varnett"));
  TScriptedUiService ui;
  // Queued answers are handed out in order, one for each message box, whatever the flags say.
  ui.QueueAnswer(IDNO);
  ui.QueueAnswer(IDCANCEL);
  ui.QueueFolder(QStringLiteral("/picked"));
  EXPECT_EQ(ui.MessageBox(QString::fromUtf8("Сохранить?"), QStringLiteral("Cap"), MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(ui.MessageBox(QStringLiteral("2"), QStringLiteral("Cap"), MB_YESNOCANCEL), IDCANCEL);
  // Both queued answers are used up, so this box falls back to its default button, the second of
  // OK and Cancel.
  EXPECT_EQ(ui.MessageBox(QStringLiteral("3"), QStringLiteral("Cap"), MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  EXPECT_EQ(ui.BrowseForFolder(QStringLiteral("Pick")), QStringLiteral("/picked"));
  EXPECT_EQ(ui.BrowseForFolder(QStringLiteral("Again")), QString());
  EXPECT_EQ(ui.ActiveWindowCaption(), QStringLiteral("Varnett"));  // not recorded by default
  EXPECT_TRUE(ui.OpenDocument(QStringLiteral("https://x/")));
  // Shell requests succeed until this is cleared, as the OpenDocument call above shows; the four
  // below then report failure but are still recorded.
  ui.ShellResult = false;
  EXPECT_FALSE(
      ui.StartProgram(QStringLiteral("/p"), {QStringLiteral("a b"), QStringLiteral("\"c\"")}, QStringLiteral("/w")));
  EXPECT_FALSE(ui.RevealInFileManager(QStringLiteral("/r")));
  EXPECT_FALSE(ui.EditDocument(QStringLiteral("/e")));
  EXPECT_FALSE(ui.ShowFileProperties(QStringLiteral("/s")));

  // Three message boxes, two folder requests and five shell requests make ten; the caption query
  // is left out. The fatal check protects the indexing below.
  ASSERT_EQ(ui.Calls.size(), 10u);
  const auto m = ui.Messages();
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].Text, QString::fromUtf8("Сохранить?"));
  EXPECT_EQ(m[0].Caption, QStringLiteral("Cap"));
  EXPECT_EQ(m[0].Flags, MB_YESNOCANCEL);
  EXPECT_EQ(m[2].Result, IDCANCEL);
  EXPECT_EQ(ui.Calls[3].Kind, TUiCallKind::BrowseForFolder);
  EXPECT_EQ(ui.Calls[3].Text, QStringLiteral("Pick"));
  // The second folder request found its queue empty, and that is recorded as result 0.
  EXPECT_EQ(ui.Calls[4].Result, 0);
  const TUiCall start = ui.CallsOf(TUiCallKind::StartProgram).at(0);
  EXPECT_EQ(start.Text, QStringLiteral("/p"));
  // Arguments stay a list with spaces and quotes untouched, not joined into one command line.
  EXPECT_EQ(start.Args, (QStringList{QStringLiteral("a b"), QStringLiteral("\"c\"")}));
  EXPECT_EQ(start.Folder, QStringLiteral("/w"));
  EXPECT_EQ(start.Result, 0);
  EXPECT_EQ(ui.LastCall().Kind, TUiCallKind::ShowFileProperties);
  EXPECT_EQ(ui.LastCall().Text, QStringLiteral("/s"));

  ui.RecordCaptionQueries = true;
  ui.ActiveCaption = QStringLiteral("Editor");
  EXPECT_EQ(ui.ActiveWindowCaption(), QStringLiteral("Editor"));
  EXPECT_EQ(ui.LastCall().Kind, TUiCallKind::ActiveWindowCaption);
  ui.Clear();
  EXPECT_TRUE(ui.Calls.empty());
}

// The widget service -----------------------------------------------------------------------------

TEST(WidgetUiServiceTest, FlagMapping) {
  EXPECT_EQ(StandardButtonsForFlags(MB_YESNOCANCEL), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  EXPECT_EQ(StandardButtonsForFlags(MB_ABORTRETRYIGNORE),
            QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore);
  // The icon bits must not affect which buttons are chosen.
  EXPECT_EQ(StandardButtonsForFlags(MB_OK | MB_ICONERROR), QMessageBox::StandardButtons(QMessageBox::Ok));
  struct IconCase {
    int flags;
    QMessageBox::Icon icon;
  };
  for (const IconCase c : {IconCase{MB_OK, QMessageBox::NoIcon},
                           {MB_ICONERROR, QMessageBox::Critical},
                           {MB_ICONQUESTION | MB_YESNO, QMessageBox::Question},
                           {MB_ICONWARNING, QMessageBox::Warning},
                           {MB_ICONINFORMATION, QMessageBox::Information}})
    EXPECT_EQ(MessageBoxIconForFlags(c.flags), c.icon) << c.flags;
  // The ids are consecutive from 1 to 7, so this round trip covers all of them.
  for (int id = IDOK; id <= IDNO; ++id) EXPECT_EQ(IdForStandardButton(StandardButtonForId(id)), id);
  EXPECT_EQ(StandardButtonForId(99), QMessageBox::NoButton);
  // A Qt button without a Windows counterpart gives 0, which is not one of the ids.
  EXPECT_EQ(IdForStandardButton(QMessageBox::Help), 0);
  EXPECT_EQ(MessageBoxCloseResult(MB_OK), IDOK);
  // Closing the window counts as Cancel when the box has that button.
  EXPECT_EQ(MessageBoxCloseResult(MB_YESNOCANCEL), IDCANCEL);
  // Without a Cancel button the answer is No, which these flags also make the default.
  EXPECT_EQ(MessageBoxCloseResult(MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST(WidgetUiServiceTest, MessageBoxShowsTheTextsAndReturnsTheWindowsId) {
  TWidgetUiService ui;
  QString seenTitle, seenText;
  QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
  QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
  // Queued before the call because MessageBox runs its own event loop and returns only once the
  // box is answered. The timer fires inside that loop; without the click the test would hang.
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      seenTitle = box->windowTitle();
      seenText = box->text();
      seenIcon = box->icon();
      seenDefault = box->standardButton(box->defaultButton());
      // The click comes last, since the box may be gone once it has been answered.
      box->button(QMessageBox::No)->click();
    }
  });
  // Cancel is the default but No is clicked, so returning the default instead of the clicked
  // button would fail.
  const int r = ui.MessageBox(QString::fromUtf8("Удалить?"), QStringLiteral("Varnett"),
                              MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3);
  EXPECT_EQ(r, IDNO);
  EXPECT_EQ(seenTitle, QStringLiteral("Varnett"));
  EXPECT_EQ(seenText, QString::fromUtf8("Удалить?"));
  EXPECT_EQ(seenIcon, QMessageBox::Question);
  EXPECT_EQ(seenDefault, QMessageBox::Cancel);
}

TEST(WidgetUiServiceTest, MessageTextIsShownAsPlainText) {
  TWidgetUiService ui;
  // Starts at a value other than the expected one, so a timer that never found the box cannot pass
  // the check.
  Qt::TextFormat seenFormat = Qt::AutoText;
  QString seenText;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (!box || !box->isVisible()) continue;
      seenFormat = box->textFormat();
      seenText = box->text();
      box->button(QMessageBox::Ok)->click();
    }
  });
  // A file name that looks like markup is part of the message as written.
  const QString text = QStringLiteral("File not found\n/home/u/<b>x</b>.jpg");
  EXPECT_EQ(ui.MessageBox(text, QStringLiteral("Varnett"), MB_OK | MB_ICONERROR), IDOK);
  EXPECT_EQ(seenFormat, Qt::PlainText);
  EXPECT_EQ(seenText, text);
}

TEST(WidgetUiServiceTest, NoActiveWindowGivesTheProductName) {
  const ProductNameGiven name(QStringLiteral("Продукт"));
  TWidgetUiService ui;
  EXPECT_EQ(ui.ActiveWindowCaption(), QString::fromUtf8("Продукт"));
}

TEST(WidgetUiServiceTest, MissingFilesAreRefused) {
  TWidgetUiService ui;
  const QString missing = testenv::TestDir() + QStringLiteral("/missing.jpg");
  EXPECT_FALSE(ui.OpenDocument(missing));
  EXPECT_FALSE(ui.EditDocument(missing));
  EXPECT_FALSE(ui.ShowFileProperties(missing));
  EXPECT_FALSE(ui.RevealInFileManager(missing));
  // The working folder exists, so the refusal comes from the missing program.
  EXPECT_FALSE(ui.StartProgram(missing, {}, testenv::TestDir()));
}

TEST(WidgetUiServiceTest, StartsAProgramWithArguments) {
  TWidgetUiService ui;
  // An argument full of shell syntax reaches the program as one argument, never a shell.
  const QString marker = testenv::TestDir() + QStringLiteral("/marker; touch injected $(touch injected2)");
  EXPECT_TRUE(ui.StartProgram(QStringLiteral("/bin/touch"), {marker}, testenv::TestDir()));
  // The program runs on its own after StartProgram returns, so its file is polled for, up to 200
  // times 10 ms, about two seconds.
  for (int i = 0; i < 200 && !QFileInfo::exists(marker); ++i) QThread::msleep(10);
  EXPECT_TRUE(QFileInfo::exists(marker));
  // A shell would split the argument at the semicolon and create this file in the working folder,
  // which is why that folder is searched.
  EXPECT_FALSE(QFileInfo::exists(testenv::TestDir() + QStringLiteral("/injected")));
  EXPECT_FALSE(QFileInfo::exists(testenv::TestDir() + QStringLiteral("/injected2")));
}

TEST(WidgetUiServiceTest, PropertiesRows) {
  const QString f = testenv::WriteFile(QStringLiteral("props/five.bin"), "12345");
  const auto rows = FilePropertiesRows(f);
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].first, QStringLiteral("Name"));
  EXPECT_EQ(rows[0].second, QStringLiteral("five.bin"));
  EXPECT_EQ(rows[1].second, QFileInfo(f).absolutePath());
  // Only the exact byte count is fixed; the rest of the text is free to vary.
  EXPECT_TRUE(rows[2].second.contains(QStringLiteral("(5 bytes)"))) << rows[2].second.toStdString();
  EXPECT_FALSE(rows[3].second.isEmpty());
  EXPECT_TRUE(FilePropertiesRows(f + QStringLiteral(".none")).isEmpty());

  TWidgetUiService ui;
  EXPECT_TRUE(ui.ShowFileProperties(f));
  // The properties window is still open after the call, so it is found by its title, the file
  // name, and closed before later tests scan the top-level widgets.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == QStringLiteral("five.bin")) w->close();
  // Deferred deletions wait for an event loop and none is running here, so they are flushed by
  // hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
