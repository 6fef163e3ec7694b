/*
 * Gathers small helpers for number parsing and clamping, paths and folders, 2D geometry, thumbnail
 * spacing and bitmap drawing settings. They keep no changing state between calls: results depend
 * on the arguments and, for the folder and file functions, on what the disk holds at that moment.
 * Creating and deleting report failure through a bool, while lookups fall back to a usable value.
 * The geometry guards against degenerate sizes and rounding, and the hit test builds up from a
 * sign test through triangles to a quad. The bitmap setters change how a bitmap is sampled or
 * blended and leave its pixels alone.
 */
#include "foundation/Utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/Helpers.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Math.h"

// Numbers and clamps ---------------------------------------------------------------------------

float StrToFloatAnySeparator(const QString& S, float Default) {
  // Both "1,5" and "1.5" give 1.5. There is no support for thousands separators: "1,234.5" becomes
  // "1.234.5", fails to parse and yields Default.
  QString s = S;
  s.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = s.toDouble(&ok);  // QString::toDouble reads the C locale: "." only
  if (!ok || !std::isfinite(v) || std::fabs(v) > double(std::numeric_limits<float>::max())) return Default;
  return float(v);
}

int32_t ClampInteger(int32_t Min, int32_t Value, int32_t Max) {
  if (Value < Min) return Min;
  if (Value > Max) return Max;
  return Value;
}

float ClampFloat(float Min, float Value, float Max) {
  // Written as a negated comparison so that NaN, for which every comparison is false, ends up as
  // Min instead of passing through.
  if (!(Value >= Min)) return Min;
  if (Value > Max) return Max;
  return Value;
}

TFloatPoint ClampFloatPoint(const TFloatPoint& P, float Min, float Max) {
  return {ClampFloat(Min, P.X, Max), ClampFloat(Min, P.Y, Max)};
}

TFloatRect ClampFloatRect(const TFloatRect& R, float Min, float Max) {
  return {ClampFloat(Min, R.Left, Max), ClampFloat(Min, R.Top, Max), ClampFloat(Min, R.Right, Max),
          ClampFloat(Min, R.Bottom, Max)};
}

// Paths, folders and files -----------------------------------------------------------------------

namespace {
// Returns the folder in normalized form, making it and its missing parents if nothing is there
// yet. An empty result means an empty path, a non-folder in the way or a failed creation, which
// lets the caller try its next candidate.
QString ExistingOrCreated(const QString& path) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  if (info.isDir() || (!info.exists() && QDir().mkpath(path))) return NormalizeFolderPath(path);
  return {};
}
}  // namespace

QString GetSpecialFolderPath(int CSIDL) {
  QString p = ExistingOrCreated(SpecialFolderLocation(CSIDL));
  // Fallback order: the requested folder, then the application data folder, then the home folder,
  // which is taken without checking or creating it.
  if (p.isEmpty()) p = ExistingOrCreated(SpecialFolderLocation(CSIDL_APPDATA));
  if (p.isEmpty()) p = NormalizeFolderPath(QDir::homePath());
  return p;
}

QString NormalizePathDelimiters(const QString& Path) { return ToInternalSeparators(Path); }

QString NormalizeFolderPath(const QString& Path) { return WithTrailingSlash(NormalizePathDelimiters(Path)); }

QString ExtractDirWithoutDrive(const QString& Path) {
  const int l = LastPathSeparator(Path) + 1;  // position from 1; 0 when there is none
  // A bare name, or "C:name" without a separator, has no folder part.
  if (l == 0) return {};
  // Only a Windows drive ("C:") counts: ":" is an ordinary character of names here.
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
  QString dir;
  if (drive.match(Path).hasMatch()) {
    const int c = 2;
    dir = l - c - 1 > 0 ? Path.mid(c + 1, l - c - 1) : QString();
  } else {
    // The separator itself is left out: for "/home/a/b.txt" l is 8, so the first 7 characters,
    // "/home/a", remain. A file directly under "/" gives an empty string.
    dir = Path.left(l - 1);
  }
  return NormalizePathDelimiters(dir);
}

QString ExtractFileBaseName(const QString& Path) { return ExtractFileNameWithoutExt(Path); }

bool CreateFileWithFolders(const QString& FileName) {
  const QString path = NormalizePathDelimiters(FileName);
  // An existing entry of any kind is a failure, never overwritten. A trailing "/" names a folder,
  // so there would be no file to make.
  if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || PathEntryExists(path)) return false;
  const QString folder = QFileInfo(path).path();
  // Folders made here stay in place even if opening the file then fails.
  if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) return false;
  QFile f(path);
  // NewOnly: true means this very call made the file.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  f.close();
  return true;
}

