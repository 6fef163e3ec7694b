/*
 * Tests TFieldTable, a list of field descriptions that drives saving, loading, copying and
 * comparing of an object. Save writes one child element per field in the order of declaration, and
 * Load reads them back in that same order, taking the field's default where a child is missing.
 * TThing brings together plain members, a property behind a setter, fields of a base type, a field
 * left out of copying and one that is only written. The later tests cover a context passed from
 * field to field during one load, and fields that are handed their child element directly.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "foundation/FieldTable.h"
#include "foundation/ProjectFile.h"

namespace {

struct TBase {
  bool Visible = true;
};

class TThing : public TBase {
 public:
  // The initial values of Count, Name and Scale differ from the defaults in the table (0 against
  // 7, for instance), so a default that was loaded can be told from a member never touched.
  int32_t Count = 0;
  QString Name;
  double Scale = 1;
  TColor32 Colour{0};
  int32_t Place = 0;  // saved, not copied
  int32_t Angle() const { return FAngle; }
  // Keeps the angle below a full turn, so 370 becomes 10. The table has to go through this setter,
  // as writing FAngle directly would skip the reduction.
  void SetAngle(int32_t v) { FAngle = v % 360; }

  static const TFieldTable<TThing>& Fields() {
    // Built once, on the first call, and shared by all later ones. NotCopied applies to the field
    // declared just before it, here Place. Kind has a writer but a null reader, so it appears in
    // the saved element and loading leaves the object alone.
    static const TFieldTable<TThing> table =
        TFieldTable<TThing>()
            .Include(TFieldTable<TBase>().Field("Visible", &TBase::Visible, true))
            .Field("Count", &TThing::Count, int32_t(7), fields::Int32In(0, 100))
            .Field("Name", &TThing::Name, QStringLiteral("none"))
            .Field("Scale", &TThing::Scale, 0.5)
            .Field("Colour", &TThing::Colour, TColor32(0xFF000000))
            .Property("Angle", &TThing::Angle, &TThing::SetAngle, int32_t(0))
            .Field("Place", &TThing::Place, int32_t(0))
            .NotCopied()
            .Computed(
                "Kind",
                [](const TThing&, TProjectFile& pf, TElementDocXML* e, const QString& tag, const TNoFieldContext&) {
                  pf.WriteInteger(e, tag, 3);
                },
                nullptr);
    return table;
  }

 private:
  int32_t FAngle = 0;
};

// Gives the direct children as "name=text" in document order, so that one comparison checks tags,
// values and order together.
QStringList ChildTexts(const TElementDocXML* e) {
  QStringList out;
  for (const auto& c : e->Elements()) out << c->Name() + u'=' + c->Text();
  return out;
}

// A context read by one field and used by a later one.
struct TCanvas {
  // With a width of 1, a context not yet filled leaves fractions unscaled and never divides by
  // zero.
  double Width = 1;
};
struct TSized {
  double Left = 0;  // a place in pixels, stored as a fraction of the canvas
};

}  // namespace

TEST(FieldTable, SavesEveryFieldInDeclarationOrder) {
  TThing t;
  t.Visible = false;
  t.Count = 42;
  t.Name = QStringLiteral("Имя");
  t.Scale = 0.25;
  // Colours are saved as unsigned decimal numbers: 0x80FF0001 is 2164195329, which would be
  // negative as a signed 32-bit value.
  t.Colour = TColor32(0x80FF0001);
  t.SetAngle(370);
  // Place is left out of copying and comparing only; it is still saved.
  t.Place = -3;
  TProjectFile pf;
  TElementDocXML* e = pf.AddElementXML(QStringLiteral("Thing"), nullptr);
  TThing::Fields().Save(t, pf, e);
  EXPECT_EQ(ChildTexts(e), QStringList({"Visible=0", "Count=42", "Name=Имя", "Scale=0.25", "Colour=2164195329",
                                        "Angle=10", "Place=-3", "Kind=3"}));
  EXPECT_EQ(TThing::Fields().Tags(),
            (std::vector<QString>{"Visible", "Count", "Name", "Scale", "Colour", "Angle", "Place", "Kind"}));
}

TEST(FieldTable, LoadTakesDefaultsAndKeepsReadValuesInTheirRange) {
  TProjectFile pf;
  TElementDocXML* e = pf.AddElementXML(QStringLiteral("Thing"), nullptr);
  // Written as strings so that the values can be ones the typed writers would not normally give:
  // 5000 is held at the upper limit of 100, "inf" is refused in favour of the default 0.5, and -1
  // becomes a colour with all bits set.
  pf.WriteString(e, QStringLiteral("Count"), QStringLiteral("5000"));
  pf.WriteString(e, QStringLiteral("Scale"), QStringLiteral("inf"));
  pf.WriteString(e, QStringLiteral("Colour"), QStringLiteral("-1"));
  pf.WriteString(e, QStringLiteral("angle"), QStringLiteral("725"));  // tags ignore A-Z case
  TThing t;
  // Visible and Name start away from their defaults and have no child in the element, so Load must
  // overwrite them instead of leaving them as they were.
  t.Visible = false;
  t.Name = QStringLiteral("old");
  TThing::Fields().Load(t, pf, e);
  EXPECT_TRUE(t.Visible);
  EXPECT_EQ(t.Count, 100);
  EXPECT_EQ(t.Name, QStringLiteral("none"));
  EXPECT_EQ(t.Scale, 0.5);
  EXPECT_EQ(t.Colour, TColor32(0xFFFFFFFF));
  // The setter reduces 725 by two full turns, 725 - 720 = 5.
  EXPECT_EQ(t.Angle(), 5);  // through the setter
  EXPECT_EQ(t.Place, 0);
}

TEST(FieldTable, SavedThenLoadedIsEqual) {
  TThing a;
  a.Visible = false;
  a.Count = 9;
  a.Name = QStringLiteral("n");
  a.Scale = 0.375;
  a.Colour = TColor32(0x01020304);
  a.SetAngle(90);
  TProjectFile pf;
  TElementDocXML* e = pf.AddElementXML(QStringLiteral("Thing"), nullptr);
  TThing::Fields().Save(a, pf, e);
  TThing b;
  // Shows that the objects differ before the load, so the equality after it can't come from b's
  // initial values.
  EXPECT_FALSE(TThing::Fields().Equal(a, b));
  TThing::Fields().Load(b, pf, e);
  EXPECT_TRUE(TThing::Fields().Equal(a, b));
}

TEST(FieldTable, CopyAndEqualLeaveOutTheFieldsNotCopied) {
  TThing a, b;
  a.Visible = false;
  a.Count = 3;
  a.Name = QStringLiteral("x");
  a.SetAngle(45);
  a.Place = 11;
  EXPECT_FALSE(TThing::Fields().Equal(a, b));
  // The target comes first, the source second.
  TThing::Fields().Copy(b, a);
  EXPECT_TRUE(TThing::Fields().Equal(a, b));
  EXPECT_FALSE(b.Visible);
  EXPECT_EQ(b.Count, 3);
  EXPECT_EQ(b.Name, QStringLiteral("x"));
  EXPECT_EQ(b.Angle(), 45);
  EXPECT_EQ(b.Place, 0);
  // Equal skips the same fields as Copy does; otherwise a fresh copy would already count as
  // different.
  b.Place = 5;
  EXPECT_TRUE(TThing::Fields().Equal(a, b));
  b.Scale = 2;
  EXPECT_FALSE(TThing::Fields().Equal(a, b));
}

TEST(FieldTable, CodecsSeeTheContextOfOneSaveOrLoad) {
  // Stores a place as a fraction of the canvas width: 200 on a canvas of 800 is written as 200 /
  // 800 = 0.25 and read back as 0.25 * 800 = 200.
  const TFieldCodec<double, TCanvas> fraction{
      [](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const double& def, TCanvas& c) {
        return pf.ReadDouble(e, tag, def) * c.Width;
      },
      [](TProjectFile& pf, TElementDocXML* e, const QString& tag, const double& v, const TCanvas& c) {
        pf.WriteDouble(e, tag, v / c.Width);
      }};
  const auto table = TFieldTable<TSized, TCanvas>()
                         .Computed(
                             "CanvasW",
                             [](const TSized&, TProjectFile& pf, TElementDocXML* e, const QString& tag,
                                const TCanvas& c) { pf.WriteDouble(e, tag, c.Width); },
                             [](TSized&, TProjectFile& pf, const TElementDocXML* e, const QString& tag, TCanvas& c) {
                               // This field must be declared before L. Its reader puts the width
                               // into the context that L's codec multiplies by; the other way
                               // round, L would still see the width 1 and load as 0.25.
                               c.Width = pf.ReadDouble(e, tag, 1);
                             })
                         .Field("L", &TSized::Left, 0.0, fraction);
  TProjectFile pf;
  TElementDocXML* e = pf.AddElementXML(QStringLiteral("S"), nullptr);
  table.Save(TSized{200}, pf, e, TCanvas{800});
  EXPECT_EQ(ChildTexts(e), QStringList({"CanvasW=800", "L=0.25"}));
  TSized back;
  // Load takes the context by reference and changes it, so the width it read can be checked
  // afterwards.
  TCanvas c;
  table.Load(back, pf, e, c);
  EXPECT_EQ(c.Width, 800);
  EXPECT_EQ(back.Left, 200);
}

namespace {

struct TSeen {
  int32_t Number = 0;
  QStringList Log;
};

// A codec reading a number from the child it is handed; its element form is never the one used.
TFieldCodec<int32_t> ChildNumber() {
  TFieldCodec<int32_t> codec = fields::Int32();
  codec.Read = [](TProjectFile&, const TElementDocXML*, const QString&, const int32_t&, TNoFieldContext&) {
    // A marker value: if Load used this form instead of ReadChild, Number would end up as -99.
    return int32_t(-99);
  };
  codec.ReadChild = [](const TElementDocXML* child, const int32_t& def, TNoFieldContext&) {
    // A missing child arrives as a null pointer, and the codec itself has to supply the default.
    return child != nullptr ? int32_t(child->Text().toInt()) : def;
  };
  return codec;
}

}  // namespace

TEST(FieldTable, ChildrenFoundOnceAreHandedToTheirFieldsInDeclarationOrder) {
  // More tags than the reader keeps on its stack, a field of a base table, and a field read
  // the element's way in the middle.
  auto base = TFieldTable<TSeen>().Field("N", &TSeen::Number, int32_t(7), ChildNumber());
  auto table = TFieldTable<TSeen>().Include(base);
  for (int i = 0; i < 70; ++i) {
    table.ComputedChild(QStringLiteral("T%1").arg(i), nullptr,
                        [i](TSeen& s, const TElementDocXML* child, TNoFieldContext&) {
                          // Logs each call with the child's text, or "-" for none, so the log
                          // shows both the order of the calls and which child each field got.
                          s.Log << QStringLiteral("T%1=%2").arg(i).arg(child != nullptr ? child->Text() : "-");
                        });
    if (i == 34)
      table.Computed("Mid", nullptr,
                     [](TSeen& s, TProjectFile&, const TElementDocXML* e, const QString&, TNoFieldContext&) {
                       // Reads the whole element instead of one child, so it counts strangers and
                       // repeated tags too.
                       s.Log << QStringLiteral("Mid:%1").arg(e->Count());
                     });
  }
  // The same tag twice in a table: both fields get the same child.
  table.ComputedChild("T3", nullptr, [](TSeen& s, const TElementDocXML* child, TNoFieldContext&) {
    s.Log << "T3 again=" + (child != nullptr ? child->Text() : QStringLiteral("-"));
  });

  TElementDocXML e;
  // The children stand in a different order from the table's, with T5 before T3 and T0, so a log
  // in table order can't come from walking the element. "Other" belongs to no field, and T5 occurs
  // twice, where the first, "a", must win.
  const std::pair<const char*, const char*> children[] = {{"Other", "q"}, {"T5", "a"}, {"T5", "b"}, {"t6", "x"},
                                                          {"T69", "z"},   {"N", "42"}, {"T3", "c"}, {"T0", "0"}};
  for (const auto& [name, text] : children) e.AddElement(QString::fromLatin1(name))->SetText(QString::fromLatin1(text));
  TProjectFile pf;
  TSeen seen;
  table.Load(seen, pf, &e);
  QStringList expected;
  for (int i = 0; i < 70; ++i) {
    const QString found = i == 0 ? "0" : i == 3 ? "c" : i == 5 ? "a" : i == 69 ? "z" : "-";  // "t6" is no "T6"
    expected << QStringLiteral("T%1=%2").arg(i).arg(found);
    // Mid is declared right after T34, so its entry must come between T34 and T35; 8 is the number
    // of children added above.
    if (i == 34) expected << "Mid:8";
  }
  expected << "T3 again=c";
  EXPECT_EQ(seen.Log, expected);
  EXPECT_EQ(seen.Number, 42);

  // Without an element every field read from a child gets none.
  TSeen none;
  // Only the base table is loaded here, because the Mid field in the larger one calls e->Count()
  // and so needs an element.
  base.Load(none, pf, nullptr);
  EXPECT_EQ(none.Number, 7);
}

// A saved file lists the tags in the table's order; one written twice in that order, with a
// tag left out and strangers between, still gives each field its first child.
TEST(FieldTable, TagsInSavingOrderTwiceGiveEachFieldItsFirstChild) {
  auto table = TFieldTable<TSeen>();
  for (int i = 0; i < 6; ++i)
    table.ComputedChild(QStringLiteral("T%1").arg(i), nullptr,
                        [i](TSeen& s, const TElementDocXML* child, TNoFieldContext&) {
                          s.Log << QStringLiteral("T%1=%2").arg(i).arg(child != nullptr ? child->Text() : "-");
                        });
  TElementDocXML e;
  // The text tells which round a child came from; a "b" in the log would mean that a second child
  // was taken.
  for (const char* pass : {"a", "b"})
    for (int i = 0; i < 6; ++i) {
      if (i == 4) continue;
      if (i == 2) e.AddElement("Other")->SetText(pass);
      e.AddElement(QStringLiteral("T%1").arg(i))->SetText(QString::fromLatin1(pass));
    }
  // T4 comes after both rounds, as the 13th child. Finding it takes a search past everything else,
  // and the next field, T5, must still get its first child from the first round, which a search
  // going only forward would miss.
  e.AddElement("T4")->SetText("late");
  TProjectFile pf;
  TSeen seen;
  table.Load(seen, pf, &e);
  EXPECT_EQ(seen.Log, QStringList({"T0=a", "T1=a", "T2=a", "T3=a", "T4=late", "T5=a"}));
}
