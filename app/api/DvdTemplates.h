#pragma once
// The user's DVD-menu templates: one folder per name under the per-user data folder's "DVD/".

#include <QString>

// True when "DVD/" + Name + "/Template.vntf" exists in the per-user data folder.
bool DvdTemplateExists(const QString& Name);
