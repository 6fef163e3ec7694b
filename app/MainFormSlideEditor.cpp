// The main window's members that the slide editor uses.
#include "app/MainForm.h"
#include "app/api/EffectsTimeAnswer.h"
#include "foundation/AppData.h"
#include "foundation/RegistrySettings.h"
#include "platform/ui/UiService.h"
#include "show/Templates.h"
#include "show/Transitions.h"

// Slide editor --------------------------------------------------------------------------------

TTemplatesManager& TMainForm::TemplatesManager() {
  // Made by the start; a window never started (tests) makes it at first use.
  if (!FTemplatesManager) {
    if (!FAppDataManager) FAppDataManager = std::make_unique<TAppDataManager>(RegistryProductName);
    FTemplatesManager = std::make_unique<TTemplatesManager>(FAppDataManager.get());
    FTemplatesManager->LoadTemplates();
  }
  return *FTemplatesManager;
}

int TMainForm::TransitionCount() const { return kTransitionCount; }

// Until the advice window is in, an unremembered answer leaves the times as they are.
int TMainForm::AskEffectsSlideTime() {
  const int Remembered = RememberedEffectsTimeAnswer();
  return Remembered != 0 ? Remembered : IDNO;
}
