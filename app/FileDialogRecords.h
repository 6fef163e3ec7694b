#pragma once
// The main window's six file dialogs as records: filters built from the interface texts (so a
// language load changes them), default extensions, multi-selection and the overwrite prompt.

#include "platform/ui/FileDialogs.h"

struct TFileDialogRecords {
  TFileDialogSpec OpenImageDialog;
  TFileDialogSpec OpenMusicDialog;
  TFileDialogSpec OpenProjectDialog1;
  TFileDialogSpec SaveProjectDialog;
  TFileDialogSpec SaveExeDialog;
  TFileDialogSpec SaveScrDialog;
};

// The six records from the current interface texts.
TFileDialogRecords MakeFileDialogRecords();
