#pragma once
// Slide templates: one designed slide kept in a folder of its own ("Template.vntf" and the
// preview "Template.jpg"), in categories below the per-user data folder's "TemplatesNew/".
// TTemplatesManager keeps the catalogue, brings the shipped templates to the user once per
// version, saves a slide as a template, reads one back into a new slide or into a show, and
// deletes one with the pictures nothing else needs. Results are error texts, empty on success.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Types.h"

class TAppDataManager;
class TBackgroundObject;
class TEffectsObject;
class TLayerImage32;
class TSlide;
class TSlideShow;
class IThumbGrid;

// The "LastVersion.ver" marker of the per-user data folder.
inline constexpr const char* kLastVersionFile = "LastVersion.ver";

// The template-name check of slide and whole-show templates: a name that would not stay one
// folder inside its category ("", ".", "..", or holding "/" or "\") is refused.
bool IsValidTemplateName(const QString& Name);

// Reads Folder + "Template.vntf" into a new slide (loaded from "Body" with Folder as the base of
// its pictures) and its stored canvas height (1200 when missing). The error text, empty on
// success: " (3)" for another root, " (4)" for a first child other than "Body", the read-error
// text with the exception for anything else.
QString ReadTemplateFile(const QString& Folder, int& CanvasH, std::unique_ptr<TSlide>& NewSlide);

class TTemplatesManager {
 public:
  explicit TTemplatesManager(TAppDataManager* AppDataManager);
  ~TTemplatesManager();
  TTemplatesManager(const TTemplatesManager&) = delete;
  TTemplatesManager& operator=(const TTemplatesManager&) = delete;

  void LoadTemplates();
  void ShowTemplates(int Category, IThumbGrid& ImageEnMView) const;
  bool TemplateExists(int Category, const QString& Name) const;
  QString GetTemplatePreview(int Category, const QString& Name) const;
  // Saves a template from the slide editor. Bkgnd becomes the template's background (it is
  // always consumed). Image32 is the editor's view: its caption layers become the captions,
  // its painting the preview.
  QString AddTemplate(int Category, const QString& Name, TLayerImage32& Image32, const TSlide* Slide, int Angle,
                      bool Stretch, bool UserPosition, const TFloatRect& UserLocation,
                      std::unique_ptr<TBackgroundObject> Bkgnd, bool DeletingImage, const QString& ReplaceImage,
                      const TEffectsObject* EffectsObject, bool UsedTheme, int Duration, int DurationTrans);
  QString ReadTemplate(int Category, const QString& Name, int& CanvasH, std::unique_ptr<TSlide>& NewSlide) const;
  QString InsertTemplateTo(TSlideShow* Show, int Index, int Category, const QString& Name) const;
  bool DeleteTemplate(int Category, const QString& Name, const TSlide* Slide, const TBackgroundObject* Bkgnd,
                      bool DeletingImage, const QString& ReplaceImage);

  const QStringList& Categorys() const { return FCategorys; }
  const std::vector<QStringList>& CategoryFolders() const { return FCategoryFolders; }
  // The per-user "TemplatesNew/" and the old "Templates/" folder, ending with "/".
  QString TemplatesFolder() const;
  QString OldTemplatesFolder() const;
  // The shipped "Templates/" of the program folder and its default template.
  static QString ShippedTemplatesFolder();
  static QString DefaultTemplateFile();

  // The file copy of the old-folder migration (replaceable, so a failing copy can be tried).
  std::function<bool(const QString& From, const QString& To)> CopyFileFn;

 private:
  void ClearTemplates();
  void CopyShippedTemplates();
  void MigrateOldTemplates();
  // The template's folder (ending with "/"); empty when Category is out of range.
  QString TemplateFolder(int Category, const QString& Name) const;

  TAppDataManager* AppDataManager;
  QStringList FCategorys;
  std::vector<QStringList> FCategoryFolders;
};
