// The engine object root: names, owners, hook sequences, z-order, the plain list, the registry.
#include "tests/vexengine/VexTestClasses.h"

#include <gtest/gtest.h>

using namespace vextest;

namespace {

// Exercises the root of the engine's objects through recording classes whose hooks write
// "Tag:Hook" lines to the Log() the tests read. Objects come from vexCreate with an owner and go
// through vexFree; an owner that is a list takes the new object in at its end and frees what it
// still holds when it is freed itself. NextFaults() makes a hook throw in the object created next,
// so it has to be set before that vexCreate. Tests that compare a whole log clear it first, since
// creating the helpers writes to it too.
class VexObjectTest : public VexFixture {};

// Makes n items in a list; each item's Tag is its position.
std::vector<TRecObject*> Fill(TVexObjectList* list, int n) {
  std::vector<TRecObject*> out;
  for (int i = 0; i < n; ++i) {
    // The list passed as owner takes the item in by itself, so no Add follows, and items[i] starts
    // at index i.
    out.push_back(vexCreate<TRecObject>(list));
    // The tag is set after creation, so the creation hooks still log under the default "obj".
    out.back()->Tag = QString::number(i);
  }
  return out;
}

TEST_F(VexObjectTest, NamesCountAcrossClasses) {
  TVexObject* a = vexCreate<TVexObject>(nullptr);
  TVexObjectList* b = vexCreate<TVexObjectList>(nullptr);
  TRecObject* c = vexCreate<TRecObject>(b);
  // One counter serves every class, so the numbers run 1, 2, 3 in creation order whatever the
  // class. The exact values need a counter that starts fresh for this test.
  EXPECT_EQ(a->UniqueName(), "TVexObject_1");
  EXPECT_EQ(b->UniqueName(), "TVexObjectList_2");
  EXPECT_EQ(c->UniqueName(), "TRecObject_3");
  EXPECT_EQ(c->ClassName(), "TRecObject");
  vexFree(a);
  vexFree(b);  // frees c with it
  // Never reused: the counter keeps growing.
  TVexObject* d = vexCreate<TVexObject>(nullptr);
  // Three numbers were handed out and all three objects are gone; a counter based on live objects
  // would give 1 here.
  EXPECT_EQ(d->UniqueName(), "TVexObject_4");
  vexFree(d);
}

TEST_F(VexObjectTest, ListOwnerAddsAndRemoves) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  // A plain object can own others but has no list, so what it owns gets no index.
  TVexObject* plainOwner = vexCreate<TVexObject>(nullptr);
  auto items = Fill(list, 2);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Item(1), items[1]);
  EXPECT_EQ(items[1]->Index(), 1);
  TRecObject* outside = vexCreate<TRecObject>(plainOwner);
  EXPECT_EQ(outside->Owner(), plainOwner);
  // -1 is the index of an object that lies in no list.
  EXPECT_EQ(outside->Index(), -1);
  EXPECT_EQ(list->Count(), 2);
  vexFree(items[0]);
  EXPECT_EQ(list->Count(), 1);
  // Freeing an item takes it out of its list and closes the hole, so the second item slides from
  // index 1 to 0.
  EXPECT_EQ(items[1]->Index(), 0);
  // Writing the owner moves nothing.
  outside->SetOwner(list);
  EXPECT_EQ(list->Count(), 1);
  // The real owner goes back before the free, so the detach step meets the owner the object was
  // created under.
  outside->SetOwner(plainOwner);
  vexFree(outside);
  vexFree(plainOwner);
  vexFree(list);
}

