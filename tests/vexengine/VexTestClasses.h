#pragma once
// Recording engine classes for the engine tests: they log their hooks and update cycles into
// one shared log and carry journalled properties of each value form.

#include <QString>
#include <QStringList>

#include <functional>

#include "vexengine/VexFormat.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexObjectEx.h"

namespace vextest {

// The shared hook log; each entry is "<UniqueName or tag>:<hook>".
QStringList& Log();

// Which hook of the next recording object should throw.
struct Faults {
  bool Construct = false;
  bool Destruct = false;
  bool AssignData = false;
  bool DoUpdate = false;
};
Faults& NextFaults();

// A TVexObject5 that logs every hook under a short tag and has journalled properties of the
// integer, float-point and float-rectangle forms.
class TRecObject : public TVexObject6 {
  VEX_CLASS(TRecObject)
 public:
  QString Tag = QStringLiteral("obj");
  int Size() const { return mSize; }
  void SetSize(int value);
  TFloatPoint Pos() const { return mPos; }
  void SetPos(TFloatPoint value);
  TFloatRect Box() const { return mBox; }
  void SetBox(const TFloatRect& value);
  int LastDoUpdateLevel = -1;
  int Cycles = 0;
  std::function<void(TRecObject*)> OnDoUpdate;
  bool ThrowInApplyHistory = false;

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;

 protected:
  TRecObject() = default;
  void AttachOwner() override;
  void Construct() override;
  void AfterCreate() override;
  void BeforeDestroy() override;
  void Destruct() override;
  void DetachOwner() override;
  void BeforeAssign(const TVexObject* From, const TVexObject* Target) override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterAssign(const TVexObject* From, const TVexObject* Target) override;
  void BeforeUpdate() override;
  void DoUpdate() override;
  void AfterUpdate() override;

 private:
  Faults mFaults;
  int mSize = 0;
  TFloatPoint mPos;
  TFloatRect mBox;
};

// A second class level below TRecObject, for class tests and copies.
class TRecChild : public TRecObject {
  VEX_CLASS(TRecChild)
 protected:
  TRecChild() = default;
};

// A list that logs its cycles.
class TRecList : public TVexObjectList2 {
  VEX_CLASS(TRecList)
 public:
  QString Tag = QStringLiteral("list");
  int Cycles = 0;

 protected:
  TRecList() = default;
  void DoUpdate() override;
};

// A fake page: a TVexObject5 that answers isPage.
class TFakePage : public TVexObject5 {
  VEX_CLASS(TFakePage)
 public:
  bool isPage() const override { return true; }

 protected:
  TFakePage() = default;
};

// A fake document view: the graphic at the top of a document, answering the print mode, units,
// dots per inch, design scale and viewport from its own fields, and taking page sizes.
class TFakeView : public TVexGraphic, public IVexPageSizeSink {
  VEX_CLASS(TFakeView)
 public:
  bool Printing = false;
  TVexUnits ViewUnits = u_Mm;
  float ViewDpi = 300;
  float Design = 2;
  TFloatPoint Shift{10, 20};
  TFloatPoint Scale{2, 4};
  std::vector<TFloatPoint> PageSizes;
  void PageSizeChanged(TFloatPoint Size) override { PageSizes.push_back(Size); }

 protected:
  TFakeView() = default;
  void AttachOwner() override;
};

}  // namespace vextest

#include <gtest/gtest.h>

namespace vextest {
// Every engine test starts from a fresh counter, registry and log.
class VexFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vexGlobals().resetForTests();
    Log().clear();
    NextFaults() = Faults();
  }
};

// A document: a list bound to a journal that is on, as a document's lists are.
class VexJournalFixture : public VexFixture {
 protected:
  TRecList* Document() {
    TRecList* doc = vexCreate<TRecList>(nullptr);
    doc->History = &history;
    history.SetEnable(true);
    return doc;
  }
  TVexHistory history;
};
}  // namespace vextest
