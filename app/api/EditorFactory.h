#pragma once
// The modal editors the main window opens, as the window sees them: made by a factory the
// program installs (only the program sees the editors themselves), run modally, freed by the
// caller. No widgets here; tests install scripted editors (tests/support/ScriptedEditors.h).
//
// Modal results: 1 saved, 2 nothing to save, 5 cancelled without a question, 8 saved and the
// effects or settings of every slide changed. A run may also throw; the caller frees all the
// same.

#include <QString>

#include <memory>

class IMainForm;
class TSlideShow;

inline constexpr int kModalSaved = 1;
inline constexpr int kModalNothingToSave = 2;
inline constexpr int kModalCancelled = 5;
inline constexpr int kModalAllSlidesChanged = 8;
// What a dialog's OK and Cancel buttons give (the face-zoom options, the wizards).
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// The slide editor's pages the window opens it on.
inline constexpr int kSlideEditorTextPage = 1;
inline constexpr int kSlideEditorEffectsPage = 2;

class ISlideEditor {
 public:
  virtual ~ISlideEditor() = default;
  virtual void LoadSlide(int Index) = 0;
  // False when the template cannot be loaded; the editor is then not shown.
  virtual bool LoadTemplate(int Category, const QString& Name) = 0;
  // Shows page Index of the editor's page control.
  virtual void SetPage(int Index) = 0;
  // The save-as-title-slide command: asks for a name and refreshes the Title slides tab.
  virtual void TemplateButton() = 0;
  virtual int ShowModal() = 0;
};

enum class TSettingsPage { Main, Music, Text, Exe };

class ISettingsEditor {
 public:
  virtual ~ISettingsEditor() = default;
  virtual void SetPage(TSettingsPage Page) = 0;
  // The music list selects track Index and takes Tag 1: the dialog then opens the trimming of
  // that track when it is shown.
  virtual void SelectTrackForTrimming(int Index) = 0;
  virtual int ShowModal() = 0;
};

// The face-zoom options dialog; its choices are stored in the settings as they are clicked.
class IFaceZoomDialog {
 public:
  virtual ~IFaceZoomDialog() = default;
  virtual int ShowModal() = 0;
  // Whether short slide times rise to 5 seconds (its check box).
  virtual bool RaiseSlideTimes() const = 0;
};

// One face-zoom run: which slides (0 all, 1 SlideIndex, 2 StartIdx .. EndIdx, 3 the selected
// storyboard frames), the strength (SmallZoom) and the options dialog's choice.
struct TFaceZoomRequest {
  int AllSlide = 0;
  int SlideIndex = 0;
  int StartIdx = 0;
  int EndIdx = 0;
  int SmallZoom = 0;
  bool RaiseSlideTimes = false;
  friend bool operator==(const TFaceZoomRequest&, const TFaceZoomRequest&) = default;
};

enum class TWizardKind {
  Template,  // the template wizard ("Шаблоны слайд-шоу")
  Null       // the new-slideshow wizard ("Мастер создания слайд-шоу")
};

class IWizard {
 public:
  virtual ~IWizard() = default;
  // Fills the template gallery and opens on the first page when Reset.
  virtual int ShowModalEx(bool Reset) = 0;
};

// Owner is the main window (the editors' parent and their view of it); Show the open show.
// A factory answers null for an editor the program does not have.
class IEditorFactory {
 public:
  virtual ~IEditorFactory() = default;
  virtual std::unique_ptr<ISlideEditor> CreateSlideEditor(IMainForm& Owner, TSlideShow& Show) = 0;
  virtual std::unique_ptr<ISettingsEditor> CreateSettingsEditor(IMainForm& Owner, TSlideShow& Show) = 0;
  virtual std::unique_ptr<IFaceZoomDialog> CreateFaceZoomDialog(IMainForm& Owner) = 0;
  // The settings dialog's face zoom, run without showing the dialog.
  virtual void ApplyZoomFaces(IMainForm& Owner, TSlideShow& Show, const TFaceZoomRequest& Request) = 0;
  virtual std::unique_ptr<IWizard> CreateWizard(TWizardKind Kind, IMainForm& Owner, TSlideShow& Show) = 0;
};

// The face-zoom strength a stored "ZoomFace" gives: "1" 20, "2" 50, "3" 100, a text that is
// not a whole number 100; any other number keeps Current.
int SmallZoomFromZoomFace(const QString& Stored, int Current);
