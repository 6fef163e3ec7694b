/*
 * Expands "[&name]" placeholders in caption text. ExpandCaptionText scans the text once and passes
 * each name to ExpandCaptionMacro, which finds its position in MacroNames, lets MacroOf reduce a
 * synonym to one of eleven numbers and switches on that number. InitCaptionMacros has to run
 * first, since with an empty MacroNames each placeholder becomes a single blank. The name list,
 * kCaptions, kCyrillicOf and the switch cases share one numbering, so a change to one must be
 * carried through the others.
 */
#include "foundation/CaptionMacros.h"

#include <QLocale>

#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "platform/core/AppPaths.h"
#include "platform/core/TextCodec.h"

QStringList MacroNames;
QStringList MacroCaptions;

namespace {
// Index of each name's macro: Latin 0..10, Cyrillic 11..20 (the synonym of 0..4, 6..10).
constexpr int kCyrillicOf[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10};

struct TMacroCaption {
  const char16_t* Section;
  const char16_t* Key;
  const char16_t* BuiltIn;
};
// The row is the macro number. Row 5 comes from a different section, so rows 0 to 4 use key number
// row + 1, while rows 6 to 10 use the row itself.
constexpr TMacroCaption kCaptions[11] = {
    {u"Captions", u"CAPTION_LABEL_CAPTION1", u"Номер слайда"},
    {u"Captions", u"CAPTION_LABEL_CAPTION2", u"Количество слайдов"},
    {u"Captions", u"CAPTION_LABEL_CAPTION3", u"Имя слайда"},
    {u"Captions", u"CAPTION_LABEL_CAPTION4", u"Путь к файлу картинки"},
    {u"Captions", u"CAPTION_LABEL_CAPTION5", u"Имя файла картинки"},
    {u"VERSION300", u"CAPTION_LABEL_CAPTION1", u"Имя файла картинки без расширения"},
    {u"Captions", u"CAPTION_LABEL_CAPTION6", u"Размер картинки в пикселях"},
    {u"Captions", u"CAPTION_LABEL_CAPTION7", u"Время снимка (данные из Exif)"},
    {u"Captions", u"CAPTION_LABEL_CAPTION8", u"Дата снимка (данные из Exif)"},
    {u"Captions", u"CAPTION_LABEL_CAPTION9", u"Комментарий к снимку (данные из Exif)"},
    {u"Captions", u"CAPTION_LABEL_CAPTION10", u"Описание снимка (данные из Exif)"},
};

// The macro an index of MacroNames stands for.
int MacroOf(int nameIndex) {
  if (nameIndex < 11) return nameIndex;
  // Index 15 reads entry 4, the same macro as "FileName"; index 16 reads entry 5, which holds 6,
  // because macro 5 has no synonym. Valid only up to index 20.
  return kCyrillicOf[nameIndex - 11];
}

// Paths stored on Windows use "\"; both separate here.
QString FileNameOf(const QString& path) { return path.mid(LastPathSeparator(path) + 1); }
}  // namespace

void InitCaptionMacros() {
  QStringList names = {
      QStringLiteral("SlideNum"),        QStringLiteral("SlideCount"),       QStringLiteral("NameSlide"),
      QStringLiteral("FilePath"),        QStringLiteral("FileName"),         QStringLiteral("FileNameExt"),
      QStringLiteral("SizeImage"),       QStringLiteral("exif-Time"),        QStringLiteral("exif-Date"),
      QStringLiteral("exif-Comment"),    QStringLiteral("exif-Descript"),    QStringLiteral("НомерСлайда"),
      QStringLiteral("КолвоСлайдов"),    QStringLiteral("ИмяСлайда"),        QStringLiteral("ПутьКФайлу"),
      QStringLiteral("ИмяФайла"),        QStringLiteral("РазмерКартинки"),   QStringLiteral("exif-ВремяСнимка"),
      QStringLiteral("exif-ДатаСнимка"), QStringLiteral("exif-Комментарий"), QStringLiteral("exif-Описание")};
  QStringList captions;
  for (const TMacroCaption& c : kCaptions)
    captions.append(
        ReadLangString(QString::fromUtf16(c.Section), QString::fromUtf16(c.Key), QString::fromUtf16(c.BuiltIn)));
  // Written only when they change (a new language): background thumbnails read them meanwhile.
  if (names != MacroNames) MacroNames = names;
  if (captions != MacroCaptions) MacroCaptions = captions;
}

