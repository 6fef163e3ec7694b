// The show's music tracks with the storyboard's music bar kept in step, and the show's timing.
#include <QFileInfo>

#include "audio/BassPlayer.h"
#include "controls/core/IStoryboard.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/core/Math.h"
#include "platform/ui/UiService.h"
#include "show/SlideShow.h"

namespace {

// Copies the file name and timing only. The bar's track stays untouched, so a caller can still
// hand it to the storyboard afterwards.
std::unique_ptr<TSoundObject> SoundFromTrack(const TMusicTrack& Track) {
  auto sound = std::make_unique<TSoundObject>();
  sound->Params.FileName = Track.FileName;
  sound->Params.Duration = Track.Duration;
  sound->Params.CutBegin = Track.CutBegin;
  sound->Params.CutEnd = Track.CutEnd;
  return sound;
}

// The isFile test also refuses a folder of that name.
bool FileExists(const QString& FileName) { return !FileName.isEmpty() && QFileInfo(FileName).isFile(); }

}  // namespace

// Returns the new track's index, or -1 after a message when the file is missing. Track is taken by
// reference: it is emptied only when a storyboard takes it over, and on failure the caller still
// has it.
int TSlideShow::AddTrack(std::unique_ptr<TMusicTrack>& Track) {
  if (!Track || !FileExists(Track->FileName)) {
    ShowMessageBox(MSG_FILE_NOT_FOUND + "\r\n" + (Track ? Track->FileName : QString()), MB_OK | MB_ICONERROR);
    return -1;
  }
  // The show's own sound has to be built before the move below empties Track.
  Tracks.push_back(SoundFromTrack(*Track));
  if (TimeLine != nullptr) TimeLine->TrackList().AddTrack(std::move(Track));
  Modified = true;
  return CountTracks() - 1;
}

// The player is borrowed only to measure the file's length, and is left closed on each way out
// once the file is found. The bar's track is created for the storyboard's list, so without a
// storyboard the result is -1.
int TSlideShow::AddTrack(const QString& FileName, TBassPlayer& BassPlayer) {
  if (!FileExists(FileName)) return -1;
  BassPlayer.Close();
  BassPlayer.SetFileName(FileName);
  int result = -1;
  if (TimeLine != nullptr && BassPlayer.Open() != 0) {
    auto track = std::make_unique<TMusicTrack>(&TimeLine->TrackList());
    track->FileName = FileName;
    track->Duration = BassPlayer.Length();
    track->CutBegin = 0;
    // A new track plays whole: it is cut from 0 to its full length.
    track->CutEnd = track->Duration;
    try {
      result = AddTrack(track);
    } catch (...) {
      BassPlayer.Close();
      throw;
    }
  }
  BassPlayer.Close();
  return result;
}

bool TSlideShow::InsertTrack(int Index, std::unique_ptr<TMusicTrack>& Track) {
  if (!Track || !FileExists(Track->FileName)) return false;
  // A negative index means the front, and one at or past the end appends. With 3 tracks, index 2
  // goes before the last and index 3 goes through AddTrack.
  Index = std::max(0, Index);
  if (Index >= CountTracks()) return AddTrack(Track) != -1;
  Tracks.insert(Tracks.begin() + Index, SoundFromTrack(*Track));
  if (TimeLine != nullptr) TimeLine->TrackList().InsertTrack(Index, std::move(Track));
  Modified = true;
  return true;
}

// Tracks and the bar's list are addressed by the same index, so both must lose the same entry.
bool TSlideShow::DeleteTrack(int Index) {
  if (Index < 0 || Index >= CountTracks()) return false;
  Tracks.erase(Tracks.begin() + Index);
  if (TimeLine != nullptr) TimeLine->TrackList().DelTrack(Index);
  Modified = true;
  return true;
}

