/*
 * Saves a show as a reusable template folder, lists such folders, and builds a new show from one
 * and a list of pictures. Saving writes the project text, rewrites its file references while
 * copying the files, then adds the info file and a preview. Applying works on a separate pattern
 * show: its photo slides are filled, multiplied or removed to match the pictures, and the finished
 * text is then loaded into the caller's show. The info file links the two sides, since its flags
 * tell which end slides keep their own pictures, and a template without a name in it is neither
 * listed nor applied.
 */
#include "show/ShowTemplates.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/Localization.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "foundation/Utils.h"
#include "foundation/Xml.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"
#include "show/NamedErrors.h"
#include "show/SlideShow.h"
#include "show/TemplateFiles.h"
#include "show/Templates.h"
#include "show/ThemeCatalogue.h"

namespace {

const QString kInfoSection = QStringLiteral("Info");
constexpr int kPreviewHeight = 128;
// A project text shorter than this cannot hold a single setting.
constexpr int kMinProjectText = 40;

// The elements of the project text that name files; nothing else is ever taken for one, so a
// caption or title that happens to name a file stays text.
bool IsFileReference(const QString& Name) {
  static const QStringList names = {"FileName",     "PictureName", "TextureName",   "IconName",
                                    "MaskFileName", "ThemeName",   "ThemeNameMask", "MusicFileName"};
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& n) { return n.compare(Name, Qt::CaseInsensitive) == 0; });
}

// A path without a separator is returned whole, as -1 + 1 is 0.
QString NamePart(const QString& Path) { return Path.mid(LastPathSeparator(Path) + 1); }

// A copy of File in the template folder under a name made from "Image"; the text to store.
QString CopyAsImage(const QString& File, const QString& Folder) {
  const QString name = NamePart(File);
  const int dot = name.lastIndexOf(QLatin1Char('.'));
  const QString copied =
      CopyIntoTemplateFolder(File, Folder, QStringLiteral("Image"), dot < 0 ? QString() : name.mid(dot));
  // The exception leaves the whole rewriting walk and is reported by SaveShowTemplate, so no
  // project text is written that refers to a file not copied.
  if (copied.isEmpty()) throw EFCreateError(QStringLiteral("Cannot create a copy of \"%1\"").arg(File));
  return copied;
}

void ShowInfo(const QString& Text) { ShowMessageBox(Text, MB_OK | MB_ICONINFORMATION); }

// One line of the ini file: a line break in a value would end it early.
QString IniValue(const QString& Value) {
  QString v = Value;
  v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return v;
}

}  // namespace

// Walks depth first in document order, and both pieces of state depend on that order. The slide
// counter lives in Rewrite and is shared by all levels, while imageObject is local, so a "Type"
// affects only the siblings that follow it. "Type" must therefore stand before "FileName" in an
// object, which is how TypeFirst writes it.
void RewriteTemplateXml(TElementDocXML* Element, TTemplateRewrite& Rewrite) {
  if (Element == nullptr) return;
  bool imageObject = false;
  for (const auto& child : Element->Elements()) {
    TElementDocXML* c = child.get();
    const QString& name = c->Name();
    if (name == QStringLiteral("Type") && c->Text() == QStringLiteral("2")) {
      imageObject = true;
    } else if (name == QStringLiteral("Slide")) {
      // Counted before descending, so inside the first slide the counter is already 1 and inside
      // the last it equals SlideCount.
      ++Rewrite.SlideCounter;
    } else if (IsFileReference(name) && LastPathSeparator(c->Text()) >= 0 &&
               QFileInfo(ToInternalSeparators(c->Text())).isFile()) {
      const QString file = ToInternalSeparators(c->Text());
      if (imageObject && name == QStringLiteral("FileName")) {
        // With 5 slides, only those counted 1 and 5 can keep their photo, each by its own flag.
        // The other photos become the placeholder and are not copied.
        const bool kept = (Rewrite.SlideCounter == 1 && Rewrite.Info.SaveFirstSlide) ||
                          (Rewrite.SlideCounter == Rewrite.SlideCount && Rewrite.Info.SaveLastSlide);
        c->SetText(kept ? CopyAsImage(file, Rewrite.Folder) : QString::fromLatin1(kFileNamePlaceholder));
      } else if (name.compare(QStringLiteral("maskfilename"), Qt::CaseInsensitive) == 0 ||
                 name.compare(QStringLiteral("themenamemask"), Qt::CaseInsensitive) == 0) {
        // Masks are stored by name alone and are not copied into the template.
        c->SetText(NamePart(file));
      } else if (name.compare(QStringLiteral("themename"), Qt::CaseInsensitive) == 0) {
        // A theme keeps its last folder as well: "C:/Themes/Sea/wave.png" becomes "Sea\wave.png".
        // It is not copied either.
        const QString folder = file.left(LastPathSeparator(file));
        c->SetText(NamePart(folder) + QLatin1Char('\\') + NamePart(file));
      } else {
        c->SetText(CopyAsImage(file, Rewrite.Folder));
      }
    }
    RewriteTemplateXml(c, Rewrite);
  }
}

