/*
 * Builds HTML text from templates and escaped values. FillHtmlTemplate drives the work: it cuts
 * the template with NonEmptyLines, passes placeholder lines to the caller's function and holds
 * back table rows until it knows whether to write them. It inserts what that function leaves in
 * the line without escaping, so values have to go through HtmlEscape or HtmlText beforehand.
 */
#include "app/common/html_page.h"

#include <vector>

#include "platform/text/text.h"

namespace {

// True for a byte that can end a double-byte CP932 character.
constexpr bool IsTrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

bool ContainsText(std::string_view line, std::string_view what) { return line.find(what) != std::string_view::npos; }

// Only text is lowered, so prefix must be given in lower case to match.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string_view> NonEmptyLines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The position past the end counts as a break, so a last line without one is still taken. The
    // views point into text, which must outlive them.
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      if (i > start) out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A lead byte followed by a byte that cannot end a character (such as
    // "<") is a byte of its own: what follows it is escaped.
    const bool pair = plat::text::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
                      IsTrailByte(static_cast<unsigned char>(text[i + 1]));
    // The escaped characters all lie below 0x40 and so cannot be trail bytes; copying a pair whole
    // loses no escape.
    const std::size_t n = pair ? 2 : 1;
    if (n == 1) {
      switch (text[i]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += text[i];
      }
    } else {
      out.append(text.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string HtmlText(std::string_view value) {
  // Escaping has to come first, or the "<BR>" tags added below would be escaped themselves.
  const std::string escaped = HtmlEscape(value);
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\r') {
      if (i + 1 < escaped.size() && escaped[i + 1] == '\n') ++i;
      out += "<BR>";
    } else if (escaped[i] == '\n') {
      out += "<BR>";
    } else {
      out += escaped[i];
    }
  }
  return out;
}

bool IsWebAddress(std::string_view address) {
  return StartsWithIgnoringCase(address, "http://") || StartsWithIgnoringCase(address, "https://");
}

std::string WithWebScheme(std::string_view address) {
  if (address.empty() || address.find("://") != std::string_view::npos) return std::string(address);
  return "http://" + std::string(address);
}

void ReplaceAll(std::string& line, std::string_view from, std::string_view to) {
  // An empty search text matches at every position, so the loop below would not end.
  if (from.empty()) return;
  for (std::size_t at = line.find(from); at != std::string::npos; at = line.find(from, at + to.size()))
    line.replace(at, from.size(), to);
}

std::string FillHtmlTemplate(std::string_view tpl, const std::function<bool(std::string& line)>& fill,
                             NestedRow nested) {
  std::string out;
  std::vector<std::string> row;  // the held lines of an open table row
  bool inRow = false, rowFilled = false;
  // Lines go to the held row while one is open, otherwise straight to the output.
  const auto emit = [&](std::string line) {
    if (inRow) {
      row.push_back(std::move(line));
    } else {
      out += line;
      out += "\r\n";
    }
  };
  for (std::string_view view : NonEmptyLines(tpl)) {
    std::string line(view);
    // Tested before the row tags, so a line holding both "$$" and "<tr>" goes to fill and opens no
    // row.
    if (ContainsText(line, "$$")) {
      const bool filled = fill(line);
      // The answer matters only inside a row; outside one, the line is written whether or not it
      // was filled.
      if (inRow && filled) rowFilled = true;
      emit(std::move(line));
    } else if (ContainsText(line, "<tr>")) {
      // With Keep the held lines stay, but rowFilled is reset below: a fill before the inner
      // "<tr>" no longer saves the row.
      if (!inRow || nested == NestedRow::Restart) row.clear();
      inRow = true;
      rowFilled = false;
      row.push_back(std::move(line));
    } else if (ContainsText(line, "</tr>")) {
      if (!inRow) continue;  // a row end outside a row is dropped
      row.push_back(std::move(line));
      inRow = false;
      if (rowFilled) {
        for (const std::string& held : row) {
          out += held;
          out += "\r\n";
        }
      }
      row.clear();
    } else {
      emit(std::move(line));
    }
  }
  return out;  // the lines of a row never closed are dropped
}
