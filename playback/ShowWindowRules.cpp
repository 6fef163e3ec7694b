/*
 * Works out a show window's size, picture area, cursor hiding and click actions as plain values,
 * and draws nothing itself. Settings copied from the show go into the geometry, which centres the
 * picture inside the margins. The cursor rules carry the last position and two flags from one
 * mouse move or timer tick to the next. Key and bar clicks become an action or a call to the
 * player.
 */
#include "playback/ShowWindowRules.h"

#include <algorithm>

#include "foundation/Helpers.h"
#include "playback/PlayerSlideShow.h"
#include "show/ShowTypes.h"
#include "show/SlideShow.h"

TShowWindowSettings ShowWindowSettingsOf(const TSlideShow& Show) {
  TShowWindowSettings S;
  S.WindowTitle = Show.WindowTitle;
  S.FullScreen = Show.FullScreen;
  S.WindowWidth = Show.WindowWidth;
  S.WindowHeight = Show.WindowHeight;
  S.ScreenProportion = int(Show.ScreenProportion);
  S.BorderWidth = Show.BorderWidth;
  S.BorderHeight = Show.BorderHeight;
  S.CursorMode = Show.CursorMode;
  S.ShowPlayer = Show.ShowPlayer;
  return S;
}

TShowWindowGeometry ShowWindowGeometry(const TShowWindowSettings& S, TSize Screen, TSize PlayerBar, TSize Loading) {
  TShowWindowGeometry G;
  G.Frameless = S.FullScreen;
  G.Client = S.FullScreen ? Screen : TSize{S.WindowWidth, S.WindowHeight};
  // Negative sizes become 0 first, as std::clamp below needs an upper bound that is not under its
  // lower bound of 0.
  G.Client.cx = std::max(0, G.Client.cx);
  G.Client.cy = std::max(0, G.Client.cy);
  // Margins wider than the window leave an empty picture in its middle, never an inverted one.
  const int mx = std::clamp(S.BorderWidth, 0, G.Client.cx / 2);
  const int my = std::clamp(S.BorderHeight, 0, G.Client.cy / 2);
  const TRect box(mx, my, G.Client.cx - mx, G.Client.cy - my);
  // An 800 wide client with a border of 500 gets mx = 400, so the box runs from 400 to 400 and the
  // picture has no area.
  if (box.IsEmpty()) {
    G.Picture = TRect(box.Left, box.Top, box.Left, box.Top);
  } else {
    const TPoint canvas = GetCanvasSize(S.ScreenProportion);
    G.Picture = FitRectAligned(box, canvas.X, canvas.Y, kAlignCenter, kAlignCenter);
  }
  G.CursorInterval = S.CursorMode > 0 ? S.CursorMode : kCursorTimerDefaultMs;
  G.PlayerBar = TPoint{(G.Client.cx - PlayerBar.cx) / 2, G.Client.cy - PlayerBar.cy - kPlayerBarBottomGap};
  G.Loading = TPoint{(G.Client.cx - Loading.cx) / 2, (G.Client.cy - Loading.cy) / 2};
  return G;
}

TShowCursorRules::TShowCursorRules(int CursorMode, TPoint Position) : FMode(CursorMode), FOldPos(Position) {}

int TShowCursorRules::Interval() const { return FMode > 0 ? FMode : kCursorTimerDefaultMs; }

bool TShowCursorRules::MouseMoved(TPoint Position) {
  // An event that repeats the old position does not count as movement, so it neither shows the
  // cursor nor restarts the wait.
  const bool restart = FMode > 0 && Position != FOldPos;
  FOldPos = Position;
  if (!restart) return false;
  FHidden = false;
  FTimerActive = true;
  return true;
}

void TShowCursorRules::TimerTick() {
  FTimerActive = false;
  // A negative mode keeps the cursor visible. Mode 0 hides it here, and MouseMoved does not undo
  // that, as it asks for a mode above 0.
  if (FMode >= 0) FHidden = true;
}

TShowKeyAction ShowKeyReleased(int Key, bool AutoRepeat) {
  if (AutoRepeat) return TShowKeyAction::None;
  return Key == Qt::Key_Escape ? TShowKeyAction::Close : TShowKeyAction::Click;
}

void ShowBarClick(TPlayerSlideShow& Player, TShowBarButton Button, int CountSlides) {
  switch (Button) {
    case TShowBarButton::Play:
      Player.Start(false, -1, true);
      break;
    case TShowBarButton::Pause:
      if (Player.IsPlaying() && Player.IsPreviewMode() && !Player.IsModeSlide())
        Player.Start(false, Player.CurrentSlideIndex(), false);
      else
        Player.Pause();
      break;
    case TShowBarButton::Begin:
    case TShowBarButton::Stop:
      Player.Start(false, 0, false);
      break;
    case TShowBarButton::End:
      // A show without slides gives index 0 here instead of -1, the value Play passes.
      Player.Start(false, std::max(0, CountSlides - 1), false);
      break;
  }
}
