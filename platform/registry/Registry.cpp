#include "platform/registry/Registry.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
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

// A damaged or crafted file must not choose how deep or how long the store's work gets: group
// lines beyond these bounds are skipped with the values under them. Real settings go a few
// levels deep; 255 is the registry's own limit on a key name.
constexpr int kMaxKeyDepth = 64;
constexpr qsizetype kMaxKeyNameLength = 255;
constexpr int kMaxGroups = 100000;

// A file modified less than this before it was read may be written again with the same time
// stamp (file times are coarse), so it is not trusted to be unchanged until read again later.
constexpr int64_t kStampGranularityNs = 2'000'000'000;

std::atomic<int64_t> FileReads{0};

struct TValue {
  QString Name;
  TRegDataType Type = TRegDataType::rdUnknown;
  QString Text;
  int32_t Number = 0;
};

struct TSection {
  QString Name;     // as first written; "" for the product key
  int Parent = -1;  // index of the parent group; -1 for the product key
  std::vector<TValue> Values;
};

using TChildKey = std::pair<int, QString>;  // (group, case-folded name)

// The groups form a tree kept flat: a group always comes after its parent, and look-ups go one
// name at a time through hashes, so no path is copied per level and nothing recurses.
struct TStore {
  bool Exists = false;             // the file exists (so the product key does)
  std::vector<TSection> Sections;  // [0] is always the product key
  QHash<TChildKey, int> Children;  // (parent, name) -> group
  QHash<TChildKey, int> ValueAt;   // (group, value name) -> index in its Values

  TStore() { Sections.push_back(TSection{}); }

  int Child(int parent, QStringView name) const { return Children.value({parent, name.toString().toCaseFolded()}, -1); }

  // The group of a relative path ("A\B"), or -1.
  int Find(QStringView path) const {
    if (path.isEmpty()) return 0;
    int at = 0;
    for (QStringView part : path.split(QLatin1Char('\\')))
      if ((at = Child(at, part)) < 0) return -1;
    return at;
  }

  // Creates the group of the names and its missing parents (as creating a registry key does).
  int Make(const QList<QStringView>& names) {
    int at = 0;
    for (QStringView name : names) {
      QString folded = name.toString().toCaseFolded();
      const auto it = Children.constFind({at, folded});
      if (it != Children.constEnd()) {
        at = *it;
        continue;
      }
      Sections.push_back(TSection{name.toString(), at, {}});
      const int made = int(Sections.size()) - 1;
      Children.insert({at, std::move(folded)}, made);
      at = made;
    }
    return at;
  }
  int Make(QStringView path) { return path.isEmpty() ? 0 : Make(path.split(QLatin1Char('\\'))); }

  const TValue* FindValue(int group, const QString& name) const {
    const int i = ValueAt.value({group, name.toCaseFolded()}, -1);
    return i < 0 ? nullptr : &Sections[size_t(group)].Values[size_t(i)];
  }
  // Replaces the value of that name (keeping the name's first letter case) or appends it.
  void SetValue(int group, TValue value) {
    auto& values = Sections[size_t(group)].Values;
    TChildKey key{group, value.Name.toCaseFolded()};
    if (const auto it = ValueAt.constFind(key); it != ValueAt.constEnd()) {
      value.Name = values[size_t(*it)].Name;
      values[size_t(*it)] = std::move(value);
      return;
    }
    ValueAt.insert(std::move(key), int(values.size()));
    values.push_back(std::move(value));
  }
  bool RemoveValue(int group, const QString& name) {
    auto& values = Sections[size_t(group)].Values;
    const qsizetype gone =
        std::erase_if(values, [&](const TValue& v) { return v.Name.compare(name, Qt::CaseInsensitive) == 0; });
    if (gone == 0) return false;
    Reindex();
    return true;
  }

  // Removes a group with everything below it (never the product key).
  void RemoveGroup(int group) {
    std::vector<int> renumber(Sections.size(), -1);
    std::vector<TSection> kept;
    for (size_t i = 0; i < Sections.size(); ++i) {
      const int parent = Sections[i].Parent;
      if (int(i) == group || (parent >= 0 && renumber[size_t(parent)] < 0)) continue;
      renumber[i] = int(kept.size());
      kept.push_back(std::move(Sections[i]));
      if (parent >= 0) kept.back().Parent = renumber[size_t(parent)];
    }
    Sections = std::move(kept);
    Reindex();
  }

  void Reindex() {
    Children.clear();
    ValueAt.clear();
    for (size_t i = 0; i < Sections.size(); ++i) {
      const TSection& s = Sections[i];
      if (s.Parent >= 0) Children.insert({s.Parent, s.Name.toCaseFolded()}, int(i));
      for (size_t v = 0; v < s.Values.size(); ++v) ValueAt.insert({int(i), s.Values[v].Name.toCaseFolded()}, int(v));
    }
  }

