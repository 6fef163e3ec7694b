#pragma once
// Layers over a picture, painted in order onto a buffer: the collection and its layer kinds.
// Nothing here is a widget. A view (or any other owner, such as the slide compositor) tells the
// collection how layer units map onto its buffer (ViewMapping), feeds it plain mouse events in
// buffer coordinates, and repaints when the collection reports a change.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"

class TLayerCollection;

// Cursor kinds a layer may ask for; the view turns them into its toolkit's cursors.
enum class TCursor { crDefault, crArrow, crCross, crHandPoint, crSizeAll, crSizeNS, crSizeWE, crSizeNWSE, crSizeNESW };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Keys and buttons held during a mouse event (bits may be combined).
using TShiftState = uint32_t;
inline constexpr TShiftState ssShift = 1u << 0;
inline constexpr TShiftState ssAlt = 1u << 1;
inline constexpr TShiftState ssCtrl = 1u << 2;
inline constexpr TShiftState ssLeft = 1u << 3;
inline constexpr TShiftState ssRight = 1u << 4;
inline constexpr TShiftState ssMiddle = 1u << 5;
inline constexpr TShiftState ssDouble = 1u << 6;

// One mouse event in buffer (view) coordinates.
struct TLayerMouseEvent {
  TMouseButton Button = TMouseButton::mbLeft;
  TShiftState Shift = 0;
  int32_t X = 0, Y = 0;
};

// How layer units (the picture's pixels) land on the buffer: view = local * scale + shift.
// ImageRect, when set, is where the picture itself lies on the buffer; cropped layers paint
// only inside it.
struct ViewMapping {
  double ScaleX = 1, ScaleY = 1;
  double ShiftX = 0, ShiftY = 0;
  std::optional<TRect> ImageRect;

  TFloatPoint LocalToView(TFloatPoint p) const {
    return FloatPoint(float(p.X * ScaleX + ShiftX), float(p.Y * ScaleY + ShiftY));
  }
  TFloatPoint ViewToLocal(TFloatPoint p) const {
    return FloatPoint(float(ScaleX != 0 ? (p.X - ShiftX) / ScaleX : 0),
                      float(ScaleY != 0 ? (p.Y - ShiftY) / ScaleY : 0));
  }
  TFloatRect LocalToView(const TFloatRect& r) const {
    const TFloatPoint a = LocalToView(FloatPoint(r.Left, r.Top)), b = LocalToView(FloatPoint(r.Right, r.Bottom));
    return FloatRect(a.X, a.Y, b.X, b.Y);
  }
  TFloatRect ViewToLocal(const TFloatRect& r) const {
    const TFloatPoint a = ViewToLocal(FloatPoint(r.Left, r.Top)), b = ViewToLocal(FloatPoint(r.Right, r.Bottom));
    return FloatRect(a.X, a.Y, b.X, b.Y);
  }
};

// A float rectangle rounded to whole pixels (each side to nearest, halves to even).
TRect RoundRect(const TFloatRect& r);

// The base of every layer: visibility, mouse participation, tag, cursor, its place in the
// collection, change reporting, and the overridable painting, hit test and mouse handling.
class TCustomLayer {
 public:
  using TLayerMouseHandler = std::function<void(TCustomLayer* sender, const TLayerMouseEvent& e)>;

  TCustomLayer() = default;
  TCustomLayer(const TCustomLayer&) = delete;
  TCustomLayer& operator=(const TCustomLayer&) = delete;
  virtual ~TCustomLayer();

  TLayerCollection* LayerCollection() const { return FLayerCollection; }
  int Index() const;  // place in the collection, 0 = bottom; -1 when in none
  void SetIndex(int index);
  void BringToFront();
  void SendToBack();

  bool Visible() const { return FVisible; }
  void SetVisible(bool v);
  // Whether the collection offers this layer mouse events at all.
  bool MouseEvents() const { return FMouseEvents; }
  void SetMouseEvents(bool v) { FMouseEvents = v; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor c) { FCursor = c; }
  int Tag = 0;

  // Whether the layer takes the mouse at (X, Y) in buffer coordinates; false while hidden.
  bool HitTest(int32_t x, int32_t y) const { return FVisible && DoHitTest(x, y); }
  // The cursor to show at (X, Y); the layer's own cursor unless a kind knows better.
  virtual TCursor CursorAt(int32_t x, int32_t y) const;

  virtual void Paint(TBitmap32& buffer, const ViewMapping& mapping);

  virtual void MouseDown(const TLayerMouseEvent& e);
  virtual void MouseMove(const TLayerMouseEvent& e);
  virtual void MouseUp(const TLayerMouseEvent& e);

  // Reports a change that needs a repaint (to OnChange and to the collection).
  void Changed();

  // The mapping in force for hit tests and mouse events: the collection's, or the identity.
  const ViewMapping& Mapping() const;

  // Asks for a call of Notification(this layer) when Other goes away, and stops asking.
  void AddNotification(TCustomLayer* other);
  void RemoveNotification(TCustomLayer* other);

  std::function<void(TCustomLayer* sender)> OnChange;
  TLayerMouseHandler OnMouseDown;
  TLayerMouseHandler OnMouseMove;
  TLayerMouseHandler OnMouseUp;

 protected:
  virtual bool DoHitTest(int32_t x, int32_t y) const;
  // Other, which this layer watched, is being destroyed.
  virtual void Notification(TCustomLayer* other);