TEST_F(VexObjectTest, HookSequences) {
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  // The owner is attached before Construct runs, and an update pass closes the creation once
  // AfterCreate is done.
  EXPECT_EQ(Log(), QStringList({"obj:AttachOwner", "obj:Construct", "obj:AfterCreate", "obj:BeforeUpdate",
                                "obj:DoUpdate2", "obj:AfterUpdate"}));
  Log().clear();
  TRecObject* p = vexCreate<TRecObject>(nullptr);
  // A tag of its own would make any hook called on the source stand out as "p:..." in the log.
  p->Tag = "p";
  Log().clear();
  o->Assign(p);
  // Only the receiving object runs hooks. The update trio comes after AfterAssign, so the update
  // sees the copied data.
  EXPECT_EQ(Log(), QStringList({"obj:BeforeAssign", "obj:AssignData", "obj:AfterAssign", "obj:BeforeUpdate",
                                "obj:DoUpdate2", "obj:AfterUpdate"}));
  Log().clear();
  vexFree(o);
  // The owner is let go last, after Destruct, so the owner link still exists while the object
  // tears itself down.
  EXPECT_EQ(Log(), QStringList({"obj:BeforeDestroy", "obj:Destruct", "obj:DetachOwner"}));
  vexFree(p);
}

TEST_F(VexObjectTest, FailingConstructStillFinishesAndLeavesNoTrace) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  NextFaults().Construct = true;
  // The exception leaves the caller without a pointer, so the engine has to destroy the half-made
  // object itself.
  EXPECT_THROW(vexCreate<TRecObject>(list), std::runtime_error);
  // The throw does not cut the creation short: all six creation hooks run, then the three destroy
  // hooks, and only then does the exception reach the caller.
  EXPECT_EQ(Log(),
            QStringList({"obj:AttachOwner", "obj:Construct", "obj:AfterCreate", "obj:BeforeUpdate", "obj:DoUpdate2",
                         "obj:AfterUpdate", "obj:BeforeDestroy", "obj:Destruct", "obj:DetachOwner"}));
  // AttachOwner had already put the object into the list before Construct threw; without the
  // closing DetachOwner the count would stay 1.
  EXPECT_EQ(list->Count(), 0);
  vexFree(list);
}

TEST_F(VexObjectTest, FailingDestructStillDetaches) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  // The fault is set before the object is made and stays with it until its Destruct runs.
  NextFaults().Destruct = true;
  TRecObject* o = vexCreate<TRecObject>(list);
  Log().clear();
  EXPECT_THROW(vexFree(o), std::runtime_error);
  EXPECT_EQ(Log(), QStringList({"obj:BeforeDestroy", "obj:Destruct", "obj:DetachOwner"}));
  // The detach has to happen in spite of the throw, or the vexFree of the list below would reach
  // an object already torn down.
  EXPECT_EQ(list->Count(), 0);
  vexFree(list);
}

TEST_F(VexObjectTest, FailingAssignDataStillRunsAfterAssignAndKeepsWhatWasCopied) {
  TRecObject* from = vexCreate<TRecObject>(nullptr);
  from->SetSize(7);
  from->SetPos({1, 2});
  // Set after `from` exists, so that the fault lands on `to`, the object whose AssignData runs.
  NextFaults().AssignData = true;
  TRecObject* to = vexCreate<TRecObject>(nullptr);
  Log().clear();
  EXPECT_THROW(to->Assign(from), std::runtime_error);
  EXPECT_TRUE(Log().contains("obj:AfterAssign"));
  EXPECT_EQ(to->Size(), 7);
  // AssignData throws between its two copies: the size of 7 has arrived, the position still has
  // its default. Nothing is rolled back.
  EXPECT_EQ(to->Pos(), TFloatPoint());
  // The update bracket is closed even on the throwing path; a count left above 0 would mean it is
  // still open.
  EXPECT_EQ(to->UpdateCount(), 0);
  vexFree(from);
  vexFree(to);
}

// Items with the given deleted flags; the moved item is the one at `from`.
struct ZCase {
  const char* name;
  // One flag per item, index 0 being the bottom; the length also sets how many items the list
  // gets.
  std::vector<bool> deleted;
  int from;
  enum Op { Up, Down, Front, Back } op;
  // The index of the moved item afterwards, equal to `from` where the move must do nothing.
  int expected;
};

