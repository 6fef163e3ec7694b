/*
 * Sets and reads component texts by their design names, through one process-wide registry keyed by
 * Qt class name. A text goes first to the registered translators, from the object's own class up
 * to QObject, and then to writable QString meta-properties. Lists are looked up along the same
 * class chain, with a QStringList property as the fallback. The walk over a form's components uses
 * the owner test to stop at nested windows and frames.
 */
#include "platform/ui/PropertyTranslator.h"

#include <QHash>
#include <QMetaObject>
#include <QMetaProperty>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace {
struct TRegistry {
  QHash<QByteArray, std::vector<TPropertyTranslator>> translators;
  QHash<QByteArray, QHash<QString, TStringListAccess>> lists;  // list names lower-cased
  std::function<bool(const QObject*)> ownerTest;
};

// Built on first use, so registrations made during the static start-up of other files find it
// ready.
TRegistry& Registry() {
  static TRegistry r;
  return r;
}

// Writes a writable QString meta-property; false when the class has none of that name.
bool WriteStringMetaProperty(QObject* object, const char* name, const QString& value) {
  const QMetaObject* mo = object->metaObject();
  const int index = mo->indexOfProperty(name);
  if (index < 0) return false;
  const QMetaProperty p = mo->property(index);
  // Only a true QString property counts; write() could otherwise convert the text to another type,
  // such as a number.
  if (!p.isWritable() || p.metaType().id() != QMetaType::QString) return false;
  return p.write(object, value);
}

// The result points into the registry's hash, so use it at once: a later registration may move or
// replace the entry.
const TStringListAccess* FindList(const QObject* object, const QString& listName) {
  const auto& lists = Registry().lists;
  if (lists.isEmpty()) return nullptr;
  const QString key = listName.toLower();
  for (const QMetaObject* mo = object->metaObject(); mo; mo = mo->superClass()) {
    const auto it = lists.constFind(QByteArray(mo->className()));
    if (it == lists.cend()) continue;
    const auto found = it->constFind(key);
    if (found != it->cend()) return &found.value();
  }
  return nullptr;
}

// A custom component may publish its list as a QStringList property of the list's name.
int MetaListIndex(const QObject* object, const QString& listName) {
  const QMetaObject* mo = object->metaObject();
  // Meta-property names are case-sensitive: "Items" is tried as "Items", then as "items".
  for (const QByteArray& name : {listName.toLatin1(), listName.toLower().toLatin1()}) {
    const int index = mo->indexOfProperty(name.constData());
    if (index >= 0 && mo->property(index).metaType().id() == QMetaType::QStringList) return index;
  }
  return -1;
}

void CollectComponents(const QObject* parent, QList<QObject*>& out) {
  for (QObject* child : parent->children()) {
    out.append(child);
    if (!IsComponentOwner(child)) CollectComponents(child, out);
  }
}
}  // namespace

void RegisterPropertyTranslator(const QByteArray& className, TPropertyTranslator translator) {
  // An empty function is dropped here, because calling it later would throw
  // std::bad_function_call.
  if (translator) Registry().translators[className].push_back(std::move(translator));
}

void RegisterStringList(const QByteArray& className, const QString& listName, TStringListAccess access) {
  // All three functions are required, since callers use them without a test. Unlike a translator,
  // a second registration of the same class and list replaces the first.
  if (access.Count && access.Get && access.Set)
    Registry().lists[className].insert(listName.toLower(), std::move(access));
}

QList<QByteArray> QtPropertyNamesFor(const QString& designProperty) {
  // "Caption" gives "Caption", "text", "title": the given spelling comes first, so a component's
  // own property of that name wins.
  QList<QByteArray> names{designProperty.toLatin1()};
  const QString p = designProperty.toLower();
  if (p == u"caption")
    names << "text"
          << "title";
  else if (p == u"hint")
    names << "toolTip";
  else if (p == u"texthint")
    names << "placeholderText";
  else if (p == u"commandlinkhint")
    names << "description";
  return names;
}

bool SetStringProperty(QObject* object, const QString& designProperty, const QString& value) {
  if (!object || designProperty.isEmpty()) return false;
  const auto& translators = Registry().translators;
  if (!translators.isEmpty()) {
    for (const QMetaObject* mo = object->metaObject(); mo; mo = mo->superClass()) {
      const auto it = translators.constFind(QByteArray(mo->className()));
      if (it == translators.cend()) continue;
      for (const TPropertyTranslator& t : *it)
        if (t(object, designProperty, value)) return true;
    }
  }
  for (const QByteArray& name : QtPropertyNamesFor(designProperty))
    if (WriteStringMetaProperty(object, name.constData(), value)) return true;
  return false;
}

int StringListCount(const QObject* object, const QString& listName) {
  if (!object) return -1;
  if (const TStringListAccess* a = FindList(object, listName)) return a->Count(object);
  const int index = MetaListIndex(object, listName);
  if (index < 0) return -1;
  return int(object->metaObject()->property(index).read(object).toStringList().size());
}

QString StringListItem(const QObject* object, const QString& listName, int index) {
  if (!object || index < 0) return {};
  if (const TStringListAccess* a = FindList(object, listName))
    return index < a->Count(object) ? a->Get(object, index) : QString();
  const int prop = MetaListIndex(object, listName);
  if (prop < 0) return {};
  const QStringList items = object->metaObject()->property(prop).read(object).toStringList();
  return index < items.size() ? items[index] : QString();
}

bool SetStringListItem(QObject* object, const QString& listName, int index, const QString& value) {
  if (!object || index < 0) return false;
  if (const TStringListAccess* a = FindList(object, listName)) {
    if (index >= a->Count(object)) return false;
    a->Set(object, index, value);
    return true;
  }
  const int prop = MetaListIndex(object, listName);
  if (prop < 0) return false;
  const QMetaProperty p = object->metaObject()->property(prop);
  // The property holds the list as a whole, so it is read, changed in one place and written back.
  QStringList items = p.read(object).toStringList();
  if (index >= items.size() || !p.isWritable()) return false;
  items[index] = value;
  return p.write(object, items);
}

bool IsComponentOwner(const QObject* object) {
  if (!object) return false;
  // The mark on the object is enough; the installed test is asked only without it, and no test
  // means not an owner.
  if (object->property(kComponentOwnerProperty).toBool()) return true;
  const auto& test = Registry().ownerTest;
  return test && test(object);
}

void SetComponentOwnerTest(std::function<bool(const QObject*)> test) { Registry().ownerTest = std::move(test); }

QList<QObject*> OwnedComponents(const QObject* form) {
  QList<QObject*> out;
  // The form itself is neither listed nor tested, so passing a frame that is an owner still lists
  // its children.
  if (form) CollectComponents(form, out);
  return out;
}