bool SaveShowTemplate(TSlideShow& Show, const TInfoTemplate& Info) {
  const QString category = NormalizeFolderPath(Info.CategoryFolder);
  QString folder;
  // A blank category or an unusable name leaves folder empty, which the next test treats like a
  // folder that could not be made.
  if (!category.isEmpty() && IsValidTemplateName(Info.Name)) folder = GetUniqueFolderName(category, Info.Name);
  if (folder.isEmpty() || !CreateFolderPath(folder)) {
    ShowInfo(MSG_NOT_DIR_TEMP);
    return false;
  }
  folder = NormalizeFolderPath(folder);

  bool result = false;
  try {
    QString text;
    // Saved in project mode, not template mode, so that media paths keep their folders;
    // RewriteTemplateXml recognises a file only by a text with a separator that names an existing
    // file.
    Show.SaveToText(text, folder, smxFileProject);
    if (text.size() > kMinProjectText) {
      TSimploXML doc;
      doc.LoadFromString(text);
      TTemplateRewrite rewrite{Info, folder, Show.CountSlides(), 0};
      RewriteTemplateXml(doc.Root(), rewrite);
      const QString file = folder + QLatin1String(kShowTemplateFile);
      if (!doc.SaveAsFile(file)) throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(file));
      result = true;
    }
  } catch (const std::exception& e) {
    ShowInfo(MSG_NOT_FILE_TEMP + QStringLiteral("\r\n") + ErrorKindAndMessage(e));
  }

  // Written only once the project file exists, so a failed save does not get listed as a template.
  if (result) {
    const QString ini = QStringLiteral("[Info]\r\nName=%1\r\nStr1=%2\r\nStr2=%3\r\nSaveFirst=%4\r\nSaveLast=%5\r\n")
                            .arg(IniValue(Info.Name), IniValue(Info.InfoStr1), IniValue(Info.InfoStr2),
                                 Info.SaveFirstSlide ? QStringLiteral("1") : QStringLiteral("0"),
                                 Info.SaveLastSlide ? QStringLiteral("1") : QStringLiteral("0"));
    WriteWholeFile(folder + QLatin1String(kShowTemplateInfoFile), EncodeUtf8WithBom(ini));
  }

  const TPoint canvas = GetCanvasSize(Show.ScreenProportion);
  // The preview has a fixed height and the canvas's aspect: a 4:3 canvas gives 170.67, rounded to
  // 171.
  const int width = Round(double(canvas.X) / canvas.Y * kPreviewHeight);
  TBitmap32 preview;
  Show.DrawSlide(preview, 0, width, kPreviewHeight, true);
  if (!preview.Empty()) SaveBitmap32ToFile(preview, folder + QLatin1String(kShowTemplatePreviewFile));
  return result;
}

void ReadTemplateInfo(const QString& Folder, TInfoTemplate& Info) {
  const QString folder = NormalizeFolderPath(Folder);
  Info.CategoryFolder = folder;
  const std::unique_ptr<TLanguageIni> ini = TLanguageIni::FromFile(folder + QLatin1String(kShowTemplateInfoFile));
  // CategoryFolder is already set here; the other fields stay as the caller passed them.
  if (!ini) return;
  Info.Name = ini->ReadString(kInfoSection, QStringLiteral("Name"), QString());
  Info.InfoStr1 = ini->ReadString(kInfoSection, QStringLiteral("Str1"), QString());
  Info.InfoStr2 = ini->ReadString(kInfoSection, QStringLiteral("Str2"), QString());
  Info.SaveFirstSlide = ReadIniBool(*ini, kInfoSection, QStringLiteral("SaveFirst"), false);
  Info.SaveLastSlide = ReadIniBool(*ini, kInfoSection, QStringLiteral("SaveLast"), false);
}

