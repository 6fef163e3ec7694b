// The engine's XML: attribute encodings, documents kept byte for byte, bounded nesting, and
// the persistence of objects and lists through it.
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "tests/support/TestEnv.h"
#include "tests/vexengine/VexTestClasses.h"
#include "vexengine/VexPacked.h"
#include "vexengine/VexXml.h"

using namespace vextest;

namespace {

// Adds nothing to the shared fixture; it only gives these tests their own suite name.
class VexXmlTest : public VexFixture {};

// Each row writes into a root element, its attributes are compared as stored, and its check then
// runs on a second document parsed from the saved bytes.
TEST_F(VexXmlTest, AttributeEncodingsBothWays) {
  struct Row {
    const char* name;
    std::function<void(TVexXmlNote&)> write;
    // Compared as a list, so the order of writing counts, and an attribute that should have been
    // left out fails the row.
    QStringList attributes;  // "name=value" as stored
    // Where a value is stored, it is read with a different default, so falling back to the default
    // would be noticed.
    std::function<void(const TVexXmlNote&)> check;
  };
  // The single 0.1f is stored as 0.100000001490116, its value widened to double and written with
  // 15 significant digits, which reads back as the same single. Colours are compared with their
  // alpha: $00000000 is stored when the default is opaque black.
  const Row rows[] = {
      {"string",
       [](TVexXmlNote& n) { n.SetProperty("S", QString("a\nb \"c\""), QString()); },
       {"S=a\nb \"c\""},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("S", QString("d")), "a\nb \"c\""); }},
      {"string at its default",
       [](TVexXmlNote& n) { n.SetProperty("S", QString("x"), QString("x")); },
       {},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("S", QString("d")), "d"); }},
      {"booleans",
       [](TVexXmlNote& n) {
         // True is written as -1 and false as 0. D equals its default and leaves no attribute.
         n.SetProperty("T", true, false);
         n.SetProperty("F", false, true);
         n.SetProperty("D", true, true);
       },
       {"T=-1", "F=0"},
       [](const TVexXmlNote& n) {
         EXPECT_TRUE(n.GetProperty("T", false));
         EXPECT_FALSE(n.GetProperty("F", true));
         EXPECT_TRUE(n.GetProperty("D", true));
       }},
      {"integers",
       [](TVexXmlNote& n) { n.SetProperty("I", -42, 0); },
       {"I=-42"},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("I", 7), -42); }},
      {"colour differing in alpha only",
       [](TVexXmlNote& n) { n.SetProperty("C", TColor32(0x00000000), TColor32(0xFF000000)); },
       {"C=$00000000"},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("C", TColor32(0xFF000000)), TColor32(0)); }},
      {"opaque black",
       [](TVexXmlNote& n) { n.SetProperty("C", TColor32(0xFF000000), TColor32(0)); },
       {"C=$FF000000"},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("C", TColor32(0)), TColor32(0xFF000000)); }},
      {"single from its widened value",
       [](TVexXmlNote& n) { n.SetProperty("F", 0.1f, 0.0f); },
       {"F=0.100000001490116"},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("F", 0.0f), 0.1f); }},
      {"single at its default and NaN",
       [](TVexXmlNote& n) {
         n.SetProperty("F", 1.5f, 1.5f);
         // NaN differs from every number, so a plain comparison with the default would store it.
         // It has to be left out all the same.
         n.SetProperty("N", std::nanf(""), 0.0f);
       },
       {},
       [](const TVexXmlNote& n) { EXPECT_EQ(n.GetProperty("F", 2.0f), 2.0f); }},
      {"float rectangle stores changed sides only",
       [](TVexXmlNote& n) {
         n.SetProperty("Location", TFloatRect{0, 0, 100, 50}, TFloatRect{0, 0, 100, 100});
       },
       {"Location.Y2=50"},
       [](const TVexXmlNote& n) {
         // Reading lays the stored side over the caller's default: 1, 2 and 3 stay, and only the
         // bottom becomes 50.
         EXPECT_EQ(n.GetProperty("Location", TFloatRect{1, 2, 3, 4}), FloatRect(1, 2, 3, 50));
       }},
      {"integer rectangle and points",
       [](TVexXmlNote& n) {
         n.SetProperty("R", TRect(1, 2, 3, 4), TRect(1, 0, 3, 0));
         n.SetProperty("P", TPoint{5, 0}, TPoint{0, 0});
         n.SetProperty("Q", TFloatPoint{0, 2.5f}, TFloatPoint{0, 0});
       },
       {"R.Y1=2", "R.Y2=4", "P.X=5", "Q.Y=2.5"},
       [](const TVexXmlNote& n) {
         EXPECT_EQ(n.GetProperty("R", TRect(1, 0, 3, 0)), TRect(1, 2, 3, 4));
         // Only X was stored, so Y keeps the 9 of the default.
         EXPECT_EQ(n.GetProperty("P", TPoint{0, 9}), (TPoint{5, 9}));
         EXPECT_EQ(n.GetProperty("Q", TFloatPoint{7, 0}), FloatPoint(7, 2.5f));
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TVexXml xml;
    xml.Root()->SetName("E");
    r.write(*xml.Root());
    QStringList stored;
    for (const auto& [k, v] : xml.Root()->Attributes()) stored << k + "=" + v;
    EXPECT_EQ(stored, r.attributes);
    // Through the bytes and back.
    TVexXml back;
    ASSERT_TRUE(back.LoadFromBytes(xml.SaveToBytes()));
    r.check(*back.Root());
  }
}

