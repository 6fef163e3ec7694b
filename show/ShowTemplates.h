#pragma once
// Whole-show templates: a complete show kept as a pattern ("SlideShow.template", "Info.txt",
// "Preview.jpg" and copies of its files) into which the wizards pour the user's photos. Photo
// slides get one picture each and repeat as long as there are pictures; a designed first and
// last slide can keep their own pictures.

#include <QString>
#include <QStringList>

#include <vector>

class TElementDocXML;
class TSlideShow;

struct TInfoTemplate {
  QString Name;
  QString InfoStr1;
  QString InfoStr2;
  bool SaveFirstSlide = false;
  bool SaveLastSlide = false;
  // Saving: the folder the template's folder is made in; read: the template's own folder.
  QString CategoryFolder;
};
using TInfoTemplateDynArray = std::vector<TInfoTemplate>;

inline constexpr const char* kShowTemplateFile = "SlideShow.template";
inline constexpr const char* kShowTemplateInfoFile = "Info.txt";
inline constexpr const char* kShowTemplatePreviewFile = "Preview.jpg";
// The photo of a photo slide, replaced by one of the user's pictures.
inline constexpr const char* kFileNamePlaceholder = "#FILENAME#";

// Saves Show as a new template folder in Info.CategoryFolder; false (after a message) when the
// folder cannot be made or the show cannot be written.
bool SaveShowTemplate(TSlideShow& Show, const TInfoTemplate& Info);

// What the rewriting of the show's text needs: the template, its folder, the slide count and
// the slide counter of the walk.
struct TTemplateRewrite {
  TInfoTemplate Info;
  QString Folder;
  int SlideCount = 0;
  int SlideCounter = 0;
};
// Rewrites the file references among Element's children (and deeper), copying the files into
// the template folder; see SaveShowTemplate.
void RewriteTemplateXml(TElementDocXML* Element, TTemplateRewrite& Rewrite);

// Reads Folder + "Info.txt"; CategoryFolder becomes Folder. Fields not found keep their value.
void ReadTemplateInfo(const QString& Folder, TInfoTemplate& Info);

// Replaces Show's project by the template TemplateFile filled with Images; false (Show
// untouched) when the template cannot be used.
bool ApplyShowTemplate(TSlideShow& Show, const QString& TemplateFile, const QStringList& Images);

// Where whole-show templates live, in look-up order: the program folder's "Examples/", then
// DataFolder's (the per-user data folder) "Examples/".
QStringList ShowTemplateRoots(const QString& DataFolder);
// Every template (a folder holding "SlideShow.template" and an "Info.txt" with a name) of the
// category folders named Category below each root (every category when Category is empty), in
// root order, then by category and folder name ignoring letter case.
TInfoTemplateDynArray FindShowTemplates(const QString& DataFolder, const QString& Category = QString());
