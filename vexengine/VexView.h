#pragma once
// The document view: the root of an engine document and its presentation. It owns the pages,
// the print format, the undo journal and the handle objects, keeps a screen buffer holding the
// painted document, fits the shown pages into it, answers the conversions every graphic below it
// asks for, routes the mouse to its pages and hands the buffer with the handles to a canvas.
// Also here: what layers and pages ask of the view, and the handle objects themselves.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "vexengine/VexDatabase.h"
#include "vexengine/VexFormat.h"
#include "vexengine/VexGraphic.h"
#include "vexengine/VexImage.h"

class TVexLayer;
class TVexPage;
class TVexPageCollection;
class TVexViewCorner;
class IVexClipboard;

// The services of the document view, found on the owner of a page collection.
class IVexViewHost {
 public:
  static constexpr int kCornerCount = 12;
  // The handle objects, 0..11 (0 body, 1..9 the resize grid with 5 the move, 10 rotation,
  // 11 curve vertex); nullptr outside.
  virtual TVexViewCorner* Corner(int Index) = 0;
  virtual bool SelectLayer(TVexObject* Layer, bool MultyMode) = 0;
  virtual void DeSelectLayer(TVexObject* Layer, bool Signal) = 0;
  // Deselects every layer.
  virtual void UnSelectLayer(bool Signal) = 0;
  virtual bool SelectPage(TVexObject* Page, bool MultyMode) = 0;
  virtual void DeSelectPage(TVexObject* Page, bool Signal) = 0;
  // A page was shown or hidden through its Visible property: that selects or deselects it,
  // except while a document is being read.
  virtual void PageVisibilityChanged(TVexPage* Page, bool Visible) = 0;
  virtual std::vector<TVexObject*> SelectedLayers() = 0;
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

// Where a view shows its painted document: a window's surface. The image is valid only for the
// call; a canvas keeps a copy when it needs one.
class IVexCanvas {
 public:
  virtual void present(const TBitmap32& Image) = 0;

 protected:
  virtual ~IVexCanvas() = default;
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

enum class TVexViewMode { vm_Custom, vm_Stretch, vm_Fit };
using enum TVexViewMode;

enum TVexViewClipboardModeKind : uint32_t { vcm_ActivePage = 1, vcm_ActiveLayer = 2 };
using TVexViewClipboardMode = TVexViewClipboardModeKind;
using TVexViewClipboardModes = uint32_t;  // bits of TVexViewClipboardMode
enum class TVexViewLayerCenter { vlc_Vertical, vlc_Horizontal, vlc_Absolute };
using enum TVexViewLayerCenter;
enum class TVexViewLayerAlign {
  vla_Left,
  vla_Top,
  vla_Right,
  vla_Bottom,
  vla_MinWidth,
  vla_MaxWidth,
  vla_MinHeight,
  vla_MaxHeight
};
using enum TVexViewLayerAlign;

using TVexNotifyEvent = std::function<void(TVexObject* Sender)>;
using TVexHistoryActionEvent = std::function<void(TVexObject* Sender, TVexHistoryAction Action)>;

class TVexView : public TVexGraphic, public IVexViewHost, public IVexPageSizeSink {
  VEX_CLASS(TVexView)
 public:
  // nullptr: painting still fills the buffer, nothing is shown.
  IVexCanvas* Canvas() const { return mCanvas; }
  void SetCanvas(IVexCanvas* value) { mCanvas = value; }
  const TBitmap32& Buffer() const { return mBuffer; }
  float DesignScale() const { return mDesignScale; }
  void SetDesignScale(float value);
  TColor32 Color() const { return mColor; }
  void SetColor(TColor32 value);
  TVexViewMode ViewMode() const { return mViewMode; }
  void SetViewMode(TVexViewMode value);
  TFloatPoint ViewShift() const { return mViewShift; }
  void SetViewShift(TFloatPoint value);
  TFloatPoint ViewScale() const { return mViewScale; }
  void SetViewScale(TFloatPoint value);
  TVexPageCollection* Pages() const { return mPages; }
  TVexObjectList2* ActivePages() const { return mActivePages; }
  TVexObjectList2* ActiveLayers() const { return mActiveLayers; }
  TVexFormatPrint* Format() const { return mFormat; }

  // The buffer takes the host area's size; pages are refitted and the document repainted.
  virtual void Resize(int Width, int Height);
  // Every page takes Size, as one undo step.
  virtual void ChangePageSize(TFloatPoint Size);
  // Discards the document and starts one with a single shown page; the journal is cleared and
  // left as it was found.
  void Empty();
  // Reads a document (through Pack when given); the journal is cleared, off while reading and
  // left as it was found. No page is selected afterwards.
  using TVexObject4::Load;
  using TVexObject4::Save;
  virtual bool Load(const QString& FileName, TVexPacked* Pack = nullptr);
  // Hands the buffer with the handles painted on a copy to the canvas.
  void Flush();

  int HitTest(TFloatPoint Point, TVexHitTestFlag Flag) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, TFloatPoint Point) override;
  void MouseMove(TShiftState Shift, TFloatPoint Point) override;
  void Paint(TBitmap32& Buffer, TVexPaintFlag Flag) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