 private:
  friend class TLayerCollection;
  TLayerCollection* FLayerCollection = nullptr;
  bool FVisible = true;
  bool FMouseEvents = true;
  TCursor FCursor = TCursor::crDefault;
  std::vector<TCustomLayer*> FWatchers;  // told when this layer goes
  std::vector<TCustomLayer*> FWatched;   // layers this one watches
};

// A layer with a place: Location in picture units when Scaled (the mapping applies), else
// directly in buffer units.
class TPositionedLayer : public TCustomLayer {
 public:
  const TFloatRect& Location() const { return FLocation; }
  void SetLocation(const TFloatRect& r);
  bool Scaled() const { return FScaled; }
  void SetScaled(bool v);

  // The location on the buffer under the collection's mapping, or under the given one.
  TFloatRect GetAdjustedLocation() const { return GetAdjustedLocation(Mapping()); }
  TFloatRect GetAdjustedLocation(const ViewMapping& mapping) const;

 protected:
  bool DoHitTest(int32_t x, int32_t y) const override;
  // Runs after the location has been stored (before the change is reported).
  virtual void DoSetLocation(const TFloatRect&) {}

 private:
  TFloatRect FLocation;
  bool FScaled = false;
};

// A positioned layer that shows a bitmap stretched over its location with the bitmap's own
// draw mode, combine mode, master alpha and resampler.
class TBitmapLayer : public TPositionedLayer {
 public:
  TBitmap32& Bitmap() { return FBitmap; }
  const TBitmap32& Bitmap() const { return FBitmap; }
  void SetBitmap(const TBitmap32& b) {
    FBitmap = b;
    Changed();
  }
  // Transparent pixels (alpha 0) do not take the mouse.
  bool AlphaHit() const { return FAlphaHit; }
  void SetAlphaHit(bool v) { FAlphaHit = v; }
  // Painting stays inside the picture's rectangle on the buffer.
  bool Cropped() const { return FCropped; }
  void SetCropped(bool v);

  void Paint(TBitmap32& buffer, const ViewMapping& mapping) override;

 protected:
  bool DoHitTest(int32_t x, int32_t y) const override;

 private:
  TBitmap32 FBitmap;
  bool FAlphaHit = false;
  bool FCropped = false;
};

// The ordered, owning list of layers (index 0 paints first), the mapping they are shown with,
// and the routing of mouse events: the top-most visible layer that takes the mouse gets the
// press and keeps every move and the release until the button goes up.
class TLayerCollection {
 public:
  TLayerCollection() = default;
  TLayerCollection(const TLayerCollection&) = delete;
  TLayerCollection& operator=(const TLayerCollection&) = delete;
  ~TLayerCollection();

  int Count() const { return int(FItems.size()); }
  TCustomLayer* Items(int index) const;  // nullptr out of range
  int IndexOf(const TCustomLayer* layer) const;

  // Makes a new layer of kind T on top and returns it (owned by the collection).
  template <class T, class... Args>
  T* Add(Args&&... args) {
    static_assert(std::is_base_of_v<TCustomLayer, T>);
    auto layer = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = layer.get();
    Insert(Count(), std::move(layer));
    return raw;
  }
  // Takes a layer over at Index (clamped to 0..Count). Returns it; nullptr for nullptr or a
  // layer that already belongs to a collection.
  TCustomLayer* Insert(int index, std::unique_ptr<TCustomLayer> layer);
  // Hands a layer back to the caller (it leaves the collection); nullptr when not ours.
  std::unique_ptr<TCustomLayer> Extract(TCustomLayer* layer);
  bool Delete(int index);
  bool Remove(TCustomLayer* layer);
  void Clear();
  // Moves the layer at CurIndex to NewIndex; false out of range.
  bool Move(int curIndex, int newIndex);
  bool BringToFront(TCustomLayer* layer);
  bool SendToBack(TCustomLayer* layer);

  void PaintAll(TBitmap32& buffer, const ViewMapping& mapping);
  void PaintAll(TBitmap32& buffer) { PaintAll(buffer, FMapping); }

  const ViewMapping& Mapping() const { return FMapping; }
  void SetMapping(const ViewMapping& m) { FMapping = m; }

  // The top-most visible layer that takes mouse events and is hit at (X, Y); nullptr if none.
  TCustomLayer* FindLayerAtPos(int32_t x, int32_t y) const;
  // The layer that holds the mouse between a press and its release (nullptr if none).
  TCustomLayer* MouseListener() const { return FMouseListener; }

  // Each returns the layer that received the event (nullptr if none did).
  TCustomLayer* MouseDown(const TLayerMouseEvent& e);
  TCustomLayer* MouseMove(const TLayerMouseEvent& e);
  TCustomLayer* MouseUp(const TLayerMouseEvent& e);

  // Called for every change of a layer or of the order; the view repaints here.
  std::function<void()> OnChange;
  void Changed() {
    if (OnChange) OnChange();
  }

 private:
  friend class TCustomLayer;
  void Forget(TCustomLayer* layer);  // a layer is going away
  // The layer if it is still ours (a handler may have deleted it), else nullptr.
  TCustomLayer* Listed(TCustomLayer* layer) const { return IndexOf(layer) >= 0 ? layer : nullptr; }

  std::vector<std::unique_ptr<TCustomLayer>> FItems;
  ViewMapping FMapping;
  TCustomLayer* FMouseListener = nullptr;
};
