#pragma once
// The user's own DVD menu templates: the folder "DVD/<Name>/" of the per-user data folder,
// each holding "Template.vntf". The template-name dialog asks whether a name is taken.

#include <QString>

// The template file of DVD template Name (the per-user data folder + "DVD/" + Name +
// "/Template.vntf"); empty for a name that is not one folder name.
QString DvdTemplateFile(const QString& Name);
// True when that file exists.
bool DvdTemplateExists(const QString& Name);
