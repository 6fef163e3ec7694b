#pragma once
// The base of everything the engine draws or hit-tests, and the list that routes the mouse to
// the graphic under it. A graphic holds none of the state its conversions need: the print mode,
// units, dots per inch, design scale and viewport answer through eleven events copied at
// creation from the nearest graphic above it (the view or page installs its own handlers).
// Points are screen pixels as the view receives them; cursors are platform numbers (0 the
// default cursor, -1 a miss).

#include <QString>

#include <cstdint>
#include <functional>

#include "platform/core/Types.h"
#include "platform/gfx/Layers.h"
#include "vexengine/VexObjectEx.h"

class TBitmap32;

enum TVexPaintFlagKind : uint32_t { pf_Bitmap = 1, pf_Corner = 2, pf_Print = 4 };
using TVexPaintFlag = uint32_t;
enum TVexHitTestFlagKind : uint32_t { htf_Bitmap = 1, htf_Corner = 2 };
using TVexHitTestFlag = uint32_t;
using TVexMouseButtons = uint32_t;  // bit (1 << TMouseButton)

enum class TVexUnits { u_Px, u_Mm, u_Cm, u_Inch };
using enum TVexUnits;

using TVexSetPrintModeEvent = std::function<void(TVexObject* Sender, bool Mode)>;
using TVexGetPrintModeEvent = std::function<void(TVexObject* Sender, bool& Mode)>;
using TVexSetUnitsEvent = std::function<void(TVexObject* Sender, TVexUnits Units)>;
using TVexGetUnitsEvent = std::function<void(TVexObject* Sender, TVexUnits& Units)>;
using TVexSetDpiEvent = std::function<void(TVexObject* Sender, float Dpi)>;
using TVexGetDpiEvent = std::function<void(TVexObject* Sender, float& Dpi)>;
using TVexSetDesignEvent = std::function<void(TVexObject* Sender, float Scale)>;
using TVexGetDesignEvent = std::function<void(TVexObject* Sender, float& Scale)>;
using TVexSetViewportEvent = std::function<void(TVexObject* Sender, TFloatPoint Shift, TFloatPoint Scale)>;
using TVexGetViewportEvent = std::function<void(TVexObject* Sender, TFloatPoint& Shift, TFloatPoint& Scale)>;
using TVexUpdateArea = std::function<void(TVexObject* Sender, TFloatRect Rect)>;

class TVexGraphic : public TVexObject6 {
  VEX_CLASS(TVexGraphic)
 public:
  TVexSetPrintModeEvent OnSetPrintMode;
  TVexGetPrintModeEvent OnGetPrintMode;
  TVexSetUnitsEvent OnSetUnits;
  TVexGetUnitsEvent OnGetUnits;
  TVexSetDpiEvent OnSetDpi;
  TVexGetDpiEvent OnGetDpi;
  TVexSetDesignEvent OnSetDesign;
  TVexGetDesignEvent OnGetDesign;
  TVexSetViewportEvent OnSetViewport;
  TVexGetViewportEvent OnGetViewport;
  TVexUpdateArea OnUpdateArea;

  const QString& Data() const { return mData; }
  void SetData(const QString& value) { mData = value; }

  // Without handlers: not printing, u_Px, 96 dots per inch, design scale 1, identity viewport.
  bool PrintMode() const;
  void SetPrintMode(bool value);
  TVexUnits Units() const;
  void SetUnits(TVexUnits value);
  float Dpi() const;
  void SetDpi(float value);
  void GetDesign(float& Scale) const;
  float DesignScale() const;
  void SetDesign(float Scale);
  virtual void SetViewport(TFloatPoint Shift, TFloatPoint Scale);
  virtual void GetViewport(TFloatPoint& Shift, TFloatPoint& Scale) const;

  float OrigToDesign(float Value) const;
  TFloatPoint OrigToDesign(TFloatPoint Value) const;
  TFloatRect OrigToDesign(const TFloatRect& Value) const;
  float DesignToOrig(float Value) const;
  TFloatPoint DesignToOrig(TFloatPoint Value) const;
  TFloatRect DesignToOrig(const TFloatRect& Value) const;
  // The single-value forms use the smaller shift and the smaller scale.
  float ScreenToView(float Value) const;
  TFloatPoint ScreenToView(TFloatPoint Value) const;
  TFloatRect ScreenToView(const TFloatRect& Value) const;
  float ViewToScreen(float Value) const;
  // Mini: both axes by the smaller scale and shift, keeping proportions.
  TFloatPoint ViewToScreen(TFloatPoint Value, bool Mini) const;
  TFloatRect ViewToScreen(const TFloatRect& Value, bool Mini) const;

  // A cursor, -1 for a miss; this level is hit everywhere (0).
  virtual int HitTest(TFloatPoint Point, TVexHitTestFlag Flag);
  virtual void MouseDown(TMouseButton /*Button*/, TShiftState /*Shift*/, TFloatPoint /*Point*/) {}
  virtual void MouseUp(TMouseButton /*Button*/, TShiftState /*Shift*/, TFloatPoint /*Point*/) {}
  virtual void MouseClick(TMouseButton /*Button*/, TShiftState /*Shift*/, TFloatPoint /*Point*/) {}
  virtual void MouseMove(TShiftState /*Shift*/, TFloatPoint /*Point*/) {}
  virtual void Paint(TBitmap32& /*Buffer*/, TVexPaintFlag /*Flag*/) {}
  // Paints in print mode (restored afterwards, also after a failure); an empty buffer is first
  // sized to the graphic (PrintSize), each side rounded.
  virtual void Print(TBitmap32& Buffer);

  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexGraphic() = default;
  void Construct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  // The size an empty print buffer takes; false for a graphic without geometry.
  virtual bool PrintSize(TFloatPoint& /*Size*/) const { return false; }

 private:
  QString mData;
};

class TVexGraphicList : public TVexObjectList2 {
  VEX_CLASS(TVexGraphicList)
 public:
  TVexGraphic* Active() const { return static_cast<TVexGraphic*>(mActive.Get()); }
  void SetActive(TVexGraphic* value) { mActive = TVexObjectRef(value); }
  TVexMouseButtons Buttons() const { return mButtons; }
  int Cursor() const { return mCursor; }

  // While no button is held: the front-most visible child hit by its corner handles, else by
  // its body, becomes the active child. Returns its cursor (-1 when nothing was hit).
  virtual int HitTest(TFloatPoint Point);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point);
  virtual void MouseClick(TMouseButton Button, TShiftState Shift, TFloatPoint Point);
  // Reaches the active child only while a button is held.
  virtual void MouseMove(TShiftState Shift, TFloatPoint Point);
  // The visible children, back to front.
  virtual void Paint(TBitmap32& Buffer, TVexPaintFlag Flag);

 protected:
  TVexGraphicList() = default;
  void Construct() override;

 private:
  // One pass from the front: the cursor, and the child in ref.
  int ChildHitTest(TFloatPoint Point, TVexHitTestFlag Flag, TVexGraphic*& Hit);

  TVexObjectRef mActive;  // a freed child is no longer active
  TVexMouseButtons mButtons = 0;
  TFloatPoint mLastMouse;
  int mCursor = 0;
};

namespace vex {
// A decoration changed at a level above 0: its owner (an engine object or a graphic list)
// re-renders its content (level 2).
void RaiseOwnerToContent(TVexObject* Owner);
}  // namespace vex

namespace vex::graphic {
// Start-up step 4: TVexGraphic, TVexGraphicList.
void registerClasses();
}  // namespace vex::graphic