// Up and Down are not mirror images. Up takes the place of the nearest live item above: from 0
// with item 1 deleted it lands on 2. Down goes to the place of the lowest live item: from 3 it
// lands on 0, or on 1 when item 0 is deleted.
TEST_F(VexObjectTest, ZOrderMoves) {
  const ZCase cases[] = {
      {"down over live items goes to the bottom", {false, false, false, false}, 3, ZCase::Down, 0},
      {"down skips a deleted bottom", {true, false, false, false}, 3, ZCase::Down, 1},
      {"down at the bottom does nothing", {false, false, false}, 0, ZCase::Down, 0},
      {"down over deleted items only does nothing", {true, true, false}, 2, ZCase::Down, 2},
      {"up takes the first live item above", {false, true, false, false}, 0, ZCase::Up, 2},
      {"up at the front does nothing", {false, false, false}, 2, ZCase::Up, 2},
      {"up under deleted items only does nothing", {false, false, true, true}, 1, ZCase::Up, 1},
      {"front", {false, false, false}, 0, ZCase::Front, 2},
      {"back", {false, false, false}, 2, ZCase::Back, 0},
  };
  for (const ZCase& c : cases) {
    SCOPED_TRACE(c.name);
    TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
    auto items = Fill(list, int(c.deleted.size()));
    // The flags go on once the list is full. Deleted items keep their places and still count in
    // the indices.
    for (size_t i = 0; i < items.size(); ++i) items[i]->SetDelete(c.deleted[i]);
    TRecObject* moved = items[size_t(c.from)];
    switch (c.op) {
      case ZCase::Up:
        moved->ToUp();
        break;
      case ZCase::Down:
        moved->ToDown();
        break;
      case ZCase::Front:
        moved->ToFront();
        break;
      case ZCase::Back:
        moved->ToBack();
        break;
    }
    EXPECT_EQ(moved->Index(), c.expected);
    // A move may neither drop nor double an item, and deleted ones stay in the count.
    EXPECT_EQ(list->Count(), int(c.deleted.size()));
    vexFree(list);
  }
}

TEST_F(VexObjectTest, FrontAndBackTellWhetherSomethingLiveLiesThere) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  auto items = Fill(list, 3);
  // IsFront answers whether a live item lies in front of this one, not whether this one is
  // frontmost: the bottom item of three says true, the top one false. IsBack does the same
  // downwards.
  EXPECT_TRUE(items[0]->IsFront());
  EXPECT_FALSE(items[0]->IsBack());
  EXPECT_FALSE(items[2]->IsFront());
  EXPECT_TRUE(items[2]->IsBack());
  items[2]->SetDelete(true);
  // Item 2 is still in the list but deleted, so nothing live is left in front of item 1.
  EXPECT_FALSE(items[1]->IsFront());
  items[0]->SetDelete(true);
  EXPECT_FALSE(items[1]->IsBack());
  EXPECT_EQ(list->ValidCount(), 1);
  TRecObject* loose = vexCreate<TRecObject>(nullptr);
  EXPECT_FALSE(loose->IsFront());
  EXPECT_FALSE(loose->IsBack());
  loose->ToFront();
  loose->SetIndex(5);  // no list: nothing happens
  EXPECT_EQ(loose->Index(), -1);
  vexFree(loose);
  vexFree(list);
}

TEST_F(VexObjectTest, IndexOutOfRangeThrowsAndKeepsTheOrder) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  auto items = Fill(list, 3);
  // Valid positions run from 0 to Count() - 1. With three items, 3 is already out of range and
  // does not mean "append".
  EXPECT_THROW(items[0]->SetIndex(3), VexListIndexError);
  EXPECT_THROW(items[0]->SetIndex(-1), VexListIndexError);
  EXPECT_THROW(list->Item(3), VexListIndexError);
  EXPECT_EQ(list->Items(), (std::vector<TVexObject*>{items[0], items[1], items[2]}));
  items[0]->SetIndex(2);
  // SetIndex takes the item out and puts it in at the new place, so those between shift by one:
  // 0,1,2 becomes 1,2,0, and the next call makes it 1,0,2.
  EXPECT_EQ(list->Items(), (std::vector<TVexObject*>{items[1], items[2], items[0]}));
  items[0]->SetIndex(1);
  EXPECT_EQ(list->Items(), (std::vector<TVexObject*>{items[1], items[0], items[2]}));
  vexFree(list);
}

