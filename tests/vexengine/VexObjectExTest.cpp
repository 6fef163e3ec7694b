// The class levels below the graphics: update brackets and their bubbling, Force, the journal
// binding at creation, the soft delete, Visible and Enable, the cache count.
#include "tests/vexengine/VexTestClasses.h"

#include <gtest/gtest.h>

using namespace vextest;

namespace {

// Objects made under Document() write to the fixture's history; the tests that create with a null
// owner look at the log and the object's own state. Creation already runs an update cycle, so the
// log is cleared before the part being tested.
class VexObjectExTest : public VexJournalFixture {};

TEST_F(VexObjectExTest, NestedBracketsRunOneCycleAtTheLastClose) {
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  Log().clear();
  o->BeginUpdate();
  o->BeginUpdate();
  o->EndUpdate(0);
  EXPECT_TRUE(Log().isEmpty());
  // The closes pass 0 and then 2, and the single cycle runs with the highest, 2. The level then
  // returns to 0; otherwise the next bracket, closed with 1, would still report 2.
  o->EndUpdate(2);
  EXPECT_EQ(Log(), QStringList({"obj:BeforeUpdate", "obj:DoUpdate2", "obj:AfterUpdate"}));
  EXPECT_EQ(o->UpdateLevel(), 0);
  // A level only grows inside one bracket.
  o->BeginUpdate();
  o->EndUpdate(1);
  EXPECT_EQ(o->LastDoUpdateLevel, 1);
  vexFree(o);
}

TEST_F(VexObjectExTest, ACycleBubblesToAnIdleOwnerOnly) {
  for (bool listOwner : {true, false}) {
    SCOPED_TRACE(listOwner ? "list owner" : "object owner");
    TVexObject* owner = listOwner ? static_cast<TVexObject*>(vexCreate<TRecList>(nullptr))
                                  : static_cast<TVexObject*>(vexCreate<TRecObject>(nullptr));
    // BeginUpdate and EndUpdate are called through TVexUpdatable, and a static cast gets there
    // only by way of the concrete class.
    TVexUpdatable* up = listOwner ? static_cast<TVexUpdatable*>(static_cast<TRecList*>(owner))
                                  : static_cast<TVexUpdatable*>(static_cast<TRecObject*>(owner));
    // Makes the object owner log under the same name as the list, so one set of expectations
    // serves both rounds.
    if (!listOwner) static_cast<TRecObject*>(owner)->Tag = "list";
    TRecObject* child = vexCreate<TRecObject>(owner);
    child->Tag = "child";
    Log().clear();
    child->SetSize(3);
    // The child finishes its own update at level 1 before the owner runs one at level 0.
    EXPECT_EQ(Log().filter("DoUpdate"), QStringList({"child:DoUpdate1", "list:DoUpdate0"}));
    Log().clear();
    up->BeginUpdate();
    child->SetSize(4);
    // The owner's bracket is open, so the child's cycle does not start one in the owner. The log
    // is not cleared afterwards, which is why the later check sees the child's entry followed by
    // the owner's single cycle on closing.
    EXPECT_EQ(Log().filter("DoUpdate"), QStringList({"child:DoUpdate1"}));
    up->EndUpdate(0);
    EXPECT_EQ(Log().filter("DoUpdate"), QStringList({"child:DoUpdate1", "list:DoUpdate0"}));
    // A child in a list goes with its list; under an object owner it is freed here, before the
    // owner.
    if (!listOwner) vexFree(child);
    vexFree(owner);
  }
}

TEST_F(VexObjectExTest, UnbalancedEndUpdateThrowsAndRunsNoCycle) {
  vexGlobals().AssertUnbalancedUpdates = false;
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  TRecList* l = vexCreate<TRecList>(nullptr);
  Log().clear();
  try {
    o->EndUpdate(2);
    FAIL();
  } catch (const VexError& e) {
    EXPECT_EQ(e.Message(), "ERROR: TVexObject2.EndUpdate");
  }
  try {
    l->EndUpdate(2);
    FAIL();
  } catch (const VexError& e) {
    EXPECT_EQ(e.Message(), "ERROR: TVexObjectList2.EndUpdate");
  }
  // The count has already dropped to -1 when the exception leaves EndUpdate. The BeginUpdate calls
  // below bring both objects back to 0 before they are freed.
  EXPECT_EQ(o->UpdateCount(), -1);
  EXPECT_EQ(l->UpdateCount(), -1);
  EXPECT_TRUE(Log().isEmpty());
  o->BeginUpdate();
  l->BeginUpdate();
  vexFree(o);
  vexFree(l);
}

TEST_F(VexObjectExTest, FailingDoUpdateStillRunsAfterUpdateAndEndsTheCycle) {
  TRecList* owner = vexCreate<TRecList>(nullptr);
  TRecObject* o = vexCreate<TRecObject>(owner);
  o->OnDoUpdate = [](TRecObject*) { throw std::runtime_error("paint failed"); };
  Log().clear();
  o->BeginUpdate();
  EXPECT_THROW(o->EndUpdate(2), std::runtime_error);
  // The exception reaches the caller only after AfterUpdate and the owner's cycle have run, and
  // count and level are reset, so the object can still be updated later.
  EXPECT_EQ(Log(), QStringList({"obj:BeforeUpdate", "obj:DoUpdate2", "obj:AfterUpdate", "list:DoUpdate0"}));
  EXPECT_FALSE(o->Updating());
  EXPECT_EQ(o->UpdateLevel(), 0);
  // The hook is removed first so that no cycle run while freeing can throw again.
  o->OnDoUpdate = nullptr;
  vexFree(owner);
}

TEST_F(VexObjectExTest, ACycleAskedForInsideACycleIsDropped) {
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  o->OnDoUpdate = [](TRecObject* self) {
    // The hook is set after creation, so the first cycle it sees is number 2, started by
    // SetSize(1). The nested write keeps its value 9 but starts no cycle; if it did, Cycles would
    // be 3.
    if (self->Cycles == 2) self->SetSize(9);  // writes during its own cycle
  };
  o->SetSize(1);
  EXPECT_EQ(o->Cycles, 2);  // the creation cycle and the write's; the nested one was dropped
  EXPECT_EQ(o->Size(), 9);
  o->OnDoUpdate = nullptr;
  vexFree(o);
}

TEST_F(VexObjectExTest, CreationIsJournalledButWhatTheObjectBuildsIsNot) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  EXPECT_EQ(o->History, &history);
  EXPECT_TRUE(history.Enable());  // given back as found
  ASSERT_EQ(history.Count(), 1);
  // The note holds the creation alone. Property writes made while the object is being built would
  // otherwise add names of their own.
  EXPECT_EQ(history.Note(0)->NameValue(), QStringList({o->UniqueName() + ".Create"}));
  // A journal that is off stays off and records nothing.
  history.SetEnable(false);
  TRecObject* p = vexCreate<TRecObject>(doc);
  EXPECT_FALSE(history.Enable());
  EXPECT_EQ(history.Count(), 1);
  history.SetEnable(true);
  // A list takes its journal from its owner without journalling itself.
  TRecList* inner = vexCreate<TRecList>(doc);
  EXPECT_EQ(inner->History, &history);
  EXPECT_EQ(history.Count(), 1);
  // The owner need not be a list: the journal is also passed on by an ordinary object.
  TRecObject* q = vexCreate<TRecObject>(o);
  EXPECT_EQ(q->History, &history);
  vexFree(q);
  (void)p;
  vexFree(doc);
}

