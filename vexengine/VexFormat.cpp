/*
 * Settings objects for units, page and print formats, each class adding its fields to those of its
 * base. A setter clamps where a range applies, compares with the current value and calls a virtual
 * Change method, which journals the old and new values and writes the field. ApplyHistory restores
 * fields from the note, while the load and save methods map them to attributes. A page size change
 * does more than the others: it also tells the owning view, inside the same journal bracket.
 */
#include "vexengine/VexFormat.h"

#include <optional>

#include "foundation/Utils.h"
#include "vexengine/VexGraphicEx.h"
#include "vexengine/VexXml.h"

namespace {
const VexKeyName kUnits(u"Units");
const VexKeyName kDpi(u"Dpi");
// This key, kProducerName and kModelName name journal entries only; in files the same fields are
// the attributes Format, Producer and Model. The remaining keys serve both uses, so renaming one
// of those would also change the file format.
const VexKeyName kFormatName(u"FormatName");
const VexKeyName kSize(u"Size");
const VexKeyName kProducerName(u"ProducerName");
const VexKeyName kModelName(u"ModelName");
const VexKeyName kPaperSize(u"PaperSize");
const VexKeyName kGridSize(u"GridSize");
const VexKeyName kMargin(u"Margin");
const VexKeyName kBorder(u"Border");

// An exact comparison with no tolerance, so even a tiny difference counts as a change and is
// journalled.
bool Differ(TFloatPoint a, TFloatPoint b) { return a.X != b.X || a.Y != b.Y; }

void ReadString(TVexHistoryNote* note, const TVexObject* obj, const VexKeyName& name, TVexHistoryAction action,
                QString& field) {
  VexValue v;
  // The field keeps its value when the note has no entry for this key, as with a note that records
  // a change to another field only.
  if (note->GetValue(obj, name, action, v)) field = v.ToString();
}
}  // namespace

// ---- TVexFormat

VEX_CLASS_IMPL(TVexFormat, TVexObject4)

void TVexFormat::SetUnits(TVexUnits value) {
  if (value != mUnits) ChangeUnits(value, mUnits);
}

void TVexFormat::SetDpi(float value) {
  if (value != mDpi) ChangeDpi(value, mDpi);
}

void TVexFormat::ChangeUnits(TVexUnits Value, TVexUnits OldValue) {
  // The enumeration is stored as an int, and ApplyHistory has to read it back with ToInt.
  JournalledWrite(kUnits, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mUnits = Value; });
}

void TVexFormat::ChangeDpi(float Value, float OldValue) {
  JournalledWrite(kDpi, VexValue(Value), VexValue(OldValue), 2, [&] { mDpi = Value; });
}

void TVexFormat::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexObject4::AssignData(From, Target);
  const TVexFormat* from = vex::As<TVexFormat>(From);
  // Nothing is copied from an object that is not a format, or when Target names a class that is
  // not one; the base part has been handled by then.
  if (!from || (Target && !Target->Is<TVexFormat>())) return;
  mUnits = from->mUnits;
  mDpi = from->mDpi;
}

void TVexFormat::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // Fields are set directly instead of through their setters, which would write a new journal
    // entry while an old one is being replayed.
    if (Note->GetValue(this, kUnits, Action, v)) mUnits = TVexUnits(v.ToInt());
    if (Note->GetValue(this, kDpi, Action, v)) mDpi = float(v.ToDouble());
  }
  TVexObject4::ApplyHistory(Action, Note);
}

void TVexFormat::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject4::LoadNoteProp(Note, Pack);
  // A value outside the enumeration from a file reads as pixels.
  const int units = Note->GetProperty(kUnits.Text(), 0);
  // A stored 99 fails the upper test and a stored -1 the lower one; both give u_Px.
  mUnits = units >= int(u_Px) && units <= int(u_Inch) ? TVexUnits(units) : u_Px;
  mDpi = Note->GetProperty(kDpi.Text(), 96.0f);
}

void TVexFormat::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject4::SaveNoteProp(Note, Pack);
  Note->SetProperty(kUnits.Text(), int(mUnits), 0);
  // The defaults here and in LoadNoteProp form pairs: change one alone and a missing attribute no
  // longer stands for the value that saving treats as the default.
  Note->SetProperty(kDpi.Text(), mDpi, 96.0f);
}

// ---- TVexFormatPage

VEX_CLASS_IMPL(TVexFormatPage, TVexFormat)

void TVexFormatPage::Construct() {
  TVexFormat::Construct();
  // The field itself starts empty, so the name comes from here. It is data that goes into saved
  // files, so its spelling matters to whatever compares it.
  mFormatName = QStringLiteral("Standart");
}

void TVexFormatPage::SetFormatName(const QString& value) {
  // A copy, because OldValue is passed on by reference: given mFormatName itself, it would change
  // to the new text as soon as the write runs.
  const QString old = mFormatName;
  if (value != old) ChangeFormatName(value, old);
}

