// Finding the mail and web addresses in a CP932 text, for the link rich
// edit. A pure function of the text, so it can be checked on its own.
//
// A mail address is a whole run of single-byte characters (spaces and line
// breaks included) between two double-byte characters, or the text's ends,
// that holds an '@'.
//
// A web address starts at "http://" or "https://" and runs to the next
// double-byte character, the next white space (space, tab, CR, LF) or the
// end of the text. A second start in the same address drops the first one
// unrecorded.
//
// Positions are byte offsets into the text, the end exclusive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct LinkRange {
  int start = 0;
  int end = 0;
  bool operator==(const LinkRange&) const = default;
};

struct LinkScanResult {
  std::vector<LinkRange> mail;
  std::vector<LinkRange> web;
};

LinkScanResult ScanLinks(std::string_view text);

// The address a click on a link opens: a web link's text as it is, a mail
// link's text without white space at its ends after "mailto:", with every
// byte but letters, digits and "@.-_+~" percent-encoded (so the text cannot
// add header fields to the mail).
std::string LinkAddress(std::string_view linkText, bool web);
