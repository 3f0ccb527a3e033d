/*
 * Makes a point's HTML detail page and keeps no state between calls. MakeDetailHtml asks
 * DetailTemplatePath for the template that fits the page kind and genre codes, reads it, has
 * FillDetailTemplate put the texts in place of the $$ placeholders, and writes the result. The
 * values are escaped while they are gathered, before any of them is put into a line. When a step
 * fails, the output file is removed and the caller gets false.
 */
#include "app/favorites/dialogs/detail_page.h"

#include <utility>

#include "app/common/html_page.h"
#include "platform/fs/fs.h"

namespace {

// A code that may stand in a file name: letters and digits only.
bool PlainCode(std::string_view code) {
  // An empty code is refused too, and so are dots, slashes and underscores, so a code cannot lead
  // out of the Templates folder or blur the "_" between genre and sub-genre.
  if (code.empty()) return false;
  for (char c : code) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!ok) return false;
  }
  return true;
}

std::string TemplateFile(std::string_view name) { return plat::fs::ProgramFile("Templates\\" + std::string(name)); }

// A picture path as the address of a local file: the native name with
// every byte but unreserved ones and "/" percent-encoded.
std::string PictureAddress(std::string_view picture) {
  static const char kHex[] = "0123456789ABCDEF";
  const std::string native = plat::fs::ToNative(picture);
  std::string out = native.starts_with('/') ? "file://" : "";
  for (unsigned char c : native) {
    const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string DefaultDetailPagePath() { return plat::fs::RootFolder(plat::fs::Root::Temp) + "VORNDETAIL.HTML"; }

std::string DetailTemplatePath(int kind, std::string_view genre, std::string_view subGenre) {
  if (kind == kPointListDetailPage) return TemplateFile("Pointlist_Template.html");
  if (kind != kFavouriteDetailPage) return TemplateFile("Import_Template.html");
  if (PlainCode(genre)) {
    if (PlainCode(subGenre)) {
      const std::string exact = TemplateFile(std::string(genre) + "_" + std::string(subGenre) + ".html");
      if (plat::fs::IsFile(exact)) return exact;
    }
    const std::string ofGenre = TemplateFile(std::string(genre) + "_00.html");
    if (plat::fs::IsFile(ofGenre)) return ofGenre;
  }
  // This fallback is not looked for here; MakeDetailHtml finds out whether it exists when it reads
  // the file.
  return TemplateFile("Template.html");
}

std::string FillDetailTemplate(std::string_view tpl, int kind, std::string_view genre, std::string_view subGenre,
                               const DetailPageTexts& texts, std::string_view picture) {
  // Only the import page shows picture and genre; for the other kinds these values are empty, so
  // their placeholders are not replaced.
  const bool imported = kind == kImportDetailPage;
  std::string image;
  if (imported && !picture.empty()) {
    image = "<img src=\"" + HtmlEscape(PictureAddress(picture)) + "\" alt=\"" + HtmlEscape(picture) + "\" />";
  }
  const std::string url = IsWebAddress(texts.url) ? HtmlEscape(texts.url) : std::string();
  // Placeholders with their page texts; an empty one stays as written.
  const std::pair<std::string_view, std::string> parts[] = {
      {"$$PICTURE$$", image},
      {"$$GENRE$$", imported ? HtmlEscape(genre) : std::string()},
      {"$$SUBGENRE$$", imported ? HtmlEscape(subGenre) : std::string()},
      {"$$COMMENT$$", HtmlText(texts.comment)},
      {"$$POSTAL$$", HtmlEscape(texts.postal)},
      {"$$ADDR$$", HtmlEscape(texts.address)},
      {"$$TEL$$", HtmlEscape(texts.tel)},
      {"$$URL$$", url},
      {"$$HOURS$$", HtmlEscape(texts.hours)},
      {"$$HOLIDAY$$", HtmlEscape(texts.holiday)},
      {"$$PARKING$$", HtmlEscape(texts.parking)},
      {"$$SEAT$$", HtmlEscape(texts.seats)},
      {"$$BUDGET$$", HtmlEscape(texts.budget)},
      {"$$ACCESS$$", HtmlEscape(texts.access)},
      {"$$CUSTOMER$$", HtmlEscape(texts.customer)},
  };
  const std::string title = texts.title ? HtmlEscape(*texts.title) : std::string();
  // One pass over the line, so that a placeholder's name inside a value
  // put in before is never taken for a placeholder.
  const auto fill = [&](std::string& line) {
    // Tells FillHtmlTemplate whether a placeholder of this line was replaced.
    bool filled = false;
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
      const std::string_view rest = std::string_view(line).substr(i);
      const std::string* value = nullptr;
      std::size_t length = 0;
      // The title is tested for being set, not for being non-empty, so it stands apart from the
      // table, whose empty texts never match. 9 is the length of the placeholder's name.
      if (texts.title && rest.starts_with("$$TITLE$$")) {
        value = &title;
        length = 9;
      }
      for (const auto& [name, text] : parts) {
        if (value == nullptr && !text.empty() && rest.starts_with(name)) {
          value = &text;
          length = name.size();
        }
      }
      if (value == nullptr) {
        out += line[i++];
        continue;
      }
      out += *value;
      i += length;
      filled = true;
    }
    line = std::move(out);
    return filled;
  };
  return FillHtmlTemplate(tpl, fill, NestedRow::Restart);
}

bool MakeDetailHtml(std::string_view genre, std::string_view subGenre, std::string& output,
                    const DetailPageTexts& texts, int kind, std::string_view picture) {
  if (output.empty()) output = DefaultDetailPagePath();
  std::string tpl;
  if (!plat::fs::ReadFile(DetailTemplatePath(kind, genre, subGenre), tpl) || tpl.empty()) {
    plat::fs::RemoveFile(output);  // no page of an earlier point stays to be shown
    return false;
  }
  const std::string page = FillDetailTemplate(tpl, kind, genre, subGenre, texts, picture);
  if (plat::fs::WriteFileAtomic(output, page, 0600)) return true;
  // After a failed write the file could still hold an earlier point's page.
  plat::fs::RemoveFile(output);
  return false;
}
