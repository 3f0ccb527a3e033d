// The rows of the news list window: announcements and news items in one
// record layout, the body's "<URL>" element, the read-time filter and the
// ticker text.
//
// Plain data and functions; no window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/service/group_records.h"

// One row's record (the announcement's layout).
struct tagSNEWSITEM {
  char time[20];  // "%d-%d-%d-%d-%d-%d"
  int value;
  char title[401];
  char body[2001];  // without the URL element
  char url[2001];   // the item's web page; empty: none
  char link[81];
  char extra[20];   // empty for news items; a read time is kept only for those
};
static_assert(sizeof(tagSNEWSITEM) == sizeof(tagSANNOUNCE));

// Splits a news body at its "<URL>...</URL>" element: the text before the
// element followed by the text after it, and the element's content. A body
// without "<URL>" is kept whole with no URL; an element without its closing
// tag keeps the text before it and takes the rest as the URL.
void SplitNewsBody(std::string_view body, std::string* kept, std::string* url);

// Only http and https addresses are opened from the news list.
bool IsNewsWebAddress(std::string_view url);

// A page that shows a text as it is: every markup character escaped, the
// line breaks and blanks kept (CP932 in, CP932 out).
std::string NewsContentHtml(std::string_view text);

// The row records of an announcement (taken over whole) and of a news item
// (its body split); every text stays terminated in its field.
tagSNEWSITEM NewsItemFromAnnounce(const tagSANNOUNCE& announce);
tagSNEWSITEM NewsItemFromNews(const tagSNEWSDATA& news);

// Column 1 of a row: "title  (year/month/day)".
std::string NewsRowText(const tagSNEWSITEM& item);
// A news item's ticker entry: "[title] body ".
std::string NewsTickerEntry(const tagSNEWSITEM& item);
// Whether a news item is listed: always without a read time, else when its
// time text is later (byte order) than the read time.
bool IsNewsUnread(std::string_view time, std::string_view readTime);

// The news list's rows and its ticker text.
class CNewsItems {
 public:
  // Appends the announcements after the existing rows.
  void AddAnnouncements(const std::vector<tagSANNOUNCE>& items);
  // Inserts the news items that pass the read-time filter (none when
  // showRead is set) and makes the ticker text from them.
  void AddNews(const std::vector<tagSNEWSDATA>& items, std::string_view readTime, bool showRead);
  void Clear();

  const std::vector<tagSNEWSITEM>& Rows() const { return rows_; }
  const std::string& Ticker() const { return ticker_; }
  // The web page of row `index` when it may be opened, else empty.
  std::string WebAddress(std::size_t index) const;

 private:
  std::vector<tagSNEWSITEM> rows_;
  std::string ticker_;
};
