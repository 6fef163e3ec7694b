/*
 * Holds the colour stops and settings of a gradient, turns them into 256 colours and stretches a
 * pattern painted from those over a buffer. The property setters hand their value to a Change
 * method that writes through the journal, while undo, loading and assignment store into the fields
 * directly. The derived class adds a preset file name: setting it loads the preset into the same
 * fields and files the replaced settings in the same note as the name. The preset depth counter is
 * shared by all gradients and is raised around a preset's load.
 */
#include "vexengine/VexGradient.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/Utils.h"
#include "platform/gfx/Affine.h"
#include "platform/gfx/Transfer.h"
#include "vexengine/VexImage.h"
#include "vexengine/VexManagerFolder.h"
#include "vexengine/VexXml.h"

namespace {
// These keys name the values in the journal and, except for the colours, the properties in the XML
// note. The stops are saved as the note's text, so their key appears only in the journal.
const VexKeyName kColors(u"Colors");
const VexKeyName kStyle(u"Style");
const VexKeyName kShift(u"Shift");
const VexKeyName kAngle(u"Angle");
const VexKeyName kReverse(u"Reverse");
const VexKeyName kFileName(u"FileName");
// Loading and saving both pass this as the default style, so the two agree on what a missing
// property means.
constexpr int kDefaultStyle = int(TVexGradientStyle::gsLinearH);

// While a preset file is being read its own "FileName" is not followed, so presets that name
// each other cannot recurse.
int gPresetDepth = 0;

// Style numbers come back from files and from the journal as plain integers. One below 0, or at or
// above the pattern count, becomes gsLinearH, so the cast never yields a style outside the pattern
// range.
TVexGradientStyle StyleOf(int v) {
  return v >= 0 && v < gfx::kGradientPatternCount ? TVexGradientStyle(v) : TVexGradientStyle::gsLinearH;
}
}  // namespace

VEX_CLASS_IMPL(TVexGradientData, TVexObject6)
VEX_CLASS_IMPL(TVexGradient, TVexGradientData)

// ---- TVexGradientData

void TVexGradientData::Construct() {
  TVexObject6::Construct();
  mColors.clear();
  mStyle = TVexGradientStyle::gsLinearH;
  mShift = 1;
  mAngle = 0;
  mReverse = false;
}

void TVexGradientData::Destruct() {
  mColors.clear();
  TVexObject6::Destruct();
}

void TVexGradientData::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexObject6::AssignData(From, Target);
  const TVexGradientData* from = vex::As<TVexGradientData>(From);
  // A null Target means a plain copy. With a Target that is not gradient data, or a source that is
  // not, the fields keep their values.
  if (!from || (Target && !Target->Is<TVexGradientData>())) return;
  mColors = from->mColors;
  mStyle = from->mStyle;
  mShift = from->mShift;
  mAngle = from->mAngle;
  mReverse = from->mReverse;
}

// An update at level 0 leaves the owner alone. Anything higher raises it to level 2 before the
// base class runs its part, because what the owner shows depends on these colours. An owner that
// is not a TVexObject2 is not touched.
void TVexGradientData::AfterUpdate() {
  if (UpdateLevel() > 0)
    if (auto* owner = vex::As<TVexObject2>(Owner())) owner->SetUpdateLevel(2);
  TVexObject6::AfterUpdate();
}

void TVexGradientData::SetColors(const TArrayOfColor32& value) { ChangeColors(value, mColors); }

void TVexGradientData::SetStyle(TVexGradientStyle value) {
  if (value != mStyle) ChangeStyle(value, mStyle);
}

void TVexGradientData::SetShift(float value) {
  if (value != mShift) ChangeShift(value, mShift);
}

void TVexGradientData::SetAngle(float value) {
  if (value != mAngle) ChangeAngle(value, mAngle);
}

void TVexGradientData::SetReverse(bool value) {
  if (value != mReverse) ChangeReverse(value, mReverse);
}

void TVexGradientData::ChangeColors(const TArrayOfColor32& Value, const TArrayOfColor32& OldValue) {
  // Value may be the list itself: copy before storing.
  const TArrayOfColor32 copy = Value;
  // SetColors passes mColors itself as the old value, so both journal values have to be built
  // before the lambda assigns the list. As arguments of the call they are.
  JournalledWrite(kColors, VexValue(copy), VexValue(OldValue), 2, [&] { mColors = copy; });
}

void TVexGradientData::ChangeStyle(TVexGradientStyle Value, TVexGradientStyle OldValue) {
  // The style is filed as its number; ApplyHistory sends that number through StyleOf on the way
  // back.
  JournalledWrite(kStyle, VexValue(int(Value)), VexValue(int(OldValue)), 2, [&] { mStyle = Value; });
}

