#pragma once
// Stateless utilities of the page engine and the template code: number parsing and clamps,
// folders and unique names, the scaling and rotation geometry of pages and layers, inside
// tests, the thumbnail-grid spacing and the bitmap mode set-up.
//
// Paths inside the program use "/": the path helpers turn "\" into "/" and folder results end
// in "/". Angles are degrees; float arithmetic is single precision where it matters.

#include <QString>

#include <cstdint>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

// Numbers and clamps ----------------------------------------------------------------------

// S as a number, "." and "," both accepted as the decimal separator; Default when S is not a
// (finite) number.
float StrToFloatAnySeparator(const QString& S, float Default);

int32_t ClampInteger(int32_t Min, int32_t Value, int32_t Max);
// Min unless Value >= Min (so NaN gives Min); then Max when Value > Max, else Value.
float ClampFloat(float Min, float Value, float Max);
TFloatPoint ClampFloatPoint(const TFloatPoint& P, float Min, float Max);
TFloatRect ClampFloatRect(const TFloatRect& R, float Min, float Max);

// Paths, folders and files ----------------------------------------------------------------

// A special folder (CSIDL_* of platform/core/AppPaths.h), created when missing, ending in "/".
// Falls back to the application-data folder, and to the home folder when even that fails.
QString GetSpecialFolderPath(int CSIDL);

// Every "\" becomes "/".
QString NormalizePathDelimiters(const QString& Path);
// NormalizePathDelimiters, with one "/" at the end; empty stays empty.
QString NormalizeFolderPath(const QString& Path);
// The folder part without a drive: "C:\dir\sub\file.txt" -> "dir/sub/", "dir/sub/file.txt" ->
// "dir/sub"; empty without separators.
QString ExtractDirWithoutDrive(const QString& Path);
// The name after the last separator up to its last "."; the whole name without a ".".
QString ExtractFileBaseName(const QString& Path);

// Creates an empty file and any missing folders of its path; true only when this call made it.
bool CreateFileWithFolders(const QString& FileName);
// Creates every missing folder of Path; false when Path already existed or a folder failed.
bool CreateFolderPath(const QString& Path);
// Deletes the folder's contents (and the folder itself with RemoveRoot). Symbolic links are
// deleted as entries, never followed. ResetAttributes makes entries writable first. False
// when any entry could not be deleted; StopOnError stops at the first failure. A folder that
// does not exist gives true.
bool DeleteFolderTree(const QString& Folder, bool ResetAttributes, bool StopOnError, bool RemoveRoot);
// Base/Name/ when nothing of that name exists, else Base/Name_0/, Base/Name_1/, ...
QString GetUniqueFolderName(const QString& Base, const QString& Name);
// Folder/Name.Ext when nothing of that name exists, else Folder/Name_0.Ext, ... (Ext with dot).
QString GetUniqueFileName(const QString& Folder, const QString& Name, const QString& Ext);

// Geometry ---------------------------------------------------------------------------------

// Size scaled uniformly to Box: mode 0 fits inside, mode 1 covers; any other mode, or a value
// not above 0, gives Box.
TFloatPoint ScaleSizeToBox(const TFloatPoint& Box, const TFloatPoint& Size, int Mode);
// Box / Size per axis; mode 1 both the smaller, mode 2 both the larger; (1, 1) when a value is
// not above 0.
TFloatPoint GetScaleFactors(const TFloatPoint& Box, const TFloatPoint& Size, int Mode);
TFloatRect ScaleFloatRect(const TFloatRect& R, float ScaleX, float ScaleY);
TFloatRect UnscaleFloatRect(const TFloatRect& R, float ScaleX, float ScaleY);
// (X cos a - Y sin a, X sin a + Y cos a).
TFloatPoint RotatePoint(const TFloatPoint& P, float Angle);
// The angle from P1 to P2 around Center, 0 to 360.
float AngleBetween(const TFloatPoint& P1, const TFloatPoint& Center, const TFloatPoint& P2);
// Into [0, 360); a value that is not finite gives 0.
float NormalizeAngle(float Angle);
// Strictly inside triangle Q1 Q2 Q3 or triangle Q1 Q3 Q4 (a point on an edge is outside).
bool PointInQuad(const TFloatPoint& Q1, const TFloatPoint& Q2, const TFloatPoint& Q3, const TFloatPoint& Q4,
                 const TFloatPoint& P);

// Thumbnail grid and bitmaps -------------------------------------------------------------

// The spacing of a thumbnail grid: Width is the grid control's width in pixels; GridWidth is
// the number of columns (-1 = as many as fit).
struct TThumbnailGrid {
  int32_t ThumbWidth = 0;
  int32_t HorizBorder = 0;
  int32_t VertBorder = 0;
  int32_t GridWidth = -1;
  int32_t Width = 0;
};

// The width a vertical scroll bar takes from the grid (the classic desktop metric).
inline constexpr int32_t kVerticalScrollBarWidth = 17;

// Spreads the thumbnails evenly over the grid's width less the scroll bar.
void AdjustThumbnailBorders(TThumbnailGrid& Grid, int32_t ScrollBarWidth = kVerticalScrollBarWidth);

// How a resampler reads pixels beyond the bitmap's edges. TBitmap32 knows clamped and
// transparent edges; the other modes read as clamped.
enum class TPixelAccessMode { pamUnsafe, pamSafe, pamWrap, pamTransparent };
// The kernels of the kernel resampler (rtKernel): ours has one, the cubic (a = -0.5).
enum class TKernelClass { kcCubic };

// Target takes Source's resampler and its edge handling.
void AssignResampler(TBitmap32& Target, const TBitmap32& Source);
void SetResamplerClass(TBitmap32& Bitmap, TResamplerType ResamplerClass);
void SetupResampler(TBitmap32& Bitmap, TResamplerType ResamplerClass, TPixelAccessMode PixelAccessMode,
                    TKernelClass KernelClass = TKernelClass::kcCubic);
// Target takes Source's draw mode and combine mode.
void AssignDrawMode(TBitmap32& Target, const TBitmap32& Source);
void SetBitmapDrawMode(TBitmap32& Bitmap, TDrawMode DrawMode);
void SetBitmapModes(TBitmap32& Bitmap, TDrawMode DrawMode, TCombineMode CombineMode);