TEST_F(VexObjectTest, ClearWithoutFreeKeepsItemsAliveWithTheirOwner) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  auto items = Fill(list, 3);
  // The reference does not keep the object alive; it turns to nil when the object is freed, which
  // tells "dropped from the list" from "freed".
  TVexObjectRef ref = items[1]->Ref();
  list->Clear(false);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_EQ(ref.Get(), items[1]);
  EXPECT_EQ(items[1]->Owner(), list);
  for (TRecObject* o : items) {
    // The items still name the list as owner though it no longer holds them, so the link is cut
    // before each one is freed.
    o->SetOwner(nullptr);
    vexFree(o);
  }
  EXPECT_EQ(ref.Get(), nullptr);
  vexFree(list);
}

TEST_F(VexObjectTest, ClearWithFreeFreesOwnedAndBorrowedItemsOnce) {
  TVexObjectList* page = vexCreate<TVexObjectList>(nullptr);
  TVexObjectList* selection = vexCreate<TVexObjectList>(nullptr);
  auto items = Fill(page, 3);
  // Add only lists the item here; it stays owned by the page and keeps its place there.
  selection->Add(items[0]);
  selection->Add(items[2]);
  selection->Add(items[0]);  // listed twice
  TRecObject* own = vexCreate<TRecObject>(selection);
  own->Tag = "own";
  Log().clear();
  selection->Clear(true);
  EXPECT_EQ(selection->Count(), 0);
  EXPECT_EQ(page->Count(), 1);  // the borrowed items left their own list too
  EXPECT_EQ(page->Item(0), items[1]);
  // The selection had four entries, but the doubled item is destructed once: items 0 and 2 and
  // "own" make three.
  EXPECT_EQ(Log().filter(":Destruct").size(), 3);
  // Last first.
  EXPECT_EQ(Log().first(), "own:BeforeDestroy");
  vexFree(selection);
  vexFree(page);
}

TEST_F(VexObjectTest, FindIsTakesTheFirstOfTheClassOrBelow) {
  TVexObjectList* list = vexCreate<TVexObjectList>(nullptr);
  TVexObject* plain = vexCreate<TVexObject>(list);
  TRecChild* child = vexCreate<TRecChild>(list);
  TRecObject* rec = vexCreate<TRecObject>(list);
  EXPECT_EQ(list->FindIs(TVexObject::StaticClass()), plain);
  // The child comes earlier in the list and descends from TRecObject, so it is found before the
  // exact match. List order decides, not closeness of class.
  EXPECT_EQ(list->FindIs(TRecObject::StaticClass()), child);
  EXPECT_EQ(list->FindIs(TRecChild::StaticClass()), child);
  EXPECT_EQ(list->FindIs(TFakePage::StaticClass()), nullptr);
  EXPECT_TRUE(rec->Is<TVexObject5>());
  EXPECT_FALSE(rec->Is<TRecChild>());
  vexFree(list);
}

TEST_F(VexObjectTest, SortOrdersASelectionByItsOwnZOrderFrontFirst) {
  TVexObjectList* pageA = vexCreate<TVexObjectList>(nullptr);
  TVexObjectList* pageB = vexCreate<TVexObjectList>(nullptr);
  auto a = Fill(pageA, 8);
  auto b = Fill(pageB, 6);
  TVexObjectList* selection = vexCreate<TVexObjectList>(nullptr);
  for (TVexObject* o : {a[2], a[7], a[4]}) selection->Add(o);
  selection->Sort();
  // Highest index first, so the frontmost item leads; the order of adding, 2, 7, 4, plays no part.
  EXPECT_EQ(selection->Items(), (std::vector<TVexObject*>{a[7], a[4], a[2]}));
  // Over two lists: equal indices keep their order, nil goes last.
  selection->Clear(false);
  // The cast gives every element of the braced list the same type; a bare nullptr would keep the
  // compiler from deducing one.
  for (TVexObject* o : {b[1], a[1], static_cast<TRecObject*>(nullptr), a[5], b[3]}) selection->Add(o);
  selection->Sort();
  EXPECT_EQ(selection->Items(), (std::vector<TVexObject*>{a[5], b[3], b[1], a[1], nullptr}));
  // The pages own these items. Emptying without freeing leaves nothing in the selection for its
  // vexFree to destroy before the pages do.
  selection->Clear(false);
  vexFree(selection);
  vexFree(pageA);
  vexFree(pageB);
}