  // IVexViewHost
  TVexViewCorner* Corner(int Index) override;
  void PageVisibilityChanged(TVexPage* Page, bool Visible) override;
  std::vector<TVexObject*> SelectedLayers() override;
  void BeginViewUpdate() override { BeginUpdate(); }
  void EndViewUpdate(int Level) override { EndUpdate(Level); }
  TBitmap32& ViewBuffer() override { return mBuffer; }
  TFloatPoint FormatSize() const override;
  // IVexPageSizeSink
  void PageSizeChanged(TFloatPoint Size) override { ChangePageSize(Size); }

  // Selection, alignment, clipboard and database
  bool SelectPage(TVexObject* Page, bool MultyMode) override;
  void DeSelectPage(TVexObject* Page, bool Signal) override;
  void UnSelectPage(bool Signal);
  bool SelectLayer(TVexObject* Layer, bool MultyMode) override;
  void DeSelectLayer(TVexObject* Layer, bool Signal) override;
  void UnSelectLayer(bool Signal) override;
  int GetActivePageCount() const;
  int GetActiveLayerCount() const;
  TVexObject* GetActivePage() const;
  TVexObject* GetActiveLayer() const;
  void LayerCenter(const TFloatRect& Rect, TVexViewLayerCenter Mode);
  void LayerAlign(const TFloatRect& Rect, TVexViewLayerAlign Mode);
  bool Copy(TVexViewClipboardMode Mode);
  bool Cut(TVexViewClipboardMode Mode);
  bool Paste(float Offset);
  bool IsPaste(TVexViewClipboardModes Mode) const;
  bool CopyPages();
  bool CopyLayers();
  bool CutPages();
  bool CutLayers();
  bool PastePages(float Offset);
  bool PasteLayers(float Offset);
  IVexClipboard* Clipboard() const { return mClipboard; }
  void SetClipboard(IVexClipboard* value) { mClipboard = value; }
  // The database's lines, for the text layers to read; edits go through NameDatabase.
  QStringList* Database() override;
  // The name=value database: every edit is one undo step and reaches the tagged text layers.
  TVexDatabase* NameDatabase() { return &mDatabase; }
  // The database's whole text, as it is stored with the document.
  QString DatabaseText() const;
  void SetDatabaseText(const QString& Text);
  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  TVexNotifyEvent OnChangeActivePage;
  TVexNotifyEvent OnChangeActiveLayer;
  TVexHistoryActionEvent OnHistoryAction;

 private:
  // Runs Body inside an update bracket closed with Level and one journal change.
  void GroupedChange(int Level, const std::function<void()>& Body);
  bool CopyList(TVexObjectList2* List, const QString& Format);
  bool CutList(TVexObjectList2* List, const QString& Format);
  // Reads the block under Format and makes a copy of each member of class Kind under Owner,
  // the last member first; Placed runs once with nullptr before the first copy, then for each.
  bool PasteList(const QString& Format, const TVexClass& Kind, TVexObject* Owner,
                 const std::function<void(TVexObject*)>& Placed);
  // Adds the pasted layers to the selection as SelectLayer with MultyMode would, all at once.
  void SelectPasted(const std::vector<TVexObject*>& Layers);
  // The database's two hooks: the journal's note around an edit, then the text layers.
  void DatabaseChanging();
  void DatabaseChanged();
  // Every text layer's text from its tag.
  void ApplyDatabase();

  IVexClipboard* mClipboard = nullptr;
  TVexDatabase mDatabase{[this] { DatabaseChanging(); }, [this] { DatabaseChanged(); }};
  // Whether the edit running now opened a journal change.
  bool mDatabaseJournal = false;
  // The page SelectPage is showing, whose visibility change calls back.
  TVexObject* mShowingPage = nullptr;
  // End of selection, alignment, clipboard and database

 protected:
  TVexView() = default;
  ~TVexView() override;
  void AttachOwner() override;
  void Construct() override;
  void Destruct() override;
  void DoUpdate() override;
  void AfterUpdate() override;
  virtual void ChangeDesignScale(float Value, float OldValue);
  virtual void ChangeColor(TColor32 Value, TColor32 OldValue);
  virtual void ChangeViewMode(TVexViewMode Value, TVexViewMode OldValue);
  virtual void ChangeViewShift(TFloatPoint Value, TFloatPoint OldValue);
  virtual void ChangeViewScale(TFloatPoint Value, TFloatPoint OldValue);

 private:
  // A view setting stored inside a bracket closed with 1 (refit and repaint), not journalled.
  template <class V>
  void StoreSetting(V& field, const V& value) {
    VexUpdateScope scope(*this, 1);
    field = value;
    scope.Close();
  }

  IVexCanvas* mCanvas = nullptr;
  TBitmap32 mBuffer;
  float mDesignScale = 1;
  TColor32 mColor{0xFF000000};
  TVexViewCorner* mCorner[kCornerCount] = {};
  TVexViewMode mViewMode = vm_Fit;
  TFloatPoint mViewShift{0, 0};
  TFloatPoint mViewScale{1, 1};
  TVexPageCollection* mPages = nullptr;
  TVexObjectList2* mActivePages = nullptr;
  TVexObjectList2* mActiveLayers = nullptr;
  TVexFormatPrint* mFormat = nullptr;
  std::unique_ptr<TVexHistory> mHistory;
  // While a document's pages are read their stored visibility selects nothing.
  bool mReading = false;
};

namespace vex::view {
// Start-up step 17 (with the clipboard formats): TVexView, TVexViewCorner.
void registerClasses();
}  // namespace vex::view
