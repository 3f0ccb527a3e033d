// Pages the program writes itself from HTML templates (detail pages, the
// route guide's service-area page): values escaped for HTML, and the
// template's table rows kept only when one of their placeholders was
// filled.
//
// Texts are CP932. Thread-safe (no shared state).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text for an HTML page: &, <, >, " and ' escaped (a double-byte character
// is never split, so its trail byte is never taken for one of them).
std::string HtmlEscape(std::string_view text);

// A value as page text: escaped first, then each line break (CR LF, CR or
// LF) a "<BR>".
std::string HtmlText(std::string_view value);

// True for an address that the program may put into a page as a link: one
// beginning with "http://" or "https://" (any case).
bool IsWebAddress(std::string_view address);
// A configured web address as it is opened: one written without a scheme
// (as the install's ini files write them) is an http address.
std::string WithWebScheme(std::string_view address);

// The lines of a text split at CR and LF; empty lines disappear.
std::vector<std::string_view> NonEmptyLines(std::string_view text);

// Every `from` in `line` replaced by `to` (the replacement is not searched).
void ReplaceAll(std::string& line, std::string_view from, std::string_view to);

// How a "<tr>" line inside a row that is still open is taken.
enum class NestedRow {
  Keep,     // the row goes on with the lines held so far
  Restart,  // the lines held so far are dropped; the row starts again here
};

// Fills a template line by line. The template is cut into lines at CR and
// LF (empty lines vanish). A line holding "$$" is handed to `fill`, which
// replaces its placeholders and answers whether it replaced any. Otherwise
// a "<tr>" line opens a row, and a "</tr>" line closes it: the row's lines
// are written only when a line after its "<tr>" was filled, else dropped.
// A "</tr>" outside a row, and the lines of a row never closed, are
// dropped. Every written line ends in CR LF.
std::string FillHtmlTemplate(std::string_view tpl, const std::function<bool(std::string& line)>& fill,
                             NestedRow nested);
