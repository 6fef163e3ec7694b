// The slide objects in the project text: each kind declares its saved fields once.
#include "foundation/Helpers.h"
#include "show/ProjectXml.h"
#include "show/SlideObjects.h"

using namespace showxml;

// The present type is the fallback, so an element without "Type" leaves the object's type as it
// was. The loaders of the kinds below do not call this one; they read through their field tables.
bool TSlideObject::LoadFromXML(const TElementDocXML* XML, const QString&, TShowModeXML) {
  FObjectType = int(ReadIntElement(XML, "Type", FObjectType));
  return true;
}

bool TSlideObject::SaveToXML(TElementDocXML* XML, const QString&, TShowModeXML) const {
  WriteElement(XML, "Type", QString::number(FObjectType));
  return true;
}

// Background ----------------------------------------------------------------------------

const TShowFieldTable<TBackgroundObject>& TBackgroundObject::Fields() {
  using T = TBackgroundObject;
  // The table is a function-local static, built on the first call and then shared by all objects
  // of the class. Loading and saving both walk this one list, so a field added here is handled in
  // both directions with the same tag. A tag is part of the file format: once renamed, the value
  // under the old tag in an existing project is no longer found.
  static const TShowFieldTable<T> table =
      TypeFirst<T>()
          .Field("FillStyle", &T::FillStyle, fsOneColor, Enum<TFillStyle>(3))
          .Field("FillColor1", &T::FillColor1, TColor(0), Color())
          .Field("FillColor2", &T::FillColor2, TColor(0x808080), Color())
          .Field("GradientStyle", &T::GradientStyle, TGradientStyle::gsButterfly,
                 Enum<TGradientStyle>(kGradientStyleValues))
          .Field("PictureStyle", &T::PictureStyle, psStretch, Enum<TPictureStyle>(2))
          .Field("PictureName", &T::PictureName, QString(), MediaPath());
  return table;
}

// The result is true however many fields fell back on their defaults, so it does not tell whether
// anything was found.
bool TBackgroundObject::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

bool TBackgroundObject::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

// Effects -------------------------------------------------------------------------------

bool TEffectsObject::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  // The table holds every property, and a missing child reads its default.
  if (XML == nullptr) {
    // With no element there is nothing for the table to read, so the object is set by assigning
    // from no source, and false tells the caller that no effects were stored.
    Assign(nullptr);
    return false;
  }
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

// Without an element to write into nothing is saved, and false says so.
bool TEffectsObject::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  if (XML == nullptr) return false;
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

// Image ---------------------------------------------------------------------------------

const TShowFieldTable<TImageObject>& TImageObject::Fields() {
  using T = TImageObject;
  // Made once with the table: the reader keeps the angle inside -359 .. 359, with the stored
  // value's sign.
  static const TFieldCodec<int32_t, TXmlContext> angle = [] {
    // This starts as a copy of the plain integer codec and replaces only its two readers, so
    // writing stays that of Int() and an angle set in the program is saved as it stands.
    TFieldCodec<int32_t, TXmlContext> codec = Int();
    // The old reader is captured by value before the assignment replaces it; calling codec.Read
    // from inside the lambda instead would not reach the original. The remainder keeps the sign of
    // the stored value: 450 gives 90, -450 gives -90 and 360 gives 0.
    codec.Read = [read = codec.Read](TProjectFile& pf, const TElementDocXML* e, const QString& tag, const int32_t& def,
                                     TXmlContext& ctx) { return read(pf, e, tag, def, ctx) % 360; };
    // This second reader receives the child element itself instead of a parent and tag. It needs
    // the same reduction, or an angle would depend on which of the two readers was used.
    codec.ReadChild = [read = codec.ReadChild](const TElementDocXML* child, const int32_t& def, TXmlContext& ctx) {
      return read(child, def, ctx) % 360;
    };
    return codec;
  }();
  // The angle codec above has to exist before this table is built, because the "Angle" field is
  // given it. The effects come last as a nested element with a table of their own, not as a plain
  // value.
  static const TShowFieldTable<T> table =
      TypeFirst<T>()
          .Field("Stretch", &T::Stretch, false, Bool())
          .Field("UserPosition", &T::UserPosition, false, Bool())
          .Field("Angle", &T::Angle, 0, angle)
          .Field("Left", &T::Left, 0, Int())
          .Field("Top", &T::Top, 0, Int())
          .Field("Width", &T::Width, 130, Int())
          .Field("Height", &T::Height, 130, Int())
          .Field("FileName", &T::FileName, QString(), MediaPath())
          .ComputedChild(
              "Effs",
              [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext& ctx) {
                // The effects object writes itself into a new child named by the tag. The context
                // passes on the folder and mode of the outer save, so both levels are written
                // under the same settings.
                o.EffectsObject().SaveToXML(e->AddElement(tag), ctx.Folder, ctx.Mode);
              },
              [](T& o, const TElementDocXML* child, TXmlContext& ctx) {
                // The nested loader accepts a null child, for which it assigns from no source. Its
                // result is not used, so an image without stored effects still loads.
                o.EffectsObject().LoadFromXML(child, ctx.Folder, ctx.Mode);
              });
  return table;
}

bool TImageObject::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

bool TImageObject::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

// Music track ---------------------------------------------------------------------------

