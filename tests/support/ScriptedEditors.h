/*
 * Stands in for the program's editors without showing a window. The factory hands out small editor
 * objects that keep a reference to it, write each call to its shared log and read their answers
 * from its public fields. Those fields are read at the time of the call, so a test may change them
 * after an editor was created. The factory must outlive its editors, since even their destructors
 * write to the log.
 */
#pragma once
// An editor factory of scripted editors: each modal run answers the scripted result or throws,
// and everything the window asks of them is recorded in one log ("Slide.LoadSlide(2)",
// "Settings.SetPage(1)", "Slide.Freed", ...), so a test reads the order of calls.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/api/EditorFactory.h"

class TScriptedEditors : public IEditorFactory {
 public:
  // The result every modal run answers; Throw makes the run throw instead.
  int Result = kModalSaved;
  // Also makes the slide editor's TemplateButton throw, not just the modal runs.
  bool Throw = false;
  // What LoadTemplate answers and the options dialog's check box.
  bool TemplateLoads = true;
  bool RaiseSlideTimes = false;
  // Which editors exist (a factory of the program may lack one).
  bool HasSettings = true;
  // Covers both wizard kinds. The slide editor and the face-zoom dialog have no such switch and
  // are made on every request.
  bool HasWizards = true;
  // The face-zoom routine throws after recording its run.
  bool ZoomThrows = false;
  // Grows over the whole life of the factory; a test interested only in later calls has to clear
  // it first.
  QStringList Log;
  // Whole copies of the requests, where the log line shows just four fields.
  std::vector<TFaceZoomRequest> ZoomRuns;

  std::unique_ptr<ISlideEditor> CreateSlideEditor(IMainForm&, TSlideShow&) override {
    Log << QStringLiteral("Slide.Created");
    return std::make_unique<TSlide>(*this);
  }
  std::unique_ptr<ISettingsEditor> CreateSettingsEditor(IMainForm&, TSlideShow&) override {
    // Returns before logging, so a missing editor leaves no "Settings.Created" line.
    if (!HasSettings) return nullptr;
    Log << QStringLiteral("Settings.Created");
    return std::make_unique<TSettings>(*this);
  }
  std::unique_ptr<IFaceZoomDialog> CreateFaceZoomDialog(IMainForm&) override {
    Log << QStringLiteral("FaceZoom.Created");
    return std::make_unique<TFaceZoom>(*this);
  }
  void ApplyZoomFaces(IMainForm&, TSlideShow&, const TFaceZoomRequest& Request) override {
    Log << QStringLiteral("ApplyZoomFaces(%1,%2,%3,%4)")
               .arg(Request.AllSlide)
               .arg(Request.SlideIndex)
               .arg(Request.StartIdx)
               .arg(Request.EndIdx);
    // Stored ahead of the throw, so a failed run is still counted.
    ZoomRuns.push_back(Request);
    if (ZoomThrows) throw std::runtime_error("face zoom failed");
  }
  std::unique_ptr<IWizard> CreateWizard(TWizardKind Kind, IMainForm&, TSlideShow&) override {
    if (!HasWizards) return nullptr;
    // Any kind other than Template is logged as "WizardNull". The name prefixes that wizard's
    // later lines too, up to "WizardNull.Freed".
    const QString Name = Kind == TWizardKind::Template ? QStringLiteral("Wizard") : QStringLiteral("WizardNull");
    Log << Name + QStringLiteral(".Created");
    return std::make_unique<TWizard>(*this, Name);
  }

 private:
  // Logs before throwing, so a failed run still shows up. With Throw set, a slide editor leaves
  // "Slide.Created", "Slide.ShowModal" and, once its owner lets go of it, "Slide.Freed".
  int Run(const QString& Who) {
    Log << Who + QStringLiteral(".ShowModal");
    if (Throw) throw std::runtime_error("editor failed");
    return Result;
  }
  class TSlide : public ISlideEditor {
   public:
    explicit TSlide(TScriptedEditors& Owner) : F(Owner) {}
    // Marks when the window gives the editor up, which lets a test check that this happens after
    // the modal run, or after an exception.
    ~TSlide() override { F.Log << QStringLiteral("Slide.Freed"); }
    void LoadSlide(int Index) override { F.Log << QStringLiteral("Slide.LoadSlide(%1)").arg(Index); }
    bool LoadTemplate(int Category, const QString& Name) override {
      F.Log << QStringLiteral("Slide.LoadTemplate(%1,%2)").arg(Category).arg(Name);
      return F.TemplateLoads;
    }
    void SetPage(int Index) override { F.Log << QStringLiteral("Slide.SetPage(%1)").arg(Index); }
    void TemplateButton() override {
      F.Log << QStringLiteral("Slide.TemplateButton");
      if (F.Throw) throw std::runtime_error("editor failed");
    }
    int ShowModal() override { return F.Run(QStringLiteral("Slide")); }

   private:
    TScriptedEditors& F;
  };
  class TSettings : public ISettingsEditor {
   public:
    explicit TSettings(TScriptedEditors& Owner) : F(Owner) {}
    ~TSettings() override { F.Log << QStringLiteral("Settings.Freed"); }
    void SetPage(TSettingsPage Page) override { F.Log << QStringLiteral("Settings.SetPage(%1)").arg(int(Page)); }
    void SelectTrackForTrimming(int Index) override { F.Log << QStringLiteral("Settings.Trim(%1)").arg(Index); }
    int ShowModal() override { return F.Run(QStringLiteral("Settings")); }

   private:
    TScriptedEditors& F;
  };
  class TFaceZoom : public IFaceZoomDialog {
   public:
    explicit TFaceZoom(TScriptedEditors& Owner) : F(Owner) {}
    ~TFaceZoom() override { F.Log << QStringLiteral("FaceZoom.Freed"); }
    int ShowModal() override { return F.Run(QStringLiteral("FaceZoom")); }
    bool RaiseSlideTimes() const override { return F.RaiseSlideTimes; }

   private:
    TScriptedEditors& F;
  };
  class TWizard : public IWizard {
   public:
    TWizard(TScriptedEditors& Owner, QString Name) : F(Owner), FName(std::move(Name)) {}
    ~TWizard() override { F.Log << FName + QStringLiteral(".Freed"); }
    // Does not go through Run, because its log line carries the Reset flag as 1 or 0. Result and
    // Throw apply here as well.
    int ShowModalEx(bool Reset) override {
      F.Log << FName + QStringLiteral(".ShowModalEx(%1)").arg(Reset ? 1 : 0);
      if (F.Throw) throw std::runtime_error("wizard failed");
      return F.Result;
    }

   private:
    TScriptedEditors& F;
    QString FName;
  };
};
