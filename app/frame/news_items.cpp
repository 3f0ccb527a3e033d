// The news list's records, filter and ticker text.
#include "app/frame/news_items.h"

#include <cstdio>
#include <cstring>

#include "app/common/html_page.h"

namespace {

// Turns announcement and news records into rows of one fixed-size layout and keeps those rows
// together with the ticker text. Announcements are copied over whole and appended. News items pass
// a read-time filter, have their body split into text and web address, and are inserted by their
// index, adding to the ticker as they go. Callers address a row by its position, so whatever
// displays the rows has to keep their order.
constexpr std::string_view kUrlOpen = "<URL>", kUrlClose = "</URL>";

// Cuts bytewise to N - 1 bytes, so a char[81] field takes at most 80, and then terminates. Bytes
// behind the terminator keep their old value.
template <std::size_t N>
void Copy(char (&field)[N], std::string_view text) {
  const std::size_t n = text.size() < N - 1 ? text.size() : N - 1;
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// The length is bounded by N, so a field filled to its last byte without a terminator yields N
// bytes and no read past it. The view points into the record and must not outlive it.
template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}


}  // namespace

// Example: "ab<URL>u</URL>cd" has open 2, from 7 and close 8, which gives kept "abcd" and url "u".
// Only the first element is taken out; a second one stays in the kept text.
void SplitNewsBody(std::string_view body, std::string* kept, std::string* url) {
  const std::size_t open = body.find(kUrlOpen);
  if (open == std::string_view::npos) {
    *kept = std::string(body);
    url->clear();
    return;
  }
  const std::size_t from = open + kUrlOpen.size();
  // Searching from behind the opening tag ignores a closing tag that stands before it.
  const std::size_t close = body.find(kUrlClose, from);
  *kept = std::string(body.substr(0, open));
  if (close == std::string_view::npos) {
    *url = std::string(body.substr(from));
    return;
  }
  *url = std::string(body.substr(from, close - from));
  *kept += body.substr(close + kUrlClose.size());
}

bool IsNewsWebAddress(std::string_view url) {
  return IsWebAddress(url);
}

std::string NewsContentHtml(std::string_view text) {
  // The escaped characters lie below 0x40, so they never occur as the second
  // byte of a double-byte character and the text can be scanned bytewise.
  std::string html = "<html><body><div style=\"white-space: pre-wrap\">";
  for (const char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c; break;
    }
  }
  return html + "</div></body></html>";
}

tagSNEWSITEM NewsItemFromAnnounce(const tagSANNOUNCE& announce) {
  tagSNEWSITEM item{};
  // The header's static_assert checks only that the sizes are equal. The fields must line up too,
  // so a layout change in one record has to be made in the other.
  std::memcpy(&item, &announce, sizeof item);
  // The announcement's body runs over the body and URL fields: both end in
  // their fields, and the time, title and link too.
  item.time[sizeof item.time - 1] = '\0';
  item.title[sizeof item.title - 1] = '\0';
  item.body[sizeof item.body - 1] = '\0';
  item.url[sizeof item.url - 1] = '\0';
  item.link[sizeof item.link - 1] = '\0';
  item.extra[sizeof item.extra - 1] = '\0';
  return item;
}

tagSNEWSITEM NewsItemFromNews(const tagSNEWSDATA& news) {
  // Zeroed at the start, so extra stays empty; the list window tells a news item from an
  // announcement by that.
  tagSNEWSITEM item{};
  Copy(item.time, Field(news.date));
  item.value = news.value;
  Copy(item.title, Field(news.title));
  std::string body, url;
  SplitNewsBody(Field(news.body), &body, &url);
  Copy(item.body, body);
  Copy(item.url, url);
  Copy(item.link, Field(news.link));
  return item;
}

std::string NewsRowText(const tagSNEWSITEM& item) {
  // Parts that sscanf can't read stay 0, so an empty time shows as "(0/0/0)". A month "03" is
  // printed as 3.
  int y = 0, m = 0, d = 0;
  std::sscanf(item.time, "%d-%d-%d", &y, &m, &d);
  // Three ints of up to 11 characters, six fixed characters and the terminator need 40 bytes at
  // most.
  char date[48];
  std::snprintf(date, sizeof date, "  (%d/%d/%d)", y, m, d);
  return std::string(Field(item.title)) + date;
}

std::string NewsTickerEntry(const tagSNEWSITEM& item) {
  return "[" + std::string(Field(item.title)) + "] " + std::string(Field(item.body)) + " ";
}

// The comparison is strict: an item whose time equals the read time counts as read.
bool IsNewsUnread(std::string_view time, std::string_view readTime) { return readTime.empty() || time > readTime; }

void CNewsItems::AddAnnouncements(const std::vector<tagSANNOUNCE>& items) {
  for (const tagSANNOUNCE& a : items) rows_.push_back(NewsItemFromAnnounce(a));
}

void CNewsItems::AddNews(const std::vector<tagSNEWSDATA>& items, std::string_view readTime, bool showRead) {
  ticker_.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!showRead && !IsNewsUnread(Field(items[i].date), readTime)) continue;
    const tagSNEWSITEM item = NewsItemFromNews(items[i]);
    // Row i, its index among all items; past the end it is appended.
    const std::size_t at = i < rows_.size() ? i : rows_.size();
    // With rows A0 and A1 present and two news items passing, the result is N0, N1, A0, A1. A
    // filtered item still uses up its index: if only the second passes, the result is A0, N1, A1.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(at), item);
    ticker_ += NewsTickerEntry(item);
  }
}

void CNewsItems::Clear() {
  rows_.clear();
  ticker_.clear();
}

std::string CNewsItems::WebAddress(std::size_t index) const {
  if (index >= rows_.size()) return {};
  const std::string_view url = Field(rows_[index].url);
  // One empty result covers a bad index, a row without an address and an address of another
  // scheme, so callers need a single test.
  return IsNewsWebAddress(url) ? std::string(url) : std::string();
}
