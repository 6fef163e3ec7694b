#include "foundation/Helpers.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/UiService.h"

namespace {

QString NamePart(const QString& path) { return path.mid(LastPathSeparator(path) + 1); }

// The extension with its dot ("" when the name has none), as the file name shows it.
QString ExtensionOf(const QString& fileName) {
  const QString name = NamePart(fileName);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

// Plain ASCII case folding: only A to Z and a to z change.
QString AsciiFold(const QString& s, bool upper) {
  QString out = s;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (upper && u >= u'a' && u <= u'z') c = QChar(char16_t(u - 32));
    if (!upper && u >= u'A' && u <= u'Z') c = QChar(char16_t(u + 32));
  }
  return out;
}

// "%.Nd": at least N digits, the sign in front of the zeros.
QString PadDigits(int64_t v, int digits) {
  const QString body = QString::number(v < 0 ? -v : v).rightJustified(digits, QLatin1Char('0'));
  return v < 0 ? QLatin1Char('-') + body : body;
}

bool StatIsFile(const QString& path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// One reading of a folder: its names as the file system's bytes, with their types. A name is
// looked for by the bytes stat would be given for it, so an answer from here is the answer of
// asking name by name, whatever the bytes are (names that are not UTF-8 included).
class TListing {
 public:
  // Reads the folder; stops early (leaving it incomplete) when it is too large or when the
  // scope that no longer needs it has called Stop. Done tells another thread it may look.
  void Read(const QByteArray& folder) {
    ReadNames(folder);
    FDone.store(true, std::memory_order_release);
  }
  void Stop() { FStop.store(true, std::memory_order_relaxed); }
  bool Done() const { return FDone.load(std::memory_order_acquire); }
  bool Complete() const { return FComplete; }
  // The entry's type (DT_*), or -1 when the folder holds no entry of exactly these bytes.
  int Type(std::string_view name) const {
    const size_t mask = FSlots.size() - 1;
    for (size_t s = Hash(name) & mask; FSlots[s] != 0; s = (s + 1) & mask) {
      const TEntry& e = FEntries[FSlots[s] - 1];
      if (Name(e) == name) return e.Type;
    }
    return -1;
  }

 private:
  void ReadNames(const QByteArray& folder) {
    DIR* dir = ::opendir(folder.constData());
    if (dir == nullptr) return;
    bool complete = true;
    while (const dirent* entry = ::readdir(dir)) {
      if (FEntries.size() >= kMaxNames || FStop.load(std::memory_order_relaxed)) {
        complete = false;
        break;
      }
      const size_t length = std::strlen(entry->d_name);
      FEntries.push_back({uint32_t(FBytes.size()), uint32_t(length), entry->d_type});
      FBytes.append(entry->d_name, length);
    }
    ::closedir(dir);
    if (!complete) {
      FEntries = {};
      FBytes = {};
      return;
    }
    size_t table = 16;
    while (table < FEntries.size() * 2) table *= 2;
    FSlots.assign(table, 0);
    for (uint32_t i = 0; i < FEntries.size(); ++i) {
      size_t s = Hash(Name(FEntries[i])) & (table - 1);
      while (FSlots[s] != 0) s = (s + 1) & (table - 1);
      FSlots[s] = i + 1;
    }
    FComplete = true;
  }
  static constexpr size_t kMaxNames = 100000;  // a larger folder is asked name by name
  struct TEntry {
    uint32_t Offset, Length;
    unsigned char Type;
  };
  static size_t Hash(std::string_view s) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a: names are short, most differ at the end
    for (const char c : s) h = (h ^ uint8_t(c)) * 1099511628211ull;
    return size_t(h ^ (h >> 29));
  }
  std::string_view Name(const TEntry& e) const { return std::string_view(FBytes).substr(e.Offset, e.Length); }
  std::string FBytes;  // the names back to back
  std::vector<TEntry> FEntries;
  std::vector<uint32_t> FSlots;  // open addressing: entry index + 1, 0 for a free slot
  bool FComplete = false;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FStop{false};
};

// The names of folders that a document's paths name many times, each read once: a thousand
// photos of one folder cost one listing instead of a thousand look-ups of a path. A folder named
// ahead (the document's own) is read on a thread of its own while the document is parsed; it
// answers once that reading is done, and stat answers until then, so the reading of the
// document never waits for that thread, which a loaded machine may not run for a while.
class TFolderListings {
 public:
  ~TFolderListings() {
    // A reading not yet done is left to end by itself (it owns its share of the listing): a
    // thread the machine has not run yet would hold up the end of opening a document.
    for (auto& [name, folder] : FFolders) {
      if (!folder.Reader.joinable()) continue;
      folder.Listing->Stop();
      if (folder.Listing->Done())
        folder.Reader.join();
      else
        folder.Reader.detach();
    }
  }