TEST_F(VexXmlTest, ReadingTexts) {
  struct Row {
    QString text;
    bool asBool;    // default false
    int32_t asInt;  // default 7
    uint32_t asColor;
    float asFloat;  // default 9
  };
  // A number is true unless it is zero, and a decimal comma is accepted. A text that is no whole
  // number, or lies outside 32 bits, leaves the integer at its default. A colour keeps the low 32
  // bits instead: 4294967297 is 2^32 + 1 and gives 1, and -1 gives 0xFFFFFFFF. The $ form is read
  // as a colour only.
  const Row rows[] = {
      {"TRUE", true, 7, 0x11, 9},
      {"true", true, 7, 0x11, 9},
      {"1", true, 1, 1, 1},
      {"-1", true, -1, 0xFFFFFFFF, -1},
      {"yes", false, 7, 0x11, 9},
      {"0,5", true, 7, 0x11, 0.5f},
      {"2.25", true, 7, 0x11, 2.25f},
      {"$FF00FF00", false, 7, 0xFF00FF00, 9},
      {"4294967297", true, 7, 1, 4294967297.0f},
      {"", false, 7, 0x11, 9},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text.toStdString());
    TVexXmlNote n("E");
    n.SetAttribute("V", r.text);
    EXPECT_EQ(n.GetProperty("V", false), r.asBool);
    // The cast selects the integer overload; each of the four reads has a default of its own type.
    EXPECT_EQ(n.GetProperty("V", int32_t(7)), r.asInt);
    EXPECT_EQ(n.GetProperty("V", TColor32(0x11)).argb, r.asColor);
    EXPECT_EQ(n.GetProperty("V", 9.0f), r.asFloat);
  }
}

TEST_F(VexXmlTest, DocumentsRoundTripByteForByte) {
  // Line breaks and tabs inside an attribute are written as character references, because an XML
  // parser turns raw ones into blanks. In element text they stand as they are, and the blank after
  // 5,6 must survive too.
  const QByteArray doc =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<TVexView Database=\"line one&#10;line two&#13;&#10;tab&#9;end\" Name=\"a &amp; b &lt;c&gt;\">\n"
      "  <TVexPage/>\n"
      "  <TVexLayerCurve Visible=\"0\">\n"
      "    <Points>1,2;3,4\n5,6 </Points>\n"
      "    <Empty/>\n"
      "  </TVexLayerCurve>\n"
      "  <!--a note-->\n"
      "  <Data><![CDATA[x < y]]></Data>\n"
      "</TVexView>\n";
  TVexXml xml;
  ASSERT_TRUE(xml.LoadFromBytes(doc));
  EXPECT_EQ(xml.Root()->Name(), "TVexView");
  EXPECT_EQ(xml.Root()->GetProperty("Database", QString()), "line one\nline two\r\ntab\tend");
  const TVexXmlNote* curve = xml.Root()->FindElement("TVexLayerCurve");
  ASSERT_NE(curve, nullptr);
  EXPECT_EQ(curve->FindElement("Points")->Text(), "1,2;3,4\n5,6 ");
  // TVexPage, TVexLayerCurve and Data. The comment is no element, but the byte comparison below
  // requires it to be kept.
  EXPECT_EQ(xml.Root()->Elements().size(), 3u);
  EXPECT_EQ(xml.SaveToBytes(), doc);
  // A document built in code is written the same way.
  TVexXml made;
  made.Root()->SetName("TVexPage");
  made.Root()->SetProperty("Visible", false, true);
  made.Root()->CreateNote("TVexFill");
  EXPECT_EQ(made.SaveToBytes(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TVexPage Visible=\"0\">\n  <TVexFill/>\n</TVexPage>\n");
}

TEST_F(VexXmlTest, EncodingComesFromTheMarkOrTheProlog) {
  const QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><R A=\"Ж\"/>");
  // The mark FF FE announces little-endian UTF-16, so the loop appends the low byte of each
  // character first: U+0416 becomes 16 04.
  QByteArray utf16("\xFF\xFE", 2);
  for (QChar c : text) {
    utf16.append(char(c.unicode() & 0xFF));
    utf16.append(char(c.unicode() >> 8));
  }
  TVexXml xml;
  ASSERT_TRUE(xml.LoadFromBytes(utf16));
  EXPECT_EQ(xml.Root()->GetProperty("A", QString()), QStringLiteral("Ж"));
  TVexXml latin;
  // No mark here, so the prolog decides. The single byte E9 is a letter in ISO-8859-1 but would be
  // malformed as UTF-8.
  ASSERT_TRUE(latin.LoadFromBytes("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><R A=\"\xE9\"/>"));
  EXPECT_EQ(latin.Root()->GetProperty("A", QString()), QStringLiteral("é"));
}