bool TSlideShow::DuplicateTrack(int Index) {
  const TSoundObject* source = GetTrack(Index);
  if (source == nullptr) return false;
  auto copy = std::make_unique<TSoundObject>();
  copy->Params = source->Params;
  // The copy takes the place at Index and the original moves to Index + 1; the bar's twin below is
  // inserted at the same place to match.
  Tracks.insert(Tracks.begin() + Index, std::move(copy));
  if (TimeLine != nullptr)
    if (const TMusicTrack* bar = TimeLine->TrackList().GetTrack(Index)) {
      auto twin = std::make_unique<TMusicTrack>(&TimeLine->TrackList());
      twin->Assign(bar);
      TimeLine->TrackList().InsertTrack(Index, std::move(twin));
    }
  return true;
}

// NewIndex is the place in the finished list, since the track is removed before it is inserted:
// moving 0 to 2 in A, B, C gives B, C, A.
bool TSlideShow::MoveTrack(int OldIndex, int NewIndex) {
  if (OldIndex < 0 || OldIndex >= CountTracks() || NewIndex < 0 || NewIndex >= CountTracks()) return false;
  auto track = std::move(Tracks[size_t(OldIndex)]);
  Tracks.erase(Tracks.begin() + OldIndex);
  Tracks.insert(Tracks.begin() + NewIndex, std::move(track));
  if (TimeLine != nullptr) TimeLine->TrackList().MoveTrack(OldIndex, NewIndex);
  return true;
}

void TSlideShow::ClearMusic() {
  Tracks.clear();
  if (TimeLine != nullptr) TimeLine->TrackList().Clear();
  Modified = true;
}

// Sums the time and effect delays of the slides before ToSlide, which is itself left out: 2 counts
// slides 0 and 1. A negative value counts the whole show, and a value past the end is cut to it.
int TSlideShow::GetDurationShow(int ToSlide) const {
  const int n = ToSlide < 0 ? CountSlides() : std::min(ToSlide, CountSlides());
  int64_t total = 0;
  for (int i = 0; i < n; ++i)
    total += int64_t(SlideTimeDelay(*Slides[size_t(i)])) + SlideEffectDelay(*Slides[size_t(i)]);
  // The sum is kept in 64 bits and limited here, so a very long show gives the largest int instead
  // of wrapping.
  return int(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

void TSlideShow::SyncMusic() {
  // Without slides there is nothing to share the music among: the defaults stay.
  if (CountSlides() == 0) return;
  int32_t length = 0;
  for (const auto& track : Tracks)
    length = int32_t(uint32_t(length) + (uint32_t(track->Params.CutEnd) - uint32_t(track->Params.CutBegin)));
  // Each slide's share is split three to one between showing and transition: 40000 of music over 4
  // slides gives 10000 each, so 7500 and 2500. Both defaults must be set before the calls below
  // hand them to the frames.
  const double share = double(length) / CountSlides();
  DefaultInterval = Round(share * 0.75);
  DefaultEffectInterval = Round(share * 0.25);
  SetDefaultTimeOnAllSlides();
  SetDefaultEffectTimeOnAllSlides();
}

void TSlideShow::SetDefaultTimeOnAllSlides() {
  for (int i = 0; i < CountSlides(); ++i) {
    // The slide stores -1 instead of a time of its own, while its storyboard frame, if there is
    // one, gets the actual interval.
    Slides[size_t(i)]->TimeDelay = -1;
    if (TFrame* frame = FrameAt(i)) frame->SetDuration(DefaultInterval);
  }
}

void TSlideShow::SetDefaultEffectTimeOnAllSlides() {
  for (int i = 0; i < CountSlides(); ++i) {
    TSlide& slide = *Slides[size_t(i)];
    // A slide without a transition gets the fixed kNoTransitionDelay in both slide and frame, so
    // the default effect time does not apply to it.
    const bool none = slide.EffectIndex() == kNoTransition;
    slide.EffectDelay = none ? kNoTransitionDelay : -1;
    if (TFrame* frame = FrameAt(i)) frame->SetEffectDuration(none ? kNoTransitionDelay : DefaultEffectInterval);
  }
}