void TVexGradientData::ChangeShift(float Value, float OldValue) {
  JournalledWrite(kShift, VexValue(Value), VexValue(OldValue), 2, [&] { mShift = Value; });
}

void TVexGradientData::ChangeAngle(float Value, float OldValue) {
  JournalledWrite(kAngle, VexValue(Value), VexValue(OldValue), 2, [&] { mAngle = Value; });
}

void TVexGradientData::ChangeReverse(bool Value, bool OldValue) {
  JournalledWrite(kReverse, VexValue(Value), VexValue(OldValue), 2, [&] { mReverse = Value; });
}

// The five setters run inside one update scope and one journal change, which is what makes them a
// single undo step. Exceptions end here, so a caller is not told when the reset stopped halfway.
void TVexGradientData::Empty() {
  try {
    VexUpdateScope scope(*this, 2);
    const bool change = History && History->Enable() && History->BeginChange(this);
    try {
      SetColors(TArrayOfColor32());
      SetStyle(TVexGradientStyle::gsLinearH);
      SetShift(1);
      SetAngle(0);
      SetReverse(false);
    } catch (...) {
      // The change opened above must be closed before the exception moves on, because the outer
      // handler swallows it and nothing later would close the note.
      if (change) vex::EndChangeQuietly(History);
      throw;
    }
    if (change) History->EndChange();
    scope.Close();
  } catch (...) {}
}

int TVexGradientData::AddColor() {
  mColors.push_back(TColor32(0));
  return int(mColors.size()) - 1;
}

int TVexGradientData::AddColor(uint8_t R, uint8_t G, uint8_t B) {
  mColors.push_back(Color32(R, G, B, 255));
  return int(mColors.size()) - 1;
}

void TVexGradientData::RemoveColor(int Id) {
  if (mColors.empty()) return;
  // The index is clamped: with three stops, 7 removes stop 2 and -1 removes stop 0. The test for
  // an empty list has to come first, since std::clamp needs an upper bound that is not below the
  // lower one.
  const int i = std::clamp(Id, 0, int(mColors.size()) - 1);
  mColors.erase(mColors.begin() + i);
}

// Entry i stands at i / 256 * Shift along the stops, which are evenly spaced from 0 to 1. With
// three stops and Shift 1, entry 192 lies at 0.75, so p is 1.5 and stops 1 and 2 mix in equal
// parts. With Shift 2, entries from 128 on hold the last stop; with Shift 0 or less the whole
// table holds the first. At Shift 1 the last entry is at 255/256, just short of the last stop. No
// stops give a zeroed table.
TGradientTable TVexGradientData::ColorTable(const TArrayOfColor32& Stops, float Shift) {
  TGradientTable t{};
  if (Stops.empty()) return t;
  const int n = int(Stops.size());
  for (int i = 0; i < 256; ++i) {
    const float pos = (float(i) / 256.0f) * Shift;
    if (pos >= 1) {
      t[size_t(i)] = Stops.back();
    } else if (pos <= 0 || n == 1) {
      t[size_t(i)] = Stops.front();
    } else {
      const float p = pos * float(n - 1);
      const int k = int(std::trunc(p));
      const float f = p - float(k);
      // Rounding in the product can lift p to n - 1 although pos is below 1. The second index is
      // therefore limited to the last stop.
      const TColor32 a = Stops[size_t(k)], b = Stops[size_t(std::min(k + 1, n - 1))];
      // Alpha is mixed like the other channels, each on its own, and fractions are cut off:
      // halfway between 0 and 255 gives 127, not 128.
      const auto ch = [f](uint8_t x, uint8_t y) { return uint32_t(std::trunc((1 - f) * float(x) + f * float(y))); };
      t[size_t(i)] =
          TColor32((ch(a.A(), b.A()) << 24) | (ch(a.R(), b.R()) << 16) | (ch(a.G(), b.G()) << 8) | ch(a.B(), b.B()));
    }
  }
  return t;
}

TGradientTable TVexGradientData::ColorTable() const {
  // The reversal works on a copy, so mColors keeps its order and switching Reverse off restores
  // the old look. It comes before the shift, which then counts from what was the last stop.
  TArrayOfColor32 stops = mColors;
  if (mReverse) std::reverse(stops.begin(), stops.end());
  return ColorTable(stops, mShift);
}

