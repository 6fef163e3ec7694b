#pragma once
// Setting a component's translated texts by the property names the language files use
// ("Caption", "Hint", "TextHint", ... and the lists "Lines" and "Items").
//
// Components are QObjects; each Qt class says through a registered translator which of its own
// properties a design property means (a label's "Caption" is its text, a tab page's "Caption"
// its tab text). Translators are tried along the object's class chain, most derived first;
// when none takes the property, a writable QString meta-property of the same name, then the
// Qt names of the table below, are used. A property the component does not have is ignored.
//
// This half needs only QtCore; platform/widgets/WidgetTranslators.h registers the widgets.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// Returns true when it dealt with the property for this object: it set it, or the class has no
// such property by design (a line edit has no "Caption"). False lets the next translator of the
// class chain, and finally the meta-property fallback, try.
using TPropertyTranslator = std::function<bool(QObject* object, const QString& designProperty, const QString& value)>;

// A list of strings a component shows ("Lines" of a memo, "Items" of a combo or list box).
struct TStringListAccess {
  std::function<int(const QObject*)> Count;
  std::function<QString(const QObject*, int index)> Get;
  std::function<void(QObject*, int index, const QString& value)> Set;
};

// Translators and lists are kept per Qt class name (QMetaObject::className()); registering
// the same class again adds another translator, tried after the earlier ones.
void RegisterPropertyTranslator(const QByteArray& className, TPropertyTranslator translator);
void RegisterStringList(const QByteArray& className, const QString& listName, TStringListAccess access);

// Sets a component's string property of that design name. False when the component has no
// such property (nothing happens then) or Object is null.
bool SetStringProperty(QObject* object, const QString& designProperty, const QString& value);

// The Qt meta-properties tried, in order, for a design property no translator took.
QList<QByteArray> QtPropertyNamesFor(const QString& designProperty);

// The component's list of that name: -1 when it has none. Out of range reads give "" and
// writes change nothing.
int StringListCount(const QObject* object, const QString& listName);
QString StringListItem(const QObject* object, const QString& listName, int index);
bool SetStringListItem(QObject* object, const QString& listName, int index, const QString& value);

// The components a window or frame owns, in ownership order: its descendants, depth first in
// child order, without the descendants of a component that owns its own components (a window
// or a frame, see IsComponentOwner); that component itself is included.
QList<QObject*> OwnedComponents(const QObject* form);

// A frame or embedded window translated under its own name marks itself with this dynamic
// property set to true; the widgets half also counts every top-level widget as an owner.
inline constexpr char kComponentOwnerProperty[] = "varnettComponentOwner";
bool IsComponentOwner(const QObject* object);
void SetComponentOwnerTest(std::function<bool(const QObject*)> test);
