// A recording double of the news list and news content (CNewsFrameLinks).
#pragma once

#include <string>
#include <vector>

#include "app/frame/links/news_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingNewsLinks : public virtual CNewsFrameLinks, public virtual CallLog {
 public:
  std::vector<std::string> newsContents;  // "title|text"

  void CreateNewsList(CMainFrame&, bool online) override { Call(online ? "news-online" : "news-offline"); }
  void HideNewsList() override {}
  void CloseNews() override {}
  void ClearNewsList() override {}
  void ShowNewsContent(CMainFrame&, const std::string& title, const std::string& text) override {
    newsContents.push_back(title + "|" + text);
  }
};

}  // namespace linkstest
