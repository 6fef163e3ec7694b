#pragma once
// The font combo box of the editors: each font name drawn in its own face, symbol fonts marked
// "Abcd" and Cyrillic ones "Русский" in the drop-down list.

#include <QComboBox>
#include <QStringList>
#include <QStyle>

#include <cstdint>
#include <functional>

// Where the box reads its fonts; tests hand in lists of their own.
struct TFontSource {
  std::function<QStringList()> ScreenFonts;                  // the items
  std::function<QStringList(int32_t charset)> CharsetFonts;  // outline families of a set
  static TFontSource System();
};

// What one item draws: the name in which family and where, and the label.
struct TFontItemLayout {
  QString NameFamily;  // empty: the box's own font
  QRect NameRect;
  QString Label;
  QRect LabelRect;  // empty when no label is drawn
};

class TFontsBox : public QComboBox {
 public:
  static constexpr int kItemHeight = 20;
  static constexpr int kMaxFullName = 64;  // a font's full name is cut to this many characters

  explicit TFontsBox(QWidget* parent = nullptr, TFontSource Source = TFontSource::System());

  // Fills the items with the screen's fonts, rebuilds the three lists and selects "Arial"
  // (nothing when that font is missing). The constructor runs it.
  void CreateWnd();
  void RebuildFontLists();

  const QStringList& AnsiFonts() const { return FAnsiFonts; }
  const QStringList& SymbolsFonts() const { return FSymbolsFonts; }
  const QStringList& RussiansFonts() const { return FRussiansFonts; }
  bool ShowRussiansCaption() const { return FShowRussiansCaption; }
  void SetShowRussiansCaption(bool v);

  // Draws item Index into Rect; InList is false for the box's own edit part.
  void DrawItem(QPainter& p, int Index, const QRect& Rect, QStyle::State State, bool InList) const;
  TFontItemLayout ItemLayout(int Index, const QRect& Rect, bool InList) const;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  TFontSource FSource;
  QStringList FAnsiFonts, FSymbolsFonts, FRussiansFonts;
  bool FShowRussiansCaption = true;
};
