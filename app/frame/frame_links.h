// Everything the start-up, the main frame and the map view ask of the
// modules built elsewhere: one interface per module (links/), each with
// pure members only. CFrameLinks joins them; the program's composition
// root (CNaviLinks, navi_links.h) defines every member by reaching the
// module, so a link that nothing defines does not compile.
//
// The interfaces are virtual bases: one object can implement several of
// them beside CFrameLinks (the search palette's links implement the search
// interface, a test joins one double per interface), and a call through
// CFrameLinks reaches the one definition. GUI thread only.
#pragma once

#include "app/frame/links/browser_frame_links.h"
#include "app/frame/links/favourites_frame_links.h"
#include "app/frame/links/group_frame_links.h"
#include "app/frame/links/import_frame_links.h"
#include "app/frame/links/news_frame_links.h"
#include "app/frame/links/phone_frame_links.h"
#include "app/frame/links/program_frame_links.h"
#include "app/frame/links/regist_frame_links.h"
#include "app/frame/links/route_frame_links.h"
#include "app/frame/links/search_frame_links.h"
#include "app/frame/links/setting_frame_links.h"
#include "app/frame/links/tool_frame_links.h"
#include "app/frame/links/traffic_frame_links.h"
#include "app/frame/links/update_frame_links.h"

class CFrameLinks : public virtual CProgramFrameLinks,
                    public virtual CUpdateFrameLinks,
                    public virtual CSearchFrameLinks,
                    public virtual CRouteFrameLinks,
                    public virtual CFavouritesFrameLinks,
                    public virtual CRegistFrameLinks,
                    public virtual CImportFrameLinks,
                    public virtual CGroupFrameLinks,
                    public virtual CPhoneFrameLinks,
                    public virtual CToolFrameLinks,
                    public virtual CTrafficFrameLinks,
                    public virtual CSettingFrameLinks,
                    public virtual CNewsFrameLinks,
                    public virtual CBrowserFrameLinks {};
