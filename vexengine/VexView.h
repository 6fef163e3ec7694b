#pragma once
// What layers and pages ask of the document view above them, and the view's handle objects: the
// squares or pictures drawn at a selected layer's corners and hit-tested by its drags.

#include <QString>
#include <QStringList>

#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "vexengine/VexImage.h"

class TVexLayer;
class TVexPage;
class TVexViewCorner;

// The services of the document view, found on the owner of a page collection.
class IVexViewHost {
 public:
  static constexpr int kCornerCount = 12;
  // The handle objects, 0..11 (0 body, 1..9 the resize grid with 5 the move, 10 rotation,
  // 11 curve vertex); nullptr outside.
  virtual TVexViewCorner* Corner(int Index) = 0;
  virtual void SelectLayer(TVexLayer* Layer, bool MultyMode) = 0;
  virtual void DeSelectLayer(TVexLayer* Layer, bool Signal) = 0;
  // Deselects every layer.
  virtual void UnSelectLayer(bool Signal) = 0;
  virtual void SelectPage(TVexPage* Page, bool MultyMode) = 0;
  virtual void DeSelectPage(TVexPage* Page, bool Signal) = 0;
  virtual std::vector<TVexObject*> ActiveLayers() = 0;
  // The name=value database text layers follow; nullptr without one.
  virtual QStringList* Database() = 0;
  virtual void BeginViewUpdate() = 0;
  virtual void EndViewUpdate(int Level) = 0;
  // The screen buffer, whose resampler new layers and pages take.
  virtual TBitmap32& ViewBuffer() = 0;
  // The print format's size, which new pages take.
  virtual TFloatPoint FormatSize() const = 0;

 protected:
  virtual ~IVexViewHost() = default;
};

namespace vex {
// The view of a page collection's owner, or of the page or layer an object belongs to.
IVexViewHost* ViewOf(TVexObject* CollectionOwner);
}  // namespace vex

enum class TVexViewCornerStyle { vcs_Rect, vcs_Image };
using enum TVexViewCornerStyle;

class TVexViewCorner : public TVexObject {
  VEX_CLASS(TVexViewCorner)
 public:
  static constexpr int kDragCursor = -12;

  TVexViewCornerStyle Style() const { return mStyle; }
  void SetStyle(TVexViewCornerStyle value) { mStyle = value; }
  float RectSize() const { return mRectSize; }
  void SetRectSize(float value) { mRectSize = value; }
  TColor32 FillColor() const { return mFillColor; }
  void SetFillColor(TColor32 value) { mFillColor = value; }
  TColor32 StrokeColor() const { return mStrokeColor; }
  void SetStrokeColor(TColor32 value) { mStrokeColor = value; }
  int Cursor() const { return mCursor; }
  void SetCursor(int value) { mCursor = value; }
  TVexImage* Image() const { return mImage; }
  QString ImageFileName() const { return mImage->FileName(); }
  // Loads the picture at once (cropped).
  void SetImageFileName(const QString& value);

  // The square or picture's rectangle around Point.
  TRect HandleRect(TFloatPoint Point) const;
  // Cursor when Mouse lies within the handle at Point, else -1.
  int HitTest(TFloatPoint Mouse, TFloatPoint Point) const;
  // The square (unrotated) or the picture turned by Angle, centred on Point.
  void Paint(TBitmap32& Buffer, TFloatPoint Point, float Angle) const;

 protected:
  TVexViewCorner() = default;
  void Construct() override;
  void Destruct() override;

  TVexViewCornerStyle mStyle = vcs_Rect;
  float mRectSize = 5;
  TVexImage* mImage = nullptr;
  TColor32 mFillColor{0xFFFF0000};
  TColor32 mStrokeColor{0xFF7F7F7F};
  int mCursor = kDragCursor;
};

namespace vex::view {
// Start-up step 17 (with the clipboard formats): TVexViewCorner.
void registerClasses();
}  // namespace vex::view
