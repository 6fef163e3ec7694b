#pragma once
// Frames handed from the renderer to an encoding thread through a short queue, so that the next
// frame is drawn while the last one is converted to YUV and encoded. The queue holds at most
// Capacity frames (a 1080p frame is 8 MB); Push waits for room. The sink runs on the encoding
// thread, in order; once it fails, it is called no more and Push and Finish return false.

#include <QImage>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TEncodeQueue {
 public:
  using TSink = std::function<bool(const QImage& Frame, const std::vector<float>& Sound)>;

  TEncodeQueue(TSink Sink, size_t Capacity);
  // Stops the thread; frames not yet encoded are dropped.
  ~TEncodeQueue();
  TEncodeQueue(const TEncodeQueue&) = delete;
  TEncodeQueue& operator=(const TEncodeQueue&) = delete;

  // False once the sink has failed.
  bool Push(QImage Frame, std::vector<float> Sound);
  // Waits until every frame given is encoded; false when the sink failed on any.
  bool Finish();
  // Drops what is queued and stops the thread.
  void Abort();
  // The most frames that were ever waiting at once.
  size_t MostQueued() const;

 private:
  struct TItem {
    QImage Frame;
    std::vector<float> Sound;
  };
  void Run();
  void Stop(bool Drop);

  TSink FSink;
  const size_t FCapacity;
  mutable std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TItem> FItems;
  bool FClosed = false, FFailed = false, FBusy = false;
  size_t FMostQueued = 0;
  std::thread FThread;
};
