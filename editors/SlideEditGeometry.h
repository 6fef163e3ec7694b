#pragma once
// The slide editor's arithmetic, apart from its window so it can be checked on its own: the
// zoom box, fitting the canvas into the view, moving, scaling and turning the photo, keeping a
// layer's proportions while the frame is dragged, covering and fitting a picture, and the
// photo's quality verdict in the status bar.

#include <QString>
#include <QStringList>

#include "platform/core/Types.h"
#include "platform/gfx/RubberBand.h"
#include "show/ShowTypes.h"

// What a zoom-box text does. Empty text (after "%" and blanks are gone) does nothing; a value
// of 1 to 2000 sets the scale to value / 100; anything else keeps the scale. Either way the
// box then shows the scale in per cent followed by "%", the caret just before the "%".
struct TZoomText {
  bool Changes = false;  // the text named a usable scale
  bool Rewrite = false;  // the box is rewritten (false only for an empty text)
  double Scale = 1;      // the scale in force afterwards
  QString Shown;
  int Caret = 0;
};
TZoomText ApplyZoomText(const QString& Text, double CurrentScale);

// The "Авто" scale: the canvas fitted into the view less 12 pixels each way. 0 for an empty
// canvas (nothing to fit).
double FitCanvasScale(int ViewWidth, int ViewClientHeight, int CanvasWidth, int CanvasHeight);

// The photo's rectangle after placement button Tag (1 left, 2 right, 3 down, 4 up by 4 % of
// the canvas; 5 larger and 6 smaller by 2 % of the rectangle's own size on every edge; 7 and
// 8 a quarter turn about the centre). False when nothing changes: zooming out below 16 pixels
// either way, or an unknown tag.
bool PlacePhotoRect(int Tag, const TFloatRect& Rect, int CanvasWidth, int CanvasHeight, TFloatRect& NewRect);

// The rectangle turned a quarter about its centre: width and height swapped.
TFloatRect QuarterTurn(const TFloatRect& Rect);

// The frame's proposed rectangle corrected to keep the old one's proportions for the kind of
// drag (sides and corners keep the edges the drag does not move; moving keeps it as it is).
TFloatRect KeepProportions(const TFloatRect& Old, const TFloatRect& New, TRBDragState DragState);

// A picture of W x H scaled by the larger ("Растянуть", covering) or the smaller ("Уместить",
// lying inside) of the two canvas factors, centred on the canvas.
TFloatRect CoverRect(int PictureWidth, int PictureHeight, int CanvasWidth, int CanvasHeight);
TFloatRect FitInsideRect(int PictureWidth, int PictureHeight, const TFloatRect& Box);

// The end of the quality panel for a source picture of W x H: ": Full HD", ": HD Ready",
// ": DVD", or ": " + the too-low text.
QString QualityVerdict(int SourceWidth, int SourceHeight);

// The proportion a template's preview show takes from the template's canvas height; any other
// height keeps Otherwise (the new project's).
TScreenProportion PreviewProportion(int CanvasH, TScreenProportion Otherwise);
