// The undo journal: note keys and values, nesting, filing, dropping, undo and redo, aborting,
// and objects freed while notes refer to them.
#include "tests/vexengine/VexTestClasses.h"

#include <gtest/gtest.h>

using namespace vextest;

namespace {

// The tests share the inherited journal, history. Those that count notes build their objects first
// and then call history.Clear(), so the counts start at 0 and leave out what creating the objects
// filed.
class VexHistoryTest : public VexJournalFixture {
 protected:
  // One filed note writing Size of o.
  void Step(TRecObject* o, int size) { o->SetSize(size); }
};

// Arguments after the key are the new value, the old value and a flag that decides whether a
// repeated write may replace the old value. Undo reads the old side and redo reads the new side.
TEST_F(VexHistoryTest, NoteValueForms) {
  TRecObject* obj = vexCreate<TRecObject>(nullptr);
  const QString n = obj->UniqueName();
  TVexHistoryNote note(&history);
  note.SetValue("Doc.Name", QString("new"), QString("old"), false);
  // The key differs from the one above only in case, so it hits the same entry. The flag is false,
  // so redo moves on to "newer" while undo keeps the first old value, "old".
  note.SetValue("doc.name", QString("newer"), QString("ignored"), false);
  note.SetValue(obj, "Flag", true, false, false);
  // With the flag true the old side is replaced too: Flag ends as undo true and redo false, where
  // false would have left undo at false.
  note.SetValue(obj, "Flag", false, true, true);
  note.SetValue(obj, "Ratio", 2.5f, 0.5f, false);
  note.SetValue(obj, "Colors", TArrayOfColor32{TColor32(0xFF000000)}, TArrayOfColor32{}, false);
  note.SetValue(obj, "At", TPoint{1, 2}, TPoint{3, 4}, false);
  note.SetValue(obj, "Loc", TFloatRect{1, 2, 3, 4}, TFloatRect{5, 6, 7, 8}, false);
  // A repeated write of a compound value follows the same rule for its components: Loc.X1 keeps 5
  // for undo and takes 9 for redo.
  note.SetValue(obj, "Loc", TFloatRect{9, 9, 9, 9}, TFloatRect{0, 0, 0, 0}, false);

  struct Row {
    QString key;
    VexValue undo, redo;
  };
  // A point or rectangle is stored as a parent key holding 0 on both sides plus one key per
  // component. At was written as new {1, 2} and old {3, 4}, so At.X reads undo 3, redo 1.
  const Row rows[] = {
      {"DOC.NAME", QString("old"), QString("newer")},
      {n + ".Flag", true, false},
      {n + ".Ratio", 0.5, 2.5},
      {n + ".Colors", TArrayOfColor32{}, TArrayOfColor32{TColor32(0xFF000000)}},
      {n + ".At", 0, 0},
      {n + ".At.X", 3, 1},
      {n + ".at.y", 4, 2},
      {n + ".Loc", 0, 0},
      {n + ".Loc.X1", 5.0, 9.0},
      {n + ".Loc.Y2", 8.0, 9.0},
      {"missing", 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.key.toStdString());
    VexValue undo, redo, v;
    const bool present = r.key != "missing";
    EXPECT_EQ(note.GetValue(r.key), present);
    EXPECT_EQ(note.GetValue(r.key, undo, redo), present);
    EXPECT_EQ(undo, r.undo);
    EXPECT_EQ(redo, r.redo);
    EXPECT_EQ(note.GetValue(r.key, fha_Undo, v), present);
    EXPECT_EQ(v, r.undo);
    EXPECT_EQ(note.GetValue(r.key, fha_Redo, v), present);
    EXPECT_EQ(v, r.redo);
  }
  // Doc.Name, Flag, Ratio and Colors give 4 entries, At with X and Y gives 3, and Loc with its
  // four sides gives 5. The repeated writes add none.
  EXPECT_EQ(note.NameValue().size(), 12);
  VexValue v;
  // A single value can be read for undo or redo; the other two actions have no side to read from
  // and must throw.
  for (TVexHistoryAction a : {fha_Apply, fha_Abort}) {
    try {
      note.GetValue("Doc.Name", a, v);
      FAIL();
    } catch (const VexError& e) {
      EXPECT_EQ(e.Message(), "ERROR: HistoryNote.GetValue");
    }
  }
  // Compound reads.
  TFloatRect r{-1, -1, -1, -1};
  EXPECT_TRUE(note.GetValue(obj, "Loc", fha_Undo, r));
  EXPECT_EQ(r, FloatRect(5, 6, 7, 8));
  TPoint p{};
  EXPECT_TRUE(note.GetValue(obj, "At", fha_Redo, p));
  EXPECT_EQ(p, (TPoint{1, 2}));
  TRect untouched{7, 7, 7, 7};
  EXPECT_FALSE(note.GetValue(obj, "Nothing", fha_Undo, untouched));
  EXPECT_EQ(untouched, TRect(7, 7, 7, 7));
  vexFree(obj);
}

// A compound read fills in the components that have a key and leaves the caller's other fields
// alone. Box has just X2 (old 30, new 40), so undo turns {1, 2, 3, 4} into {1, 2, 30, 4}.
TEST_F(VexHistoryTest, CompoundReadsSetOnlyTheComponentsPresent) {
  TRecObject* obj = vexCreate<TRecObject>(nullptr);
  const QString n = obj->UniqueName();
  TVexHistoryNote note(&history);
  note.SetValue(n + ".Box", 0, 0, false);
  note.SetValue(n + ".Box.X2", 40, 30, false);
  note.SetValue(n + ".P", 0, 0, false);
  note.SetValue(n + ".P.Y", 1.5, 2.5, false);
  TRect box{1, 2, 3, 4};
  EXPECT_TRUE(note.GetValue(obj, "Box", fha_Undo, box));
  EXPECT_EQ(box, TRect(1, 2, 30, 4));
  TFloatRect fbox{1, 2, 3, 4};
  EXPECT_TRUE(note.GetValue(obj, "Box", fha_Redo, fbox));
  EXPECT_EQ(fbox, FloatRect(1, 2, 40, 4));
  TFloatPoint p{9, 9};
  EXPECT_TRUE(note.GetValue(obj, "P", fha_Redo, p));
  EXPECT_EQ(p, FloatPoint(9, 1.5f));
  vexFree(obj);
}

TEST_F(VexHistoryTest, OffJournalRecordsNothing) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  history.SetEnable(false);
  // BeginChange reports false when the journal is off, yet the setter below must still change the
  // object.
  EXPECT_FALSE(history.BeginChange(o));
  o->SetSize(4);
  EXPECT_EQ(o->Size(), 4);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(history.ActiveNote(), nullptr);
  vexFree(doc);
}

