// The music plan of the player: the tracks laid end to end under the show, the entry and
// position to start at, and the hand-over from one track to the next.
#include <exception>

#include "audio/BassPlayer.h"
#include "foundation/Helpers.h"
#include "foundation/Texts.h"
#include "platform/ui/UiService.h"
#include "playback/PlayerSlideShow.h"
#include "show/SlideObjects.h"
#include "show/SlideShow.h"

namespace {

int64_t TrackLength(const TSoundObject& Track) { return Track.Params.CutEnd - Track.Params.CutBegin; }

}  // namespace

bool TPlayerSlideShow::CutAtShowEnd() const {
  const TSlideShow& show = TheShow();
  return show.AutoMode && (show.EventEndShow != eesReplay || FPreviewMode || show.BeginPlayMusic);
}

void TPlayerSlideShow::PlanMusic() {
  const TSlideShow& show = TheShow();
  IndexTrack = 0;
  TracksList.clear();
  TracksIndexs.clear();
  TracksTimes.clear();
  const int64_t duration = show.GetDurationShow(-1);
  if (show.CountTracks() > 0) {
    int64_t total = 0;
    do {
      for (int i = 0; i < show.CountTracks(); ++i) {
        TSoundObject* track = show.GetTrack(i);
        if (!track || TrackLength(*track) <= 0) continue;
        TracksList.push_back(track);
        TracksIndexs.push_back(i);
        total += TrackLength(*track);
      }
    } while (total > 0 && total <= duration && show.RepeatMusic);
  }
  int64_t start = 0;
  for (TSoundObject* track : TracksList) {
    TracksTimes.push_back(start);
    start += TrackLength(*track);
  }
}

void TPlayerSlideShow::SetUpTrack(int Entry) {
  const TSlideShow& show = TheShow();
  const TSoundParams& params = TracksList[size_t(Entry)]->Params;
  const int64_t duration = show.GetDurationShow(-1);
  BassPlayer->SetFaderIn(show.FaderIn);
  BassPlayer->SetFaderOut(show.FaderOut);
  BassPlayer->SetFileName(params.FileName);
  BassPlayer->SetMinPosition(params.CutBegin);
  BassPlayer->SetMaxPosition(params.CutEnd);
  const int64_t startsAt = TracksTimes[size_t(Entry)];
  if (TrackLength(*TracksList[size_t(Entry)]) + startsAt > duration && CutAtShowEnd())
    BassPlayer->SetMaxPosition(duration - startsAt + params.CutBegin);
}

void TPlayerSlideShow::PositionMusic() {
  if (TracksList.empty() || !BassPlayer) return;
  const TSlideShow& show = TheShow();
  int64_t t = 0;
  for (int i = 0; i < IndexSlide && i < int(ListSlides.size()); ++i)
    t += show.SlideTimeDelay(*ListSlides[size_t(i)]) + show.SlideEffectDelay(*ListSlides[size_t(i)]);
  int32_t position = -1;
  if (t <= 0) {
    IndexTrack = 0;
    position = int32_t(TracksList[0]->Params.CutBegin);
  } else {
    int64_t a = 0;
    for (int j = 0; j < int(TracksList.size()); ++j) {
      const int64_t length = TrackLength(*TracksList[size_t(j)]);
      if (a + length > t) {
        IndexTrack = j;
        position = int32_t(TracksList[size_t(j)]->Params.CutBegin + (t - a));
        break;
      }
      a += length;
    }
  }
  if (position < 0) return;
  try {
    if (t > 0) BassPlayer->SetVolume(100);
    SetUpTrack(IndexTrack);
    BassPlayer->Open();
    if (BassPlayer->Mode() == bsmOpen) BassPlayer->SetPosition(position);
  } catch (const std::exception&) {
    // The show plays without this track.
  }
}

void TPlayerSlideShow::OnEndTrack(TBassPlayer* Sender) {
  if (!BassPlayer) return;
  if (!BassPlayer->FileName().isEmpty()) {
    try {
      BassPlayer->Close();
    } catch (const std::exception&) {}
    BassPlayer->SetFileName(QString());
  }
  if (!Sender) return;
  const TSlideShow& show = TheShow();
  ++IndexTrack;
  if (IndexTrack >= int(TracksList.size())) {
    if ((show.RepeatMusic || show.BeginPlayMusic) && show.EventEndShow != eesConfirmUser && !TracksList.empty())
      IndexTrack = 0;
    else
      return;
  }
  // While the cut applies, an entry that starts at or after the show's end would end before it
  // starts: the music stays silent instead.
  if (CutAtShowEnd() && TracksTimes[size_t(IndexTrack)] >= show.GetDurationShow(-1)) return;
  try {
    SetUpTrack(IndexTrack);
    // A file the engine cannot open gives no stream rather than an error: report it all the same.
    if (BassPlayer->Open() == 0)
      throw EBassPlayerError(BassPlayer->FileName() + QStringLiteral(": ") + QString::number(BassPlayer->ErrorCode()));
    BassPlayer->SetPosition(TracksList[size_t(IndexTrack)]->Params.CutBegin);
    BassPlayer->Play();
  } catch (const std::exception& e) {
    ShowMessageBox(MSG_NOT_OPEN_MUSIC + QStringLiteral("\n(") + QString::fromUtf8(e.what()) + QStringLiteral(")"),
                   MB_ICONERROR);
  }
}