  // Whether path names a regular file, following a link as stat does.
  bool IsFile(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || slash + 1 == path.size()) return StatIsFile(path);
    const QStringView folderName = QStringView(path).first(slash + 1);
    // Paths of one document come folder by folder: the last folder answers most of them.
    if (FLast == nullptr || FLastName != folderName) {
      FLastName = folderName.toString();
      FLast = &FFolders[FLastName];
    }
    TFolder& folder = *FLast;
    if (!folder.Ready && folder.Inherited) {
      // Another thread's reading: it is looked at only once that thread is done with it.
      if (!folder.Listing->Done()) return StatIsFile(path);
      folder.Ready = true;
    }
    if (!folder.Ready) {
      // A folder named a few times is cheaper asked about than read whole.
      ++folder.Asked;
      if (folder.Asked <= kAskedBeforeAnswering) return StatIsFile(path);
      if (folder.Reader.joinable()) {
        if (!folder.Listing->Done()) return StatIsFile(path);
        folder.Reader.join();
        --FReading;
      } else {
        if (folder.Listing == nullptr) folder.Listing = std::make_shared<TListing>();
        folder.Listing->Read(QFile::encodeName(FLastName));
      }
      folder.Ready = true;
    }
    if (!folder.Listing->Complete()) return StatIsFile(path);
    const QStringView name = QStringView(path).sliced(slash + 1);
    const int type = folder.Listing->Type(EncodedName(name));
    if (type == DT_REG) return true;
    if (type == DT_LNK || type == DT_UNKNOWN) return StatIsFile(path);
    return false;
  }

  // Starts reading a folder named "/"-ended before any of its files is asked about.
  void ReadAhead(const QString& folderName) { StartReading(folderName, FFolders[folderName]); }

  // The folders read or being read here, each reading immutable once done.
  using TReadings = std::vector<std::pair<QString, std::shared_ptr<const TListing>>>;
  TReadings Readings() const {
    TReadings readings;
    for (const auto& [name, folder] : FFolders)
      if (folder.Listing != nullptr) readings.emplace_back(name, folder.Listing);
    return readings;
  }
  void Inherit(const TReadings& Readings) {
    for (const auto& [name, listing] : Readings) {
      TFolder& folder = FFolders[name];
      folder.Listing = std::const_pointer_cast<TListing>(listing);  // only looked up here
      folder.Inherited = true;
    }
  }

