#pragma once
// Face zoom: for each chosen photo slide, find the faces, work out where the picture must lie
// so that they fill the view, go part of the way there and store that as the photo's pan and
// zoom. Every choice is an argument: the caller reads the options dialog and the settings, so a
// run needs no window.

#include <QString>
#include <QStringList>

#include <vector>

#include "editors/faces/FaceDetector.h"
#include "platform/core/Types.h"

class TSlideShow;
class IProgress;

// Which slides a run takes (the stored numbers of the callers).
enum TFaceZoomMode : int { fzmAllSlides = 0, fzmOneSlide = 1, fzmRange = 2, fzmSelected = 3 };

struct TFaceZoomOptions {
  int AllSlide = fzmAllSlides;  // any other value: nothing
  int SlideIndex = 0;           // fzmOneSlide
  int StartIdx = 0;             // fzmRange, both ends included; nothing when StartIdx > EndIdx
  int EndIdx = 0;
  std::vector<bool> Selection;   // fzmSelected: one flag per storyboard frame
  int ZoomPercent = 0;           // how far towards the full zoom; 50 outside 1 .. 100
  bool RaiseSlideTimes = false;  // a default slide time under 4 s becomes 5 s
};

struct TFaceZoomReport {
  int SlidesDone = 0;           // slides given a pan and zoom
  bool Stopped = false;         // the progress dialog's stop button ended the run
  bool IntervalRaised = false;  // DefaultInterval became 5000
  QString Error;                // what ended the run early; empty when it ran through
};

// The strength a stored "ZoomFace" gives: "1" 20, "2" 50, "3" 100, a text that is not a whole
// number 100; any other number keeps Current.
int ZoomFaceStrength(const QString& Stored, int Current);
// The options dialog's button (1 to 3) for a stored "ZoomFace": "1", "2", "3" their own, a
// text that is not a whole number 3, any other number 2.
int ZoomFaceButton(const QString& Stored);

// The storyboard's selection of the show, one flag per frame; empty without a storyboard.
std::vector<bool> StoryboardSelection(const TSlideShow& Show);

// One slide's computation, apart from pictures and files. W x H is the loaded picture, Wd x Hd
// the detection picture, Base the picture's place on the canvas without zoom, Face the face
// box in detection pixels (all 0: none), Canvas Wc x Hc.
struct TFaceZoomPlacement {
  bool Found = false;     // a usable zoom was found (else Pan 0/0, Zoom 10)
  bool TooSmall = false;  // no face, or faces too small: the picture joins the black list
  int PanX = 0, PanY = 0, Zoom = 10;
};
TFaceZoomPlacement ComputeFaceZoom(const TRect& Base, const TFloatRect& Face, int Wd, int Hd, TPoint Canvas, int Z);
// The detection picture's size: the loaded W x H scaled to 800 on its longer side.
TPoint FaceDetectionSize(int W, int H);

// The run. Detector finds the faces; BlackList (file names, compared exactly) holds the
// pictures known to have no usable face and grows; Progress (may be null) is the shared
// dialog. The show is marked modified in every case.
TFaceZoomReport ApplyZoomFaces(TSlideShow& Show, const TFaceZoomOptions& Options, IFaceDetector* Detector,
                               QStringList& BlackList, IProgress* Progress);
