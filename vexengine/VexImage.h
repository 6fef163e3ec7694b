#pragma once
// Pictures the engine paints: a file reference with a crop whose pixels exist only inside the
// outermost cache bracket, loaded at the size about to be painted, and its two paint forms, a
// tiled texture and a stretched, centred or covering picture.

#include <QString>

#include <memory>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "vexengine/VexObjectEx.h"

// JPEG settings of a save; carried as plain fields, neither stored nor journalled.
class TVexImageParam : public TVexObject {
  VEX_CLASS(TVexImageParam)
 public:
  struct {
    int Compress = 80;
    int Smooth = 0;
    bool Optimaze = true;
  } JPEG;
  bool ExtractAlpha = false;
  bool Alpha = false;

 protected:
  TVexImageParam() = default;
};

class TVexImage : public TVexObject6 {
  VEX_CLASS(TVexImage)
 public:
  const QString& FileName() const { return mFileName; }
  void SetFileName(const QString& value);
  TBitmap32& Bitmap() const { return *mBitmap; }
  TBitmap32& Cache() const { return *mBitmap; }
  TFloatRect Crop() const { return mCrop; }
  // Each side clamped to 0..1.
  void SetCrop(const TFloatRect& value);
  bool AutoCrop() const { return mAutoCrop; }
  void SetAutoCrop(bool value);
  bool AutoProp() const { return mAutoProp; }
  void SetAutoProp(bool value);
  TPoint ImageSize() const { return mImageSize; }

  // True when pixels are now in Bitmap. Size (0, 0) means the picture's own size; Croped
  // enlarges the wanted size for the crop and then cuts it.
  bool LoadImageEn(const QString& FileName, bool Croped);
  bool LoadImageEn(const QString& FileName, TPoint Size, bool Croped);
  bool ReloadImageEn(bool Croped);
  bool ReloadImageEn(TPoint Size, bool Croped);
  // The pixel size from the file's header; (0, 0) when unreadable.
  static TPoint LoadImageEnSize(const QString& FileName);
  bool SaveImageEn(const QString& FileName, const TVexImageParam* Prop);
  bool SaveImageEn(const QString& FileName, int Size, const TVexImageParam* Prop);
  void Unload();
  // Surface becomes the loaded pixels as colour only (alpha 0).
  void PrepareSurface(TBitmap32& Surface, const TFloatRect& Rect);
  // Crops to the proportions of a graphic with a location, or gives it the picture's.
  void ApplyTo(TVexObject* Obj);

  void BeginCache(TBitmap32* Surface, const TRect& Rect) override;
  void EndCache() override;
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexImage() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void AfterUpdate() override;
  virtual void ChangeFileName(const QString& Value, const QString& OldValue);
  virtual void ChangeCrop(const TFloatRect& Value, const TFloatRect& OldValue);
  virtual void ChangeAutoCrop(bool Value, bool OldValue);
  virtual void ChangeAutoProp(bool Value, bool OldValue);

  QString mFileName;
  std::unique_ptr<TBitmap32> mBitmap;
  TFloatRect mCrop{0, 0, 1, 1};
  bool mAutoCrop = false;
  bool mAutoProp = true;
  TPoint mImageSize;
};

class TVexTexture : public TVexImage {
  VEX_CLASS(TVexTexture)
 public:
  static constexpr float kDefaultScale = 0.1f;
  float Scale() const { return mScale; }
  void SetScale(float value);
  // Tiles the picture from the buffer's top-left corner; loads and drops it around the paint.
  virtual void Draw(TBitmap32& Buffer);
  // The tile size for a picture on a buffer (each side at least 1 pixel); (0, 0) for none.
  static TPoint TileSize(TPoint Picture, TPoint Buffer, float Scale);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexTexture() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeScale(float Value, float OldValue);

  float mScale = kDefaultScale;
};

enum class TVexPictureMode { pm_Stretch, pm_Center, pm_Fit };
using enum TVexPictureMode;

class TVexPicture : public TVexImage {
  VEX_CLASS(TVexPicture)
 public:
  TVexPictureMode Mode() const { return mMode; }
  void SetMode(TVexPictureMode value);
  virtual void Draw(TBitmap32& Buffer);
  // Where a picture of that size lands on a buffer of that size.
  static TRect TargetRect(TVexPictureMode Mode, TPoint Picture, TPoint Buffer);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexPicture() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  virtual void ChangeMode(TVexPictureMode Value, TVexPictureMode OldValue);

  TVexPictureMode mMode = pm_Stretch;
};

namespace vex::image {
// A stored "FileName": relative to the known folders, or a packed name with its file block.
// BaseOnlyWithoutPack narrows the unpacked form to the base folders (the gradient's presets).
QString StoredFileName(const QString& FileName, TVexPacked* Pack, bool BaseOnlyWithoutPack);
// A stored name back to a full path; "\" reads as "/".
QString ResolveFileName(const QString& Stored, uint32_t Flags);
// Start-up step 6: the failed-picture list and TVexImageParam, TVexImage, TVexTexture, TVexPicture.
void registerClasses();
}  // namespace vex::image