TEST_F(VexHistoryTest, NestedChangesShareOneNoteAndEmptyOnesLeaveNothing) {
  TRecList* doc = Document();
  TRecObject* a = vexCreate<TRecObject>(doc);
  TRecObject* b = vexCreate<TRecObject>(doc);
  history.Clear();
  ASSERT_TRUE(history.BeginChange(a));
  ASSERT_TRUE(history.BeginChange(b));
  EXPECT_EQ(history.ActiveRef(), 2);
  a->SetSize(1);
  b->SetSize(2);
  // The inner EndChange lowers the depth from 2 to 1 and files nothing. The note is filed when the
  // outer bracket closes, with both objects as targets in the order they were first changed.
  history.EndChange();
  EXPECT_EQ(history.Count(), 0);
  history.EndChange();
  ASSERT_EQ(history.Count(), 1);
  EXPECT_EQ(history.Note(0)->TargetList(), (std::vector<TVexObject*>{a, b}));
  history.Undo();
  EXPECT_EQ(a->Size(), 0);
  EXPECT_EQ(b->Size(), 0);
  // An empty group files nothing.
  history.Redo();
  // The Redo above puts Current back at the end, so the checks below see the one old note, still
  // undoable, and no redo side.
  history.BeginChange(a);
  history.EndChange();
  EXPECT_EQ(history.Count(), 1);
  EXPECT_TRUE(history.UndoEnable());
  EXPECT_FALSE(history.RedoEnable());
  vexFree(doc);
}

TEST_F(VexHistoryTest, UnmatchedEndChangeFilesNothing) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  // The depth drops to -1 here. The next change must not start from that, or it would end at -1
  // again instead of 0.
  history.EndChange();
  EXPECT_EQ(history.ActiveRef(), -1);
  EXPECT_EQ(history.Count(), 0);
  o->SetSize(3);  // a new note at depth 1, filed at once
  EXPECT_EQ(history.Count(), 1);
  EXPECT_EQ(history.ActiveRef(), 0);
  vexFree(doc);
}

