/*
 * Keeps live routes in construction order; each adds and removes itself, and an event goes to the
 * last.
 */
#include "app/api/EndTrackRoute.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<TEndTrackRoute*>& Routes() {
  static std::vector<TEndTrackRoute*> routes;
  return routes;
}
}  // namespace

TEndTrackRoute::TEndTrackRoute(TEndTrackHandler Handler) : FHandler(std::move(Handler)) { Routes().push_back(this); }

TEndTrackRoute::~TEndTrackRoute() {
  auto& routes = Routes();
  // Removal is by address: from A, B, C, destroying B leaves C on top.
  routes.erase(std::remove(routes.begin(), routes.end(), this), routes.end());
}

bool RouteEndTrack(TBassPlayer* Sender) {
  auto& routes = Routes();
  if (routes.empty()) return false;
  // A copy: the handler may close its window and so unregister.
  const TEndTrackHandler handler = routes.back()->FHandler;
  // An empty handler still takes the event.
  if (handler) handler(Sender);
  return true;
}
