#pragma once
// The widget classes' translators for platform/ui/PropertyTranslator.h: which Qt property a
// language file's "Caption", "Hint", "Lines" or "Items" means on each widget (tab pages get
// their tab text, combo and list boxes their items, memos their lines, tree and table
// widgets their column captions as the list "Columns", ...). Top-level widgets count as
// owners of their own components.
//
// Called once at start-up, before the first window is translated; calling it again does
// nothing.
void InstallWidgetTranslators();