TEST_F(VexObjectTest, AssignOfAListCopiesIntoNewObjects) {
  TVexObjectList* from = vexCreate<TVexObjectList>(nullptr);
  TRecObject* x = vexCreate<TRecObject>(from);
  x->SetSize(5);
  TRecChild* y = vexCreate<TRecChild>(from);
  y->SetSize(6);
  TVexObjectList* to = vexCreate<TVexObjectList>(nullptr);
  // Assign has to free what the target held before; this reference shows whether it did.
  TVexObjectRef old = vexCreate<TRecObject>(to)->Ref();
  to->Assign(from);
  EXPECT_EQ(old.Get(), nullptr);
  ASSERT_EQ(to->Count(), 2);
  // Each copy is made with the class of its source item, so a mixed list keeps its mix.
  EXPECT_EQ(to->Item(0)->ClassName(), "TRecObject");
  EXPECT_EQ(to->Item(1)->ClassName(), "TRecChild");
  EXPECT_NE(to->Item(0)->UniqueName(), x->UniqueName());
  EXPECT_EQ(static_cast<TRecObject*>(to->Item(1))->Size(), 6);
  EXPECT_EQ(to->Item(1)->Owner(), to);
  // A target limits the deep copy to its own class levels: the items are made, their data is not.
  TRecList* listOnly = vexCreate<TRecList>(nullptr);
  to->Assign(from, listOnly);
  ASSERT_EQ(to->Count(), 2);
  // The item is new and of the right class, but its size is the default 0 and not the 6 of its
  // source.
  EXPECT_EQ(static_cast<TRecObject*>(to->Item(1))->Size(), 0);
  // A target outside the list level copies nothing at all.
  TFakePage* page = vexCreate<TFakePage>(nullptr);
  TVexObject* before = to->Item(0);
  to->Assign(from, page);
  // The same pointer means that the old items were not even cleared.
  EXPECT_EQ(to->Item(0), before);
  vexFree(listOnly);
  vexFree(page);
  vexFree(from);
  vexFree(to);
}

TEST_F(VexObjectTest, RegistryFindsTheFirstExactName) {
  static const TVexClass other{QStringLiteral("TRecObject"), &TVexObject::StaticClass(), nullptr};
  EXPECT_EQ(FindEngineClass("TRecObject"), nullptr);
  RegisterEngineClass(TRecObject::StaticClass());
  RegisterEngineClass(other);
  RegisterEngineClass(TRecObject::StaticClass());
  // Lookups hand out the address of the registered class object, which is why `other` is static.
  // Of two entries with the same name the earlier one wins.
  EXPECT_EQ(FindEngineClass("TRecObject"), &TRecObject::StaticClass());
  EXPECT_EQ(FindEngineClass("trecobject"), nullptr);
  vex::object::registerClasses();
  vex::objectex::registerClasses();
  vex::history::registerClasses();
  for (const char* name : {"TVexObject", "TVexObjectList", "TVexObject2", "TVexObject3", "TVexObjectList2",
                           "TVexHistoryNote", "TVexHistory"})
    EXPECT_NE(FindEngineClass(name), nullptr) << name;
  // These levels exist as base classes but are not registered, so they cannot be reached by name.
  for (const char* name : {"TVexObject4", "TVexObject5", "TVexObject6"}) EXPECT_EQ(FindEngineClass(name), nullptr);
  // A class made from its reference is a full engine object.
  TVexObject* made = FindEngineClass("TVexObjectList2")->Create(nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->ClassName(), "TVexObjectList2");
  vexFree(made);
  // Being registered does not mean that a class can be made by name: callers of Create have to
  // expect null.
  EXPECT_EQ(FindEngineClass("TVexHistory")->Create(nullptr), nullptr);
}

}  // namespace
