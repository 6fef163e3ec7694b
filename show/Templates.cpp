/*
 * Keeps a catalogue of template folders on disk and moves single slides between those folders, the
 * slide editor and a show. LoadTemplates must run first: it brings in the shipped templates, lists
 * the categories with their template names, then migrates the old folder into the first category.
 * The other methods address a template by category index and name. Saving deletes a template of
 * the same name before writing the XML and the preview; inserting reads the XML back and scales
 * its positions to the show's canvas. Saving and deleting leave the catalogue as it is, so a new
 * template is found only after another LoadTemplates.
 */
#include "show/Templates.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "controls/core/IStoryboard.h"
#include "controls/core/IThumbGrid.h"
#include "foundation/AppData.h"
#include "foundation/FileUtils.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "foundation/Utils.h"
#include "foundation/Xml.h"
#include "imaging/Effects.h"
#include "imaging/strLayer.h"
#include "platform/core/AppPaths.h"
#include "platform/core/BoundedRead.h"
#include "platform/core/Math.h"
#include "platform/core/TextCodec.h"
#include "platform/gfx/Resample.h"
#include "platform/ui/UiService.h"
#include "show/NamedErrors.h"
#include "show/ProjectXml.h"
#include "show/SlideShow.h"
#include "show/TemplateFiles.h"

namespace {

const QString kTemplateFile = QStringLiteral("Template.vntf");
const QString kPreviewFile = QStringLiteral("Template.jpg");
const QString kRootName = QStringLiteral("VarnettTemplate");
const QString kDefaultName = QStringLiteral("default");
constexpr int kDefaultCanvasH = 1200;
constexpr int kMinOwnTime = 300;  // a time at or below this is the show's default

bool IsFile(const QString& FileName) { return QFileInfo(FileName).isFile(); }

// Deletes a stored picture through the data manager, and only when it lies in the template's
// own folder: a template read from an older version may name the user's photo or a shipped file.
void DeleteTemplatePicture(TAppDataManager* Manager, const QString& FileName, const QString& Folder) {
  if (Manager == nullptr || !IsFile(FileName) || !IsEntryInsideFolder(FileName, Folder)) return;
  Manager->DeleteAppFile(FileName);
}

// Letter case is ignored, so a stored "Photo.JPG" still counts as the "photo.jpg" in use and isn't
// deleted.
bool SameNameLower(const QString& A, const QString& B) { return A.toLower() == B.toLower(); }

// Every file below Folder (links taken as files, never followed), as paths relative to it.
void ListTreeFiles(const QString& Folder, const QString& Relative, QStringList& Files) {
  // Relative is empty at the top and gains one folder name and a slash per level, so the sum is
  // the folder being listed.
  const QDir dir(Folder + Relative);
  // Hidden and system entries are listed too: the migration deletes the old tree afterwards and
  // would otherwise lose them.
  for (const QFileInfo& info :
       dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
    if (info.isDir() && !info.isSymLink())
      ListTreeFiles(Folder, Relative + info.fileName() + QLatin1Char('/'), Files);
    else
      Files.append(Relative + info.fileName());
  }
}

}  // namespace

// TemplateFolder joins the name in unchanged, so "." would mean the category folder itself and
// ".." the folder of all categories.
bool IsValidTemplateName(const QString& Name) {
  if (Name.isEmpty() || Name == QStringLiteral(".") || Name == QStringLiteral("..")) return false;
  return !Name.contains(QLatin1Char('/')) && !Name.contains(QLatin1Char('\\'));
}

TTemplatesManager::TTemplatesManager(TAppDataManager* AppDataManager) : AppDataManager(AppDataManager) {
  // QFile::copy refuses an existing target, so that is removed first. A target that can't be
  // removed counts as a failed copy, which makes the migration keep the old folder.
  CopyFileFn = [](const QString& From, const QString& To) {
    if (PathEntryExists(To) && !QFile::remove(To)) return false;
    return QFile::copy(From, To);
  };
}

TTemplatesManager::~TTemplatesManager() { ClearTemplates(); }

void TTemplatesManager::ClearTemplates() {
  // Both lists are read with the same category index, so they are emptied together.
  FCategorys.clear();
  FCategoryFolders.clear();
}