// Fewer than two stops draw nothing, although the table could be built from one. Exceptions are
// swallowed, so a failed paint leaves the buffer as far as it got.
void TVexGradientData::Draw(TBitmap32& Buffer) {
  if (Buffer.Empty() || mColors.size() < 2) return;
  try {
    TBitmap32 pattern;
    pattern.Resampler = Buffer.Resampler;
    gfx::gradientPattern(int(mStyle), ColorTable(), pattern, gfx::TRadialRounding::rrTrunc);
    if (pattern.Empty()) return;
    pattern.Resampler = Buffer.Resampler;
    if (mAngle != 0) {
      const TFloatRect src{0, 0, float(pattern.Width()), float(pattern.Height())};
      TAffineTransformation t;
      t.Rotate(pattern.Width() / 2.0, pattern.Height() / 2.0, mAngle);
      // Turning about the centre pushes corners past the top and left edges, and the translation
      // brings the bounds back to 0, 0. A 100 by 100 pattern turned by 45 degrees reaches from
      // about -21 to 121, so it moves by 21 into a bitmap about 142 wide.
      const TRect b = t.GetTransformedBoundsInt(src);
      t.Translate(-b.Left, -b.Top);
      TBitmap32 turned;
      if (!turned.SetSize(b.Width(), b.Height()) || turned.Empty()) return;
      turned.Resampler = Buffer.Resampler;
      // The corners of the enlarged bitmap map back to points outside the pattern, which is what
      // the wrapping is for. Opaque mode makes the pattern's pixels replace those of the new
      // bitmap instead of blending with them.
      pattern.EdgeMode = TEdgeMode::emWrap;
      pattern.DrawMode = TDrawMode::dmOpaque;
      Transform(turned, pattern, t);
      // The stretch comes after the turn, so on a buffer with other proportions the visible slant
      // differs from mAngle.
      DrawTo(turned, Buffer, Buffer.BoundsRect());
    } else {
      DrawTo(pattern, Buffer, Buffer.BoundsRect());
    }
  } catch (...) {}
}

// Values go straight into the fields, since the setters would journal the undo itself. A value the
// note does not hold leaves its field alone.
void TVexGradientData::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    if (Note->GetValue(this, kColors, Action, v)) mColors = v.ToColors();
    if (Note->GetValue(this, kStyle, Action, v)) mStyle = StyleOf(v.ToInt());
    if (Note->GetValue(this, kShift, Action, v)) mShift = float(v.ToDouble());
    if (Note->GetValue(this, kAngle, Action, v)) mAngle = float(v.ToDouble());
    if (Note->GetValue(this, kReverse, Action, v)) mReverse = v.ToBool();
  }
  TVexObject6::ApplyHistory(Action, Note);
}

void TVexGradientData::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject6::LoadNoteProp(Note, Pack);
  mStyle = StyleOf(Note->GetProperty(kStyle.Text(), kDefaultStyle));
  mShift = Note->GetProperty(kShift.Text(), 1.0f);
  mAngle = Note->GetProperty(kAngle.Text(), 0.0f);
  mReverse = Note->GetProperty(kReverse.Text(), false);
  // SaveNoteProp ends each colour with a semicolon, so "1;2;" splits into three items, the last
  // one empty. Dropping that item also turns an empty text into no stops. An empty item elsewhere
  // fails to parse and throws.
  QStringList items = Note->Text().split(u';');
  if (!items.isEmpty() && items.back().trimmed().isEmpty()) items.pop_back();
  mColors.clear();
  mColors.reserve(size_t(items.size()));
  for (const QString& item : items) {
    // Decimal, or hexadecimal after "$"; the full 32 bits either way.
    const QString t = item.trimmed();
    bool ok = false;
    const qlonglong v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
    // The range spans the signed and unsigned readings of 32 bits: -1 and 4294967295 give the same
    // colour. A throw leaves the settings and the stops read so far in the object.
    if (!ok || v < INT32_MIN || v > UINT32_MAX) throw VexError(QStringLiteral("ERROR: Invalid color item"));
    mColors.push_back(TColor32(uint32_t(v)));
  }
}

void TVexGradientData::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexObject6::SaveNoteProp(Note, Pack);
  Note->SetProperty(kStyle.Text(), int(mStyle), kDefaultStyle);
  Note->SetProperty(kShift.Text(), mShift, 1.0f);
  Note->SetProperty(kAngle.Text(), mAngle, 0.0f);
  Note->SetProperty(kReverse.Text(), mReverse, false);
  QString text;
  for (TColor32 c : mColors) text += vex::xml::ColorText(c) + u';';
  Note->SetText(text);
}

// ---- TVexGradient

void TVexGradient::AssignData(const TVexObject* From, const TVexObject* Target) {
  TVexGradientData::AssignData(From, Target);
  const TVexGradient* from = vex::As<TVexGradient>(From);
  // Only the name is copied, without loading the preset, because the base class has already copied
  // the settings in use.
  if (from && (!Target || Target->Is<TVexGradient>())) mFileName = from->mFileName;
}

