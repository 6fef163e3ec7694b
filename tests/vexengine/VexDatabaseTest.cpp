// The name=value lines text layers follow: names ignoring case, the stored text form, and one
// pair of hooks per edit that changes anything.
#include <gtest/gtest.h>

#include "vexengine/VexDatabase.h"

namespace {

// Checks the line store by comparing its lines and by logging its hooks. The recorder writes down
// the whole text at each hook, so the log shows how often the hooks ran and also that the first
// sees the old text and the second the new. Its constructor sets the hooks before any edit, and
// they capture this, so a recorder must stay where it was built and not be copied.
struct Recorder {
  TVexDatabase Db;
  QStringList Log;
  Recorder() {
    Db.OnChanging = [this] { Log << QStringLiteral("changing:") + Db.Text(); };
    Db.OnChanged = [this] { Log << QStringLiteral("changed:") + Db.Text(); };
  }
};

TEST(VexDatabaseTest, NamesCompareIgnoringCaseAndTheValueFollowsTheFirstEquals) {
  TVexDatabase db;
  // Three kinds of line end are mixed: CR LF, LF and a lone CR. CR LF counts as one break, which
  // gives four lines and no empty one between the first two.
  db.SetText(QStringLiteral("Title=Summer = 2026\r\nplace=Riga\nnote\rÄrger=groß"));
  ASSERT_EQ(db.Count(), 4);
  EXPECT_EQ(db.Lines(), (QStringList{"Title=Summer = 2026", "place=Riga", "note", "Ärger=groß"}));
  const struct {
    const char* name;
    int index;
    const char* value;
  } cases[] = {
      {"Title", 0, "Summer = 2026"},
      {"TITLE", 0, "Summer = 2026"},
      {"Place", 1, "Riga"},
      {"note", -1, ""},  // a line without "=" has no name
      {"ärger", 3, "groß"},
      {"Riga", -1, ""},
      {"", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(db.IndexOfName(QString::fromUtf8(c.name)), c.index);
    EXPECT_EQ(db.Value(QString::fromUtf8(c.name)), QString::fromUtf8(c.value));
  }
  EXPECT_EQ(db.Name(1), "place");
  EXPECT_EQ(db.ValueFromIndex(1), "Riga");
  // Four lines make 3 the last index. Both 4 and -1 are out of range and give an empty string.
  EXPECT_EQ(db.Name(4), "");
  EXPECT_EQ(db.ValueFromIndex(-1), "");
}

TEST(VexDatabaseTest, TheTextEndsEveryLineWithCrLfAndReadsBackTheSame) {
  TVexDatabase db;
  // The final line end closes the second line and does not open an empty third. Without that rule
  // each trip through Text and SetText would add a line.
  db.SetText(QStringLiteral("a=1\nb=2\n"));
  EXPECT_EQ(db.Text(), "a=1\r\nb=2\r\n");
  TVexDatabase back;
  back.SetText(db.Text());
  EXPECT_EQ(back.Lines(), db.Lines());
  db.SetText(QString());
  EXPECT_EQ(db.Count(), 0);
  EXPECT_EQ(db.Text(), "");
  // An empty line inside stays a line.
  db.SetText(QStringLiteral("a=1\r\n\r\nb=2"));
  EXPECT_EQ(db.Lines(), (QStringList{"a=1", "", "b=2"}));
}

TEST(VexDatabaseTest, EveryChangingEditRunsBothHooksOnceAroundIt) {
  Recorder r;
  r.Db.SetText(QStringLiteral("a=1\nb=2"));
  r.Db.SetValue(QStringLiteral("B"), QStringLiteral("3"));  // the line takes the name as written
  r.Db.SetValue(QStringLiteral("c"), QStringLiteral("4"));
  r.Db.SetValue(QStringLiteral("A"), QString());  // an empty value removes the line
  r.Db.Add(QStringLiteral("d=5"));
  // The line of A is already gone, so index 0 is now B=3.
  EXPECT_TRUE(r.Db.Delete(0));
  r.Db.Clear();
  // Seven edits give seven pairs. Each "changed" text returns as the next "changing" text, so
  // nothing altered the store between the edits.
  EXPECT_EQ(r.Log, (QStringList{"changing:", "changed:a=1\r\nb=2\r\n",                       //
                                "changing:a=1\r\nb=2\r\n", "changed:a=1\r\nB=3\r\n",         //
                                "changing:a=1\r\nB=3\r\n", "changed:a=1\r\nB=3\r\nc=4\r\n",  //
                                "changing:a=1\r\nB=3\r\nc=4\r\n", "changed:B=3\r\nc=4\r\n",  //
                                "changing:B=3\r\nc=4\r\n", "changed:B=3\r\nc=4\r\nd=5\r\n",  //
                                "changing:B=3\r\nc=4\r\nd=5\r\n", "changed:c=4\r\nd=5\r\n",  //
                                "changing:c=4\r\nd=5\r\n", "changed:"}));
}

TEST(VexDatabaseTest, AnEditThatChangesNothingRunsNoHook) {
  Recorder r;
  r.Db.SetText(QStringLiteral("a=1"));
  r.Log.clear();
  // The argument differs from the first one but splits into the same single line, so it counts as
  // no change.
  r.Db.SetText(QStringLiteral("a=1\r\n"));
  r.Db.SetValue(QStringLiteral("a"), QStringLiteral("1"));
  r.Db.SetValue(QStringLiteral("missing"), QString());
  EXPECT_FALSE(r.Db.Delete(1));
  EXPECT_FALSE(r.Db.Delete(-1));
  TVexDatabase empty;
  // This hook writes to the recorder's log, so the one check for an empty log also covers clearing
  // an empty store.
  empty.OnChanging = [&] { r.Log << QStringLiteral("empty changing"); };
  empty.Clear();
  EXPECT_TRUE(r.Log.isEmpty()) << r.Log.join('|').toStdString();
  EXPECT_EQ(r.Db.Text(), "a=1\r\n");
}

}  // namespace
