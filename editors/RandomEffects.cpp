/*
 * Reads a presets file into an XML tree, checks its root, then loads one drawn preset into the
 * effects object of each photo slide in a clamped range. File problems return before a slide is
 * touched; an exception in the loop ends the run and leaves the earlier slides changed.
 */
#include "editors/RandomEffects.h"

#include <QFile>
#include <QFileInfo>

#include <exception>

#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "foundation/Xml.h"
#include "platform/core/AppPaths.h"
#include "platform/core/BoundedRead.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

QString EffectsPresetsFile() { return ProgramFolder() + QStringLiteral("Resources/Effects.data"); }
QString PanoramPresetsFile() { return ProgramFolder() + QStringLiteral("Resources/EffectsPanoram.data"); }
QString CreativPresetsFile() { return ProgramFolder() + QStringLiteral("Resources/EffectsCreativ.data"); }

TRandomEffectsResult ApplyRandomEffects(TSlideShow& Show, const QString& PresetsFile, int FirstSlide, int LastSlide,
                                        const std::function<int(int)>& Random) {
  TSimploXML Xml;
  // A missing file skips the load, so the root check below reports it with the message; a file
  // that exists but fails to read or parse ends without one.
  if (QFileInfo(PresetsFile).isFile()) {
    const TBoundedRead Read = ReadRegularFile(PresetsFile, kSmallXmlFileLimit);
    if (Read.Result != TReadResult::Ok) return TRandomEffectsResult::Unreadable;
    try {
      Xml.LoadFromString(DecodeText(Read.Bytes));
    } catch (const std::exception&) {
      return TRandomEffectsResult::Unreadable;
    }
  }
  const TElementDocXML* Root = Xml.Root();
  if (!Root || Root->Name() != QStringLiteral("EffectsTemplates")) {
    ShowMessageBox(MSG_ERR_RANDROM_EFFECTS, MB_OK | MB_ICONINFORMATION);
    return TRandomEffectsResult::BadFile;
  }
  const int Count = Root->Count();
  if (Count == 0) return TRandomEffectsResult::NoPresets;

  // In a show of 10 slides a range of -2 to 50 runs from 0 to 9.
  const int Last = std::min(LastSlide, Show.CountSlides() - 1);
  try {
    for (int i = std::max(FirstSlide, 0); i <= Last; ++i) {
      TImageObject* Image = Show.GetSlide(i)->ImageObject();
      if (!Image) continue;
      const int Index = Random ? Random(Count) : 0;
      // Without Random, or with a draw outside 0 to Count - 1, preset 0 is taken.
      const TElementDocXML* Preset = Root->Element(Index >= 0 && Index < Count ? Index : 0);
      Image->EffectsObject().LoadFromXML(Preset, QString(), smxFileProject);
      Image->EffectsObject().IsDefault = false;
    }
  } catch (const std::exception&) {
    return TRandomEffectsResult::Failed;
  }
  if (Last >= FirstSlide) Show.Modified = true;
  return TRandomEffectsResult::Applied;
}
