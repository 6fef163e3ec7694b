#pragma once
// The recent-project list the File menu and the start page show: up to ten project paths,
// newest first, kept for the whole run and stored in the per-user key as "Projects" (the
// count) and "Project0", "Project1", ... And the flag a reset of all settings raises, after
// which nothing the window keeps is written again in this process.

#include <QString>
#include <QStringList>

inline constexpr int kMaxRecentProjects = 10;

// The list, newest first.
QStringList& RecentProjects();
// Set by the reset of all settings; while it is set, the layout, the favourites, the recent
// projects and the start-page option are not written.
extern bool SettingsCleared;

// Reads the list from the key: the entries whose files exist, in stored order. False when the
// key cannot be opened or a value of the wrong type stopped the reading (what was read stays).
bool LoadRecentProjects();
// Writes the count and every entry; true without writing while SettingsCleared. False when
// the key cannot be opened or written.
bool SaveRecentProjects();
// Path goes to the top; an entry equal to it ignoring case is dropped first (the new spelling
// wins), and the eleventh entry falls off. Not written here.
bool AddRecentProject(const QString& Path);
// Removes the entry equal to Path ignoring case; true when there was one.
bool RemoveRecentProject(const QString& Path);

// The caption of recent-project menu item K (from 1): "&K. " and the file name without folder,
// with every "&" of the name doubled so it shows as written.
QString RecentProjectCaption(int K, const QString& Path);