QString TTemplatesManager::TemplatesFolder() const {
  return AppDataManager ? AppDataManager->ApplicationDataPath() + QStringLiteral("TemplatesNew/") : QString();
}

QString TTemplatesManager::OldTemplatesFolder() const {
  return AppDataManager ? AppDataManager->ApplicationDataPath() + QStringLiteral("Templates/") : QString();
}

QString TTemplatesManager::ShippedTemplatesFolder() { return ProgramFolder() + QStringLiteral("Templates/"); }

QString TTemplatesManager::DefaultTemplateFile() {
  return ShippedTemplatesFolder() + kDefaultName + QLatin1Char('/') + kTemplateFile;
}

// Only builds the path, without looking at the disk, because AddTemplate needs it before the
// folder exists. Callers must test for the empty string before they append a file name.
QString TTemplatesManager::TemplateFolder(int Category, const QString& Name) const {
  if (Category < 0 || Category >= FCategorys.size()) return QString();
  return TemplatesFolder() + FCategorys[Category] + QLatin1Char('/') + Name + QLatin1Char('/');
}

void TTemplatesManager::LoadTemplates() {
  ClearTemplates();
  // Comes before the listing, so that templates just brought in are found by it.
  CopyShippedTemplates();
  const QString folder = TemplatesFolder();
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  QStringList categories;
  if (!ListSubfolders(folder, categories)) return;
  for (const QString& category : categories) {
    // The wizard's own template is read by name only, never offered as a category.
    if (category.compare(QStringLiteral("Wizard"), Qt::CaseInsensitive) == 0) continue;
    QStringList names, templates;
    ListSubfolders(folder + category + QLatin1Char('/'), names);
    for (const QString& name : names) {
      const QString path = folder + category + QLatin1Char('/') + name + QLatin1Char('/');
      // A folder is offered only with both files in it, which leaves out a template whose save
      // stopped before the preview. The default template is read from the program folder instead.
      if (name.toLower() != kDefaultName && IsFile(path + kPreviewFile) && IsFile(path + kTemplateFile))
        templates.append(name);
    }
    // Appended as a pair even when the category holds no template, or the indexes of the two lists
    // would drift apart.
    FCategorys.append(category);
    FCategoryFolders.push_back(templates);
  }
  // Runs after the listing because the first category found receives the old files.
  MigrateOldTemplates();
}

void TTemplatesManager::CopyShippedTemplates() {
  const QString dataFolder = AppDataManager ? AppDataManager->ApplicationDataPath() : QString();
  if (dataFolder.isEmpty() || !QFileInfo(dataFolder).isDir()) {
    ShowMessageBox(MSG_NOT_FIND_APP_DATA, MB_OK | MB_ICONINFORMATION);
    return;
  }
  const QString marker = dataFolder + QLatin1String(kLastVersionFile);
  QString version;
  // A missing or unreadable marker leaves version empty, so the templates are copied as for a new
  // version.
  if (const TBoundedRead read = ReadRegularFile(marker, kSmallTextFileLimit); read.Result == TReadResult::Ok)
    version = DecodeText(read.Bytes).trimmed();
  if (version == ProgramVersion) return;
  AppDataManager->AddPath(QStringLiteral("TemplatesNew/"), ShippedTemplatesFolder(), true);
  // Written after the copy: if the program stops in between, the old marker remains and the next
  // load copies again. The line break is trimmed off on reading.
  WriteWholeFile(marker, EncodeUtf8WithBom(ProgramVersion + QStringLiteral("\r\n")));
}

void TTemplatesManager::MigrateOldTemplates() {
  const QString old = OldTemplatesFolder();
  if (old.isEmpty() || !QFileInfo(old).isDir() || FCategorys.isEmpty()) return;
  // The old tree keeps its shape below the first category: if that is "Fun",
  // "Templates/Sea/Template.vntf" becomes "TemplatesNew/Fun/Sea/Template.vntf".
  const QString target = TemplatesFolder() + FCategorys.front() + QLatin1Char('/');
  QStringList files;
  ListTreeFiles(old, QString(), files);
  // The old folder goes only when every file reached the new one whole; otherwise it stays, so
  // that nothing of the user's is lost.
  bool allCopied = true;
  for (const QString& relative : files) {
    const QString from = old + relative;
    const QString to = target + relative;
    const QFileInfo source(from);
    if (!source.isFile()) continue;  // links to nowhere, pipes: nothing to keep
    // Comparing the sizes also catches a copy that was cut short. A failure only clears the flag,
    // so the remaining files are still copied.
    if (!QDir().mkpath(QFileInfo(to).absolutePath()) || !CopyFileFn(from, to) || QFileInfo(to).size() != source.size())
      allCopied = false;
  }
  if (allCopied) DeleteFolderTree(old, true, false, true);
}

