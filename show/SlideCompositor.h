#pragma once
// The slide compositor: it turns one slide of the model into pictures. For an editor view (any
// layer view with Bitmap() and Layers(); the headless TLayerImage32 here) it adds one bitmap
// layer per slide object over the canvas; for the animated player it renders the slide into
// the five process-wide LayerBitmaps (background, photo at the start, photo at the end,
// captions, theme frame). User-interface thread only.

#include <QString>
#include <QStringList>

#include <array>

#include "imaging/Effects.h"
#include "platform/core/Types.h"
#include "platform/imageio/IOParams.h"

class TSlideShow;
class TSlide;
class TBackgroundObject;

// What the model's DrawSlide needs of the compositor; the compositor of this module answers
// unless another one is installed.
class ISlideCompositor {
 public:
  virtual ~ISlideCompositor() = default;
  // Height -1 is the canvas height of the show's proportion.
  virtual void PrepareSlideView(TLayerImage32& View, int Height, TSlideShow& Show, TSlide* Slide) = 0;
  // ViewSize is the view's on-screen size: the target size of photos with UseTargetSize.
  virtual void ComposeSlideObjects(TLayerImage32& View, TSize ViewSize, TSlideShow& Show, TSlide* Slide,
                                   TIOParamsVals* Info, bool WithTheme, bool UseTargetSize, int SlideCount) = 0;
};

// The compositor in use; SetSlideCompositor(nullptr) goes back to this module's own.
ISlideCompositor* SlideCompositor();
void SetSlideCompositor(ISlideCompositor* Compositor);

// Slots of LayerBitmaps.
inline constexpr int kLayerBackground = 0;
inline constexpr int kLayerPhotoStart = 1;
inline constexpr int kLayerPhotoEnd = 2;
inline constexpr int kLayerCaptions = 3;
inline constexpr int kLayerTheme = 4;
// The five scene pictures; an empty one has nothing to show. Each uses the linear resampler.
std::array<TBitmap32, 5>& LayerBitmaps();

// A W x H white placeholder with the lines centred in grey, one line height apart from the top;
// the lines drawn are handed back.
QStringList DrawMessageLines(TBitmap32& Bitmap, int W, int H, const QStringList& Lines);
// The slide's background (its own, else the show's) into slot 0 at W x H.
void DrawSlideBackground(const TSlideShow* Show, const TSlide* Slide, int W, int H);
void DrawBackgroundObject(const TBackgroundObject& Background, int W, int H);
// The photo at ObjectIndex: a layer of View (placed, with its border), or slots 1 and 2 without
// a view. Writes the painted effects string back into the photo.
void ComposeImageLayer(TLayerImage32* View, const TSlideShow& Show, TSlide* Slide, int ObjectIndex, bool UseTargetSize,
                       TIOParamsVals* Info, int TargetWidth, int TargetHeight);
// The caption at ObjectIndex: a layer of View, or drawn into slot 3 without a view. A centred
// caption's left edge is written back into the text object.
void ComposeTextLayer(TLayerImage32* View, TSlide* Slide, int SlideCount, TIOParamsVals* Info, int ObjectIndex);
// No Background: adds the background layer (tag -1); with one: repaints that layer.
void ComposeBackgroundLayer(TLayerImage32& View, const TSlideShow* Show, const TSlide* Slide,
                            const TBackgroundObject* Background);
// Empties the view, sizes its bitmap to the canvas (1600 x Height when Height > 0) and adds the
// background layer. Nothing for no slide.
void PrepareSlideView(TLayerImage32& View, int Height, TSlideShow& Show, TSlide* Slide);
void ComposeSlideObjects(TLayerImage32& View, TSize ViewSize, TSlideShow& Show, TSlide* Slide, TIOParamsVals* Info,
                         bool WithTheme, bool UseTargetSize, int SlideCount);
// The side of the square picture that stands for a layer of one colour in compact form.
inline constexpr int kOneColourSide = 2;
// Renders the slide into LayerBitmaps; with Preview every non-empty slot ends at most
// PreviewWidth x PreviewHeight. Compact is the form for the player's scene, which stretches the
// background, captions and theme pictures over the picture area: of those, one without a
// visible pixel is emptied and one of a single colour becomes kOneColourSide square of it, before
// any resize, so neither is resized, sent or uploaded at full size. The photo looks stay as
// they are, as their sizes place them.
void ComposeSlideLayers(TSlideShow& Show, TSlide* Slide, int SlideCount, bool Preview, int PreviewWidth,
                        int PreviewHeight, TIOParamsVals* Info, bool Compact = false);