QString ExpandCaptionMacro(const QString& name, int slideIndex, int slideCount, const QString& slideName,
                           const QString& filePath, const TIOParamsVals* params) {
  const QString blank = QStringLiteral(" ");
  const QLocale locale;
  const QString lowered = locale.toLower(name);
  int index = -1;
  for (qsizetype i = 0; i < MacroNames.size(); ++i)
    if (locale.toLower(MacroNames[i]) == lowered) {
      index = int(i);
      break;
    }
  if (index < 0) return blank;

  const bool exif = params && params->EXIF_HasEXIFData;
  // Dereferences params unchecked, so call it only after exif has been found true.
  const auto exifDateTime = [&] { return DecodeCodePage(params->EXIF_DateTime, AnsiCodePage()); };
  switch (MacroOf(index)) {
    case 0:
      // Widened before the addition so that the largest int cannot overflow; index 0 shows as "1".
      return QString::number(qint64(slideIndex) + 1);
    case 1:
      return QString::number(slideCount);
    case 2:
      return slideName;
    case 3:
      return filePath;
    case 4:
      return FileNameOf(filePath);
    case 5:
      return ExtractFileNameWithoutExt(filePath);
    case 6:
      if (params && params->OriginalWidth > 0 && params->OriginalHeight > 0)
        return QString::number(params->OriginalWidth) + QStringLiteral(" x ") + QString::number(params->OriginalHeight);
      return blank;
    case 7: {  // time: after the first blank
      if (!exif) return blank;
      const QString dt = exifDateTime();
      const qsizetype sp = dt.indexOf(u' ');
      // A value without a blank counts wholly as the time.
      return sp < 0 ? dt : dt.mid(sp + 1);
    }
    case 8: {  // date: before the first blank
      if (!exif) return blank;
      const QString dt = exifDateTime();
      const qsizetype sp = dt.indexOf(u' ');
      // Without a blank there is no date part, and the result is an empty string rather than the
      // single blank used for missing data.
      return sp < 0 ? QString() : dt.left(sp);
    }
    case 9:
      // The comment is returned as it is, whereas the date and the description are decoded from
      // the ANSI code page first.
      return exif ? params->EXIF_UserComment : blank;
    case 10:
      return exif ? DecodeCodePage(params->EXIF_ImageDescription, AnsiCodePage()) : blank;
    default:
      return blank;
  }
}

QString ExpandCaptionText(const QString& text, int slideIndex, int slideCount, const QString& slideName,
                          const QString& filePath, const TIOParamsVals* params) {
  QString result;
  result.reserve(text.size());
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    // The bounds test comes before the look-ahead, so a "[" at the very end is copied as ordinary
    // text, as is one not followed by "&".
    if (text[i] == u'[' && i + 1 < n && text[i + 1] == u'&') {
      // For "[&SlideNum]" at i = 0, j is 10, the name is the 8 characters from position 2, and
      // scanning resumes at 11.
      const qsizetype j = text.indexOf(u']', i + 2);
      if (j < 0) break;  // never closed: the rest is dropped
      result += ExpandCaptionMacro(text.mid(i + 2, j - i - 2), slideIndex, slideCount, slideName, filePath, params);
      // Continues behind the "]" of the source text, so an inserted value that itself contains
      // "[&" is not expanded again.
      i = j + 1;
      continue;
    }
    result += text[i];
    ++i;
  }
  return result;
}
