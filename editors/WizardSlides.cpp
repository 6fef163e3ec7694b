/*
 * Finds and reads the wizard's slide template, offers the size and layout sums its pages need, and
 * writes an edited page back into a slide. The readers answer with an error text, where an empty
 * string means success, and the fallback reader keeps the first error even when the shipped slide
 * loads. Preview layers meet the slide's text objects by order alone. Nothing here keeps state
 * between calls.
 */
#include "editors/WizardSlides.h"

#include <QFileInfo>

#include <cmath>

#include "foundation/Texts.h"
#include "imaging/strLayer.h"
#include "platform/core/AppPaths.h"
#include "platform/gfx/Layers.h"
#include "show/SlideShow.h"
#include "show/Templates.h"

QString WizardTemplatesFolder(const QString& UserDataFolder) {
  return UserDataFolder + QStringLiteral("TemplatesNew/");
}

QString ShippedWizardTemplateFile() {
  return TTemplatesManager::ShippedTemplatesFolder() + QStringLiteral("Wizard/Template.vntf");
}

QString ReadWizardTemplate(const QString& UserDataFolder, int /*Category*/, const QString& Name, int& CanvasH,
                           std::unique_ptr<TSlide>& NewSlide) {
  // Tested first, so a missing shipped file answers " (1)" even when the per-user copy is there.
  if (!QFileInfo(ShippedWizardTemplateFile()).isFile()) return MSG_TEMP_NO_LOAD1 + QStringLiteral(" (1)");
  const QString Folder = WizardTemplatesFolder(UserDataFolder) + Name + QLatin1Char('/');
  // The name is checked before the disk is asked, so a rejected name also ends in " (2)".
  if (!IsValidTemplateName(Name) || !QFileInfo(Folder + QStringLiteral("Template.vntf")).isFile())
    return MSG_TEMP_NO_LOAD1 + QStringLiteral(" (2)");
  return ReadTemplateFile(Folder, CanvasH, NewSlide);
}

TWizardTemplate ReadWizardTemplateOrShipped(const QString& UserDataFolder, int Category, const QString& Name) {
  TWizardTemplate Result;
  Result.Error = ReadWizardTemplate(UserDataFolder, Category, Name, Result.CanvasH, Result.Slide);
  if (Result.Error.isEmpty()) return Result;
  // Whatever the failed read left in the outputs is dropped, so the second read starts from the
  // defaults.
  Result.Slide.reset();
  Result.CanvasH = 1200;
  const QString Shipped = QFileInfo(ShippedWizardTemplateFile()).absolutePath() + QLatin1Char('/');
  if (!ReadTemplateFile(Shipped, Result.CanvasH, Result.Slide).isEmpty()) Result.Slide.reset();
  return Result;
}

TFloatRect WizardBandResize(const TFloatRect& Old, const TFloatRect& New, TRBDragState DragState) {
  const double W0 = double(Old.Right) - Old.Left, H0 = double(Old.Bottom) - Old.Top;
  // A flat old rectangle has no proportion to keep and would divide by zero.
  if (W0 <= 0 || H0 <= 0) return New;
  TFloatRect R = New;
  const double W = double(New.Right) - New.Left, H = double(New.Bottom) - New.Top;
  switch (DragState) {
    case TRBDragState::dsSizeL:
    case TRBDragState::dsSizeBL:
    case TRBDragState::dsSizeBR:
    case TRBDragState::dsSizeR:
      // The top edge stays. Old 200 x 100 dragged to width 300 gives height 300 * 100 / 200 = 150.
      R.Bottom = float(R.Top + W * H0 / W0);
      break;
    case TRBDragState::dsSizeT:
      R.Right = float(R.Left + H * W0 / H0);
      R.Top = float(R.Bottom - H);
      break;
    case TRBDragState::dsSizeB:
      R.Right = float(R.Left + H * W0 / H0);
      R.Bottom = float(R.Top + H);
      break;
    case TRBDragState::dsSizeTL:
    case TRBDragState::dsSizeTR:
      // For the upper corners the bottom edge stays and the height grows upwards.
      R.Top = float(R.Bottom - W * H0 / W0);
      break;
    case TRBDragState::dsMove:
    case TRBDragState::dsNone:
      break;
  }
  return R;
}

