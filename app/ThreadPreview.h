#pragma once
// The thumbnail filler of the image browser. The user-interface thread picks the next pending
// item of the grid (visible ones first), hands it to a small pool of decoding threads as a job
// stamped with the listing's generation, and stores each result that comes back by a queued
// call. Neither side ever waits for the other: a refill bumps the generation, so results of an
// older listing are dropped on arrival, and shutting down only has to wake and join workers
// that never need the user-interface thread. No QPixmap is made off that thread.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class TThumbGrid;

// One item to make a thumbnail for: a picture file or a sub-folder (path with "/").
struct TPreviewJob {
  uint64_t Generation = 0;
  int Index = -1;
  QString File;
  QString Folder;
  QSize Box{140, 110};  // the grid's thumbnail size
};

// What a decoding thread hands back: the picture at most Box in size, or Ok false.
struct TPreviewResult {
  TPreviewJob Job;
  QImage Picture;
  bool Ok = false;
};

class TThreadPreview : public QObject {
  Q_OBJECT

 public:
  // Workers 0: a pool sized by the machine (at most four).
  explicit TThreadPreview(int Workers = 0, QObject* Parent = nullptr);
  ~TThreadPreview() override;

  // Every pause starts a new generation: whatever is queued or decoding is dropped.
  void PauseLoad();
  // Lets the scans run again and hands out the first jobs at once.
  void ResumeLoad();
  // Ends the workers; Pause is cleared, as the listing no longer matters.
  void StopLoad();
  // StopLoad, then wakes and joins the workers. Safe to call more than once.
  void Shutdown();

  std::atomic<bool> Pause{true};
  std::atomic<bool> Stop{false};
  // The listing the jobs are made from; written by the browser only while paused.
  QString Folder;
  QStringList FolderList;
  TThumbGrid* View = nullptr;

  // The item the last scan chose (-1 none) and what it names.
  int FirstIndex = -1;
  QString FirstFile;
  QString FirstFolder;

  uint64_t Generation() const { return FGeneration.load(); }
  int WorkerCount() const { return int(FWorkers.size()); }
  // Jobs handed out and not yet stored or dropped.
  int InFlight() const { return int(FInFlight.size()); }
  // Decodes begun by the workers since creation.
  int Decodes() const { return FDecodes.load(); }

  // The worker's step, usable on any thread: decodes the job's picture (its EXIF thumbnail
  // allowed, at twice the box so the reduced-scale decode stays sharp) or makes the folder
  // thumbnail, scaled to fit the box.
  static TPreviewResult LoadPreview(const TPreviewJob& Job);
  // The picture an item keeps when its file cannot be decoded, so the scans pass over it.
  static QImage FailedPicture(QSize Box);

  // Test seam, set before the first job: runs on a worker right before each decode.
  std::function<void(const TPreviewJob&)> OnDecodeStart;
  // Runs on the user-interface thread after each result was stored or dropped.
  std::function<void()> OnResult;

 private:
  void Execute();
  void Pump();
  void FindFirstVisiblePending();
  void FindFirstPending();
  void ScanFrom(int Start);
  void StorePreview(const TPreviewResult& Result);
  void DrainResults();

  std::vector<std::thread> FWorkers;
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<TPreviewJob> FQueue;       // guarded by FMutex
  std::deque<TPreviewResult> FResults;  // guarded by FMutex
  std::atomic<uint64_t> FGeneration{1};
  std::atomic<int> FDecodes{0};
  std::set<int> FInFlight;  // user-interface thread only
  bool FJoined = false;
};
