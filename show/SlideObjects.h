#pragma once
// Slide content: the abstract slide object and its kinds by ObjectType (background, photo,
// music track, caption, theme, DVD menu, motion effects). Positions and sizes are canvas
// pixels (the canvas is 1600 wide), times milliseconds.

#include <QString>

#include <cstdint>
#include <memory>

#include "audio/SoundParams.h"
#include "imaging/Effects.h"
#include "imaging/GradientStyle.h"
#include "imaging/strLayer.h"
#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "show/ProjectXml.h"
#include "show/ShowTypes.h"

class TSlideShow;

class TSlideObject {
 public:
  explicit TSlideObject(int objectType) : FObjectType(objectType) {}
  virtual ~TSlideObject() = default;
  TSlideObject(const TSlideObject&) = delete;
  TSlideObject& operator=(const TSlideObject&) = delete;

  int ObjectType() const { return FObjectType; }

  // The object as the children of XML (the element that stands for it). Folder is the base of
  // resolved paths when reading and the target of copied files in template mode when writing.
  // The base versions read and write only "Type".
  virtual bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode);
  virtual bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const;

 protected:
  int FObjectType;
};

// A slide's own background fill (or the show's, through CreateShowBackground).
class TBackgroundObject : public TSlideObject {
 public:
  TBackgroundObject() : TSlideObject(otBackground) {}

  // Takes the show's six background settings.
  void AssignBgnd(const TSlideShow& Show);
  // Equal for what the fill style shows: one colour compares FillColor1; two colours also
  // FillColor2 and GradientStyle; a picture PictureName (exactly) and PictureStyle.
  bool EqualsObj(const TBackgroundObject* Obj) const;
  // Bitmap becomes W x H, opaque, filled as the style says. A picture that cannot be loaded
  // leaves it black.
  void DrawToBitmap(TBitmap32& Bitmap, int W, int H) const;
  static const TShowFieldTable<TBackgroundObject>& Fields();
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) override;
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const override;

  TFillStyle FillStyle = fsOneColor;
  TColor FillColor1;
  TColor FillColor2;
  TGradientStyle GradientStyle = TGradientStyle::gsCustom;
  QString PictureName;
  TPictureStyle PictureStyle = psStretch;
};

// The motion effects and the photo-effects string of one photo (or the show's defaults).
class TEffectsObject : public TSlideObject {
 public:
  // The members' initial values are the table's read defaults (a test holds the two together):
  // reading the table for every object made was a tenth of opening a project.
  TEffectsObject() : TSlideObject(otEffects) {}

  // Copies all twelve properties, IsDefault included; no source gives the defaults.
  void Assign(const TEffectsObject* Obj);
  // True when Obj is given and every property but IsDefault is equal.
  bool EqualsObj(const TEffectsObject* Obj) const;
  // Whether the photo needs the animated renderer, and whether anything changes it at all.
  bool IsOpenGLMode() const;
  bool IsActive() const;

  // The saved fields ("Type" first), with their read defaults, which are also the defaults.
  static const TShowFieldTable<TEffectsObject>& Fields();
  // False when no element is given; the reader takes the defaults first.
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) override;
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const override;

  bool IsDefault = true;
  bool RotateEnabled = false;
  int RotateValue = 5;
  TEffectState RotateDynamic = esPreDynamic;
  bool PanZoomEnabled = false;
  int PanValueX = 0;
  int PanValueY = 0;
  int ZoomValue = 10;
  TEffectState PanZoomDynamic = esPreDynamic;
  int OpenGLFunction = 0;
  QString EffectsValues;
  int Duration = 100;

 private:
  // Both tests in one walk: {active, needs the animated renderer}.
  std::pair<bool, bool> Tests() const;
};

// The slide's photo.
class TImageObject : public TSlideObject {
 public:
  TImageObject() : TSlideObject(otImage), FEffectsObject(std::make_unique<TEffectsObject>()) {}

  // Where the photo of ImageSize pixels lands on the canvas: covering the user box or the
  // canvas (stretch), else fitted inside the canvas, centred.
  TRect GetLocation(TPoint CanvasSize, TPoint ImageSize) const;
  // The same rectangle scaled from the canvas to TargetSize.
  TRect GetLocation(TPoint CanvasSize, TPoint TargetSize, TPoint ImageSize) const;
  void SetLocation(int NewRigth, int NewBottom) {
    Left = NewRigth;
    Top = NewBottom;
  }

  static const TShowFieldTable<TImageObject>& Fields();
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) override;
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const override;

  TEffectsObject& EffectsObject() { return *FEffectsObject; }
  const TEffectsObject& EffectsObject() const { return *FEffectsObject; }

  int Left = 0;
  int Top = 0;
  int Width = -1;
  int Height = -1;
  bool Stretch = false;
  bool UserPosition = false;
  int Angle = 0;
  QString FileName;

 private:
  std::unique_ptr<TEffectsObject> FEffectsObject;
};

// One music track of the show.
class TSoundObject : public TSlideObject {
 public:
  TSoundObject() : TSlideObject(otSound) {}
  static const TShowFieldTable<TSoundObject>& Fields();
  // Reads "Type" as well: a music track whose type is not 3 is dropped by the show.
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) override;
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const override;
  TSoundParams Params;
};

// One caption and its style.
class TTextObject : public TSlideObject {
 public:
  TTextObject() : TSlideObject(otText) { Clear(); }

  // The values of a new caption (IndexGradient is left alone).
  void Clear();
  // Reads the caption back from a caption layer (no offset is taken off).
  void LoadFromLayer(const TstrLayer& Layer);
  // Sets a caption layer up from this caption, draws it and places it 10 pixels right of and
  // below the stored position. Nothing for no layer.
  void SaveToLayer(TstrLayer* Layer) const;
  // The layer takes the caption's text (CalcText as given), font, fill, texture, outline and
  // shadow, is made scaled and cropped and draws itself; placing it is the caller's.
  void SetUpLayer(TstrLayer& Layer, const QString& CalcText) const;
  static const TShowFieldTable<TTextObject>& Fields();
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) override;
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const override;

  bool AutoText = false;
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;  // font height in canvas pixels
  QString Text;
  QString FontName;
  bool FontBold = false;
  bool FontItalic = false;
  bool FontUnderline = false;
  TAlignH AlignHorz = TAlignH::aLeft;
  int IndexGradient = 0;
  QString TextureName;
  TColor32 Color1;
  TColor32 Color2;
  TBackground BkgndStyle = TBackground::bgColor;
  bool DrawContur = false;
  float ConturWidth = 1.0f;
  TColor32 ColorContur;
  bool Shadow = true;
  int Angle = 0;
};

// DVD chapter settings, only carried through the project file.
class TDVDMenuObject : public TSlideObject {
 public:
  TDVDMenuObject() : TSlideObject(otDVDMenu) {}
  static const TShowFieldTable<TDVDMenuObject>& Fields();
  bool LoadFromXML(const TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) override;
  bool SaveToXML(TElementDocXML* XML, const QString& Folder, TShowModeXML Mode) const override;
  int DurationMenu = 0;
  int IndexSlideForChapter = 0;
  QString ImageForChapter;  // never stored
  bool BorderChapter = false;
  int BorderChapterColor = 0;
  int BorderChapterWidth = 0;
  QString MusicFileName;
};

// A new background object with the show's background settings; the caller owns it.
std::unique_ptr<TBackgroundObject> CreateShowBackground(const TSlideShow& Show);
