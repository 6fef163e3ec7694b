#include "app/ThreadPreview.h"

#include <QFileInfo>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <chrono>

#include "app/CommandState.h"
#include "controls/ThumbGrid.h"
#include "foundation/FileUtils.h"
#include "foundation/PictureLoader.h"

namespace {
QImage FitInto(QImage Picture, QSize Box) {
  if (Picture.isNull() || (Picture.width() <= Box.width() && Picture.height() <= Box.height())) return Picture;
  return Picture.scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// A copy that shares no buffer with the original, so the threads never touch one reference count.
QString Detached(const QString& S) { return QString(S.constData(), S.size()); }

bool Pending(const TThumbGrid::TItem& I) {
  return (I.Tag == kBrowserPictureTag && I.Picture.width() <= 0) || I.Tag == kBrowserFolderTag;
}
}  // namespace

TThreadPreview::TThreadPreview(int Workers, QObject* Parent) : QObject(Parent) {
  if (Workers <= 0) Workers = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
  for (int i = 0; i < Workers; ++i) FWorkers.emplace_back([this] { Execute(); });
}

TThreadPreview::~TThreadPreview() {
  try {
    Shutdown();
  } catch (...) {
    // Nothing may escape a destructor; the workers are joined or gone either way.
  }
}

void TThreadPreview::PauseLoad() {
  Pause = true;
  ++FGeneration;
  FInFlight.clear();
  std::lock_guard Lock(FMutex);
  FQueue.clear();
}

void TThreadPreview::ResumeLoad() {
  Pause = false;
  Pump();
}

void TThreadPreview::StopLoad() {
  Pause = false;
  Stop = true;
  FWake.notify_all();
}

void TThreadPreview::Shutdown() {
  StopLoad();
  if (FJoined) return;
  FJoined = true;
  for (std::thread& T : FWorkers)
    if (T.joinable()) T.join();
}

void TThreadPreview::Execute() {
  using namespace std::chrono_literals;
  while (!Stop) {
    TPreviewJob Job;
    {
      std::unique_lock Lock(FMutex);
      // Idle in 100 ms steps, as the browser expects of a paused filler.
      FWake.wait_for(Lock, 100ms, [this] { return Stop || !FQueue.empty(); });
      if (Stop) break;
      if (FQueue.empty()) continue;
      Job = std::move(FQueue.front());
      FQueue.pop_front();
    }
    TPreviewResult Result;
    try {
      ++FDecodes;
      if (OnDecodeStart) OnDecodeStart(Job);
      Result = LoadPreview(Job);
    } catch (...) {
      // A failing decode costs its item a placeholder, not the filler.
      Result = TPreviewResult{Job, QImage(), false};
    }
    if (Stop) break;
    // The result travels under our own lock; the queued call only wakes the interface thread.
    {
      std::lock_guard Lock(FMutex);
      FResults.push_back(std::move(Result));
    }
    QMetaObject::invokeMethod(this, &TThreadPreview::DrainResults, Qt::QueuedConnection);
  }
}

void TThreadPreview::DrainResults() {
  std::deque<TPreviewResult> Ready;
  {
    std::lock_guard Lock(FMutex);
    Ready.swap(FResults);
  }
  for (const TPreviewResult& R : Ready) StorePreview(R);
}

TPreviewResult TThreadPreview::LoadPreview(const TPreviewJob& Job) {
  TPreviewResult R{Job, QImage(), false};
  if (!Job.File.isEmpty()) {
    if (!QFileInfo(Job.File).isFile()) return R;
    TIEBitmap Bitmap;
    const QString Error =
        LoadPictureToIEBitmap(&Bitmap, Job.File, true, 2 * Job.Box.width(), 2 * Job.Box.height(), nullptr);
    if (!Error.isEmpty() || Bitmap.Empty()) return R;
    R.Picture = FitInto(Bitmap.ToQImage(), Job.Box);
  } else if (!Job.Folder.isEmpty()) {
    if (!QFileInfo(Job.Folder).isDir()) return R;
    const std::unique_ptr<TBitmap32> Thumb = MakeFolderThumbnail(Job.Folder);
    if (!Thumb || Thumb->Empty()) return R;
    R.Picture = FitInto(Thumb->ToQImage(), Job.Box);
  }
  R.Ok = !R.Picture.isNull();
  return R;
}

QImage TThreadPreview::FailedPicture(QSize Box) {
  // A dim crossed frame: visibly "no picture", never another file's thumbnail.
  const int W = std::max(8, Box.width() / 2), H = std::max(8, Box.height() / 2);
  QImage Picture(W, H, QImage::Format_ARGB32);
  Picture.fill(QColor(0x40, 0x40, 0x40));
  QPainter P(&Picture);
  P.setPen(QColor(0x80, 0x80, 0x80));
  P.drawRect(0, 0, W - 1, H - 1);
  P.drawLine(0, 0, W - 1, H - 1);
  P.drawLine(0, H - 1, W - 1, 0);
  return Picture;
}

void TThreadPreview::ScanFrom(int Start) {
  for (int i = std::max(0, Start); i < View->Count(); ++i) {
    const TThumbGrid::TItem& I = *View->Item(i);
    if (!Pending(I) || FInFlight.count(i)) continue;
    if (I.Tag == kBrowserPictureTag) {
      FirstFile = Folder + I.Caption;
    } else {
      const int Entry = View->Item(0)->Tag == kBrowserParentTag ? i - 1 : i;
      if (Entry >= 0 && Entry < FolderList.size()) FirstFolder = FolderWithSeparator(FolderList[Entry]);
    }
    FirstIndex = i;
    return;
  }
}

void TThreadPreview::FindFirstVisiblePending() {
  FirstIndex = -1;
  FirstFolder.clear();
  FirstFile.clear();
  if (!View) return;
  int Start = View->ItemAt(QPoint(View->HorizBorder() + 4, 4));
  if (Start < 0) Start = View->ItemAt(QPoint(View->HorizBorder() + 8, 8));
  ScanFrom(std::max(0, Start));
}

void TThreadPreview::FindFirstPending() {
  FirstIndex = -1;
  FirstFolder.clear();
  FirstFile.clear();
  if (View) ScanFrom(0);
}

void TThreadPreview::Pump() {
  if (Stop || Pause || !View) return;
  try {
    while (int(FInFlight.size()) < WorkerCount()) {
      FindFirstVisiblePending();
      if (FirstIndex == -1) FindFirstPending();
      if (FirstIndex == -1) break;
      FInFlight.insert(FirstIndex);
      TPreviewJob Job{FGeneration.load(), FirstIndex, Detached(FirstFile), Detached(FirstFolder),
                      QSize(View->ThumbWidth(), View->ThumbHeight())};
      {
        std::lock_guard Lock(FMutex);
        FQueue.push_back(std::move(Job));
      }
      FWake.notify_one();
    }
  } catch (...) {
    // A scan that fails leaves the listing as it is; the next listing starts afresh.
  }
  // Decided here, on the thread that also resumes, so it can never undo a newer ResumeLoad.
  if (FInFlight.empty()) Pause = true;
}

void TThreadPreview::StorePreview(const TPreviewResult& R) {
  const bool Current = R.Job.Generation == FGeneration.load();
  if (Current) FInFlight.erase(R.Job.Index);
  if (!Stop && !Pause && Current && View) {
    try {
      TThumbGrid::TItem* I = View->Item(R.Job.Index);
      if (I && !R.Job.Folder.isEmpty() && I->Tag == kBrowserFolderTag) {
        // A folder that could not be drawn keeps the plain folder icon.
        if (R.Ok) View->SetPicture(R.Job.Index, R.Picture);
        View->Item(R.Job.Index)->Tag = kBrowserFolderDoneTag;
      } else if (I && R.Job.Folder.isEmpty() && I->Tag == kBrowserFolderTag) {
        I->Tag = kBrowserFolderDoneTag;  // no such entry in the folder list: nothing to draw
      } else if (I && !R.Job.File.isEmpty() && I->Tag == kBrowserPictureTag && I->Picture.isNull() &&
                 Folder + I->Caption == R.Job.File) {
        View->SetPicture(R.Job.Index, R.Ok ? R.Picture : FailedPicture(R.Job.Box));
      }
    } catch (...) {
      // Storing is best effort; the item stays as listed.
    }
  }
  if (Current) Pump();
  if (OnResult) OnResult();
}