bool ApplyShowTemplate(TSlideShow& Show, const QString& TemplateFile, const QStringList& Images) {
  const QString file = ToInternalSeparators(TemplateFile);
  const QString folder = ExtractParentPath(file);
  TInfoTemplate info;
  ReadTemplateInfo(folder, info);
  // info starts out blank, so a missing info file shows up as an empty name.
  if (info.Name.isEmpty() || folder.isEmpty() || !QFileInfo(folder).isDir()) return false;

  try {
    TSlideShow pattern;
    const QString error = pattern.LoadFromFile(file);
    if (!error.isEmpty()) throw EFOpenError(error);
    // first and last bound the photo slides, counted from 0. With 6 slides and both ends kept they
    // are 1 and 4, which makes 4 photo slides; without the flags they are 0 and 5.
    const int first = info.SaveFirstSlide ? 1 : 0;
    const int last = info.SaveLastSlide ? pattern.CountSlides() - 2 : pattern.CountSlides() - 1;
    if (last < first) {
      ShowInfo(MSG_WIZ_ERR_COUNT);
      return false;
    }
    const int photoSlides = last - first + 1;
    // Copies are made from each photo slide's text, written once: a copy differs from its
    // source only in the photo and the name, which are set for it right away.
    TSimploXML copies;
    TElementDocXML* copyRoot = copies.CreateRoot(QStringLiteral("Slides"));
    // Must run before the loop below puts pictures into the slides. It is skipped when there are
    // enough slides, as no copy is needed then.
    if (Images.size() > photoSlides)
      for (int k = first; k <= last; ++k)
        pattern.GetSlide(k)->SaveToXML(copyRoot->AddElement(QStringLiteral("Slide")), QString(), smxFileProject);
    for (int i = 0; i < Images.size(); ++i) {
      const int position = first + i;
      TSlide* slide = nullptr;
      if (position > last) {
        auto copy = std::make_unique<TSlide>();
        // Copies cycle through the photo slides in order: with 4 of them, the picture at index 4
        // uses the first text again and index 5 the second.
        copy->LoadFromXML(copyRoot->Element((position - first) % photoSlides), QString(), smxFileProject);
        copy->Parent = &pattern;
        // Position follows directly after the photo slides filled so far, so a kept last slide is
        // pushed back and stays last.
        const int index = pattern.InsertSlide(position, copy);
        // A refused insertion ends the filling; the slides made so far are still used.
        if (index < 0) break;
        slide = pattern.GetSlide(index);
      } else {
        slide = pattern.GetSlide(position);
      }
      if (TImageObject* image = slide ? slide->ImageObject() : nullptr) {
        image->FileName = Images[i];
        slide->Name = NamePart(ToInternalSeparators(Images[i]));
      }
    }
    // Each deletion moves the next slide into the same position, so the index stays fixed. With
    // first = 1, 4 photo slides and 2 pictures, slide 3 is deleted twice.
    for (int k = int(Images.size()); k < photoSlides; ++k) pattern.DeleteSlide(first + int(Images.size()));

    pattern.OpenGLResampler = TResamplerType::rtDraft;
    QString text;
    pattern.SaveToText(text, QString(), smxFileProject);
    if (!text.isEmpty()) {
      // Our own writer's text always passes the reader's checks, which come before any change.
      Show.NewProject();
      Show.LoadFromText(text, QString(), smxFileProject);
    }
    return true;
  } catch (const std::exception& e) {
    ShowInfo(MSG_ERROR_READ + QStringLiteral("\r\n") + ErrorKindAndMessage(e));
    return false;
  }
}

QStringList ShowTemplateRoots(const QString& DataFolder) {
  QStringList roots{ProgramFolder() + QStringLiteral("Examples/")};
  if (!DataFolder.isEmpty()) roots.append(NormalizeFolderPath(DataFolder) + QStringLiteral("Examples/"));
  return roots;
}

TInfoTemplateDynArray FindShowTemplates(const QString& DataFolder, const QString& Category) {
  TInfoTemplateDynArray result;
  for (const QString& root : ShowTemplateRoots(DataFolder)) {
    QStringList categories;
    // A root that cannot be listed is passed over, and the other root is still searched.
    if (!ListSubfolders(root, categories)) continue;
    for (const QString& category : categories) {
      if (!Category.isEmpty() && category.compare(Category, Qt::CaseInsensitive) != 0) continue;
      QStringList names;
      ListSubfolders(root + category + QLatin1Char('/'), names);
      for (const QString& name : names) {
        const QString folder = root + category + QLatin1Char('/') + name + QLatin1Char('/');
        if (!QFileInfo(folder + QLatin1String(kShowTemplateFile)).isFile()) continue;
        // Created anew for each folder, so no field carries over from the template before.
        // Templates of the same name in both roots are both listed.
        TInfoTemplate info;
        ReadTemplateInfo(folder, info);
        if (!info.Name.isEmpty()) result.push_back(info);
      }
    }
  }
  return result;
}
