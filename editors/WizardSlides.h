#pragma once
// The title and final slides of the new-slideshow wizard, apart from their pages: the wizard's
// slide template (the per-user copy, else the shipped one), the band's resize rule, the layout
// of a switched-off page, the caption lookup of a composed preview and the writing of a page
// into a slide of the temporary project.

#include <QString>

#include <map>
#include <memory>

#include "platform/core/Types.h"
#include "platform/gfx/RubberBand.h"
#include "show/ShowTypes.h"

class TBackgroundObject;
class TLayerCollection;
class TSlide;
class TSlideShow;
class TstrLayer;

// The per-user copy of the shipped templates: UserDataFolder + "TemplatesNew/".
QString WizardTemplatesFolder(const QString& UserDataFolder);
// The shipped "Templates/Wizard/Template.vntf" of the program folder.
QString ShippedWizardTemplateFile();

// Reads the template Name of the per-user folder (the category is not part of its path). The
// error text, empty on success: the missing-template text with " (1)" when the shipped wizard
// template is missing, " (2)" when the per-user one is, " (3)" and " (4)" for a wrong root or
// body, the read-error text with the exception otherwise.
QString ReadWizardTemplate(const QString& UserDataFolder, int Category, const QString& Name, int& CanvasH,
                           std::unique_ptr<TSlide>& NewSlide);

// ReadWizardTemplate, and when that fails the shipped template itself: the per-user error
// goes to Error (to be shown); the slide is null when the shipped one fails too.
struct TWizardTemplate {
  std::unique_ptr<TSlide> Slide;
  int CanvasH = 1200;
  QString Error;
};
TWizardTemplate ReadWizardTemplateOrShipped(const QString& UserDataFolder, int Category, const QString& Name);

// The band's new rectangle keeping the old one's proportions: the drag's driving side (the
// width for left, right and the corners, the height for top and bottom) sets the other one.
TFloatRect WizardBandResize(const TFloatRect& Old, const TFloatRect& New, TRBDragState DragState);

// Where the switched-off panel puts its button and label.
struct TSlideOffLayout {
  int ButtonLeft = 0, ButtonTop = 0, ButtonWidth = 0;
  int LabelLeft = 0, LabelTop = 0;
};
TSlideOffLayout SlideOffLayout(int PanelWidth, int PanelHeight, int LabelWidth);

// A font height one step bigger or smaller (times or divided by 1.1, halves to even).
int FontHeightStep(int FontHeight, bool Bigger);

// The caption layers of a composed preview by the index of their text object in the slide:
// the text objects in slide order meet the caption layers (tags 0 and 2) in layer order, so
// border and other layers never shift the lookup.
std::map<int, TstrLayer*> MapCaptionLayers(const TSlide& Slide, TLayerCollection& Layers);

// What a page hands over to its slide of the temporary project.
struct TWizardPageContent {
  std::unique_ptr<TBackgroundObject> Background;  // from the page's controls
  bool BackgroundChanged = false;                 // either page's background was edited
  bool HasPhoto = false;                          // the preview has a photo layer
  bool Stretch = false, UserPosition = false;
  TFloatRect UserLocation;
  QString PhotoFile;
  TLayerCollection* Layers = nullptr;  // the preview: its caption layers become the captions
};
// Writes the page into slide Index of Show; nothing when there is no such slide.
void SaveWizardSlide(TSlideShow& Show, int Index, TWizardPageContent& Page);