void TTemplatesManager::ShowTemplates(int Category, IThumbGrid& ImageEnMView) const {
  // Returns before Clear, so a category out of range leaves the view as it was.
  if (Category < 0 || Category >= FCategorys.size()) return;
  ImageEnMView.Clear();
  for (const QString& name : FCategoryFolders[size_t(Category)])
    ImageEnMView.AppendFile(TemplateFolder(Category, name) + kPreviewFile, name, TThumbCaptionCut::Left, clWhite32);
  ImageEnMView.DeselectAll();
}

bool TTemplatesManager::TemplateExists(int Category, const QString& Name) const {
  const QString lower = Name.toLower();
  // The default template belongs to no category, so it is found even when Category is out of
  // range.
  if (lower == kDefaultName) return IsFile(DefaultTemplateFile());
  if (Category < 0 || Category >= FCategorys.size()) return false;
  // The path uses the catalogue's spelling of the name, not the caller's, for file systems that
  // tell letter case apart. The disk is asked as well, since a deleted template keeps its name in
  // the catalogue until the next load.
  for (const QString& name : FCategoryFolders[size_t(Category)])
    if (name.toLower() == lower) return IsFile(TemplateFolder(Category, name) + kTemplateFile);
  return false;
}

// Asks the disk and not the catalogue, so a template saved since the last load also gets its
// preview.
QString TTemplatesManager::GetTemplatePreview(int Category, const QString& Name) const {
  const QString folder = TemplateFolder(Category, Name);
  if (folder.isEmpty() || !IsFile(folder + kPreviewFile)) return QString();
  return folder + kPreviewFile;
}

