#pragma once
// The document's name=value lines that text layers show by name (the text before the first
// "="; names compare ignoring case). Every edit that changes the lines runs the two hooks the
// document view gives it, once before and once after, however many lines it touches: the view
// journals the whole text around the edit and re-applies the tagged text layers.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

class TVexDatabase {
 public:
  TVexDatabase() = default;
  TVexDatabase(std::function<void()> changing, std::function<void()> changed)
      : OnChanging(std::move(changing)), OnChanged(std::move(changed)) {}
  TVexDatabase(const TVexDatabase&) = delete;
  TVexDatabase& operator=(const TVexDatabase&) = delete;

  std::function<void()> OnChanging;
  std::function<void()> OnChanged;

  const QStringList& Lines() const { return mLines; }
  // The lines themselves, for readers that take the list (text layers): an edit through this
  // pointer runs no hook.
  QStringList* List() { return &mLines; }
  int Count() const { return int(mLines.size()); }
  // Every line followed by a CR LF, as the stored documents hold it.
  QString Text() const;
  // Lines split at CR LF, CR or LF; a last break adds no empty line.
  void SetText(const QString& value);

  // The line of that name, -1 when none.
  int IndexOfName(const QString& Name) const { return IndexOfNameIn(mLines, Name); }
  // The name and value of a line; empty outside the list.
  QString Name(int Index) const;
  QString ValueFromIndex(int Index) const;
  // Empty for a missing name.
  QString Value(const QString& Name) const { return ValueIn(mLines, Name); }
  // An empty value removes the line; a new name is appended.
  void SetValue(const QString& Name, const QString& Value);
  void Add(const QString& Line);
  // False outside the list.
  bool Delete(int Index);
  void Clear();

  static int IndexOfNameIn(const QStringList& Lines, const QString& Name);
  static QString ValueIn(const QStringList& Lines, const QString& Name);

 private:
  // Runs the hooks around the edit, and neither when it leaves the lines as they were.
  void Edit(const QStringList& lines);

  QStringList mLines;
};
