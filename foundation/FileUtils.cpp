/*
 * Copies files and folders, lists and orders names, draws folder thumbnails, and turns read and
 * write errors into message texts. The copy runs from ShellCopyFiles, which settles the target
 * name, through CopyEntry, which rejects a folder going into itself, to CopyTree and CopyOneFile,
 * which do the disk work and pass result codes back up. NaturalCompare gives the order used for
 * image lists, and the thumbnail takes its pictures from such a list. The one changeable object
 * shared between calls is FolderIconBitmap, which is only copied from here.
 */
#include "foundation/FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <zlib.h>

#include "foundation/AppData.h"
#include "foundation/Helpers.h"
#include "foundation/PictureLoader.h"
#include "foundation/Texts.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"
#include "platform/gfx/Transfer.h"
#include "platform/ui/UiService.h"

TBitmap32 FolderIconBitmap;

namespace {
// Each entry is its index pushed through eight shift steps, low bit first. For n = 128 seven
// shifts bring the set bit down to 1, and the eighth xors in the polynomial, so t[128] is
// 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : (c >> 1);
    t[n] = c;
  }
  return t;
}

std::filesystem::path FsPath(const QString& p) { return std::filesystem::path(p.toStdString()); }

// With an error code passed in, equivalent does not throw and gives false on failure, so a path
// that cannot be examined counts as a different file.
bool SameFile(const QString& a, const QString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(FsPath(a), FsPath(b), ec);
}

// The size test keeps the root: "/a//" becomes "/a", but "/" stays "/".
QString WithoutTrailingSlash(QString p) {
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  return p;
}

// Both paths must be canonical, since this is a plain text test. The added slash keeps "/a/bc"
// from counting as inside "/a/b".
bool IsInside(const QString& canonicalChild, const QString& canonicalParent) {
  return canonicalChild == canonicalParent || canonicalChild.startsWith(canonicalParent + QLatin1Char('/'));
}

// One file, replacing what is there. An existing entry (a link included) is removed first, so
// nothing is ever written through a link; a copy onto the source itself is refused.
int CopyOneFile(const QString& src, const QString& dst) {
  const QFileInfo target(dst);
  // isDir follows links, so the second test is needed to let a link to a folder be replaced like a
  // file, while a real folder is refused.
  if (target.isDir() && !target.isSymLink()) return kCopyFailed;
  // PathEntryExists also sees a link whose target is gone, which a plain exists test would miss.
  // The same-file test must come before the removal, or copying a file onto itself would delete
  // the only copy. The removal is needed because QFile::copy does not overwrite.
  if (PathEntryExists(dst)) {
    if (SameFile(src, dst)) return kCopySameFile;
    if (!QFile::remove(dst)) return kCopyFailed;
  }
  if (!QDir().mkpath(target.absolutePath())) return kCopyFailed;
  return QFile::copy(src, dst) ? kCopyOk : kCopyFailed;
}

// A folder and its content into Dst (made when missing), merging with what is there. Linked
// sub-folders are copied like folders, but a folder already being copied is not entered again.
int CopyTree(const QString& src, const QString& dst, QStringList& stack) {
  const QString canonical = QFileInfo(src).canonicalFilePath();
  if (canonical.isEmpty()) return kCopyNotFound;
  // The stack holds the canonical paths of the folders now being copied, from the top one down. A
  // link leading back to one of them is passed over as a success, which ends the recursion.
  if (stack.contains(canonical)) return kCopyOk;
  const QFileInfo target(dst);
  if (target.exists() && !target.isDir()) return kCopyFailed;
  if (!QDir().mkpath(dst)) return kCopyFailed;
  stack << canonical;
  int result = kCopyOk;
  const QFileInfoList entries =
      QDir(src).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& e : entries) {
    const QString to = dst + QLatin1Char('/') + e.fileName();
    int r = kCopyOk;
    // Entries that are neither folder nor regular file, such as sockets or links with no target,
    // are skipped and do not count as failures.
    if (e.isDir())
      r = CopyTree(e.filePath(), to, stack);
    else if (e.isFile())
      r = CopyOneFile(e.filePath(), to);
    if (r != kCopyOk) result = r;  // go on with the rest, report the failure
  }
  // Taking the folder off again means that only ancestors block a copy: two sibling links to one
  // folder both get their content. The early returns above come before the push, so the stack
  // stays balanced.
  stack.removeLast();
  return result;
}