QString TTemplatesManager::AddTemplate(int Category, const QString& Name, TLayerImage32& Image32, const TSlide* Slide,
                                       int Angle, bool Stretch, bool UserPosition, const TFloatRect& UserLocation,
                                       std::unique_ptr<TBackgroundObject> Bkgnd, bool DeletingImage,
                                       const QString& ReplaceImage, const TEffectsObject* EffectsObject, bool UsedTheme,
                                       int Duration, int DurationTrans) {
  const QString folder = TemplateFolder(Category, Name);
  if (folder.isEmpty() || !IsValidTemplateName(Name)) return MSG_NOT_DIR_TEMP;
  // The slide, background and replacement are passed along so that pictures they still use aren't
  // deleted with the old template. This has to come before mkdir, because the deletion may remove
  // the folder, and before Bkgnd is moved away.
  if (TemplateExists(Category, Name)) DeleteTemplate(Category, Name, Slide, Bkgnd.get(), DeletingImage, ReplaceImage);
  // mkdir makes one level only, so the category folder must already exist.
  if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder)) return MSG_NOT_DIR_TEMP;

  TSlide slide;
  if (Slide != nullptr) slide.Name = Slide->Name;
  // A duration of 300 is stored as -1 and 301 as 301; the transition time follows the same rule.
  slide.TimeDelay = Duration > kMinOwnTime ? Duration : -1;
  slide.EffectDelay = DurationTrans > kMinOwnTime ? DurationTrans : -1;
  if (Bkgnd) slide.AddObject(std::move(Bkgnd));
  if (Slide != nullptr && Slide->ImageObject() != nullptr && !DeletingImage) {
    auto image = std::make_unique<TImageObject>();
    image->Angle = Angle;
    image->Stretch = Stretch;
    image->UserPosition = UserPosition;
    image->FileName = ReplaceImage.isEmpty() ? Slide->ImageObject()->FileName : ReplaceImage;
    // Width and height come from the unrounded edges: 10.4 to 20.6 gives Left 10 and Width 10,
    // where rounding both edges first would give 11.
    if (UserPosition) {
      image->Left = Round(UserLocation.Left);
      image->Top = Round(UserLocation.Top);
      image->Width = Round(UserLocation.Right - UserLocation.Left);
      image->Height = Round(UserLocation.Bottom - UserLocation.Top);
    }
    image->EffectsObject().Assign(EffectsObject);
    // Set after Assign, which could otherwise bring in the source's flag.
    image->EffectsObject().IsDefault = false;
    slide.AddObject(std::move(image));
  }
  for (int i = 0; i < Image32.Layers().Count(); ++i) {
    // Layers of other kinds are passed over and can appear only in the preview.
    if (const auto* caption = dynamic_cast<const TstrLayer*>(Image32.Layers().Items(i))) {
      auto text = std::make_unique<TTextObject>();
      text->LoadFromLayer(*caption);
      slide.AddObject(std::move(text));
    }
  }
  slide.ThemeEnabled = UsedTheme;

  try {
    TSimploXML doc;
    // Body has to be the root's first child, as ReadTemplateFile looks nowhere else for it.
    TElementDocXML* body = doc.CreateRoot(kRootName)->AddElement(QStringLiteral("Body"));
    slide.SaveToXML(body, folder, smxTemplate);
    // Stored positions refer to this height; InsertTemplateTo divides by it to fit them to another
    // canvas.
    body->AddElement(QStringLiteral("CanvasH"))->SetText(QString::number(Image32.Bitmap().Height()));
    // The exception is caught just below, so a failed save gives the same form of message as an
    // error while building the XML.
    if (!doc.SaveAsFile(folder + kTemplateFile))
      throw EFCreateError(QStringLiteral("Cannot create file \"%1\"").arg(folder + kTemplateFile));
  } catch (const std::exception& e) {
    return MSG_NOT_FILE_TEMP + QStringLiteral("\r\n") + QString::fromStdString(e.what()) + QLatin1Char('!');
  }

  // The preview: the editor's whole painting, bitmap and layers, at half its size.
  TBitmap32 painting(Image32.Bitmap());
  Image32.Layers().PaintAll(painting);
  TBitmap32 preview;
  // Halves are whole numbers: 1201 pixels become 600, and a side of 1 becomes 0, which is refused.
  // The template file is already written by then and stays.
  const int w = Image32.Bitmap().Width() / 2, h = Image32.Bitmap().Height() / 2;
  if (w < 1 || h < 1 || !Resample(painting, preview, w, h, TResamplerType::rtLinear) ||
      !SaveBitmap32ToFile(preview, folder + kPreviewFile))
    return MSG_NOT_THUMB_TEMP + QStringLiteral("\r\n") +
           QStringLiteral("Cannot create file \"%1\"").arg(folder + kPreviewFile) + QLatin1Char('!');
  return QString();
}

QString TTemplatesManager::ReadTemplate(int Category, const QString& Name, int& CanvasH,
                                        std::unique_ptr<TSlide>& NewSlide) const {
  if (!TemplateExists(Category, Name)) return MSG_TEMP_NO_LOAD1 + QStringLiteral(" (1)");
  const QString folder = Name == kDefaultName ? ShippedTemplatesFolder() + kDefaultName + QLatin1Char('/')
                                              : TemplateFolder(Category, Name);
  if (folder.isEmpty() || !IsFile(folder + kTemplateFile)) return MSG_TEMP_NO_LOAD1 + QStringLiteral(" (2)");
  return ReadTemplateFile(folder, CanvasH, NewSlide);
}