TEST_F(VexXmlTest, NestingIsBounded) {
  auto nested = [](int depth) {
    QByteArray b;
    for (int i = 0; i < depth; ++i) b += "<a>";
    for (int i = 0; i < depth; ++i) b += "</a>";
    return b;
  };
  TVexXml xml;
  // The bound is inclusive: exactly kMaxDepth levels load, and one more is refused.
  EXPECT_TRUE(xml.LoadFromBytes(nested(TVexXml::kMaxDepth)));
  EXPECT_FALSE(xml.LoadFromBytes(nested(TVexXml::kMaxDepth + 1)));
  // Far beyond the bound the answer must still be a plain false, not an exhausted stack.
  EXPECT_FALSE(xml.LoadFromBytes(nested(100000)));
  // The first call had loaded a root named a; a failed load must not leave that behind.
  EXPECT_TRUE(xml.Root()->Name().isEmpty());
  EXPECT_FALSE(xml.LoadFromBytes("<a><b></a>"));
  EXPECT_FALSE(xml.LoadFromBytes(""));
}

TEST_F(VexXmlTest, ObjectsSaveOnlyWhatDiffersFromTheDefaults) {
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  TVexXml xml;
  ASSERT_TRUE(o->Save(&xml, nullptr));
  EXPECT_EQ(xml.SaveToBytes(), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TRecObject/>\n");
  o->SetVisible(false);
  o->SetEnable(false);
  // Saves into the same document again, so the earlier content has to be replaced and not added
  // to.
  ASSERT_TRUE(o->Save(&xml, nullptr));
  EXPECT_EQ(xml.SaveToBytes(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TRecObject Visible=\"0\" Enable=\"0\"/>\n");
  TRecObject* p = vexCreate<TRecObject>(nullptr);
  ASSERT_TRUE(p->Load(&xml, nullptr));
  EXPECT_FALSE(p->Visible());
  EXPECT_FALSE(p->Enable());
  // An element of another class is refused and nothing is read.
  xml.Root()->SetName("TRecChild");
  TRecObject* q = vexCreate<TRecObject>(nullptr);
  EXPECT_FALSE(q->LoadNote(xml.Root(), nullptr));
  EXPECT_TRUE(q->Visible());
  // A child element is found by the class name.
  TVexXmlNote holder("Holder");
  ASSERT_TRUE(o->SaveNoteChild(&holder, nullptr));
  // The child still holds the right attributes, but under a foreign name it is not found. With its
  // name back it loads.
  holder.Elements()[0]->SetName("Other");
  EXPECT_FALSE(q->LoadNoteChild(&holder, nullptr));
  holder.Elements()[0]->SetName("TRecObject");
  EXPECT_TRUE(q->LoadNoteChild(&holder, nullptr));
  EXPECT_FALSE(q->Visible());
  // Created without an owner, so each has to be freed by hand.
  for (TVexObject* x : std::initializer_list<TVexObject*>{o, p, q}) vexFree(x);
}

TEST_F(VexXmlTest, ListsReadTheirItemsThroughTheRegistry) {
  // The list creates its items from element names, which works only for registered classes.
  RegisterEngineClass(TRecObject::StaticClass());
  RegisterEngineClass(TRecChild::StaticClass());
  vex::history::registerClasses();
  TVexXml xml;
  ASSERT_TRUE(
      xml.LoadFromBytes("<TRecList>\n"
                        "  text between\n"
                        "  <TRecChild Visible=\"0\"/>\n"
                        "  <!-- a comment -->\n"
                        "  <TUnknownThing Visible=\"0\"/>\n"
                        "  <TVexHistory/>\n"
                        "  <TVexObject5/>\n"
                        "  <TRecObject Enable=\"0\"/>\n"
                        "</TRecList>"));
  TRecList* list = vexCreate<TRecList>(nullptr);
  // The reference turns null when its object is freed, which shows that the load removed the
  // previous item and did not just append.
  TVexObjectRef old = vexCreate<TRecObject>(list)->Ref();
  ASSERT_TRUE(list->Load(&xml, nullptr));
  EXPECT_EQ(old.Get(), nullptr);
  // Two of the five elements become items. The text, the comment and the other three elements are
  // skipped without failing the load.
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Item(0)->ClassName(), "TRecChild");
  EXPECT_FALSE(static_cast<TRecObject*>(list->Item(0))->Visible());
  EXPECT_EQ(list->Item(1)->ClassName(), "TRecObject");
  EXPECT_FALSE(static_cast<TRecObject*>(list->Item(1))->Enable());
  // A read item runs one full cycle, after its stored values; one made later runs its own.
  for (int i = 0; i < 2; ++i) {
    const auto* read = static_cast<TRecObject*>(list->Item(i));
    EXPECT_EQ(read->Cycles, 1) << i;
    EXPECT_EQ(read->LastDoUpdateLevel, 2) << i;
    EXPECT_EQ(read->UpdateCount(), 0) << i;
  }
  // A single cycle for an item added afterwards shows that the load left no bracket open on the
  // list.
  const auto* later = vexCreate<TRecObject>(list);
  EXPECT_EQ(later->Cycles, 1);
  EXPECT_EQ(later->UpdateCount(), 0);
  // Loading an empty element still frees the previous items.
  TVexXml empty;
  ASSERT_TRUE(empty.LoadFromBytes("<TRecList/>"));
  ASSERT_TRUE(list->Load(&empty, nullptr));
  EXPECT_EQ(list->Count(), 0);
  vexFree(list);
}

TEST_F(VexXmlTest, SoftDeletedItemsAreNotWritten) {
  TRecList* list = vexCreate<TRecList>(nullptr);
  vexCreate<TRecObject>(list);
  // A marked item stays in the list until it is freed, so the save has to pass over it.
  vexCreate<TRecChild>(list)->SetDelete(true);
  vexCreate<TVexObject>(list);  // not persistent: not written
  TVexXml xml;
  ASSERT_TRUE(list->Save(&xml, nullptr));
  EXPECT_EQ(xml.SaveToBytes(),
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TRecList>\n  <TRecObject/>\n</TRecList>\n");
  vexFree(list);
}

TEST_F(VexXmlTest, FilesAndThePack) {
  // Nothing here creates docs/sub, so the save has to make the folders itself.
  const QString path = testenv::TestDir() + "/docs/sub/page.xml";
  TRecObject* o = vexCreate<TRecObject>(nullptr);
  o->SetVisible(false);
  TVexPacked* pack = vexCreate<TVexPacked>(nullptr);
  ASSERT_TRUE(o->Save(path, pack));
  // Saving the same file twice must not add a second entry to the pack.
  ASSERT_TRUE(o->Save(path, pack));
  ASSERT_EQ(pack->Count(), 1);
  auto* block = static_cast<TVexPackedBlockFile*>(pack->Item(0));
  EXPECT_EQ(block->SrcName(), path);
  // In the pack the file goes by its base name, without the folders it came from.
  EXPECT_EQ(block->DstName(), "page.xml");
  EXPECT_EQ(testenv::ReadFile(path), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TRecObject Visible=\"0\"/>\n");
  TRecObject* p = vexCreate<TRecObject>(nullptr);
  EXPECT_TRUE(p->Load(path));
  EXPECT_FALSE(p->Visible());
  // Set to the opposite of what the broken file holds, so that a load which fails halfway but has
  // already changed the object is noticed.
  p->SetVisible(true);
  EXPECT_FALSE(p->Load(testenv::TestDir() + "/missing.xml"));
  EXPECT_TRUE(p->Visible());
  // The tag is cut off after a complete Visible attribute. The document has to parse as a whole
  // before any value reaches the object.
  testenv::WriteFile("broken.xml", "<TRecObject Visible=\"0\"");
  EXPECT_FALSE(p->Load(testenv::TestDir() + "/broken.xml"));
  EXPECT_TRUE(p->Visible());
  vexFree(o);
  vexFree(p);
  vexFree(pack);
}

}  // namespace