void TVexFormatPage::SetSize(TFloatPoint value) {
  // Clamping comes before the comparison. A request for 20000 by 600 becomes 10000 by 600, and
  // repeating it then finds no difference and journals nothing.
  const TFloatPoint v = ClampFloatPoint(value, 0, TVexGraphic1::kLimit);
  if (Differ(v, mSize)) ChangeSize(v, mSize);
}

void TVexFormatPage::ChangeFormatName(const QString& Value, const QString& OldValue) {
  JournalledWrite(kFormatName, VexValue(Value), VexValue(OldValue), 2, [&] { mFormatName = Value; });
}

void TVexFormatPage::ChangeSize(TFloatPoint Value, TFloatPoint OldValue) {
  // The view is held over the format's change and its pages' resize, so it is brought up to
  // date once, not once for the pages and again for the format.
  auto* owner = vex::As<TVexObject2>(Owner());
  std::optional<VexUpdateScope> held;
  // An owner that is missing or is not a TVexObject2 leaves held empty, and the change goes ahead
  // without the hold.
  if (owner) held.emplace(*owner, 0);
  // The pages the view resizes join this note, so one undo takes back the format and its pages.
  JournalledChange(2, [&](TVexHistoryNote* Note) {
    // Note can be null, in which case nothing is recorded but the size still changes and the view
    // is still told.
    if (Note) Note->SetValue(this, kSize, Value, OldValue, false);
    // Set before the view is called, so a view that asks this format for Size() during
    // PageSizeChanged gets the new value.
    mSize = Value;
    // The sink interface is unrelated to the object classes, so a dynamic_cast is needed to find
    // it on the owner; a null owner or one without the interface skips the call.
    if (auto* view = dynamic_cast<IVexPageSizeSink*>(Owner())) view->PageSizeChanged(Value);
  });
  // Closed after the journal bracket has ended, which keeps the resize of the pages and the
  // format's own change under one hold.
  if (held) held->Close();
}

void TVexFormatPage::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexFormat::AssignData(From, Target);
  const TVexFormatPage* from = vex::As<TVexFormatPage>(From);
  if (!from || (Target && !Target->Is<TVexFormatPage>())) return;
  mFormatName = from->mFormatName;
  mSize = from->mSize;
}

void TVexFormatPage::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    ReadString(Note, this, kFormatName, Action, mFormatName);
    // The view is not called here: pages resized by PageSizeChanged have their own entries in the
    // same note, and calling it would resize them a second time.
    Note->GetValue(this, kSize, Action, mSize);
  }
  TVexFormat::ApplyHistory(Action, Note);
}

void TVexFormatPage::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFormat::LoadNoteProp(Note, Pack);
  // The attribute's default is empty, not the new page's "Standart".
  mFormatName = Note->GetProperty(QStringLiteral("Format"), QString());
  // Loading writes the field directly, so it neither journals nor calls PageSizeChanged.
  mSize = Note->GetProperty(kSize.Text(), TFloatPoint{800, 600});
}

void TVexFormatPage::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFormat::SaveNoteProp(Note, Pack);
  // The default is empty, so a new page's "Standart" counts as a set value and comes back on
  // loading.
  Note->SetProperty(QStringLiteral("Format"), mFormatName, QString());
  Note->SetProperty(kSize.Text(), mSize, TFloatPoint{800, 600});
}

// ---- TVexFormatPrint

VEX_CLASS_IMPL(TVexFormatPrint, TVexFormatPage)

void TVexFormatPrint::Construct() {
  TVexFormatPage::Construct();
  // Has to follow the base call, which has just set the name to "Standart"; a print format starts
  // without one.
  mFormatName.clear();
}

void TVexFormatPrint::SetProducerName(const QString& value) {
  const QString old = mProducerName;
  if (value != old) ChangeProducerName(value, old);
}
void TVexFormatPrint::SetModelName(const QString& value) {
  const QString old = mModelName;
  if (value != old) ChangeModelName(value, old);
}
void TVexFormatPrint::SetPaperSize(TFloatPoint value) {
  // Each side is held to 0 to 10000, so -5 by 297 becomes 0 by 297. The grid below has a lower
  // ceiling of 1000.
  const TFloatPoint v = ClampFloatPoint(value, 0, 10000);
  if (Differ(v, mPaperSize)) ChangePaperSize(v, mPaperSize);
}
void TVexFormatPrint::SetGridSize(TFloatPoint value) {
  const TFloatPoint v = ClampFloatPoint(value, 0, 1000);
  if (Differ(v, mGridSize)) ChangeGridSize(v, mGridSize);
}
void TVexFormatPrint::SetMargin(const TFloatRect& value) {
  const TFloatRect v = ClampFloatRect(value, 0, 10000);
  // Copied for the same reason as the strings: ChangeMargin takes the old value by reference and
  // overwrites mMargin.
  const TFloatRect old = mMargin;
  if (!TVexGraphic1::SameRect(v, old)) ChangeMargin(v, old);
}
void TVexFormatPrint::SetBorder(TFloatPoint value) {
  const TFloatPoint v = ClampFloatPoint(value, 0, 10000);
  if (Differ(v, mBorder)) ChangeBorder(v, mBorder);
}