void TVexGradient::SetFileName(const QString& value) {
  const QString v = ExtractFileBaseName(value).isEmpty() ? QString() : value;
  // Setting the same name again does nothing, so it does not reload a preset whose file has
  // changed.
  if (v != mFileName) ChangeFileName(v, mFileName);
}

// Files the new name, keeps the old settings aside, loads the preset with the journal off, then
// adds each setting before and after the load to the open note. A preset that does not load resets
// the settings through Empty, while the name stays. Exceptions are not passed on.
void TVexGradient::ChangeFileName(const QString& Value, const QString& OldValue) {
  BeginUpdate();
  bool change = false;
  try {
    if (History && History->BeginChange(this)) {
      change = true;
      History->ActiveNote()->SetValue(this, kFileName, VexValue(Value), VexValue(OldValue), false);
    }
    const TArrayOfColor32 oldColors = mColors;
    const TVexGradientStyle oldStyle = mStyle;
    const float oldShift = mShift, oldAngle = mAngle;
    const bool oldReverse = mReverse;
    mFileName = Value;
    {
      // The preset's values replace ours without journal entries of their own; the journal
      // comes back as it was found (during an undo it stays off).
      VexJournalOff off(History);
      // The preset loads into this very object. The raised depth makes LoadNoteProp stop before
      // the file name, so mFileName is neither replaced by a name stored in the preset nor
      // followed to another one.
      ++gPresetDepth;
      const bool loaded = Load(mFileName, nullptr);
      --gPresetDepth;
      if (!loaded) Empty();
    }
    if (change) {
      // The settings the preset replaced travel in the same note, so one undo gives back both
      // the name and the old settings.
      TVexHistoryNote* note = History->ActiveNote();
      note->SetValue(this, kColors, VexValue(mColors), VexValue(oldColors), false);
      note->SetValue(this, kStyle, VexValue(int(mStyle)), VexValue(int(oldStyle)), false);
      note->SetValue(this, kShift, VexValue(mShift), VexValue(oldShift), false);
      note->SetValue(this, kAngle, VexValue(mAngle), VexValue(oldAngle), false);
      note->SetValue(this, kReverse, VexValue(mReverse), VexValue(oldReverse), false);
    }
  } catch (...) {}
  // Closing the note and ending the update stand outside the try block above, so both still happen
  // when the load or the journal throws.
  if (change) vex::EndChangeQuietly(History);
  try {
    EndUpdate(2);
  } catch (...) {}
}

void TVexGradient::ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    VexValue v;
    // The name must come first: SetFileName loads the preset or empties the gradient, and the base
    // class then puts the filed settings on top. In the other order the load would overwrite what
    // the undo had just restored.
    if (Note->GetValue(this, kFileName, Action, v)) SetFileName(v.ToString());
  }
  TVexGradientData::ApplyHistory(Action, Note);
}

void TVexGradient::LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  TVexGradientData::LoadNoteProp(Note, Pack);
  // During a preset load only the settings are taken and mFileName stays as the caller set it.
  if (gPresetDepth > 0) return;
  const QString stored = Note->GetProperty(kFileName.Text(), QString());
  if (stored.isEmpty()) {
    mFileName.clear();
    return;
  }
  // The element's own stops stay unless the preset really loads: a document naming a missing
  // preset keeps its colours. Nothing here is journalled.
  mFileName = vex::image::ResolveFileName(stored, fmffBase | fmffTemp);
  // A separate object takes the preset, so a failed load cannot disturb the stops just read from
  // the element.
  TVexGradient* preset = vexCreate<TVexGradient>(nullptr);
  ++gPresetDepth;
  const bool loaded = preset->Load(mFileName, nullptr);
  --gPresetDepth;
  if (loaded) {
    mColors = preset->mColors;
    mStyle = preset->mStyle;
    mShift = preset->mShift;
    mAngle = preset->mAngle;
    mReverse = preset->mReverse;
  }
  vexFree(preset);
}

void TVexGradient::SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) {
  // The settings are written even when a preset is named; they are what LoadNoteProp falls back on
  // when the preset cannot be loaded.
  TVexGradientData::SaveNoteProp(Note, Pack);
  if (!mFileName.isEmpty())
    Note->SetProperty(kFileName.Text(), vex::image::StoredFileName(mFileName, Pack, true), QString());
}

namespace vex::gradient {
void registerClasses() {
  RegisterEngineClass(TVexGradientData::StaticClass());
  RegisterEngineClass(TVexGradient::StaticClass());
}
}  // namespace vex::gradient
