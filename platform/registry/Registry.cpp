#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>

#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

// File layout (UTF-8):
//   Name=sz:text          a string value
//   Name=dword:-12        an integer value (signed 32-bit, decimal)
//   [Sub\Child]           the values of sub-key "Sub\Child" follow
// Values before the first group belong to the product key itself. Names and key names are
// percent-encoded where they hold "%", "=", "[", "]", ";", "\" or line breaks; values where
// they hold "%" or line breaks. Names compare ignoring letter case, as registry names do.

ERegistryException::ERegistryException(const QString& message) : std::runtime_error(message.toUtf8().toStdString()) {}

namespace {

struct TValue {
  QString Name;
  TRegDataType Type = TRegDataType::rdUnknown;
  QString Text;
  int32_t Number = 0;
};

struct TSection {
  QString Path;  // relative to the product key; "" is the product key itself
  std::vector<TValue> Values;
};

struct TStore {
  bool Exists = false;             // the file exists (so the product key does)
  std::vector<TSection> Sections;  // [0] is always the product key

  TSection* Find(const QString& path) {
    for (auto& s : Sections)
      if (s.Path.compare(path, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
  }
  // Creates the section and its missing parents (as creating a registry key does).
  TSection& Make(const QString& path) {
    if (TSection* s = Find(path)) return *s;
    const qsizetype cut = path.lastIndexOf(QLatin1Char('\\'));
    if (cut > 0) Make(path.left(cut));
    Sections.push_back(TSection{path, {}});
    return Sections.back();
  }
};

bool IsBelow(const QString& path, const QString& parent) {
  if (parent.isEmpty()) return true;
  return path.compare(parent, Qt::CaseInsensitive) == 0 ||
         (path.size() > parent.size() && path.at(parent.size()) == QLatin1Char('\\') &&
          path.left(parent.size()).compare(parent, Qt::CaseInsensitive) == 0);
}

QString Encode(const QString& s, bool name) {
  QString out;
  out.reserve(s.size());
  for (QChar c : s) {
    const ushort u = c.unicode();
    const bool special = u == '%' || u == '\r' || u == '\n' || u == 0 ||
                         (name && (u == '=' || u == '[' || u == ']' || u == ';' || u == '\\'));
    if (special)
      out += QLatin1Char('%') + QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    else
      out += c;
  }
  return out;
}

QString Decode(QStringView s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (s[i] == QLatin1Char('%') && i + 2 < s.size()) {
      bool ok = false;
      const int v = s.mid(i + 1, 2).toInt(&ok, 16);
      if (ok) {
        out += QChar(v);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

struct TKeyRef {
  QString Maker, Product, Section;
};

// Splits an absolute key path ("Software\Maker\Product[\...]") into file and group.
std::optional<TKeyRef> SplitKey(const QString& path) {
  const QStringList parts = path.split(QLatin1Char('\\'));
  if (parts.size() < 3 || parts[0].compare(QLatin1String("Software"), Qt::CaseInsensitive) != 0) return std::nullopt;
  const auto badFilePart = [](const QString& p) {
    return p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..") || p.contains(QLatin1Char('/'));
  };
  if (badFilePart(parts[1]) || badFilePart(parts[2])) return std::nullopt;
  return TKeyRef{parts[1], parts[2], parts.mid(3).join(QLatin1Char('\\'))};
}

QString ConfigHome() {
  const char* v = std::getenv("XDG_CONFIG_HOME");
  if (v && *v) return QString::fromLocal8Bit(v);
  return QDir::homePath() + QStringLiteral("/.config");
}

TStore Load(const QString& fileName) {
  TStore store;
  store.Sections.push_back(TSection{QString(), {}});
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return store;
  store.Exists = true;
  const QString text = QString::fromUtf8(f.readAll());
  QString current;  // path of the group being read
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      QStringList parts;
      for (QStringView p : line.mid(1, line.size() - 2).split(QLatin1Char('\\'))) parts << Decode(p);
      current = store.Make(parts.join(QLatin1Char('\\'))).Path;
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) continue;
    TValue v;
    v.Name = Decode(line.left(eq));
    const QStringView rest = line.mid(eq + 1);
    if (rest.startsWith(QLatin1String("sz:"))) {
      v.Type = TRegDataType::rdString;
      v.Text = Decode(rest.mid(3));
    } else if (rest.startsWith(QLatin1String("dword:"))) {
      bool ok = false;
      v.Number = rest.mid(6).toInt(&ok);
      if (!ok) continue;
      v.Type = TRegDataType::rdInteger;
    } else {
      continue;
    }
    TSection* section = store.Find(current);
    bool replaced = false;
    for (auto& old : section->Values)
      if (old.Name.compare(v.Name, Qt::CaseInsensitive) == 0) {
        old = v;
        replaced = true;
      }
    if (!replaced) section->Values.push_back(std::move(v));
  }
  return store;
}

QByteArray Serialize(const TStore& store) {
  QString out;
  const auto values = [&out](const TSection& s) {
    for (const auto& v : s.Values) {
      out += Encode(v.Name, true);
      if (v.Type == TRegDataType::rdString)
        out += QStringLiteral("=sz:") + Encode(v.Text, false);
      else
        out += QStringLiteral("=dword:") + QString::number(v.Number);
      out += QLatin1Char('\n');
    }
  };
  values(store.Sections[0]);
  for (size_t i = 1; i < store.Sections.size(); ++i) {
    const TSection& s = store.Sections[i];
    QStringList parts;
    for (const QString& p : s.Path.split(QLatin1Char('\\'))) parts << Encode(p, true);
    out += QStringLiteral("\n[") + parts.join(QLatin1Char('\\')) + QStringLiteral("]\n");
    values(s);
  }
  return out.toUtf8();
}

bool Save(const QString& fileName, const TStore& store) {
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly)) return false;
  f.write(Serialize(store));
  return f.commit();
}

// Read, change and write the file under a lock, so writers in other processes do not lose
// each other's changes. Change returns false to leave the file alone.
template <class F>
bool Modify(const TKeyRef& ref, F&& change) {
  const QString fileName = RegistryFileName(ref.Maker, ref.Product);
  if (!QDir().mkpath(QFileInfo(fileName).absolutePath())) return false;
  QLockFile lock(fileName + QStringLiteral(".lock"));
  lock.setStaleLockTime(5000);
  if (!lock.tryLock(2000)) return false;
  TStore store = Load(fileName);
  if (!change(store)) return false;
  return Save(fileName, store);
}

const TValue* FindValue(TStore& store, const QString& section, const QString& name) {
  TSection* s = store.Find(section);
  if (!s) return nullptr;
  for (const auto& v : s->Values)
    if (v.Name.compare(name, Qt::CaseInsensitive) == 0) return &v;
  return nullptr;
}

}  // namespace

QString RegistryFileName(const QString& maker, const QString& product) {
  return ConfigHome() + QLatin1Char('/') + maker + QLatin1Char('/') + product + QStringLiteral(".ini");
}

void TRegistry::SetRootKey(THKey root) {
  CloseKey();
  FRootKey = root;
}

QString TRegistry::Resolve(const QString& key) const {
  if (FRootKey != HKEY_CURRENT_USER) return {};
  const QString& k = key;
  const bool absolute = k.startsWith(QLatin1Char('\\')) || FCurrentPath.isEmpty();
  QStringList parts;
  if (!absolute) parts = FCurrentPath.split(QLatin1Char('\\'));
  for (const QString& p : k.split(QLatin1Char('\\')))
    if (!p.isEmpty()) parts << p;
  const QString path = parts.join(QLatin1Char('\\'));
  return SplitKey(path) ? path : QString();
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  const QString path = Resolve(key);
  if (path.isEmpty()) return false;
  const TKeyRef ref = *SplitKey(path);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  const bool exists = store.Exists && store.Find(ref.Section) != nullptr;
  if (!exists) {
    if (!canCreate) return false;
    const bool made = Modify(ref, [&](TStore& s) {
      s.Make(ref.Section);
      return true;
    });
    if (!made) return false;
  }
  FCurrentPath = path;
  FReadOnly = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const QString& key) {
  if (!OpenKey(key, false)) return false;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FCurrentPath.clear();
  FReadOnly = false;
}

bool TRegistry::KeyExists(const QString& key) const {
  const QString path = Resolve(key);
  if (path.isEmpty()) return false;
  const TKeyRef ref = *SplitKey(path);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  return store.Exists && store.Find(ref.Section) != nullptr;
}

bool TRegistry::DeleteKey(const QString& key) {
  const QString path = Resolve(key);
  if (path.isEmpty() || !KeyExists(key)) return false;
  const TKeyRef ref = *SplitKey(path);
  const QString fileName = RegistryFileName(ref.Maker, ref.Product);
  bool ok;
  if (ref.Section.isEmpty()) {
    ok = QFile::remove(fileName);
  } else {
    ok = Modify(ref, [&](TStore& s) {
      std::erase_if(s.Sections,
                    [&](const TSection& sec) { return !sec.Path.isEmpty() && IsBelow(sec.Path, ref.Section); });
      return true;
    });
  }
  if (ok && IsBelow(FCurrentPath, path)) CloseKey();
  return ok;
}

bool TRegistry::ValueExists(const QString& name) const { return GetDataType(name) != TRegDataType::rdUnknown; }

TRegDataType TRegistry::GetDataType(const QString& name) const {
  if (FCurrentPath.isEmpty()) return TRegDataType::rdUnknown;
  const TKeyRef ref = *SplitKey(FCurrentPath);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  const TValue* v = FindValue(store, ref.Section, name);
  return v ? v->Type : TRegDataType::rdUnknown;
}

bool TRegistry::DeleteValue(const QString& name) {
  if (FCurrentPath.isEmpty() || FReadOnly || !ValueExists(name)) return false;
  const TKeyRef ref = *SplitKey(FCurrentPath);
  return Modify(ref, [&](TStore& s) {
    TSection* sec = s.Find(ref.Section);
    if (!sec) return false;
    return std::erase_if(sec->Values, [&](const TValue& v) { return v.Name.compare(name, Qt::CaseInsensitive) == 0; }) >
           0;
  });
}

QStringList TRegistry::GetValueNames() const {
  QStringList names;
  if (FCurrentPath.isEmpty()) return names;
  const TKeyRef ref = *SplitKey(FCurrentPath);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  if (const TSection* s = store.Find(ref.Section))
    for (const auto& v : s->Values) names << v.Name;
  return names;
}

QStringList TRegistry::GetKeyNames() const {
  QStringList names;
  if (FCurrentPath.isEmpty()) return names;
  const TKeyRef ref = *SplitKey(FCurrentPath);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  const qsizetype skip = ref.Section.isEmpty() ? 0 : ref.Section.size() + 1;
  for (const auto& s : store.Sections) {
    if (s.Path.isEmpty() || s.Path.size() <= skip || !IsBelow(s.Path, ref.Section) ||
        s.Path.compare(ref.Section, Qt::CaseInsensitive) == 0)
      continue;
    const QString rest = s.Path.mid(skip);
    if (!rest.contains(QLatin1Char('\\'))) names << rest;
  }
  return names;
}

QString TRegistry::ReadString(const QString& name) const {
  if (FCurrentPath.isEmpty()) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  const TKeyRef ref = *SplitKey(FCurrentPath);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  const TValue* v = FindValue(store, ref.Section, name);
  if (!v) return {};
  if (v->Type != TRegDataType::rdString)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v->Text;
}

int32_t TRegistry::ReadInteger(const QString& name) const {
  if (FCurrentPath.isEmpty()) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  const TKeyRef ref = *SplitKey(FCurrentPath);
  TStore store = Load(RegistryFileName(ref.Maker, ref.Product));
  const TValue* v = FindValue(store, ref.Section, name);
  if (!v) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  if (v->Type != TRegDataType::rdInteger)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v->Number;
}

namespace {
void WriteValue(const QString& currentPath, bool readOnly, TValue value) {
  if (currentPath.isEmpty() || readOnly)
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(value.Name));
  const TKeyRef ref = *SplitKey(currentPath);
  const bool ok = Modify(ref, [&](TStore& s) {
    TSection& sec = s.Make(ref.Section);
    for (auto& old : sec.Values)
      if (old.Name.compare(value.Name, Qt::CaseInsensitive) == 0) {
        value.Name = old.Name;  // the name keeps the letter case it was made with
        old = value;
        return true;
      }
    sec.Values.push_back(value);
    return true;
  });
  if (!ok) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(value.Name));
}
}  // namespace

void TRegistry::WriteString(const QString& name, const QString& value) {
  WriteValue(FCurrentPath, FReadOnly, TValue{name, TRegDataType::rdString, value, 0});
}

void TRegistry::WriteInteger(const QString& name, int32_t value) {
  WriteValue(FCurrentPath, FReadOnly, TValue{name, TRegDataType::rdInteger, QString(), value});
}