 private:
  static constexpr int kAskedBeforeAnswering = 8;
  static constexpr int kMaxReaders = 4;
  struct TFolder {
    int Asked = 0;
    bool Ready = false;
    bool Inherited = false;  // another thread's reading, neither read nor stopped here
    std::shared_ptr<TListing> Listing;
    std::thread Reader;
  };
  void StartReading(const QString& folderName, TFolder& folder) {
    if (folder.Listing != nullptr || folder.Ready || FReading >= kMaxReaders) return;
    folder.Listing = std::make_shared<TListing>();
    try {
      folder.Reader =
          std::thread([listing = folder.Listing, name = QFile::encodeName(folderName)] { listing->Read(name); });
      ++FReading;
    } catch (const std::system_error&) {
      // No thread to be had: the folder is read here when it is needed.
    }
  }
  // The bytes QFile::encodeName gives for name; a plain ASCII name is its characters.
  std::string_view EncodedName(QStringView name) {
    FEncoded.resize(size_t(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) {
      const char16_t u = name[i].unicode();
      if (u >= 0x80) {
        const QByteArray bytes = QFile::encodeName(name.toString());
        FEncoded.assign(bytes.constData(), size_t(bytes.size()));
        break;
      }
      FEncoded[size_t(i)] = char(u);
    }
    return FEncoded;
  }
  std::unordered_map<QString, TFolder> FFolders;
  QString FLastName;
  TFolder* FLast = nullptr;
  std::string FEncoded;
  int FReading = 0;
};

thread_local TFolderListings* tListings = nullptr;

bool IsFile(const QString& path) {
  if (path.isEmpty()) return false;
  return tListings != nullptr ? tListings->IsFile(path) : StatIsFile(path);
}

QString InternalFolder(const QString& folder) { return WithTrailingSlash(ToInternalSeparators(folder)); }
}  // namespace

int ShowMessageBox(const QString& Text, int Flags) {
  IUiService& ui = UiService();
  return ui.MessageBox(Text, ui.ActiveWindowCaption(), Flags);
}

void ShowWarningMessage(const QString& Text) { ShowMessageBox(Text, MB_OK | MB_ICONWARNING); }

QString FormatDurationMs(int64_t ms, bool ShowMilliseconds, bool ShowHours, bool PadMinutes) {
  const int32_t s = int32_t(ms / 1000);  // the whole seconds are a 32-bit number from here on
  const int64_t rest = ms % 1000;
  const int32_t minutes = (s / 60) % 60;
  const int32_t seconds = s % 60;
  const int32_t hours = s / 3600;
  QString text =
      (PadMinutes ? PadDigits(minutes, 2) : QString::number(minutes)) + QLatin1Char(':') + PadDigits(seconds, 2);
  if (ShowHours) text = QString::number(hours) + QLatin1Char(':') + text;
  if (ShowMilliseconds) text += QLatin1Char('.') + PadDigits(rest, 3);
  return text;
}

QString IntToStrZero(int32_t Value, int Width) {
  QString s = QString::number(Value);
  if (s.size() < Width) s.prepend(QString(Width - s.size(), QLatin1Char('0')));
  return s;
}

// Fitting --------------------------------------------------------------------------------------
// The four routines share one computation in double; they differ in which sides are rounded.

