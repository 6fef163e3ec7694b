/*
 * Passes frames to a worker thread that feeds them to the sink. One mutex guards the queue and its
 * flags, and one condition variable announces every change, so each waiter tests its own condition
 * again. Finish lets the queue drain before it joins the thread; Abort and the destructor drop
 * what waits, but still wait for a sink call under way.
 */
#include "export/converter/EncodeQueue.h"

#include <algorithm>
#include <utility>

// A capacity of 0 becomes 1, or Push would wait for ever. FThread is the last member, so the
// fields Run uses exist before it starts.
TEncodeQueue::TEncodeQueue(TSink Sink, size_t Capacity)
    : FSink(std::move(Sink)), FCapacity(std::max<size_t>(Capacity, 1)), FThread([this] { Run(); }) {}

TEncodeQueue::~TEncodeQueue() { Stop(true); }

bool TEncodeQueue::Push(QImage Frame, std::vector<float> Sound) {
  std::unique_lock lock(FLock);
  FChanged.wait(lock, [&] { return FFailed || FClosed || FItems.size() < FCapacity; });
  if (FFailed || FClosed) return false;
  FItems.push_back({std::move(Frame), std::move(Sound)});
  FMostQueued = std::max(FMostQueued, FItems.size());
  FChanged.notify_all();
  return true;
}

bool TEncodeQueue::Finish() {
  {
    std::unique_lock lock(FLock);
    // FBusy covers the frame already taken off the queue but still in the sink.
    FChanged.wait(lock, [&] { return FFailed || (FItems.empty() && !FBusy); });
  }
  Stop(false);
  const std::lock_guard lock(FLock);
  return !FFailed;
}

void TEncodeQueue::Abort() { Stop(true); }

size_t TEncodeQueue::MostQueued() const {
  const std::lock_guard lock(FLock);
  return FMostQueued;
}

void TEncodeQueue::Stop(bool Drop) {
  {
    const std::lock_guard lock(FLock);
    if (Drop) FItems.clear();
    FClosed = true;
    FChanged.notify_all();
  }
  if (FThread.joinable()) FThread.join();
}

void TEncodeQueue::Run() {
  std::unique_lock lock(FLock);
  for (;;) {
    FChanged.wait(lock, [&] { return FClosed || !FItems.empty(); });
    if (FItems.empty()) return;  // closed, and nothing left
    TItem item = std::move(FItems.front());
    FItems.pop_front();
    FBusy = true;
    FChanged.notify_all();
    // The sink runs unlocked, so Push can queue the next frame meanwhile.
    lock.unlock();
    const bool ok = FSink(item.Frame, item.Sound);
    item = {};  // the frame's memory goes back before the next is taken
    lock.lock();
    FBusy = false;
    if (!ok) {
      FFailed = true;
      FItems.clear();
      FChanged.notify_all();
      return;
    }
    FChanged.notify_all();
  }
}
