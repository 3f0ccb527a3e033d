// The program's links between the main frame and its modules: the search
// palette's part (CSearchLinks), and the members of each further module,
// which forward to that module's own object. One object for the program's
// run, created before the main frame. GUI thread only.
#pragma once

#include "app/search/search_links.h"

class CNaviLinks final : public CSearchLinks {
 public:
  CNaviLinks() = default;
  CNaviLinks(const CNaviLinks&) = delete;
  CNaviLinks& operator=(const CNaviLinks&) = delete;
};
