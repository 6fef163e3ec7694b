// Page and print formats: defaults as stored, clamps, journal names against attribute names,
// the owning view told of a new page size.
#include <gtest/gtest.h>

#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// Checks how page and print formats store, clamp, journal and reread their settings. The tests
// drive a format through its setters or through Load, then compare its getters and the exact text
// that Saved returns. One test also places a format under a view with a history, to see what a
// write tells each of them and what undo brings back.
class VexFormatTest : public VexFixture {
 protected:
  std::string Saved(TVexObject4* o) {
    TVexXml xml;
    o->Save(&xml, nullptr);
    return xml.SaveToBytes().toStdString();
  }
  static constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
};

// A value equal to the stored default leaves no attribute. For a page that default is the empty
// name, not the "Standart" it is created with, so a new page writes Format, and clearing the name
// gives the bare element.
TEST_F(VexFormatTest, NewFormatsStoreAlmostNothing) {
  TVexFormatPrint* print = vexCreate<TVexFormatPrint>(nullptr);
  EXPECT_EQ(Saved(print), std::string(kProlog) + "<TVexFormatPrint/>\n");
  EXPECT_EQ(print->FormatName(), "");
  EXPECT_EQ(print->PaperSize(), FloatPoint(210, 297));
  EXPECT_EQ(print->Margin(), FloatRect(5, 5, 5, 5));
  TVexFormatPage* page = vexCreate<TVexFormatPage>(nullptr);
  EXPECT_EQ(Saved(page), std::string(kProlog) + "<TVexFormatPage Format=\"Standart\"/>\n");
  page->SetFormatName("");
  EXPECT_EQ(Saved(page), std::string(kProlog) + "<TVexFormatPage/>\n");
  vexFree(print);
  vexFree(page);
}

TEST_F(VexFormatTest, WritesClampAndJournalUnderTheirOwnNames) {
  TVexHistory history;
  TFakeView* view = vexCreate<TFakeView>(nullptr);
  view->History = &history;
  TVexFormatPrint* f = vexCreate<TVexFormatPrint>(view);
  history.SetEnable(true);
  f->SetSize({20000, -5});
  EXPECT_EQ(f->Size(), FloatPoint(10000, 0));
  EXPECT_EQ(view->PageSizes, std::vector<TFloatPoint>{FloatPoint(10000, 0)});
  // Equal to the clamped size already held, so no second note is added.
  f->SetSize({10000, 0});
  EXPECT_EQ(history.Count(), 1);
  f->SetGridSize({5000, 5000});
  EXPECT_EQ(f->GridSize(), FloatPoint(1000, 1000));
  f->SetDpi(300);
  f->SetUnits(u_Inch);
  f->SetFormatName("A4");
  f->SetProducerName("Maker");
  f->SetMargin({-1, 2, 3, 20000});
  EXPECT_EQ(f->Margin(), FloatRect(0, 2, 3, 10000));
  const QString n = f->UniqueName();
  QStringList keys;
  // A note is named by the object's unique name, one separator character and the property; mid()
  // cuts off the first two. The journal says FormatName and ProducerName where the XML has Format
  // and Producer.
  for (int i = 0; i < history.Count(); ++i) keys << history.Note(i)->NameValue().first().mid(n.size() + 1);
  EXPECT_EQ(keys, QStringList({"Size", "GridSize", "Dpi", "Units", "FormatName", "ProducerName", "Margin"}));
  EXPECT_EQ(Saved(f), std::string(kProlog) +
                          "<TVexFormatPrint Units=\"3\" Dpi=\"300\" Format=\"A4\" Size.X=\"10000\" Size.Y=\"0\" "
                          "Producer=\"Maker\" GridSize.X=\"1000\" GridSize.Y=\"1000\" Margin.X1=\"0\" Margin.Y1=\"2\" "
                          "Margin.X2=\"3\" Margin.Y2=\"10000\"/>\n");
  for (int i = 0; i < 7; ++i) history.Undo();
  EXPECT_EQ(f->Dpi(), 96);
  EXPECT_EQ(f->Units(), u_Px);
  EXPECT_EQ(f->Size(), FloatPoint(800, 600));
  EXPECT_EQ(f->FormatName(), "");
  EXPECT_EQ(f->Margin(), FloatRect(5, 5, 5, 5));
  // Undo does not tell the view.
  EXPECT_EQ(view->PageSizes.size(), 1u);
  history.SetEnable(false);
  vexFree(f);
  vexFree(view);
}

// Loading keeps what the setters would cut: 20000 stays although SetSize stops at 10000, and 5000
// although SetGridSize stops at 1000. A missing Size.Y keeps the default 600, and the comma in
// 72,5 is read as a decimal point.
TEST_F(VexFormatTest, ReadingStoresWithoutClampOrJournal) {
  TVexXml xml;
  ASSERT_TRUE(
      xml.LoadFromBytes("<TVexFormatPrint Units=\"9\" Dpi=\"72,5\" Size.X=\"20000\" Format=\"Letter\" "
                        "GridSize.X=\"5000\" Model=\"M\"/>"));
  TVexFormatPrint* f = vexCreate<TVexFormatPrint>(nullptr);
  ASSERT_TRUE(f->Load(&xml, nullptr));
  EXPECT_EQ(f->Units(), u_Px);  // outside the enumeration
  EXPECT_EQ(f->Dpi(), 72.5f);
  EXPECT_EQ(f->Size(), FloatPoint(20000, 600));
  EXPECT_EQ(f->GridSize(), FloatPoint(5000, 0));
  EXPECT_EQ(f->FormatName(), "Letter");
  EXPECT_EQ(f->ModelName(), "M");
  TVexFormatPrint* copy = vexCreate<TVexFormatPrint>(nullptr);
  copy->Assign(f);
  EXPECT_EQ(Saved(copy), Saved(f));
  vexFree(f);
  vexFree(copy);
}

}  // namespace
