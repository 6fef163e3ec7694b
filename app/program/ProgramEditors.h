#pragma once
// The editor factory over the program's own editors, installed into the main window by `main`.

#include <memory>

#include "app/api/EditorFactory.h"

class TMainForm;

std::shared_ptr<IEditorFactory> CreateProgramEditorFactory();
// What `main` does to a new main window: gives it the program's editors.
void InstallProgramEditors(TMainForm& Form);