TEST_F(VexHistoryTest, DepthOverflowAppliesTheOldestNote) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  for (int i = 1; i <= 100; ++i) Step(o, i);
  EXPECT_EQ(history.Count(), 100);
  // The pointer is kept to show that the remaining notes move down one place and are not rebuilt:
  // the note at index 1 must become index 0.
  const TVexHistoryNote* second = history.Note(1);
  Step(o, 101);
  EXPECT_EQ(history.Count(), 100);
  EXPECT_EQ(history.Current(), 100);
  EXPECT_EQ(history.Note(0), second);
  // A smaller depth applies the oldest ones.
  history.SetDepth(10);
  EXPECT_EQ(history.Count(), 10);
  EXPECT_EQ(history.Current(), 10);
  // The ten notes left are those that wrote 92 to 101, so undoing them all ends at 91. The values
  // before that can no longer be reached.
  for (int i = 0; i < 10; ++i) history.Undo();
  EXPECT_EQ(o->Size(), 91);
  history.SetDepth(-5);
  EXPECT_EQ(history.Depth(), 0);
  EXPECT_EQ(history.Count(), 0);
  vexFree(doc);
}

TEST_F(VexHistoryTest, UndoThenANewChangeDropsTheRedoSide) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  Step(o, 1);
  Step(o, 2);
  history.Undo();
  EXPECT_TRUE(history.RedoEnable());
  // Step 2 has been undone, so this change starts from 1. The note for 2 is dropped, and the
  // journal holds 0 to 1 and 1 to 5.
  Step(o, 5);
  EXPECT_FALSE(history.RedoEnable());
  EXPECT_EQ(history.Count(), 2);
  history.Undo();
  EXPECT_EQ(o->Size(), 1);
  history.Undo();
  EXPECT_EQ(o->Size(), 0);
  vexFree(doc);
}

TEST_F(VexHistoryTest, UndoAndRedoAtTheEndsDoNothingAndFireNothing) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  std::vector<TVexHistoryAction> fired;
  history.OnAction = [&](TVexHistory* sender, TVexHistoryAction a) {
    EXPECT_EQ(sender, &history);
    fired.push_back(a);
  };
  history.Undo();
  history.Redo();
  EXPECT_TRUE(fired.empty());
  Step(o, 1);
  // Of these four calls the first Redo and the second Undo find nothing to do, so two actions are
  // reported. Filing the step itself reports none.
  history.Redo();
  history.Undo();
  history.Undo();
  history.Redo();
  EXPECT_EQ(fired, (std::vector<TVexHistoryAction>{fha_Undo, fha_Redo}));
  history.Clear();
  EXPECT_FALSE(history.UndoEnable());
  EXPECT_FALSE(history.RedoEnable());
  vexFree(doc);
}

TEST_F(VexHistoryTest, UndoAndRedoWaitWhileAChangeIsOpen) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  Step(o, 1);
  // SetForce(true) opens a change that stays open until SetForce(false). Undo in between must
  // leave both the size and Current alone, since the open note is not filed yet.
  o->SetForce(true);
  o->SetSize(2);
  history.Undo();
  EXPECT_EQ(o->Size(), 2);
  EXPECT_EQ(history.Current(), 1);
  o->SetForce(false);
  history.Undo();
  EXPECT_EQ(o->Size(), 1);
  vexFree(doc);
}

TEST_F(VexHistoryTest, AbortUndoesTheOpenChangeAndFreesWhatItCreated) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  o->SetForce(true);
  o->SetSize(7);
  // A reference object is held instead of a raw pointer because the abort frees the new object;
  // the reference then reads as null.
  TVexObjectRef created = vexCreate<TRecObject>(doc)->Ref();
  EXPECT_EQ(doc->Count(), 2);
  history.AbortChange();
  EXPECT_EQ(o->Size(), 0);
  EXPECT_EQ(created.Get(), nullptr);
  EXPECT_EQ(doc->Count(), 1);
  EXPECT_EQ(history.ActiveNote(), nullptr);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_TRUE(history.Enable());
  vexFree(doc);
}