  // The names from the product key down to the group.
  QStringList Names(int group) const {
    QStringList names;
    for (int at = group; at > 0; at = Sections[size_t(at)].Parent) names.prepend(Sections[size_t(at)].Name);
    return names;
  }
};

// True when the names of a key below the product key stay within the bounds.
bool UsableKeyNames(const QList<QStringView>& names) {
  if (names.size() > kMaxKeyDepth) return false;
  for (QStringView n : names)
    if (n.isEmpty() || n.size() > kMaxKeyNameLength) return false;
  return true;
}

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

// Parses a group line's inside ("Sub\Child", names percent-encoded) into the store; -1 when
// the line is damaged (an empty name, too deep, a name too long) or the file has too many groups.
int ReadGroupLine(TStore& store, QStringView inside) {
  if (inside.isEmpty()) return 0;
  if (inside.count(QLatin1Char('\\')) >= kMaxKeyDepth) return -1;  // before anything is decoded
  // An encoded "\" in a name separates keys as a plain one does: no key name holds one.
  const QString path = Decode(inside);
  const QList<QStringView> views = QStringView(path).split(QLatin1Char('\\'));
  if (!UsableKeyNames(views)) return -1;
  if (store.Sections.size() + size_t(views.size()) > size_t(kMaxGroups) && store.Find(path) < 0) return -1;
  return store.Make(views);
}

TStore Parse(const QByteArray& bytes) {
  TStore store;
  store.Exists = true;
  const QString text = QString::fromUtf8(bytes);
  int current = 0;  // the group being read; -1 after a damaged group line, whose values are lost
  for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']')) && line.size() >= 2) {
      current = ReadGroupLine(store, line.mid(1, line.size() - 2));
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || current < 0) continue;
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
    // A later line of the same name wins, and the name keeps the case it was first read with.
    store.SetValue(current, std::move(v));
  }
  return store;
}

// What identifies one state of a file: any write changes the change time or the size, and a
// replacement (as QSaveFile makes) the inode.
struct TFileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  int64_t ModifiedNs = 0, ChangedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

int64_t Ns(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

std::optional<TFileStamp> StampOf(const QString& fileName) {
  struct stat st {};
  if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) return std::nullopt;
  // Only a regular file holds settings: a pipe or a device there reads as no settings at all
  // (opening a pipe would wait for a writer, reading a device never end).
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return TFileStamp{st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
}

int64_t NowNs() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return Ns(t);
}

// The files read so far, newest first: each is read again only when its stamp changed.
struct TCachedFile {
  QString FileName;
  TFileStamp Stamp;
  int64_t StampedAtNs = 0;  // when the stamp was taken, before the read
  std::shared_ptr<const TStore> Store;
};
constexpr size_t kCachedFiles = 8;
std::mutex CacheLock;
std::vector<TCachedFile> Cache;

void Forget(const QString& fileName) {
  const std::lock_guard guard(CacheLock);
  std::erase_if(Cache, [&](const TCachedFile& c) { return c.FileName == fileName; });
}

std::shared_ptr<const TStore> Load(const QString& fileName) {
  const auto stamp = StampOf(fileName);
  if (!stamp) {
    Forget(fileName);
    return std::make_shared<const TStore>();
  }
  {
    const std::lock_guard guard(CacheLock);
    for (auto it = Cache.begin(); it != Cache.end(); ++it)
      if (it->FileName == fileName && it->Stamp == *stamp &&
          stamp->ModifiedNs + kStampGranularityNs < it->StampedAtNs) {
        std::rotate(Cache.begin(), it, it + 1);
        return Cache.front().Store;
      }
  }
  const int64_t stampedAt = NowNs();
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) {
    Forget(fileName);
    return std::make_shared<const TStore>();
  }
  ++FileReads;
  // A change between the stamp and the read only makes the next call read again.
  auto store = std::make_shared<const TStore>(Parse(f.readAll()));
  const std::lock_guard guard(CacheLock);
  std::erase_if(Cache, [&](const TCachedFile& c) { return c.FileName == fileName; });
  Cache.insert(Cache.begin(), TCachedFile{fileName, *stamp, stampedAt, store});
  if (Cache.size() > kCachedFiles) Cache.pop_back();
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
    QStringList parts;
    for (const QString& p : store.Names(int(i))) parts << Encode(p, true);
    out += QStringLiteral("\n[") + parts.join(QLatin1Char('\\')) + QStringLiteral("]\n");
    values(store.Sections[i]);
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
  TStore store = *Load(fileName);
  if (!change(store)) return false;
  const bool saved = Save(fileName, store);
  Forget(fileName);
  return saved;
}