QString ReadTemplateFile(const QString& Folder, int& CanvasH, std::unique_ptr<TSlide>& NewSlide) {
  try {
    TSimploXML doc;
    // A load that reports false becomes an exception, so it ends in the same message as errors
    // thrown while reading.
    if (!doc.LoadFromFile(Folder + kTemplateFile, kSmallXmlFileLimit))
      throw EFOpenError(QStringLiteral("Cannot open file \"%1\"").arg(Folder + kTemplateFile));
    const TElementDocXML* root = doc.Root();
    if (root == nullptr || root->Name() != kRootName) return MSG_TEMP_NO_LOAD1 + QStringLiteral(" (3)");
    const TElementDocXML* body = root->FirstChild();
    if (body == nullptr || body->Name() != QStringLiteral("Body")) return MSG_TEMP_NO_LOAD1 + QStringLiteral(" (4)");
    // The slide is built apart and both outputs are set only at the end, so an error leaves the
    // caller's values as they were.
    auto slide = std::make_unique<TSlide>();
    slide->LoadFromXML(body, Folder, smxTemplate);
    slide->IndexSlide = 0;
    int canvasH = kDefaultCanvasH;
    if (const TElementDocXML* h = FindChildElement(body, QStringLiteral("CanvasH"))) {
      canvasH = StrToIntChecked(h->Text());
      // Every position is divided by it when the template is inserted.
      if (canvasH <= 0) throw EConvertError(QStringLiteral("'%1' is not a valid canvas height").arg(h->Text()));
    }
    CanvasH = canvasH;
    NewSlide = std::move(slide);
  } catch (const std::exception& e) {
    return MSG_NOT_READ_TEMP + QStringLiteral("\r\n") + ErrorKindAndMessage(e);
  }
  return QString();
}

QString TTemplatesManager::InsertTemplateTo(TSlideShow* Show, int Index, int Category, const QString& Name) const {
  if (Show == nullptr || !TemplateExists(Category, Name)) return MSG_NOT_READ_TEMP;
  int canvasH = kDefaultCanvasH;
  std::unique_ptr<TSlide> slide;
  const QString error = ReadTemplate(Category, Name, canvasH, slide);
  if (!error.isEmpty()) return error;
  // Scales from the canvas the template was saved on to the show's: a stored height of 1200 and a
  // show canvas 900 high give the factor 0.75. The cast makes this a floating-point division.
  slide->CalcPositions(double(GetCanvasSize(Show->ScreenProportion).Y) / canvasH);
  const int index = Index == -1 ? Show->AddSlide(std::move(slide), true) : Show->InsertSlide(Index, slide);
  // The new frame is selected only when the returned index names an existing slide and the show
  // has a storyboard.
  if (index >= 0 && index < Show->CountSlides() && Show->TimeLine != nullptr) {
    Show->TimeLine->SelectFrame(index, true);
    Show->TimeLine->SetFocus();
  }
  return QString();
}

bool TTemplatesManager::DeleteTemplate(int Category, const QString& Name, const TSlide* Slide,
                                       const TBackgroundObject* Bkgnd, bool DeletingImage,
                                       const QString& ReplaceImage) {
  if (Name == kDefaultName || !TemplateExists(Category, Name)) return false;
  const QString folder = TemplateFolder(Category, Name);
  if (folder.isEmpty()) return false;
  int canvasH = kDefaultCanvasH;
  std::unique_ptr<TSlide> stored;
  // Read before its file is deleted, since only the XML names the pictures. If it can't be read,
  // the pictures stay, while the preview and template file are still deleted below.
  if (ReadTemplate(Category, Name, canvasH, stored).isEmpty() && stored) {
    const int b = stored->FindObject(otBackground);
    if (const auto* background = stored->ObjectAs<TBackgroundObject>(b)) {
      const QString picture = background->PictureName;
      // The picture stays when the background passed in names it too, as when a template is saved
      // again under its own name.
      if (!picture.isEmpty() && (Bkgnd == nullptr || !SameNameLower(Bkgnd->PictureName, picture)))
        DeleteTemplatePicture(AppDataManager, picture, folder);
    }
    if (const TImageObject* image = stored->ImageObject()) {
      const QString file = image->FileName;
      const TImageObject* current = Slide ? Slide->ImageObject() : nullptr;
      const bool stillUsed =
          (current != nullptr && SameNameLower(current->FileName, file)) || SameNameLower(ReplaceImage, file);
      // DeletingImage overrides the check of use; without it the picture goes only when neither
      // the slide nor the replacement names it.
      if (DeletingImage || !stillUsed) DeleteTemplatePicture(AppDataManager, file, folder);
    }
  }
  if (AppDataManager != nullptr) {
    AppDataManager->DeleteAppFile(folder + kPreviewFile);
    AppDataManager->DeleteAppFile(folder + kTemplateFile);
  }
  QDir().rmdir(folder);  // only when empty
  return false;
}
