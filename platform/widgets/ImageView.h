#pragma once
// The image view: a scroll area that shows a TBitmap32 scaled, centred when it is smaller than
// the window and scrolled when it is larger, with a layer collection on top. Each paint renders
// the picture and the layers into one offscreen TBitmap32 and draws that in one go; mouse
// events go to the layers from the top down by their hit tests, then to the view's own events.

#include <QAbstractScrollArea>

#include <functional>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "platform/gfx/Layers.h"

enum class TScaleMode {
  smNormal,         // 1:1
  smScale,          // by Scale
  smOptimal,        // shrunk to fit the window, never enlarged
  smOptimalScaled,  // fitted to the window, enlarged too
};

Qt::CursorShape CursorShapeFor(TCursor cursor);

class TImgView32 : public QAbstractScrollArea {
 public:
  using TImgViewMouseEvent = std::function<void(const TLayerMouseEvent& e, TCustomLayer* layer)>;

  explicit TImgView32(QWidget* parent = nullptr);
  ~TImgView32() override;

  // The picture. After changing it in place, call BitmapChanged.
  TBitmap32& Bitmap() { return *FBmp; }
  const TBitmap32& Bitmap() const { return *FBmp; }
  void SetBitmap(const TBitmap32& bitmap);
  void BitmapChanged();

  // The layers shown over the picture. The view keeps the collection's mapping up to date and
  // repaints on its OnChange, which it owns.
  TLayerCollection& Layers() { return *FLay; }
  // Shows a picture and layers that another owner keeps (a document the view only displays);
  // null for either goes back to the view's own. The owner keeps them alive while shown.
  void SetSource(TBitmap32* bitmap, TLayerCollection* layers);

  double Scale() const { return FScale; }
  void SetScale(double scale);  // used in smScale; clamped to 0.001..64
  TScaleMode ScaleMode() const { return FScaleMode; }
  void SetScaleMode(TScaleMode mode);
  bool Centered() const { return FCentered; }
  void SetCentered(bool v);
  TColor Color() const { return FColor; }  // around the picture
  void SetColor(TColor c);

  // The scale in force (after the scale mode) and where the picture lies in the window.
  double EffectiveScale() const { return FEffectiveScale; }
  TRect GetBitmapRect() const { return FBitmapRect; }
  const ViewMapping& Mapping() const { return FLay->Mapping(); }
  TPoint ControlToBitmap(TPoint p) const;
  TPoint BitmapToControl(TPoint p) const;

  // A picture stretched over the shown picture, above its layers but below the first layer for
  // which Above answers true (a selection frame stays over it). It takes no mouse events and is
  // no part of the document; null removes it. The caller keeps it alive while shown.
  using TOverlayAbove = std::function<bool(const TCustomLayer* layer)>;
  void SetOverlay(const TBitmap32* overlay, TOverlayAbove above = {});
  const TBitmap32* Overlay() const { return FOverlay; }

  // Renders exactly what the window shows into Buffer (sized to the viewport).
  void PaintToBuffer(TBitmap32& buffer);

  TImgViewMouseEvent OnMouseDown;
  TImgViewMouseEvent OnMouseMove;
  TImgViewMouseEvent OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void UpdateLayout();
  void UpdateCursor(int32_t x, int32_t y);
  TLayerMouseEvent MakeEvent(const QMouseEvent* event) const;

  TBitmap32 FBitmap;
  TLayerCollection FLayers;
  TBitmap32* FBmp = &FBitmap;
  TLayerCollection* FLay = &FLayers;
  TBitmap32 FBuffer;
  const TBitmap32* FOverlay = nullptr;
  TOverlayAbove FOverlayAbove;
  double FScale = 1;
  double FEffectiveScale = 1;
  TScaleMode FScaleMode = TScaleMode::smScale;
  bool FCentered = true;
  TColor FColor{0x808080};
  TRect FBitmapRect;
  bool FInLayout = false;
};
