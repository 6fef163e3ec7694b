#pragma once
// Picture layers: a referenced picture drawn into the layer's client box, optionally mirrored.
// The logo, picture and clipart kinds differ from the image layer only by their class name.

#include "vexengine/VexImage.h"
#include "vexengine/VexLayer.h"

class TVexLayerImage : public TVexLayerBitmap {
  VEX_CLASS(TVexLayerImage)
 public:
  TVexImage* Image() const { return mImage; }
  bool FlipX() const { return mFlipX; }
  void SetFlipX(bool value);
  bool FlipY() const { return mFlipY; }
  void SetFlipY(bool value);

  void ApplyHistory(TVexHistoryAction Action, TVexHistoryNote* Note) override;
  void LoadNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;
  void SaveNoteProp(TVexXmlNote* Note, TVexPacked* Pack) override;

 protected:
  TVexLayerImage() = default;
  void Construct() override;
  void Destruct() override;
  void AssignData(const TVexObject* From, const TVexObject* Target) override;
  void DoUpdate() override;
  void RenderContent(const TFloatRect& Location, const TFloatRect& Client) override;
  void ChangeProp(bool Value, bool OldValue) override;
  virtual void ChangeFlipX(bool Value, bool OldValue);
  virtual void ChangeFlipY(bool Value, bool OldValue);

  TVexImage* mImage = nullptr;
  bool mFlipX = false;
  bool mFlipY = false;
};

class TVexLayerLogo : public TVexLayerImage {
  VEX_CLASS(TVexLayerLogo)
 protected:
  TVexLayerLogo() = default;
};

class TVexLayerPicture : public TVexLayerImage {
  VEX_CLASS(TVexLayerPicture)
 protected:
  TVexLayerPicture() = default;
};

class TVexLayerClipart : public TVexLayerImage {
  VEX_CLASS(TVexLayerClipart)
 protected:
  TVexLayerClipart() = default;
};

namespace vex::layerimage {
// Part of start-up step 16: the image layer and its three named kinds.
void registerClasses();
}  // namespace vex::layerimage
