/*
 * Builds two small HTML pages that link to each other and installs them as GET routes. The start
 * page repeats its query, so that text is escaped before it goes into the page; the other parts
 * are constants. The handlers capture nothing, so they do not depend on the lifetime of the object
 * that installed them.
 */
#include "tests/service/web_page_service.h"

namespace testservice {

namespace {

// Works character by character, so the ampersand of an added entity is not escaped again. Bytes of
// multi-byte UTF-8 characters match no case and pass unchanged.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c; break;
    }
  }
  return out;
}

// Inserts heading and body as they are, so a caller must escape request text first.
Reply Page(const std::string& heading, const std::string& body) {
  Reply r(200,
          "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + heading +
              "</title><style>body{font-family:sans-serif;background:#eef6ff;margin:8px}"
              "h1{font-size:16px;color:#0b4f9c}</style></head><body><h1>" +
              heading + "</h1>" + body + "</body></html>");
  r.contentType = "text/html; charset=utf-8";
  return r;
}

}  // namespace

WebPageService::WebPageService(TestService& service) : service_(service) {
  service.Route("GET", kStartPath, [](const RecordedRequest& request) {
    // "ようこそ" and the query the page was asked with; asked with "moveon"
    // its script clicks the boot-up link once the page is loaded.
    std::string body = "<p>\xE3\x82\x88\xE3\x81\x86\xE3\x81\x93\xE3\x81\x9D</p><p id=\"query\">" +
                       EscapeHtml(request.query) + "</p><p><a id=\"bootup\" href=\"" + kBootupPath +
                       "\">boot-up page</a></p>";
    if (request.query.find("moveon") != std::string::npos)
      body += "<script>window.addEventListener('load', function () { setTimeout(function () {"
              " document.getElementById('bootup').click(); }, 10); });</script>";
    return Page(kStartHeading, body);
  });
  // The link back carries no query, so following it does not start the moveon script again.
  service.Route("GET", kBootupPath, [](const RecordedRequest&) {
    return Page(kBootupHeading, std::string("<p><a id=\"start\" href=\"") + kStartPath + "\">start page</a></p>");
  });
}

}  // namespace testservice
