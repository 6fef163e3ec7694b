#pragma once
// The editor factory over the program's own editors, installed into the main window by `main`.

#include <memory>

#include "app/api/EditorFactory.h"

std::shared_ptr<IEditorFactory> CreateProgramEditorFactory();