bool CreateFolderPath(const QString& Path) {
  const QString path = NormalizePathDelimiters(Path);
  // mkpath reports success for a folder that already exists, so this test is what makes an
  // existing folder return false.
  if (path.isEmpty() || QFileInfo(path).isDir()) return false;
  return QDir().mkpath(path);
}

namespace {
// Execute is included because a folder cannot be entered without it. The flags are added to the
// present permissions, so group and other rights are kept.
constexpr QFile::Permissions kOwnerAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                         QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;

// Empties the folder depth first and returns whether everything went. With stopOnError the first
// failure ends the whole recursion; otherwise the remaining entries are still tried and the
// failure is carried up in the result.
bool DeleteTree(const QString& folder, bool resetAttributes, bool stopOnError, bool removeRoot) {
  // Gather the listing first: deleting while iterating would disturb it.
  QFileInfoList entries;
  {
    // Lists direct children only, since the recursion handles deeper levels. Hidden and System
    // bring in dot files and broken links; one left unlisted would make the rmdir below fail.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
      it.next();
      entries << it.fileInfo();
    }
  }
  bool ok = true;
  for (const QFileInfo& e : entries) {
    const QString path = e.filePath();
    bool entryOk;
    // isDir follows links, so the link test is needed to keep the recursion from entering a linked
    // folder and deleting its contents.
    if (e.isDir() && !e.isSymLink()) {
      // A read-only folder keeps its entries: make it writable before emptying it.
      if (resetAttributes) QFile::setPermissions(path, QFile::permissions(path) | kOwnerAll);
      entryOk = DeleteTree(path, resetAttributes, stopOnError, true);
    } else {
      // Files and links of any kind: the link itself goes, its target stays untouched
      // (setPermissions would follow the link, so links are left as they are).
      if (resetAttributes && !e.isSymLink())
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
      entryOk = QFile::remove(path);
    }
    if (!entryOk) {
      ok = false;
      if (stopOnError) return false;
    }
  }
  // rmdir removes only an empty folder, so it is not tried after a failed entry. One undeletable
  // file therefore keeps all its parent folders up to the root.
  if (ok && removeRoot) ok = QDir().rmdir(folder);
  return ok;
}
}  // namespace

bool DeleteFolderTree(const QString& Folder, bool ResetAttributes, bool StopOnError, bool RemoveRoot) {
  // Trailing slashes are trimmed before the link test, because a path such as "link/" is resolved
  // through to the link's target.
  QString folder = NormalizePathDelimiters(Folder);
  while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  if (folder.isEmpty()) return true;
  const QFileInfo root(folder);
  if (root.isSymLink()) {
    // A link is never entered: what it points to is not this folder's to delete.
    return RemoveRoot ? QFile::remove(folder) : true;
  }
  // Nothing to delete counts as success. A plain file at this path is left alone and also gives
  // true.
  if (!root.isDir()) return true;
  return DeleteTree(folder, ResetAttributes, StopOnError, RemoveRoot);
}

QString GetUniqueFolderName(const QString& Base, const QString& Name) {
  const QString base = NormalizeFolderPath(Base);
  QString candidate = base + Name;
  // With "Show" and "Show_0" taken, the result is "Show_1/". Nothing is created, so the name is
  // not reserved until the caller makes the folder.
  for (int i = 0; PathEntryExists(candidate); ++i) candidate = base + Name + QLatin1Char('_') + QString::number(i);
  return candidate + QLatin1Char('/');
}

QString GetUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext) {
  const QString folder = NormalizeFolderPath(Folder);
  // Ext is appended as given and must bring its own dot. The number goes before it: "a.jpg" taken
  // leads to "a_0.jpg".
  QString candidate = folder + Name + Ext;
  for (int i = 0; PathEntryExists(candidate); ++i)
    candidate = folder + Name + QLatin1Char('_') + QString::number(i) + Ext;
  return candidate;
}

// Geometry -------------------------------------------------------------------------------------

TFloatPoint ScaleSizeToBox(const TFloatPoint& Box, const TFloatPoint& Size, int Mode) {
  const float bx = Box.X, by = Box.Y, sx = Size.X, sy = Size.Y;
  // The negated tests also catch NaN. Without a usable size there is no proportion to keep, so the
  // box itself is returned, as it is for modes other than 0 and 1.
  if (!(bx > 0) || !(by > 0) || !(sx > 0) || !(sy > 0)) return Box;
  TFloatPoint r = Box;
  // Mode 0 fits the whole size inside the box. The longer side is matched first, then both shrink
  // if the other still sticks out: 200x200 into 100x50 becomes 100x100, then 50x50.
  if (Mode == 0) {
    if (sx >= sy) {
      const float k = bx / sx;
      r = {sx * k, sy * k};
      if (r.Y > by) {
        const float f = by / r.Y;
        r = {r.X * f, r.Y * f};
      }
    } else {
      const float k = by / sy;
      r = {sx * k, sy * k};
      if (r.X > bx) {
        const float f = bx / r.X;
        r = {r.X * f, r.Y * f};
      }
    }
  } else if (Mode == 1) {
    // Mode 1 covers the box, and one side may exceed it: for a 100x50 box, 400x100 becomes 200x50
    // and 200x200 becomes 100x100.
    if (sx / sy >= bx / by)
      r = {by / (sy / sx), by};
    else
      r = {bx, bx / (sx / sy)};
  }
  return r;
}

