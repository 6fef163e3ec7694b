#pragma once
// Where the audio player's end of a track goes. A window that plays music while it is open over
// the main window (the settings dialog and the template wizard repaint their music lists, the
// show window continues its own player's music) registers a handler for as long as it is open;
// the latest registration still alive is the window on top and takes the event. With none
// registered the main window's preview player continues its music plan. Modal windows open and
// close in stack order, so this does not depend on which window the system calls active.

#include <functional>

class TBassPlayer;

using TEndTrackHandler = std::function<void(TBassPlayer* Sender)>;

// Registers Handler for the lifetime of the object.
class TEndTrackRoute {
 public:
  explicit TEndTrackRoute(TEndTrackHandler Handler);
  ~TEndTrackRoute();
  TEndTrackRoute(const TEndTrackRoute&) = delete;
  TEndTrackRoute& operator=(const TEndTrackRoute&) = delete;

 private:
  friend bool RouteEndTrack(TBassPlayer* Sender);
  TEndTrackHandler FHandler;
};

// Hands the event to the topmost registered handler; false when none is registered.
bool RouteEndTrack(TBassPlayer* Sender);