TEST_F(VexHistoryTest, CurrentIsClampedAndDropsWhatLiesBeyond) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  for (int i = 1; i <= 4; ++i) Step(o, i);
  history.SetCurrent(99);
  EXPECT_EQ(history.Current(), 4);
  EXPECT_EQ(history.Count(), 4);
  // Moving Current back removes the notes beyond it, unlike Undo, which keeps them for Redo.
  history.SetCurrent(-3);
  EXPECT_EQ(history.Current(), 0);
  EXPECT_EQ(history.Count(), 0);
  vexFree(doc);
}

TEST_F(VexHistoryTest, RemovingADoneNoteKeepsTheOthersInStep) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  for (int i = 1; i <= 3; ++i) Step(o, i);
  // The removed note lies below Current, so Current must drop from 3 to 2 along with Count. The
  // next Undo then takes the last step back, from 3 to 2.
  history.Remove(history.Note(0));
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.Current(), 2);
  history.Undo();
  EXPECT_EQ(o->Size(), 2);
  vexFree(doc);
}

TEST_F(VexHistoryTest, AFailingTargetStillClosesItsBracketAndRestoresTheJournal) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  history.Clear();
  Step(o, 1);
  bool fired = false;
  history.OnAction = [&](TVexHistory*, TVexHistoryAction) { fired = true; };
  o->ThrowInApplyHistory = true;
  // The exception reaches the caller, but the journal has already moved past the note: Current is
  // 0. OnAction stays silent, while the enabled state and the object's update bracket are
  // restored.
  EXPECT_THROW(history.Undo(), std::runtime_error);
  EXPECT_EQ(history.Current(), 0);
  EXPECT_FALSE(fired);
  EXPECT_TRUE(history.Enable());
  EXPECT_EQ(o->UpdateCount(), 0);
  o->ThrowInApplyHistory = false;
  vexFree(doc);
}

TEST_F(VexHistoryTest, ObjectsFreedOutsideTheJournalAreSkipped) {
  TRecList* doc = Document();
  TRecObject* a = vexCreate<TRecObject>(doc);
  TRecObject* b = vexCreate<TRecObject>(doc);
  history.Clear();
  // The open change on a also collects the write to b, so one note names both objects and b can be
  // freed while a is still to be undone.
  a->SetForce(true);
  a->SetSize(1);
  b->SetSize(2);
  a->SetForce(false);
  vexFree(b);  // gone while the note still names it
  Log().clear();
  history.Undo();
  EXPECT_EQ(a->Size(), 0);
  history.Redo();
  EXPECT_EQ(a->Size(), 1);
  // A page cleared with all its objects, then the journal undone and dropped.
  doc->Clear(true);
  history.Undo();
  history.Clear();
  // A new object may reuse a freed one's address; it is a new target all the same.
  TRecObject* c = vexCreate<TRecObject>(doc);
  TVexHistoryNote note(&history);
  note.AddTarget(c);
  // Adding a target twice keeps one entry. When the object is freed its entry turns null and is
  // not removed, so ApplyNote has to step over null entries.
  note.AddTarget(c);
  EXPECT_EQ(note.TargetCount(), 1);
  vexFree(doc);
  EXPECT_EQ(note.TargetList(), (std::vector<TVexObject*>{nullptr}));
  note.ApplyNote(fha_Undo);
}

TEST_F(VexHistoryTest, ObjectsThatFreeThemselvesInsideANoteAreNotTouchedAgain) {
  TRecList* doc = Document();
  TRecObject* keep = vexCreate<TRecObject>(doc);
  history.Clear();
  keep->SetForce(true);
  // The five objects are created inside the change opened on keep, so one note covers their
  // creation and their sizes.
  for (int i = 0; i < 5; ++i) vexCreate<TRecObject>(doc)->SetSize(i);
  keep->SetSize(9);
  keep->SetForce(false);
  history.Undo();
  // The check uses ValidCount because an undone creation leaves the object in existence for a
  // possible redo; it goes away when the note is dropped.
  EXPECT_EQ(doc->ValidCount(), 1);
  keep->SetEnable(false);  // a new change drops the undone note with fha_Abort: the five free themselves
  EXPECT_EQ(doc->Count(), 1);
  EXPECT_EQ(keep->Size(), 0);
  vexFree(doc);
}

}  // namespace