void TVexFormatPrint::ChangeProducerName(const QString& Value, const QString& OldValue) {
  JournalledWrite(kProducerName, VexValue(Value), VexValue(OldValue), 2, [&] { mProducerName = Value; });
}
void TVexFormatPrint::ChangeModelName(const QString& Value, const QString& OldValue) {
  JournalledWrite(kModelName, VexValue(Value), VexValue(OldValue), 2, [&] { mModelName = Value; });
}
void TVexFormatPrint::ChangePaperSize(TFloatPoint Value, TFloatPoint OldValue) {
  // Points and rectangles go to the journal as they are, while strings are wrapped in VexValue;
  // ApplyHistory mirrors this by reading the former straight into the field and the latter through
  // ReadString.
  JournalledWrite(kPaperSize, Value, OldValue, 2, [&] { mPaperSize = Value; });
}
void TVexFormatPrint::ChangeGridSize(TFloatPoint Value, TFloatPoint OldValue) {
  JournalledWrite(kGridSize, Value, OldValue, 2, [&] { mGridSize = Value; });
}
void TVexFormatPrint::ChangeMargin(const TFloatRect& Value, const TFloatRect& OldValue) {
  JournalledWrite(kMargin, Value, OldValue, 2, [&] { mMargin = Value; });
}
void TVexFormatPrint::ChangeBorder(TFloatPoint Value, TFloatPoint OldValue) {
  JournalledWrite(kBorder, Value, OldValue, 2, [&] { mBorder = Value; });
}

void TVexFormatPrint::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexFormatPage::AssignData(From, Target);
  const TVexFormatPrint* from = vex::As<TVexFormatPrint>(From);
  // A print format copied with Target set to TVexFormatPage stops here, so only the page part and
  // what lies below it are taken over.
  if (!from || (Target && !Target->Is<TVexFormatPrint>())) return;
  mProducerName = from->mProducerName;
  mFormatName = from->mFormatName;
  mModelName = from->mModelName;
  mPaperSize = from->mPaperSize;
  mGridSize = from->mGridSize;
  mMargin = from->mMargin;
  mBorder = from->mBorder;
}

void TVexFormatPrint::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    ReadString(Note, this, kProducerName, Action, mProducerName);
    ReadString(Note, this, kModelName, Action, mModelName);
    Note->GetValue(this, kPaperSize, Action, mPaperSize);
    Note->GetValue(this, kGridSize, Action, mGridSize);
    Note->GetValue(this, kMargin, Action, mMargin);
    Note->GetValue(this, kBorder, Action, mBorder);
  }
  // The base restores the format name, size, units and dpi from the same note, so one undo can
  // cover fields of several levels.
  TVexFormatPage::ApplyHistory(Action, Note);
}

void TVexFormatPrint::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFormatPage::LoadNoteProp(Note, Pack);
  mProducerName = Note->GetProperty(QStringLiteral("Producer"), QString());
  mModelName = Note->GetProperty(QStringLiteral("Model"), QString());
  // These defaults repeat the member initialisers in the class, so a file without the attributes
  // gives the same paper, grid, margins and border as a new object.
  mPaperSize = Note->GetProperty(kPaperSize.Text(), TFloatPoint{210, 297});
  mGridSize = Note->GetProperty(kGridSize.Text(), TFloatPoint{0, 0});
  mMargin = Note->GetProperty(kMargin.Text(), TFloatRect{5, 5, 5, 5});
  mBorder = Note->GetProperty(kBorder.Text(), TFloatPoint{1, 1});
}

void TVexFormatPrint::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexFormatPage::SaveNoteProp(Note, Pack);
  Note->SetProperty(QStringLiteral("Producer"), mProducerName, QString());
  Note->SetProperty(QStringLiteral("Model"), mModelName, QString());
  Note->SetProperty(kPaperSize.Text(), mPaperSize, TFloatPoint{210, 297});
  Note->SetProperty(kGridSize.Text(), mGridSize, TFloatPoint{0, 0});
  Note->SetProperty(kMargin.Text(), mMargin, TFloatRect{5, 5, 5, 5});
  Note->SetProperty(kBorder.Text(), mBorder, TFloatPoint{1, 1});
}

namespace vex::format {
void registerClasses() {
  RegisterEngineClass(TVexFormat::StaticClass());
  RegisterEngineClass(TVexFormatPage::StaticClass());
  RegisterEngineClass(TVexFormatPrint::StaticClass());
}
}  // namespace vex::format