// A 400 x 300 panel with a label 150 wide gives a button 154 wide at (123, 155) and the label at
// (125, 125).
TSlideOffLayout SlideOffLayout(int PanelWidth, int PanelHeight, int LabelWidth) {
  TSlideOffLayout L;
  L.ButtonWidth = LabelWidth + 4;
  L.ButtonLeft = int(std::nearbyint((PanelWidth - L.ButtonWidth) / 2.0));
  L.LabelLeft = int(std::nearbyint((PanelWidth - LabelWidth) / 2.0));
  L.ButtonTop = int(std::nearbyint(PanelHeight / 2.0 + 5));
  L.LabelTop = int(std::nearbyint(PanelHeight / 2.0 - 25));
  return L;
}

int FontHeightStep(int FontHeight, bool Bigger) {
  return int(std::nearbyint(Bigger ? FontHeight * 1.1 : FontHeight / 1.1));
}

std::map<int, TstrLayer*> MapCaptionLayers(const TSlide& Slide, TLayerCollection& Layers) {
  std::map<int, TstrLayer*> Map;
  int Layer = 0;
  for (int i = 0; i < Slide.GetCountObjects(); ++i) {
    if (Slide.ObjectAs<TTextObject>(i) == nullptr) continue;
    TstrLayer* Caption = nullptr;
    // Layer is never reset, so a layer serves one text object at most. Objects background, text,
    // text over layers background, photo, caption, caption give {1: layer 2, 2: layer 3}.
    while (Caption == nullptr && Layer < Layers.Count()) {
      auto* L = dynamic_cast<TstrLayer*>(Layers.Items(Layer++));
      if (L != nullptr && (L->Tag == 0 || L->Tag == 2)) Caption = L;
    }
    // Once the layers run out, the remaining text objects get no entry, so callers must look up
    // with find.
    if (Caption == nullptr) break;
    Map[i] = Caption;
  }
  return Map;
}

void SaveWizardSlide(TSlideShow& Show, int Index, TWizardPageContent& Page) {
  TSlide* Slide = Show.GetSlide(Index);
  if (Slide == nullptr || Page.Background == nullptr) return;

  // The slide keeps following the show's background while the page shows just that.
  ReplaceSlideBackground(*Slide, Show, std::move(Page.Background), Page.BackgroundChanged);

  TImageObject* Image = &SlideImageObject(*Slide);
  if (!Page.HasPhoto) {
    Image->Angle = 0;
    Image->FileName.clear();
  } else {
    Image->Stretch = Page.Stretch;
    Image->UserPosition = Page.UserPosition;
    Image->FileName = Page.PhotoFile;
    Slide->Name = QFileInfo(Page.PhotoFile).fileName();
    if (Page.UserPosition) {
      const TFloatRect& R = Page.UserLocation;
      Image->Left = int(std::nearbyint(R.Left));
      Image->Top = int(std::nearbyint(R.Top));
      // The size is rounded from the difference, not from rounded edges: 10.4 to 110.8 gives left
      // 10 and width 100.
      Image->Width = int(std::nearbyint(double(R.Right) - R.Left));
      Image->Height = int(std::nearbyint(double(R.Bottom) - R.Top));
    }
  }

  // The old captions go even when the page has no layers; the new ones then follow in layer order.
  Slide->DeleteTextObjects();
  if (Page.Layers == nullptr) return;
  for (int i = 0; i < Page.Layers->Count(); ++i) {
    auto* Caption = dynamic_cast<TstrLayer*>(Page.Layers->Items(i));
    if (Caption == nullptr) continue;
    auto Text = std::make_unique<TTextObject>();
    Text->LoadFromLayer(*Caption);
    Slide->AddObject(std::move(Text));
  }
}
