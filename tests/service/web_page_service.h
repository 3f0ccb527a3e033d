// The service's web pages for the browser palette: a start page and a
// boot-up page (UTF-8 HTML), as the browser buttons and the start-up open
// them.
//
// Routes: GET /navi/start.html and GET /navi/bootup.html. The start page
// shows the query it was asked with (the user id and map centre the
// program fills in), escaped, and links to the boot-up page; asked with
// "moveon" in its query its script clicks that link once the page is
// loaded. The boot-up page has a link back. Every request is recorded by the service.
//
// Threading: the handlers run on the service's threads and touch nothing
// shared.
#pragma once

#include <string>

#include "tests/service/test_service.h"

namespace testservice {

class WebPageService {
 public:
  static constexpr char kStartPath[] = "/navi/start.html";
  static constexpr char kBootupPath[] = "/navi/bootup.html";
  // The start page's heading; the boot-up page's heading.
  static constexpr char kStartHeading[] = "PelmaroNavi start page";
  static constexpr char kBootupHeading[] = "PelmaroNavi boot-up page";

  // Installs the routes on service.
  explicit WebPageService(TestService& service);

  std::string StartUrl() const { return service_.BaseUrl() + kStartPath; }
  std::string BootupUrl() const { return service_.BaseUrl() + kBootupPath; }

 private:
  TestService& service_;
};

}  // namespace testservice