// The store of the file that holds a key, with the key's group (-1 when it does not exist).
struct TOpened {
  std::shared_ptr<const TStore> Store;
  int Group = -1;
  const TValue* Value(const QString& name) const { return Group < 0 ? nullptr : Store->FindValue(Group, name); }
};

TOpened OpenStore(const TKeyRef& ref) {
  TOpened o{Load(RegistryFileName(ref.Maker, ref.Product))};
  if (o.Store->Exists) o.Group = o.Store->Find(ref.Section);
  return o;
}

}  // namespace

int64_t RegistryFileReads() { return FileReads.load(); }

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
  const auto ref = SplitKey(path);
  if (!ref || (!ref->Section.isEmpty() && !UsableKeyNames(QStringView(ref->Section).split(QLatin1Char('\\')))))
    return {};
  return path;
}

bool TRegistry::OpenKey(const QString& key, bool canCreate) {
  const QString path = Resolve(key);
  if (path.isEmpty()) return false;
  const TKeyRef ref = *SplitKey(path);
  if (OpenStore(ref).Group < 0) {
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
  return !path.isEmpty() && OpenStore(*SplitKey(path)).Group >= 0;
}

bool TRegistry::DeleteKey(const QString& key) {
  const QString path = Resolve(key);
  if (path.isEmpty() || !KeyExists(key)) return false;
  const TKeyRef ref = *SplitKey(path);
  const QString fileName = RegistryFileName(ref.Maker, ref.Product);
  bool ok;
  if (ref.Section.isEmpty()) {
    ok = QFile::remove(fileName);
    Forget(fileName);
  } else {
    ok = Modify(ref, [&](TStore& s) {
      const int group = s.Find(ref.Section);
      if (group <= 0) return false;
      s.RemoveGroup(group);
      return true;
    });
  }
  if (ok && IsBelow(FCurrentPath, path)) CloseKey();
  return ok;
}

bool TRegistry::ValueExists(const QString& name) const { return GetDataType(name) != TRegDataType::rdUnknown; }

TRegDataType TRegistry::GetDataType(const QString& name) const {
  if (FCurrentPath.isEmpty()) return TRegDataType::rdUnknown;
  const TValue* v = OpenStore(*SplitKey(FCurrentPath)).Value(name);
  return v ? v->Type : TRegDataType::rdUnknown;
}

bool TRegistry::DeleteValue(const QString& name) {
  if (FCurrentPath.isEmpty() || FReadOnly || !ValueExists(name)) return false;
  const TKeyRef ref = *SplitKey(FCurrentPath);
  return Modify(ref, [&](TStore& s) {
    const int group = s.Find(ref.Section);
    return group >= 0 && s.RemoveValue(group, name);
  });
}

QStringList TRegistry::GetValueNames() const {
  QStringList names;
  if (FCurrentPath.isEmpty()) return names;
  const TOpened o = OpenStore(*SplitKey(FCurrentPath));
  if (o.Group >= 0)
    for (const auto& v : o.Store->Sections[size_t(o.Group)].Values) names << v.Name;
  return names;
}

QStringList TRegistry::GetKeyNames() const {
  QStringList names;
  if (FCurrentPath.isEmpty()) return names;
  const TOpened o = OpenStore(*SplitKey(FCurrentPath));
  if (o.Group < 0) return names;
  for (const auto& s : o.Store->Sections)
    if (s.Parent == o.Group) names << s.Name;
  return names;
}

QString TRegistry::ReadString(const QString& name) const {
  if (FCurrentPath.isEmpty()) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  const TOpened o = OpenStore(*SplitKey(FCurrentPath));
  const TValue* v = o.Value(name);
  if (!v) return {};
  if (v->Type != TRegDataType::rdString)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
  return v->Text;
}

int32_t TRegistry::ReadInteger(const QString& name) const {
  if (FCurrentPath.isEmpty()) throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(name));
  const TOpened o = OpenStore(*SplitKey(FCurrentPath));
  const TValue* v = o.Value(name);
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
  const QString name = value.Name;
  const bool ok = Modify(ref, [&](TStore& s) {
    s.SetValue(s.Make(ref.Section), std::move(value));
    return true;
  });
  if (!ok) throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}
}  // namespace

void TRegistry::WriteString(const QString& name, const QString& value) {
  WriteValue(FCurrentPath, FReadOnly, TValue{name, TRegDataType::rdString, value, 0});
}

void TRegistry::WriteInteger(const QString& name, int32_t value) {
  WriteValue(FCurrentPath, FReadOnly, TValue{name, TRegDataType::rdInteger, QString(), value});
}