TFloatPoint GetScaleFactors(const TFloatPoint& Box, const TFloatPoint& Size, int Mode) {
  if (!(Box.X > 0) || !(Box.Y > 0) || !(Size.X > 0) || !(Size.Y > 0)) return {1, 1};
  const float kx = Box.X / Size.X, ky = Box.Y / Size.Y;
  // The mode numbers differ from ScaleSizeToBox: here 1 fits with the smaller factor, 2 covers
  // with the larger, and other values stretch each axis separately. For 200x200 in 100x50 the
  // factors are 0.5 and 0.25, so mode 1 gives 0.25 and mode 2 gives 0.5.
  if (Mode == 1) {
    const float k = kx < ky ? kx : ky;
    return {k, k};
  }
  if (Mode == 2) {
    const float k = kx > ky ? kx : ky;
    return {k, k};
  }
  return {kx, ky};
}

TFloatRect ScaleFloatRect(const TFloatRect& R, float ScaleX, float ScaleY) {
  return {R.Left * ScaleX, R.Top * ScaleY, R.Right * ScaleX, R.Bottom * ScaleY};
}

TFloatRect UnscaleFloatRect(const TFloatRect& R, float ScaleX, float ScaleY) {
  // Undoes ScaleFloatRect for the same factors, which must not be zero.
  return {R.Left / ScaleX, R.Top / ScaleY, R.Right / ScaleX, R.Bottom / ScaleY};
}

TFloatPoint RotatePoint(const TFloatPoint& P, float Angle) {
  // Angle is in degrees, about the origin. Turning (1, 0) by 90 gives (0, 1), which looks
  // clockwise where Y grows downwards.
  const double a = double(Angle) * M_PI / 180.0;
  const float s = float(std::sin(a)), c = float(std::cos(a));
  return {P.X * c - P.Y * s, P.X * s + P.Y * c};
}

float AngleBetween(const TFloatPoint& P1, const TFloatPoint& Center, const TFloatPoint& P2) {
  const double d1x = double(P1.X) - Center.X, d1y = double(P1.Y) - Center.Y;
  const double d2x = double(P2.X) - Center.X, d2y = double(P2.Y) - Center.Y;
  double l = std::sqrt((d1x * d1x + d1y * d1y) * (d2x * d2x + d2y * d2y));
  // A point lying on Center has no direction. The divisor 1 avoids 0/0, and the cosine of 0 then
  // makes the result 90 degrees.
  if (l == 0) l = 1;
  double c = (d1x * d2x + d1y * d2y) / l;
  // Rounding can push the cosine just past 1, where acos returns NaN, so values this close are
  // snapped to exactly 1 or -1.
  if (std::fabs(c) > 1 - 1e-12) c = c > 0 ? 1 : (c < 0 ? -1 : 0);
  double a = std::acos(c);
  // acos covers only 0 to 180 degrees; the sign of the cross product picks the other half. Around
  // (0, 0), going from (0, 1) to (1, 0) gives 90, and the reverse gives 270.
  if (d2x * d1y - d2y * d1x < 0) a = 2 * M_PI - a;
  return float(a * 180.0 / M_PI);
}

float NormalizeAngle(float Angle) {
  if (!std::isfinite(Angle)) return 0;
  // fmod rather than repeated steps of 360: a huge angle must not loop for ever.
  float a = float(std::fmod(double(Angle), 360.0));
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative angle such as -1e-9 rounds to exactly 360 in float, which would
  // break the range of 0 up to but not including 360.
  if (a >= 360.0f) a = 0;
  return a;
}

namespace {
// Tells on which side of the line p1 p2 the point p3 lies, as the sign of a cross product: 1 for
// (0,0), (1,0), (0,1), -1 for the opposite side, 0 on the line.
int Orientation(const TFloatPoint& p1, const TFloatPoint& p2, const TFloatPoint& p3) {
  const double v = (double(p2.X) - p1.X) * (double(p3.Y) - p1.Y) - (double(p2.Y) - p1.Y) * (double(p3.X) - p1.X);
  return v > 0 ? 1 : (v == 0 ? 0 : -1);
}

bool PointInTriangle(const TFloatPoint& a, const TFloatPoint& b, const TFloatPoint& c, const TFloatPoint& p) {
  const int o1 = Orientation(a, b, p), o2 = Orientation(b, c, p), o3 = Orientation(c, a, p);
  // True when all three signs are equal and nonzero, so either winding of the corners works and
  // points on an edge do not count.
  return o1 * o2 >= 1 && o2 * o3 > 0;
}
}  // namespace