namespace {
struct TFit {
  double Left, Top, Width, Height;  // offsets from the box's Left/Top, and the rounded size
};

// Contain: match the width when the source is strictly wider than the box, else the height.
// Cover: match the height when the source is at least as wide as the box, else the width.
TFit Fit(double bw, double bh, int32_t w, int32_t h, bool cover) {
  const double a = double(w) / double(h);
  const double boxAspect = bw / bh;
  const bool matchWidth = cover ? !(a >= boxAspect) : (a > boxAspect);
  if (matchWidth) return {0.0, (bh - bw / a) / 2, bw, double(Round64(bw / a))};
  const double inv = double(h) / double(w);
  return {(bw - bh / inv) / 2, 0.0, double(Round64(bh / inv)), bh};
}

void Align(TFloatRect& r, const TFloatRect& box, int hAlign, int vAlign) {
  const float width = r.Right - r.Left, height = r.Bottom - r.Top;
  if (hAlign == kAlignStart) {
    r.Left = box.Left;
    r.Right = box.Left + width;
  } else if (hAlign == kAlignEnd) {
    r.Right = box.Right;
    r.Left = box.Right - width;
  }
  if (vAlign == kAlignStart) {
    r.Top = box.Top;
    r.Bottom = box.Top + height;
  } else if (vAlign == kAlignEnd) {
    r.Bottom = box.Bottom;
    r.Top = box.Bottom - height;
  }
}

TFloatRect FloatResult(const TFloatRect& box, const TFit& f) {
  TFloatRect r;
  r.Left = float(double(box.Left) + f.Left);
  r.Top = float(double(box.Top) + f.Top);
  r.Right = float(double(r.Left) + f.Width);
  r.Bottom = float(double(r.Top) + f.Height);
  return r;
}

int32_t Saturate32(int64_t v) {
  return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The sides are worked out in 64 bits and only then brought into range: a box read from a file
// may span the whole 32-bit range, and its width alone does not fit.
TRect IntResult(const TRect& box, const TFit& f, bool align, int hAlign, int vAlign) {
  const int64_t width = int64_t(f.Width), height = int64_t(f.Height);
  int64_t left = int64_t(box.Left) + Round64(f.Left);
  int64_t top = int64_t(box.Top) + Round64(f.Top);
  if (align) {
    if (hAlign == kAlignStart)
      left = box.Left;
    else if (hAlign == kAlignEnd)
      left = int64_t(box.Right) - width;
    if (vAlign == kAlignStart)
      top = box.Top;
    else if (vAlign == kAlignEnd)
      top = int64_t(box.Bottom) - height;
  }
  return TRect(Saturate32(left), Saturate32(top), Saturate32(left + width), Saturate32(top + height));
}

double BoxWidth(const TRect& b) { return double(b.Right) - double(b.Left); }
double BoxHeight(const TRect& b) { return double(b.Bottom) - double(b.Top); }
}  // namespace

TFloatRect FitRectAlignedF(const TFloatRect& Box, int32_t W, int32_t H, int HAlign, int VAlign) {
  if (W < 1 || H < 1) return Box;
  TFloatRect r = FloatResult(Box, Fit(double(Box.Right) - Box.Left, double(Box.Bottom) - Box.Top, W, H, false));
  Align(r, Box, HAlign, VAlign);
  return r;
}

TRect FitRectAligned(const TRect& Box, int32_t W, int32_t H, int HAlign, int VAlign) {
  if (W < 1 || H < 1) return Box;
  return IntResult(Box, Fit(BoxWidth(Box), BoxHeight(Box), W, H, false), true, HAlign, VAlign);
}

TFloatRect FitRectF(const TFloatRect& Box, int32_t W, int32_t H) {
  if (W < 1 || H < 1) return Box;
  return FloatResult(Box, Fit(double(Box.Right) - Box.Left, double(Box.Bottom) - Box.Top, W, H, true));
}

TRect FitRectCentered(const TRect& Box, int32_t W, int32_t H) {
  if (W < 1 || H < 1) return Box;
  return IntResult(Box, Fit(BoxWidth(Box), BoxHeight(Box), W, H, true), false, 0, 0);
}

// Names and the shell --------------------------------------------------------------------------

QString ExtractFileNameWithoutExt(const QString& FileName) {
  const QString name = NamePart(FileName);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? name : name.left(dot);
}

int ShellOpen(const QString& Target) {
  // The target is handed over as it is: no quoting, so no character of it can become syntax.
  if (UiService().OpenDocument(Target)) return kShellOk;
  const QUrl url = UrlForTarget(Target);
  return url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()) ? kShellFileNotFound : kShellNoAssociation;
}

int ShellOpenWithParam(const QString& Program, const QString& Param) {
  const QString program = ToInternalSeparators(Program);
  const QString folder = QFileInfo(program).absolutePath();
  if (UiService().StartProgram(program, QStringList{Param}, folder)) return kShellOk;
  return QFileInfo(program).isFile() ? kShellNoAssociation : kShellFileNotFound;
}

