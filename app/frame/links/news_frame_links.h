// The news list and the news content window as the main frame reaches
// them. GUI thread only.
#pragma once

#include <string>

class CMainFrame;

class CNewsFrameLinks {
 public:
  virtual ~CNewsFrameLinks() = default;
  // The news list: created at start-up, fetching when online; hidden (going
  // offline), closed (its command), emptied (a re-login).
  virtual void CreateNewsList(CMainFrame&, bool online) = 0;
  virtual void HideNewsList() = 0;
  virtual void CloseNews() = 0;
  virtual void ClearNewsList() = 0;
  // Runs the news content dialog modally with a title, a text and one OK
  // button.
  virtual void ShowNewsContent(CMainFrame&, const std::string& title, const std::string& text) = 0;
};