TEST_F(VexObjectExTest, ForceMakesOneNoteOfAWholeDrag) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  o->SetSize(1);
  // The new note's index equals the old count, since notes are numbered from 0.
  const int before = history.Count();
  o->SetForce(true);
  o->SetSize(2);
  o->SetPos({3, 4});
  o->SetBox({1, 2, 3, 4});
  o->SetSize(5);
  o->SetForce(false);
  ASSERT_EQ(history.Count(), before + 1);
  const TVexHistoryNote* note = history.Note(before);
  const QString n = o->UniqueName();
  // Each property is entered once, in the order first written, and a compound one is followed by
  // its parts. The second SetSize adds no name: the note keeps the old value 1 from before the
  // drag and the last value 5, so undo skips the 2 in between.
  EXPECT_EQ(note->NameValue(), QStringList({n + ".Size", n + ".Pos", n + ".Pos.X", n + ".Pos.Y", n + ".Box",
                                            n + ".Box.X1", n + ".Box.Y1", n + ".Box.X2", n + ".Box.Y2"}));
  history.Undo();
  EXPECT_EQ(o->Size(), 1);
  EXPECT_EQ(o->Pos(), TFloatPoint());
  EXPECT_EQ(o->Box(), TFloatRect());
  history.Redo();
  EXPECT_EQ(o->Size(), 5);
  EXPECT_EQ(o->Pos(), FloatPoint(3, 4));
  EXPECT_EQ(o->Box(), FloatRect(1, 2, 3, 4));
  vexFree(doc);
}

TEST_F(VexObjectExTest, WritingTheSameValueDoesNothing) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  const int notes = history.Count();
  Log().clear();
  // A new object is visible, enabled and not deleted, so these three writes change nothing and
  // cause neither a cycle nor a note.
  o->SetVisible(true);
  o->SetEnable(true);
  o->SetDelete(false);
  EXPECT_TRUE(Log().isEmpty());
  EXPECT_EQ(history.Count(), notes);
  o->SetEnable(false);
  EXPECT_EQ(history.Count(), notes + 1);
  // Enable updates at level 2, while a size change uses level 1.
  EXPECT_EQ(o->LastDoUpdateLevel, 2);
  history.Undo();
  EXPECT_TRUE(o->Enable());
  vexFree(doc);
}