QString ResolveStoredPath(const QString& Stored, const QString& BaseFolder) {
  if (Stored.isEmpty()) return Stored;
  const QString stored = ToInternalSeparators(Stored);
  // 1. The stored name itself, when it names a folder (a bare name must not be found in
  //    whatever the current folder happens to be).
  if (LastPathSeparator(Stored) >= 0 && IsFile(stored)) return stored;
  // 2./3. In the document's folder: under the stored relative name, then the bare file name.
  if (!BaseFolder.isEmpty()) {
    const QString base = InternalFolder(BaseFolder);
    if (IsFile(base + stored)) return base + stored;
    const QString byName = base + NamePart(stored);
    if (IsFile(byName)) return byName;
  }
  // 4. Templates of older versions moved to the first static category.
  static const QString oldTemplates = QStringLiteral("templates/");
  const qsizetype p = stored.indexOf(oldTemplates, 0, Qt::CaseInsensitive);
  if (p >= 0) {
    const QString moved =
        stored.left(p) + QStringLiteral("TemplatesNew/1. Static/") + stored.mid(p + oldTemplates.size());
    if (IsFile(moved)) return moved;
  }
  return Stored;
}

class TStoredPathListings : public TFolderListings {};

TStoredPathScope::TStoredPathScope(const QString& FolderToRead) {
  if (tListings == nullptr) {
    FOwn = new TStoredPathListings;
    tListings = FOwn;
  }
  if (!FolderToRead.isEmpty()) tListings->ReadAhead(InternalFolder(FolderToRead));
}

struct TStoredPathReadings {
  TFolderListings::TReadings Readings;
};

TStoredPathScope::TShared TStoredPathScope::Share() {
  if (tListings == nullptr) return nullptr;
  return std::make_shared<const TStoredPathReadings>(TStoredPathReadings{tListings->Readings()});
}

TStoredPathScope::TStoredPathScope(const TShared& From) {
  if (tListings != nullptr) return;
  FOwn = new TStoredPathListings;
  tListings = FOwn;
  if (From != nullptr) FOwn->Inherit(From->Readings);
}

TStoredPathScope::~TStoredPathScope() {
  if (FOwn == nullptr) return;
  tListings = nullptr;
  delete FOwn;
}

QString BrowseForFolder(const QString& Caption) {
  const QString chosen = UiService().BrowseForFolder(Caption);
  if (chosen.isEmpty()) return {};
  const QString folder = ToInternalSeparators(chosen);
  if (!QFileInfo(folder).isDir()) return {};
  return WithTrailingSlash(folder);
}

// Extension tables -------------------------------------------------------------------------------

const QStringList& ImageExtensions() {
  static const QStringList list = {
      QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".tif"),  QStringLiteral(".gif"),
      QStringLiteral(".pcx"), QStringLiteral(".bmp"),  QStringLiteral(".ico"),  QStringLiteral(".cur"),
      QStringLiteral(".png"), QStringLiteral(".dcm"),  QStringLiteral(".wmf"),  QStringLiteral(".emf"),
      QStringLiteral(".tga"), QStringLiteral(".pxm"),  QStringLiteral(".wbmp"), QStringLiteral(".jp2"),
      QStringLiteral(".j2k"), QStringLiteral(".dcx"),  QStringLiteral(".crw"),  QStringLiteral(".psd"),
      QStringLiteral(".iev"), QStringLiteral(".lyr"),  QStringLiteral(".all")};
  return list;
}

const QStringList& DropImageExtensions() {
  static const QStringList list = [] {
    QStringList upper;
    for (const QString& e : ImageExtensions()) upper << AsciiFold(e, true);
    return upper;
  }();
  return list;
}

const QStringList& DropAudioExtensions() {
  static const QStringList list = {QStringLiteral(".MP3"), QStringLiteral(".WMA"), QStringLiteral(".WAV"),
                                   QStringLiteral(".WAVE")};
  return list;
}

