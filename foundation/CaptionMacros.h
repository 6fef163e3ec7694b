#pragma once
// Caption macros: placeholders "[&" + name + "]" in a slide caption, replaced each time the
// slide is drawn by facts about the slide and its picture (number, count, name, file path and
// name, size, and the EXIF date, time, comment and description).

#include <QString>
#include <QStringList>

#include "platform/imageio/IOParams.h"

// The 21 macro names: the eleven Latin names in index order ("SlideNum", "SlideCount",
// "NameSlide", "FilePath", "FileName", "FileNameExt", "SizeImage", "exif-Time", "exif-Date",
// "exif-Comment", "exif-Descript"), then ten Cyrillic synonyms (indices 11 to 20; "FileNameExt"
// has none). Empty until the first InitCaptionMacros (the first language load).
extern QStringList MacroNames;
// Eleven localized descriptions, one per Latin name, for menus.
extern QStringList MacroCaptions;

// Fills both lists again; the descriptions come from the current language file.
void InitCaptionMacros();

// The value of one macro; a single blank " " for a name that is not in MacroNames and for a
// picture fact that Params (optional) does not give. Names compare ignoring case.
QString ExpandCaptionMacro(const QString& name, int slideIndex, int slideCount, const QString& slideName,
                           const QString& filePath, const TIOParamsVals* params);

// Text with every placeholder replaced. Placeholders do not nest; one that is never closed
// ends the text before its "[".
QString ExpandCaptionText(const QString& text, int slideIndex, int slideCount, const QString& slideName,
                          const QString& filePath, const TIOParamsVals* params = nullptr);
