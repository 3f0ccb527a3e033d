// The main frame's update check and package update: what CNaviLinks (and
// the tests' links) forward to. GUI thread only.
#pragma once

#include <string>

#include "app/frame/frame_links.h"

// Runs the update check dialog modally over the frame's settings and
// endpoint table and tells its outcome.
UpdateCheckOutcome RunUpdateCheckDialog(CMainFrame& frame, const UpdateCheckRequest& request);
// The silent package update of the packages the endpoint table marks.
PackageRenewal RunPackageUpdateSilently(CMainFrame& frame);
// Opens a verified installer with the desktop's opener.
bool OpenVerifiedInstaller(const std::string& path);