bool IsExtInList(const QString& FileName, const QStringList& List) {
  const QString ext = ExtensionOf(FileName);
  return !ext.isEmpty() && List.contains(AsciiFold(ext, false), Qt::CaseSensitive);
}

bool IsExtInUpperList(const QString& FileName, const QStringList& List) {
  const QString ext = ExtensionOf(FileName);
  return !ext.isEmpty() && List.contains(AsciiFold(ext, true), Qt::CaseSensitive);
}

QFileInfoList SortedFolderEntries(const QString& Folder) {
  QDir dir(Folder);
  dir.setFilter(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  return dir.entryInfoList();
}

bool IsWalkableFolder(const QFileInfo& Entry) { return Entry.isDir() && !Entry.isSymLink(); }

void FindFilesByExt(const QString& Folder, QStringList& Result, const QStringList& Extensions, bool Recursive) {
  if (Folder.isEmpty()) return;
  const QString folder = InternalFolder(Folder);
  for (const QFileInfo& info : SortedFolderEntries(folder)) {
    const QString name = info.fileName();
    if (name.isEmpty()) continue;
    const QString full = folder + name;
    if (info.isDir()) {
      if (Recursive && IsWalkableFolder(info)) FindFilesByExt(full, Result, Extensions, Recursive);
      continue;
    }
    if (IsExtInList(full, Extensions)) Result << full;
  }
}

// Counted stream strings -------------------------------------------------------------------------

bool ReadStreamString(QIODevice& stream, QString& s) {
  // The count comes from a file: check it against what the stream still holds before trusting
  // it. peek leaves the position alone, so a refusal changes nothing.
  const QByteArray head = stream.peek(4);
  if (head.size() < 4) return false;
  const int32_t count = qFromLittleEndian<int32_t>(head.constData());
  if (count < 0) return false;
  const int64_t bytes = int64_t(count) * 2;
  const int64_t remaining = stream.isSequential() ? stream.bytesAvailable() : stream.size() - stream.pos();
  if (remaining - 4 < bytes) return false;
  QByteArray data;
  if (stream.isSequential()) {
    data = stream.peek(4 + bytes).mid(4);
    if (data.size() != bytes) return false;
    stream.skip(4 + bytes);
  } else {
    const qint64 start = stream.pos();
    stream.skip(4);
    data = stream.read(bytes);
    if (data.size() != bytes) {
      stream.seek(start);
      return false;
    }
  }
  QString text(count, Qt::Uninitialized);
  for (int32_t i = 0; i < count; ++i) text[i] = QChar(qFromLittleEndian<uint16_t>(data.constData() + 2 * size_t(i)));
  s = std::move(text);
  return true;
}

void WriteStreamString(QIODevice& stream, const QString& s) {
  const int32_t count = int32_t(s.size());
  QByteArray out(4 + 2 * qsizetype(count), Qt::Uninitialized);
  qToLittleEndian<int32_t>(count, out.data());
  for (int32_t i = 0; i < count; ++i) qToLittleEndian<uint16_t>(s[i].unicode(), out.data() + 4 + 2 * size_t(i));
  stream.write(out);
}

bool WriteStreamInt64(QIODevice& stream, int64_t value) {
  const qint64 le = qToLittleEndian<qint64>(value);
  return stream.write(reinterpret_cast<const char*>(&le), 8) == 8;
}

bool ReadStreamInt64(QIODevice& stream, int64_t& value) {
  qint64 le = 0;
  if (stream.read(reinterpret_cast<char*>(&le), 8) != 8) return false;
  value = qFromLittleEndian<qint64>(le);
  return true;
}

bool PathEntryExists(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}

QString GetTempFolder() { return ProcessTempFolder(); }

QString CodePageToWide(const QByteArray& Bytes, int CodePage) {
  if (Bytes.isEmpty()) return {};
  return DecodeCodePage(Bytes, CodePage).normalized(QString::NormalizationForm_C);
}