const TShowFieldTable<TSoundObject>& TSoundObject::Fields() {
  using T = TSoundObject;
  // The values live inside Params, where a pointer to a member of the object cannot reach them, so
  // they go through small getters and setters. The order of entries matters: "Duration" has to
  // stay ahead of "CutEnd", whose default is taken from it.
  static const TShowFieldTable<T> table =
      TypeFirst<T>()
          .Property(
              "Duration", [](const T& o) { return o.Params.Duration; }, [](T& o, int64_t v) { o.Params.Duration = v; },
              int64_t(0), Int64())
          .Property(
              "CutBegin", [](const T& o) { return o.Params.CutBegin; }, [](T& o, int64_t v) { o.Params.CutBegin = v; },
              int64_t(0), Int64())
          .Computed(
              "CutEnd",
              [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
                WriteElement(e, tag, QString::number(o.Params.CutEnd));
              },
              // A missing end is the whole file: the duration just read.
              [](T& o, TProjectFile& pf, const TElementDocXML* e, const QString& tag, TXmlContext& ctx) {
                // A track with Duration 180000 and no "CutEnd" ends at 180000. A constant default
                // could not do this, which is why this field has a reader of its own instead of a
                // plain property.
                o.Params.CutEnd = Int64().Read(pf, e, tag, o.Params.Duration, ctx);
              })
          .Property(
              "FileName", [](const T& o) { return o.Params.FileName; },
              [](T& o, const QString& v) { o.Params.FileName = v; }, QString(), Path());
  return table;
}

bool TSoundObject::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  // Here a missing "Type" reads as 0, whereas TSlideObject::LoadFromXML falls back on the value
  // the object already has.
  FObjectType = int(ReadIntElement(XML, "Type", 0));
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

bool TSoundObject::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

// Caption -------------------------------------------------------------------------------

const TShowFieldTable<TTextObject>& TTextObject::Fields() {
  using T = TTextObject;
  // The caption clipboard saves and loads through this table as well as the project does, so a
  // property left out here would be lost on paste too. The short tags are what stored texts
  // contain and have to stay as they are, even where the member has a longer name.
  static const TShowFieldTable<T> table =
      TypeFirst<T>()
          .Field("L", &T::Left, 0, Int())
          .Field("T", &T::Top, 0, Int())
          .Field("W", &T::Width, 0, Int())
          .Field("H", &T::Height, 0, Int())
          .Field("Text", &T::Text, QString(), Str())
          .Field("FontName", &T::FontName, QStringLiteral("Arial"), Str())
          .Field("Bold", &T::FontBold, false, Bool())
          .Field("Italic", &T::FontItalic, false, Bool())
          .Field("Underline", &T::FontUnderline, false, Bool())
          .Field("AlignH", &T::AlignHorz, TAlignH::aLeft, Enum<TAlignH>(4))
          .Field("Bkgnd", &T::BkgndStyle, TBackground::bgColor, Enum<TBackground>(3))
          .Field("Color1", &T::Color1, TColor32(0xFFFFFF00u), Color32())
          .Field("Color2", &T::Color2, TColor32(0xFF0000FFu), Color32())
          .Field("Contur", &T::DrawContur, false, Bool())
          .Field("CnW", &T::ConturWidth, 1.0f, Float())
          .Field("CnColor", &T::ColorContur, TColor32(0xFFFFFF00u), Color32())
          .Field("Shadow", &T::Shadow, true, Bool())
          .Field("Angle", &T::Angle, 0, Int())
          .Field("AT", &T::AutoText, false, Bool())
          .Field("GradIndex", &T::IndexGradient, 0, Int())
          .Field("TextureName", &T::TextureName, QString(), Path());
  return table;
}

// Pasting a caption calls this with an empty folder, while a project load can give a real one; the
// folder and mode reach the fields unchanged.
bool TTextObject::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

bool TTextObject::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

// DVD menu ------------------------------------------------------------------------------

const TShowFieldTable<TDVDMenuObject>& TDVDMenuObject::Fields() {
  using T = TDVDMenuObject;
  // The border colour goes through the plain integer codec, unlike the background's colours, which
  // use Color(). Its default is therefore written as a decimal number.
  static const TShowFieldTable<T> table =
      TypeFirst<T>()
          .Field("Duration", &T::DurationMenu, 30, Int())
          .Field("IndexSlide", &T::IndexSlideForChapter, 1, Int())
          .Field("BorderChapter", &T::BorderChapter, true, Bool())
          .Field("BorderChapterColor", &T::BorderChapterColor, 16777215, Int())
          .Field("BorderChapterWidth", &T::BorderChapterWidth, 10, Int())
          .Computed(
              "MusicFileName",
              [](const T& o, TProjectFile&, TElementDocXML* e, const QString& tag, const TXmlContext&) {
                // Only the current tag is written, so loading a project with the older tag and
                // saving it moves the name to the new one.
                WriteElement(e, tag, o.MusicFileName);
              },
              // Written as "MusicFileName"; older writers' "MusicFile" is read when it is absent.
              [](T& o, TProjectFile& pf, const TElementDocXML* e, const QString& tag, TXmlContext& ctx) {
                // The choice depends on whether the element is present, not on its content: an
                // empty "MusicFileName" still wins over a filled "MusicFile". With neither element
                // present the name falls back to the empty default.
                o.MusicFileName =
                    Path().Read(pf, e, FindChildElement(e, tag) ? tag : QStringLiteral("MusicFile"), QString(), ctx);
              });
  return table;
}

bool TDVDMenuObject::LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) {
  LoadFields(Fields(), *this, XML, Folder, Mode);
  return true;
}

bool TDVDMenuObject::SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const {
  SaveFields(Fields(), *this, XML, Folder, Mode);
  return true;
}
