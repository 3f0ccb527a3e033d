// The service-area page of the route guide pop-up: the facility name table
// (built in, or read from ServiceCode.ini), the parts of a service area's
// text, and the page written from the HTML template.
//
// Every value put into the page is HTML-escaped first; only then do its
// line breaks become "<BR>". Texts are CP932. Thread-safe (no shared state).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/html_page.h"

// The facility names by index (code modulo 1000); "dummy" marks an unused
// index and is never shown.
class CServiceCodeTable {
 public:
  CServiceCodeTable();  // the built-in table of 40 names
  // Rebuilds the table from the file; false (table unchanged) when the file
  // cannot be read. Lines: "<code>,<name>"; empty lines and lines beginning
  // with "/" or ";" are skipped, and so are lines whose code is not a
  // non-negative decimal number.
  bool Load(const std::string& path);
  std::size_t Size() const { return names_.size(); }
  const std::string& Name(std::size_t index) const { return names_[index]; }
  // The names of the codes in order, joined with "、"; codes whose index is
  // 0, outside the table or "dummy" are left out.
  std::string Facilities(const std::vector<std::int32_t>& codes) const;

 private:
  std::vector<std::string> names_;
};

// The values of a service-area page.
struct SaPaValues {
  std::string title, features, recommendations, souvenirs, facilities;
};

// Splits a service-area text at ",": an item beginning with "1" gives the
// features, "2" the recommendations, "3" the souvenirs (each from the
// item's third character on; a later item of a kind replaces an earlier).
void SplitSaPaText(std::string_view text, SaPaValues& values);

// The page made from the template's text: placeholders replaced, table rows
// without a filled placeholder dropped, lines ending in CR LF. Empty when
// the template is empty.
std::string FillSaPaTemplate(std::string_view tpl, const SaPaValues& values);

// Reads the template, writes the page to `pagePath` (replacing it whole);
// false when the template is missing or empty or the page cannot be
// written (no page file is left then).
bool WriteSaPaPage(const std::string& templatePath, const std::string& pagePath, const SaPaValues& values);