TEST_F(VexObjectExTest, SoftDeleteHidesAndUndoShowsAgain) {
  TRecList* doc = Document();
  TRecObject* o = vexCreate<TRecObject>(doc);
  // The journal is off so that hiding leaves no note, and the undo below can only concern the
  // deletion.
  history.SetEnable(false);
  o->SetVisible(false);  // hidden before the deletion
  history.SetEnable(true);
  o->SetDelete(true);
  EXPECT_TRUE(o->Delete());
  EXPECT_FALSE(o->Visible());
  // Deleting also hides the object, but only Delete is noted; visibility follows from it on undo
  // and redo.
  EXPECT_EQ(history.Note(history.Count() - 1)->NameValue(), QStringList({o->UniqueName() + ".Delete"}));
  // The object stays in its list and only drops out of ValidCount, which is what lets undo bring
  // it back.
  EXPECT_EQ(doc->Count(), 1);
  EXPECT_EQ(doc->ValidCount(), 0);
  history.Undo();
  EXPECT_FALSE(o->Delete());
  EXPECT_TRUE(o->Visible());  // whatever it was before
  history.Redo();
  EXPECT_TRUE(o->Delete());
  EXPECT_TRUE(history.Enable());
  vexFree(doc);
}

TEST_F(VexObjectExTest, AnUndoneCreationIsFreedWhenTheRedoSideIsDropped) {
  TRecList* doc = Document();
  TRecObject* keeper = vexCreate<TRecObject>(doc);
  // The reference reads as null once the object is freed, so the test can ask about it where a
  // plain pointer would dangle.
  TVexObjectRef created = vexCreate<TRecObject>(doc)->Ref();
  history.Undo();
  ASSERT_NE(created.Get(), nullptr);
  // Undoing a creation only soft-deletes the object, because redo may still need it.
  EXPECT_TRUE(created.Get()->Delete());
  EXPECT_EQ(doc->ValidCount(), 1);
  keeper->SetSize(3);  // a new change drops the undone note
  EXPECT_EQ(created.Get(), nullptr);
  EXPECT_EQ(doc->Count(), 1);
  EXPECT_FALSE(history.RedoEnable());
  vexFree(doc);
}

TEST_F(VexObjectExTest, ADeletionIsFreedWhenItLeavesTheJournalForGood) {
  TRecList* doc = Document();
  // With room for two notes, the journal holds gone's Create and Delete. Creating other pushes out
  // that Create, but gone stays, as its deletion can still be undone. Writing Size pushes out the
  // Delete, and then nothing can bring the object back.
  history.SetDepth(2);
  TVexObjectRef gone = vexCreate<TRecObject>(doc)->Ref();
  static_cast<TRecObject*>(gone.Get())->SetDelete(true);
  TRecObject* other = vexCreate<TRecObject>(doc);
  EXPECT_NE(gone.Get(), nullptr);
  other->SetSize(1);  // the deletion's note is the oldest now and leaves
  EXPECT_EQ(gone.Get(), nullptr);
  EXPECT_EQ(doc->Count(), 1);
  vexFree(doc);
}

TEST_F(VexObjectExTest, CreatedAndDeletedInOneStepStaysGoneAfterUndo) {
  TRecList* doc = Document();
  TRecObject* anchor = vexCreate<TRecObject>(doc);
  // Force on one object gathers the changes of others in the same journal, so o's creation and
  // deletion fall into one note.
  anchor->SetForce(true);
  TRecObject* o = vexCreate<TRecObject>(doc);
  o->SetDelete(true);
  anchor->SetForce(false);
  history.Undo();
  // Undoing the Delete alone would show the object again, but undoing its creation in the same
  // step has to win, because before that step it did not exist.
  EXPECT_TRUE(o->Delete());
  history.Redo();
  EXPECT_TRUE(o->Delete());
  vexFree(doc);
}

TEST_F(VexObjectExTest, AssignCopiesTheFlagsButAPageKeepsItsVisibility) {
  TRecObject* from = vexCreate<TRecObject>(nullptr);
  from->SetVisible(false);
  from->SetEnable(false);
  TRecObject* to = vexCreate<TRecObject>(nullptr);
  to->Assign(from);
  EXPECT_FALSE(to->Visible());
  EXPECT_FALSE(to->Enable());
  TFakePage* page = vexCreate<TFakePage>(nullptr);
  page->SetDelete(true);
  page->SetEnable(false);
  TFakePage* target = vexCreate<TFakePage>(nullptr);
  target->Assign(page);
  EXPECT_TRUE(target->Delete());
  EXPECT_FALSE(target->Enable());
  // The target takes over Delete and Enable but is not hidden by them, unlike an object deleted
  // through SetDelete.
  EXPECT_TRUE(target->Visible());
  // The list's type is spelled out because the pointers are of two classes, from which no common
  // element type would be deduced.
  for (TVexObject* o : std::initializer_list<TVexObject*>{from, to, page, target}) vexFree(o);
}

TEST_F(VexObjectExTest, CacheBracketsCount) {
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  // The brackets are counted even with a null first argument and an empty rectangle.
  o->BeginCache(nullptr, TRect());
  o->BeginCache(nullptr, TRect());
  EXPECT_EQ(o->CacheRef(), 2);
  o->EndCache();
  EXPECT_EQ(o->CacheRef(), 1);
  // One bracket is still open here: freeing does not need the count to be back at 0.
  vexFree(o);
}

}  // namespace
