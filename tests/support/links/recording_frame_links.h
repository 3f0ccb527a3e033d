// The frame's links joined from one recording double per interface. A test
// that drives a real module overrides that module's members in a class of
// its own (the override takes the place of the double's), or joins the
// module's own links in the double's place.
#pragma once

#include "app/frame/frame_links.h"
#include "tests/support/links/browser_links_double.h"
#include "tests/support/links/favourites_links_double.h"
#include "tests/support/links/group_links_double.h"
#include "tests/support/links/import_links_double.h"
#include "tests/support/links/news_links_double.h"
#include "tests/support/links/phone_links_double.h"
#include "tests/support/links/program_links_double.h"
#include "tests/support/links/regist_links_double.h"
#include "tests/support/links/route_links_double.h"
#include "tests/support/links/search_links_double.h"
#include "tests/support/links/setting_links_double.h"
#include "tests/support/links/tool_links_double.h"
#include "tests/support/links/traffic_links_double.h"
#include "tests/support/links/update_links_double.h"

namespace linkstest {

// The frame's links joined from parts, each of which implements one
// interface: a recording double, or a module's own links that implement
// their interface themselves (the search palette's).
template <class... Parts>
class JoinedFrameLinks : public CFrameLinks, public Parts... {};

// The recording doubles, with the search palette's part replaceable by the
// palette's own links; the print panel is open while its palette is shown.
template <class SearchPart = RecordingSearchLinks>
class RecordingFrameLinksWith
    : public JoinedFrameLinks<RecordingProgramLinks, RecordingUpdateLinks, SearchPart, RecordingRouteLinks,
                              RecordingFavouritesLinks, RecordingRegistLinks, RecordingImportLinks,
                              RecordingGroupLinks, RecordingPhoneLinks, RecordingToolLinks, RecordingTrafficLinks,
                              RecordingSettingLinks, RecordingNewsLinks, RecordingBrowserLinks> {
 public:
  void ShowPalette(int palette, bool show) override {
    RecordingProgramLinks::ShowPalette(palette, show);
    if (palette == kPrintPalette) this->printOpen = show;
  }

 private:
  static constexpr int kPrintPalette = 3;
};

using RecordingFrameLinks = RecordingFrameLinksWith<>;

}  // namespace linkstest
