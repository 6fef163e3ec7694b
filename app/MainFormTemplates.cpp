// The Title slides tab's leaving: the gallery is emptied and a template preview cleared.

#include "app/MainForm.h"
#include "controls/ThumbGrid.h"

void TMainForm::PageTemplatesHide() {
  FBrowserTemplates->Clear();
  if (PreviewCode() == pcTemplate) {
    DrawPreviewLogo();
    SetPreviewCode(pcNothing);
  }
  UpdateNavigationButtons();
}