bool PointInQuad(const TFloatPoint& Q1, const TFloatPoint& Q2, const TFloatPoint& Q3, const TFloatPoint& Q4,
                 const TFloatPoint& P) {
  if (PointInTriangle(Q1, Q2, Q3, P) || PointInTriangle(Q1, Q3, Q4, P)) return true;
  // The diagonal Q1 Q3 is an edge of both triangles, so neither counts it; inside the quad it is
  // inside all the same, or a shape hit-tested this way could not be hit along that line.
  if (Orientation(Q1, Q3, P) != 0) return false;
  // The point is on the line through Q1 and Q3, which also runs on outside the quad. Requiring the
  // same strict side of all four edges rejects that part and the corners themselves.
  const int o1 = Orientation(Q1, Q2, P), o2 = Orientation(Q2, Q3, P);
  const int o3 = Orientation(Q3, Q4, P), o4 = Orientation(Q4, Q1, P);
  return o1 != 0 && o1 == o2 && o2 == o3 && o3 == o4;
}

// Thumbnail grid and bitmaps ---------------------------------------------------------------------

void AdjustThumbnailBorders(TThumbnailGrid& Grid, int32_t ScrollBarWidth) {
  // 64-bit sums: the widths may come from stored settings, and a wild one must not overflow.
  const int32_t v = Round(double(Grid.ThumbWidth) * 10 / 100);
  const int64_t a = int64_t(Grid.Width) - ScrollBarWidth;
  const int64_t b = int64_t(v) + Grid.ThumbWidth;
  const int64_t n = b > 0 ? a / b : 0;  // a cell of no width fits nowhere
  if (n > 0) {
    // The leftover width is shared among the n + 1 gaps around n cells, plus half the basic
    // border. With Width 520, scroll bar 20 and ThumbWidth 100: v is 10, a 500, b 110, n 4, so the
    // border is 60 / 5 + 5 = 17.
    Grid.HorizBorder = int32_t(std::min<int64_t>((a % b) / (n + 1) + v / 2, std::numeric_limits<int32_t>::max()));
    Grid.GridWidth = -1;
  } else {
    // Reached when not even one cell fits, including when the scroll bar is wider than the grid
    // and a is negative.
    Grid.HorizBorder = v;
    Grid.GridWidth = 1;
  }
  Grid.VertBorder = v;
}

namespace {
// Modes other than wrap and transparent all end up as clamp.
TEdgeMode EdgeModeFor(TPixelAccessMode mode) {
  if (mode == TPixelAccessMode::pamWrap) return TEdgeMode::emWrap;
  return mode == TPixelAccessMode::pamTransparent ? TEdgeMode::emTransparent : TEdgeMode::emClamp;
}
}  // namespace

void AssignResampler(TBitmap32& Target, const TBitmap32& Source) {
  // Resampler and edge mode travel as a pair, the same two settings that SetupResampler sets.
  Target.Resampler = Source.Resampler;
  Target.EdgeMode = Source.EdgeMode;
}

void SetResamplerClass(TBitmap32& Bitmap, TResamplerType ResamplerClass) { Bitmap.Resampler = ResamplerClass; }

void SetupResampler(TBitmap32& Bitmap, TResamplerType ResamplerClass, TPixelAccessMode PixelAccessMode,
                    TKernelClass KernelClass) {
  SetResamplerClass(Bitmap, ResamplerClass);
  Bitmap.EdgeMode = EdgeModeFor(PixelAccessMode);
  (void)KernelClass;  // the kernel resampler has the cubic kernel only
}

void AssignDrawMode(TBitmap32& Target, const TBitmap32& Source) {
  // Copies the blending pair only; a bitmap that must also sample like Source needs
  // AssignResampler as well.
  Target.DrawMode = Source.DrawMode;
  Target.CombineMode = Source.CombineMode;
}

// Leaves CombineMode as it was; SetBitmapModes sets both.
void SetBitmapDrawMode(TBitmap32& Bitmap, TDrawMode DrawMode) { Bitmap.DrawMode = DrawMode; }

void SetBitmapModes(TBitmap32& Bitmap, TDrawMode DrawMode, TCombineMode CombineMode) {
  Bitmap.DrawMode = DrawMode;
  Bitmap.CombineMode = CombineMode;
}