// Copies one named entry (file or folder) to exactly Dst.
int CopyEntry(const QString& src, const QString& dst) {
  const QFileInfo s(src);
  if (!s.exists()) return kCopyNotFound;
  if (!s.isDir()) return CopyOneFile(src, dst);
  // A folder must not be copied into itself (the copy would grow for ever).
  const QString cs = s.canonicalFilePath();
  QString probe = QFileInfo(dst).absoluteFilePath();
  // A missing path has no canonical form, so the search climbs to the nearest existing ancestor.
  // Copying "/a" to "/a/x/y" with no "x" there stops at "/a", which is the source, and gives
  // kCopyIntoItself. The up == probe test ends the climb at the root.
  while (!probe.isEmpty() && !QFileInfo(probe).exists()) {
    const QString up = QFileInfo(probe).absolutePath();
    if (up == probe) break;
    probe = up;
  }
  const QString cd = QFileInfo(probe).canonicalFilePath();
  const bool dstExists = probe == QFileInfo(dst).absoluteFilePath();
  // Equal canonical paths mean the same folder only if the destination itself exists; otherwise
  // the match came from an ancestor and the target lies inside the source.
  if (!cd.isEmpty() && IsInside(cd, cs)) return dstExists && cd == cs ? kCopySameFile : kCopyIntoItself;
  QStringList stack;
  return CopyTree(src, dst, stack);
}

// Only ASCII digits count, unlike QChar::isDigit, because DigitRun gets the value by subtracting
// '0'.
bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Delphi's Trim: blanks and control characters at both ends.
QStringView TrimBlanks(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  // The result is a view into s, so it must not outlive the string passed in.
  return QStringView(s).mid(b, e - b);
}

// The value of the digit run at i (0 when it does not fit in 32 bits) and its length.
std::pair<int64_t, qsizetype> DigitRun(const QString& s, qsizetype i) {
  int64_t v = 0;
  bool overflow = false;
  qsizetype n = 0;
  while (i + n < s.size() && IsDigit(s[i + n])) {
    // Adding stops at the first value above INT32_MAX, so the 64-bit sum itself cannot overflow,
    // but the length still covers the whole run: "2147483648" gives 0 and 10.
    if (!overflow) {
      v = v * 10 + (s[i + n].unicode() - '0');
      if (v > INT32_MAX) overflow = true;
    }
    ++n;
  }
  return {overflow ? 0 : v, n};
}

// The stable sort leaves names that compare equal, such as those differing only in outer blanks,
// in the order they came.
void SortNatural(QStringList& list) {
  if (list.size() > 1)
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return NaturalCompare(a, b) < 0; });
}
}  // namespace

const std::array<uint32_t, 256> CRC32Table = MakeCrcTable();

