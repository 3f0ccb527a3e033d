// One route search as its worker sees it: copies of the identity, the
// conditions and the report windows taken when it started, and the state
// that a stop changes under the request's lock.
#pragma once

#include <memory>

#include "app/service/route_request.h"
#include "platform/net/session.h"
#include "platform/sync/sync.h"
#include "platform/sync/thread.h"

struct CRouteRequestBase::Job {
  tagSROUTEREQINFO info;
  tagSROUTECOND cond{};
  HWND mainWindow = 0, mapView = 0, routePage = 0;
  bool cancelled = false;                       // under the request's lock
  std::shared_ptr<plat::net::Session> session;  // under the request's lock; set while downloading
  // Set by the worker as its last step, so a stopped worker can be joined
  // once it has ended without waiting for it.
  std::shared_ptr<plat::Event> done = std::make_shared<plat::Event>(true, false);
  plat::Thread thread;
};
