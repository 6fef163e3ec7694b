#pragma once
// The storyboard's slide thumbnails, composed at the cell's own size and, after a project is
// opened, in the background. The interface thread hands each job a copy of what the slide
// shows (never the slide) and takes the picture back by the slide's serial and a ticket, so a
// slide that was edited, redrawn or deleted meanwhile simply drops the late result. Workers
// never wait for the interface thread, so shutting down only has to wake and join them.

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Types.h"
#include "platform/gfx/Bitmap32.h"
#include "show/SlideObjects.h"

class TSlide;
class TSlideShow;

// What a thumbnail needs of the show, taken on the interface thread and shared, unchanged, by
// the jobs of one fill.
struct TThumbnailScene {
  int Width = 0;
  int Height = 0;
  TPoint Canvas{0, 0};
  bool ImageBorder = false;
  int ImageBorderWidth = 0;
  TColor ImageBorderColor{0};
  std::unique_ptr<TBackgroundObject> ShowBackground;
  // The theme frame at the thumbnail's size, and its window in thumbnail pixels; empty without
  // a theme.
  TBitmap32 ThemeFrame;
  TFloatRect ThemeWindow = FloatRect(0, 0, 0, 0);
};

// A copy of what one slide shows; it shares nothing that the slide may change.
struct TSlideSnapshot {
  QString Name;
  int IndexSlide = 0;
  int SlideCount = 0;
  bool ThemeEnabled = true;
  std::vector<std::unique_ptr<TSlideObject>> Objects;
};

// Interface thread only.
std::shared_ptr<const TThumbnailScene> MakeThumbnailScene(const TSlideShow& Show, TSize Size);
TSlideSnapshot SnapshotSlide(const TSlide& Slide, int SlideCount);
// Any thread: the slide as the storyboard shows it (background, photo decoded at about the
// thumbnail's size, captions, theme frame), opaque, Scene.Width x Scene.Height.
TBitmap32 ComposeSlideThumbnail(const TThumbnailScene& Scene, TSlideSnapshot& Slide);

class TSlideThumbnailer : public QObject {
  Q_OBJECT

 public:
  // Workers 0: a pool sized by the machine (at most four).
  explicit TSlideThumbnailer(TSlideShow& Show, int Workers = 0);
  ~TSlideThumbnailer() override;

  // Every slide of the show waits for its picture, the ones on screen first; whatever was
  // pending before is dropped.
  void Start();
  // The slide's picture is made elsewhere, or the slide goes: its pending job or late result
  // is dropped.
  void Forget(const TSlide& Slide);
  // Nothing is pending any more.
  void Reset();

  // Slides waiting for their picture or being composed.
  int PendingCount() const { return int(FPending.size() + FInFlight.size()); }
  int WorkerCount() const { return int(FWorkers.size()); }
  // Thumbnails composed since creation, kept or dropped.
  int Composed() const { return FComposed.load(); }

  // Test seam, set before Start: runs on a worker right before each composition.
  std::function<void(uint64_t Serial)> OnComposeStart;
  // Runs on the interface thread after each result was stored or dropped.
  std::function<void()> OnResult;

 private:
  struct TJob {
    uint64_t Generation = 0;
    uint64_t Serial = 0;
    uint64_t Ticket = 0;
    std::shared_ptr<const TThumbnailScene> Scene;
    TSlideSnapshot Slide;
  };
  struct TResult {
    uint64_t Generation = 0;
    uint64_t Serial = 0;
    uint64_t Ticket = 0;
    TBitmap32 Picture;
  };

  void Execute();
  void Pump();
  // The index of the next slide to hand out (those on screen first), or -1.
  int NextPending();
  void DrainResults();
  void Store(TResult& Result);
  void Shutdown();

  TSlideShow& FShow;
  std::vector<std::thread> FWorkers;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<TJob> FQueue;       // guarded by FMutex
  std::deque<TResult> FResults;  // guarded by FMutex
  bool FStop = false;            // guarded by FMutex
  std::atomic<uint64_t> FGeneration{1};
  std::atomic<int> FComposed{0};
  // Interface thread only.
  std::shared_ptr<const TThumbnailScene> FScene;
  std::unordered_set<uint64_t> FPending;
  std::unordered_map<uint64_t, uint64_t> FInFlight;  // serial -> ticket
  uint64_t FNextTicket = 1;
  int FCursor = 0;
  bool FDrainQueued = false;  // guarded by FMutex
};