bool WriteFileAtomically(const QString& FileName, const QByteArray& Bytes) {
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write, for example on a full disk, drops the temporary file. Only commit puts the new
  // content in place, so its result is the one that counts.
  if (file.write(Bytes) != Bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

uint32_t Crc32Update(uint32_t Crc, const void* Data, size_t Length) {
  // zlib answers a null buffer with its initial value, which would lose the running register, so
  // that case is handled here.
  if (!Data) return Crc;
  // zlib complements the register on the way in and out.
  uLong c = ~Crc & 0xFFFFFFFFu;
  const auto* bytes = static_cast<const Bytef*>(Data);
  while (Length > 0) {
    // zlib takes a 32-bit length, so larger buffers go through in pieces of at most 1 GiB, each
    // continuing from the last sum.
    const uInt chunk = uInt(std::min<size_t>(Length, 1u << 30));
    c = crc32(c, bytes, chunk);
    bytes += chunk;
    Length -= chunk;
  }
  return ~uint32_t(c);
}

QString DialogStartFolder(const QString& ProjectFile, int Csidl) {
  if (!ProjectFile.isEmpty()) {
    const QFileInfo project(ToInternalSeparators(ProjectFile));
    // A relative project name is passed over, as it would be resolved against the process's
    // working folder.
    if (project.isAbsolute() && project.absoluteDir().exists()) return WithTrailingSlash(project.absolutePath());
  }
  const QString special = SpecialFolderLocation(Csidl);
  if (!special.isEmpty() && QFileInfo(special).isDir()) return special;
  return WithTrailingSlash(QDir::homePath());
}

QString GetSpecialFolder(int csidl) {
  const QString folder = SpecialFolderLocation(csidl);
  if (folder.isEmpty() || !QDir().mkpath(folder)) return {};
  return WithoutTrailingSlash(folder);
}

int ShellCopyFiles(const QString& from, const QString& to) {
  const QString src = WithoutTrailingSlash(ToInternalSeparators(from));
  const QString dst = WithoutTrailingSlash(ToInternalSeparators(to));
  if (src.isEmpty() || dst.isEmpty()) return kCopyInvalid;
  const qsizetype cut = src.lastIndexOf(QLatin1Char('/'));
  const QString pattern = src.mid(cut + 1);
  if (pattern.contains(QLatin1Char('*')) || pattern.contains(QLatin1Char('?'))) {
    const QString folder = cut < 0 ? QStringLiteral(".") : (cut == 0 ? QStringLiteral("/") : src.left(cut));
    if (!QFileInfo(folder).isDir()) return kCopyNotFound;
    if (!QDir().mkpath(dst)) return kCopyFailed;
    // "*.*" matches every name, also one without a dot, as the Windows shell has it.
    const QString filter = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
    const QFileInfoList matches = QDir(folder).entryInfoList(
        QStringList{filter}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    int result = kCopyOk;
    for (const QFileInfo& m : matches) {
      const int r = CopyEntry(m.filePath(), dst + QLatin1Char('/') + m.fileName());
      // A failed match does not stop the others; the last failure is the code returned.
      if (r != kCopyOk) result = r;
    }
    return result;
  }
  const QFileInfo target(dst);
  // Copying "/a/b.jpg" to an existing folder "/x" makes "/x/b.jpg". A folder copied onto itself
  // skips this step, so CopyEntry sees equal paths and reports kCopySameFile instead of
  // kCopyIntoItself.
  if (target.isDir() && !SameFile(src, dst)) return CopyEntry(src, dst + QLatin1Char('/') + QFileInfo(src).fileName());
  return CopyEntry(src, dst);
}

bool ListSubfolders(const QString& folder, QStringList& list) {
  const QString dir = ToInternalSeparators(folder);
  if (!QFileInfo(dir).isDir()) return false;
  list = QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;  // names differing only in case keep a fixed order
  });
  return true;
}

void ListShellSubfolders(const QString& folder, QStringList& names, QStringList& paths) {
  const QString dir = ToInternalSeparators(folder);
  QStringList subfolders;
  if (!ListSubfolders(dir, subfolders)) return;
  const QString base = WithTrailingSlash(dir);
  for (const QString& s : subfolders) {
    if (s.startsWith(QLatin1Char('.'))) continue;  // hidden, as a file manager shows it
    const QString full = base + s;
    // Checked again because a folder may have vanished since the listing. Path and name are
    // appended together, so equal indexes stay matched.
    if (!QFileInfo(full).isDir()) continue;
    paths << full;
    names << s;
  }
}

bool IsImageFile(const QString& fileName) { return IsImageFileName(fileName); }

QString ExtractParentPath(const QString& path) {
  const int i = LastPathSeparator(path);
  return i < 0 ? QString() : path.left(i + 1);
}

int IndexOfShellFolderName(const QString& name) {
  // Pointers to the global texts are kept, so each call compares with their present values. If two
  // texts are equal, the lower number wins.
  const QString* names[] = {&SHELL_VIDEO, &SHELL_DOC, &SHELL_IMAGES, &SHELL_MUSIC};
  for (int i = 0; i < 4; ++i)
    if (name == *names[i]) return i + 1;
  return -1;
}

int NaturalCompare(const QString& a, const QString& b) {
  if (TrimBlanks(a) == TrimBlanks(b)) return 0;
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? -1 : 1;
  const qsizetype n = std::max(a.size(), b.size());
  qsizetype i = 0;
  while (i < n) {
    // Past the end of the shorter string counts as below every character.
    const int ca = i < a.size() ? a[i].unicode() : -1;
    const int cb = i < b.size() ? b[i].unicode() : -1;
    // "img2" sorts before "img10" because 2 < 10. A run starting with "0" falls through to the
    // character test, so "img02" sorts before "img2". Shared zeros are passed one by one and the
    // rest compares by value: "a010" comes after "a09".
    if (ca >= '1' && ca <= '9' && cb >= '1' && cb <= '9') {
      const auto [va, la] = DigitRun(a, i);
      const auto [vb, lb] = DigitRun(b, i);
      if (va != vb) return va < vb ? -1 : 1;
      // Both runs hold at least one digit here, so the index moves on and the loop ends.
      i += std::min(la, lb);
      continue;
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
  }
  return 0;
}

bool ListImageFiles(const QString& folder, QStringList* dirList, QStringList* fileList, int maxCount) {
  const QString dir = ToInternalSeparators(folder);
  if (!QFileInfo(dir).isDir()) return false;
  if (dirList) dirList->clear();
  if (fileList) {
    fileList->clear();
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& e : entries) {
      // The limit counts accepted pictures and applies before sorting, so a limited list is a
      // sorted selection in which the naturally first names may be absent.
      if (maxCount != -1 && fileList->size() >= maxCount) break;
      if (IsImageFile(e.fileName())) fileList->append(e.fileName());
    }
    SortNatural(*fileList);
  }
  if (dirList) SortNatural(*dirList);
  return true;
}

std::unique_ptr<TBitmap32> MakeFolderThumbnail(const QString& folder) {
  // Starting from a copy means every early return still gives a usable plain icon.
  auto result = std::make_unique<TBitmap32>(FolderIconBitmap);
  QStringList names;
  if (!ListImageFiles(folder, nullptr, &names, 4)) return result;
  const QString base = WithTrailingSlash(ToInternalSeparators(folder));
  constexpr int32_t w = 79, h = 58;
  for (qsizetype k = 0; k < names.size() && k < 4; ++k) {
    TIEBitmap picture;
    // A non-empty text from the loader means failure. The slot belongs to index k, so a picture
    // that fails leaves its slot showing the icon.
    if (!LoadPictureToIEBitmap(&picture, base + names[k], true, w, h).isEmpty() || picture.Empty()) continue;
    std::unique_ptr<TBitmap32> bmp = IEBitmapToBitmap32(picture);
    if (!bmp || bmp->Empty()) continue;
    const double W = bmp->Width(), H = bmp->Height();
    int32_t dw = w, dh = h;
    // The picture is fitted whole into 79 x 58 and centred, small ones being enlarged. For 300 x
    // 100 the ratio 3 exceeds 1.36, so the height is Round(79 / 3) = 26 and the first slot's top
    // moves from 21 to 37. For 1600 x 1200 the height fills the slot and the width is 77. The
    // empty test above keeps zero sizes out of these divisions.
    if (W / H > double(w) / double(h))
      dh = Round(w / (W / H));
    else
      dw = Round(h / (H / W));
    const TRect& slot = kFolderThumbnailSlots[size_t(k)];
    const int32_t x = slot.Left + (w - dw) / 2, y = slot.Top + (h - dh) / 2;
    // Stretched as onto a canvas: the picture's pixels replace the icon's.
    bmp->DrawMode = TDrawMode::dmOpaque;
    bmp->MasterAlpha = 255;
    bmp->Resampler = TResamplerType::rtDraft;
    DrawTo(*bmp, *result, Bounds(x, y, dw, dh));
  }
  return result;
}

void ShowFileProperties(const QString& fileName) { UiService().ShowFileProperties(ToInternalSeparators(fileName)); }

QString FileNameWithoutExt(const QString& fileName) { return ExtractFileNameWithoutExt(fileName); }

int IndexOfText(const QString& s, const QStringList* list) {
  if (!list) return -1;
  const QString key = s.toLower();
  for (qsizetype i = 0; i < list->size(); ++i)
    if (list->at(i).toLower() == key) return int(i);
  return -1;
}

int OpenURL(const QString& target) {
  if (UiService().OpenDocument(target)) return kShellOk;
  // The system's web browser as the second try, given the target as one argument.
  if (UiService().StartProgram(QStringLiteral("x-www-browser"), QStringList{target}, QString())) return kShellOk;
  return kShellFileNotFound;
}

QString ReadFailureText(const TBoundedRead& Read) {
  switch (Read.Result) {
    case TReadResult::Ok:
      return QString();
    case TReadResult::NotFound:
      return MSG_FILE_NOT_FOUND;
    case TReadResult::NotRegular:
      return MSG_NOT_REGULAR_FILE;
    case TReadResult::TooLarge:
      return MSG_FILE_TOO_LARGE;
    case TReadResult::NoMemory:
      return MSG_OUT_OF_MEMORY;
    case TReadResult::Unreadable:
      // Only this case goes on to the shared ending, the one place where Read.Errno is used.
      break;
  }
  return MSG_ERROR_READ + "\r\n" + QString::fromLocal8Bit(std::strerror(Read.Errno));
}

QString WriteFailureText(int Errno, const QString& Fallback) {
  switch (Errno) {
    case 0:
      return Fallback;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return MSG_NO_SPACE_LEFT;
    case EACCES:
    case EPERM:
    case EROFS:
      return MSG_NO_WRITE_ACCESS;
    default:
      return QString::fromLocal8Bit(std::strerror(Errno));
  }
}
