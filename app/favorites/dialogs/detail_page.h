// The detail page of a favourite, of an imported point or of a point of a
// point list: a small HTML page made from a template of the program's
// "Templates" folder, its placeholders filled with the point's texts.
//
// Every value is HTML-escaped before it goes into the page (the comment's
// line breaks become "<BR>" after the escaping). A URL that is not an http
// or https address counts as no URL, so no other kind of link reaches the
// page. Genre codes name a template file only when they are letters and
// digits. The page is written whole (temporary file and rename, mode 0600),
// by default as "VORNDETAIL.HTML" in the private per-user temporary folder.
//
// Thread-safe (no shared state).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The kinds of page: the template each one uses, and what the genre texts mean.
inline constexpr int kImportDetailPage = 0;     // genre and sub-genre texts shown
inline constexpr int kFavouriteDetailPage = 1;  // genre and sub-genre codes choose the template
inline constexpr int kPointListDetailPage = 2;

// The texts of a page. A title left unset keeps its placeholder; an empty
// title replaces it by nothing. Every other empty text keeps its placeholder.
struct DetailPageTexts {
  std::optional<std::string> title;
  std::string postal, address, tel, url, hours, holiday, parking, seats, budget, access, comment, customer;
};

// The template file of a page (a path of the program folder, whether or not
// the file is there). Kind 1 takes "<genre>_<sub-genre>.html" when that
// exists, else "<genre>_00.html", else "Template.html".
std::string DetailTemplatePath(int kind, std::string_view genre, std::string_view subGenre);

// The page made from the template's text (lines ending in CR LF). `picture`
// (kind 0 only; empty: none) is the path of a photograph shown in the page.
std::string FillDetailTemplate(std::string_view tpl, int kind, std::string_view genre, std::string_view subGenre,
                               const DetailPageTexts& texts, std::string_view picture);

// Writes the page. `output` names the page file; an empty one becomes the
// default page path, written back. False (and no page file left) when the
// template is missing or empty or the page cannot be written.
bool MakeDetailHtml(std::string_view genre, std::string_view subGenre, std::string& output,
                    const DetailPageTexts& texts, int kind, std::string_view picture = {});

// The default page path.
std::string DefaultDetailPagePath();
