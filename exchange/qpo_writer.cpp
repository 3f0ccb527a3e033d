/*
 * Builds a point package in memory and writes it out in one go. WriteQpoFile makes a page for each
 * point with BuildQpoPage, picks an icon, collects both as items, adds order.ini and passes the
 * list to BuildTarcArchive. BuildQpoPage puts the visible body, filled from the template or empty,
 * before the comment blocks that QpoReader parses, so marker lines, key names and CR LF endings
 * must match that reader. The point's index, as eight hex digits, ties together its folder, its
 * action_id and its line in order.ini.
 */
#include "exchange/qpo_writer.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "exchange/import_helpers.h"
#include "exchange/output_file.h"
#include "exchange/qpo_archive.h"
#include "exchange/qpo_reader.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ULL;
constexpr std::uint64_t kMaxArchiveSize = 0xFFFFFFFFULL;  // positions are 32-bit

// A whole file; false for a missing or empty file.
bool ReadWholeFile(std::string_view path, std::string* data) {
  return !path.empty() && plat::fs::IsFile(path) && plat::fs::ReadFile(path, *data) && !data->empty();
}

// One degree is 3600000 milliseconds of arc: 128400000 gives 35.666667. Six decimals are steps of
// 3.6 milliseconds, so a coordinate read back can differ slightly.
std::string Degrees(std::int32_t milliseconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", milliseconds / 1000.0 / 3600.0);
  return buf;
}

// A text for one line of a comment block: escaped, line breaks removed.
std::string BlockText(std::string_view text) {
  // A CR LF pair is dropped with nothing in its place: "a\r\nb" becomes "ab". The reader's
  // FindValue stops at the first CR LF, so a pair left in would cut the value there.
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return EscapeHtml(out);
}

// The CR LF is part of the format: the reader's block markers include it, and FindValue accepts a
// value only with a CR LF after it.
void Line(std::string& out, std::string_view a, std::string_view b = {}) {
  out += a;
  out += b;
  out += "\r\n";
}

// The keys of a template and the point's values for them (escaped).
struct TemplateKey {
  std::string_view key;
  std::string value;
  bool always;  // replaced also when the value is empty
};

// Escaping comes first and "<BR>" is put in afterwards; the other way round the tag itself would
// be escaped and shown as text. The title is the one key marked always, so a table row holding it
// is kept even for a point without a name.
std::vector<TemplateKey> TemplateKeys(const tagSREGPOINTDATA& p) {
  std::string comment;
  for (char c : EscapeHtml(FieldText(p.comment))) {
    if (c == '\n')
      comment += "<BR>";
    else
      comment += c;
  }
  return {{"$$TITLE$$", EscapeHtml(NamePart(FieldText(p.name))), true},
          {"$$COMMENT$$", comment, false},
          {"$$POSTAL$$", EscapeHtml(FieldText(p.postalCode)), false},
          {"$$ADDR$$", EscapeHtml(FieldText(p.address)), false},
          {"$$TEL$$", EscapeHtml(FieldText(p.phone)), false},
          {"$$URL$$", EscapeHtml(FieldText(p.url)), false},
          {"$$HOURS$$", EscapeHtml(FieldText(p.businessHours)), false},
          {"$$HOLIDAY$$", EscapeHtml(FieldText(p.holidays)), false},
          {"$$PARKING$$", EscapeHtml(FieldText(p.parking)), false},
          {"$$SEAT$$", EscapeHtml(FieldText(p.seats)), false},
          {"$$BUDGET$$", EscapeHtml(FieldText(p.budget)), false},
          {"$$ACCESS$$", EscapeHtml(FieldText(p.access)), false},
          {"$$CUSTOMER$$", EscapeHtml(FieldText(p.customers)), false}};
}

// Replaces the keys of one line in a single pass over the template's text,
// so a value that happens to contain a key is never replaced again.
std::string ReplaceKeys(std::string_view line, const std::vector<TemplateKey>& keys, bool* replaced) {
  std::string out;
  for (std::size_t i = 0; i < line.size();) {
    // Keys begin and end with "$$" and none is the start of another, so at most one can match at a
    // position.
    const TemplateKey* hit = nullptr;
    if (line[i] == '$')
      for (const TemplateKey& k : keys)
        if (line.substr(i, k.key.size()) == k.key) hit = &k;
    if (hit == nullptr) {
      out += line[i++];
      continue;
    }
    // An empty value leaves the key's text in place and the flag as it was, which lets
    // FillTemplateBody recognise a row of empty fields. The flag is never cleared here; the caller
    // does that where a row starts.
    if (hit->always || !hit->value.empty()) {
      out += hit->value;
      *replaced = true;
    } else {
      out += hit->key;
    }
    i += hit->key.size();
  }
  return out;
}

}  // namespace

// The zone's offset is added before the conversion, so the stamp shows wall-clock time: at UTC+9
// that is 32400 seconds more. localtime_r fills the caller's struct instead of a shared one.
std::uint64_t LocalFileTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  const std::int64_t seconds = static_cast<std::int64_t>(now) + local.tm_gmtoff;
  return kFileTimeOf1970 + static_cast<std::uint64_t>(seconds) * 10000000ULL;
}

std::optional<std::string> FillTemplateBody(std::string_view templateText, const tagSREGPOINTDATA& point) {
  std::size_t start = templateText.find("<body");
  std::size_t end = templateText.find("</body>");
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return std::nullopt;
  // The 7 is the length of "</body>", which belongs to the stretch.
  std::string_view stretch = templateText.substr(start, end + 7 - start);
  const std::vector<TemplateKey> keys = TemplateKeys(point);
  std::string out, held;
  bool inRow = false, replaced = false;
  auto emit = [](std::string& to, std::string_view line) { Line(to, line); };
  for (std::size_t i = 0; i < stretch.size();) {
    // A run of CR and LF bytes counts as one line end, so blank lines vanish and templates with LF
    // or CR LF endings come out alike.
    std::size_t stop = stretch.find_first_of("\r\n", i);
    if (stop == std::string_view::npos) stop = stretch.size();
    std::string line(stretch.substr(i, stop - i));
    i = stretch.find_first_not_of("\r\n", stop);
    if (i == std::string_view::npos) i = stretch.size();
    if (line.empty()) continue;
    // Keys are looked for before row tags, so "<tr>" and "</tr>" open or close a row only on lines
    // without "$$". A line such as "<tr><td>$$TEL$$</td></tr>" is filled and treated like ordinary
    // text.
    if (line.find("$$") != std::string::npos) {
      line = ReplaceKeys(line, keys, &replaced);
    } else if (line.find("<tr>") != std::string::npos) {
      // From here on lines gather in held. The flag starts anew, so that replacements made before
      // the row do not keep it.
      inRow = true;
      replaced = false;
      held.clear();
      emit(held, line);
      continue;
    } else if (line.find("</tr>") != std::string::npos) {
      // The held lines reach the output only when a key in the row was replaced: a row with just
      // $$TEL$$ stays for a point with a phone number and disappears, tags included, for one
      // without.
      if (replaced) {
        out += held;
        emit(out, line);
      }
      inRow = false;
      held.clear();
      continue;
    }
    emit(inRow ? held : out, line);
  }
  return out;  // a row never closed is dropped
}

std::string BuildOrderIni(int count) {
  std::string out = "[LIST]\r\n";
  char buf[48];
  for (int k = 1; k <= count; ++k) {
    std::snprintf(buf, sizeof buf, "%d=%08X\r\n", k, static_cast<unsigned>(k - 1));
    out += buf;
  }
  return out;
}

std::string BuildQpoPage(const tagSREGPOINTDATA& p, int number, const std::string* templateText) {
  std::string_view name = NamePart(FieldText(p.name));
  std::string_view genre = FieldText(p.genre);
  char id[16];
  // Must equal the folder name WriteQpoFile gives this point: the reader joins action_id and the
  // name in the Icon line to find the icon's entry.
  std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(number));
  const std::string lon = Degrees(p.lon), lat = Degrees(p.lat);
  std::string out;
  Line(out, "<html>");
  Line(out, "<head>");
  Line(out, "</head>");
  // A template without a body stretch is treated like no template at all.
  std::optional<std::string> body = templateText ? FillTemplateBody(*templateText, p) : std::nullopt;
  if (body) {
    out += *body;
  } else {
    Line(out, "<body>");
    Line(out, "</body>");
  }
  // This line and its counterpart before "</html>" carry the prefix the reader searches for twice.
  // It looks for keys from the first one on, so a line "Title=" in the body above is not taken for
  // the point's title.
  Line(out, "<!--QUELMA IPO ここからの内容を編集しないでください-->"_sjv);
  Line(out, "<!--CORE");
  Line(out, "IpoVersion=1.5");
  // A blank genre or name is written as a "no genre" or "no title" text, so these two lines have a
  // value for any point.
  Line(out, "Genre=", IsNotBlank(genre) ? BlockText(genre) : std::string("ジャンルなし"_sjv));
  Line(out, "Title=", IsNotBlank(name) ? BlockText(name) : std::string("タイトルなし"_sjv));
  Line(out, "Lon=", lon);
  Line(out, "Lat=", lat);
  if (!FieldText(p.comment).empty()) Line(out, "Comment=", BlockText(FieldText(p.comment)));
  // The reader sets keepMode for the value 1 only, so a page written here is read back with
  // keepMode 0.
  Line(out, "IpoRegist=3");
  Line(out, "CORE-->");
  Line(out, "<!--QUELMA FIG OBJECT");
  Line(out, "type=symbol");
  Line(out, "action_id=", id);
  Line(out, "cx=", lon);
  Line(out, "cy=", lat);
  Line(out, "fixed=1");
  Line(out, "sx=32");
  Line(out, "sy=32");
  Line(out, "Icon=0,\"icon.ico\"");
  Line(out, "px=", lon);
  Line(out, "py=", lat);
  Line(out, "ipo_unupload=1");
  Line(out, "ipo_iponame=", BlockText(name));
  Line(out, "ipo_genre=", BlockText(genre));
  Line(out, "ipo_postal=", BlockText(FieldText(p.postalCode)));
  Line(out, "ipo_address=", BlockText(FieldText(p.address)));
  Line(out, "ipo_tel=", BlockText(FieldText(p.phone)));
  Line(out, "ipo_actionkind=1");
  Line(out, "ipo_url=", BlockText(FieldText(p.url)));
  Line(out, "QUELMA FIG OBJECT-->");
  Line(out, "<!--QUELMA IPO ここまでの内容を編集しないでください-->"_sjv);
  Line(out, "</html>");
  return out;
}

long WriteQpoFile(std::string_view path, int pointsFlag, int routesFlag, const tagSREGPOINTDATA* points, int count,
                  std::string_view iconFolder, std::string_view templateFile) {
  if (routesFlag != 0 || pointsFlag == 0 || points == nullptr) return kErrCannotExport;
  if (long r = CheckOutputFile(path); r != kOk) return r;
  const std::uint64_t time = LocalFileTimeNow();
  std::string defaultIcon, templateText;
  // Both files are optional. Without the default icon a point may get no icon entry; without the
  // template the pages have an empty body.
  const bool haveDefault = ReadWholeFile(plat::fs::Join(iconFolder, "icon.ico"), &defaultIcon);
  const bool haveTemplate = ReadWholeFile(templateFile, &templateText);

  std::vector<TarcItem> items;
  // Starts with the 20 bytes of the head and adds up pages and icons, so an oversized package is
  // refused before BuildTarcArchive joins the data in memory. The index and order.ini are not in
  // this sum; the size test after building covers them.
  std::uint64_t total = 20;
  char id[16];
  for (int i = 0; i < count; ++i) {
    const tagSREGPOINTDATA& p = points[i];
    std::snprintf(id, sizeof id, "%08X", static_cast<unsigned>(i));
    items.push_back({std::string(id) + "\\index.html", BuildQpoPage(p, i, haveTemplate ? &templateText : nullptr)});
    total += items.back().data.size();
    // The point's own icon: beside its imported file's attachments, or, for
    // a point whose attachment field names an icon, in the icon folder.
    std::string iconPath;
    // QpoReader saves a page's icon in the attachment folder under the stem of the imported file's
    // name. The same kind of name is built here from origFileName: shops.qpo leads to shops.ico.
    if (p.attachFlag != 0) {
      std::string_view source = FieldText(p.origFileName);
      iconPath =
          plat::fs::SafeChild(FieldText(p.attachFolder), std::string(source.substr(0, source.rfind('.'))) + ".ico");
    } else {
      iconPath = plat::fs::SafeChild(iconFolder, std::string(FieldText(p.attachFolder)) + ".ico");
    }
    std::string icon;
    bool haveIcon = false;
    if (!iconPath.empty() && plat::fs::Exists(iconPath)) {
      haveIcon = plat::fs::ReadFile(iconPath, icon);  // unreadable: no icon
    } else if (haveDefault) {
      // Copied, not moved, because later points may need the default icon as well.
      icon = defaultIcon;
      haveIcon = true;
    }
    if (haveIcon) {
      items.push_back({std::string(id) + "\\icon.ico", std::move(icon)});
      // Measured on the stored item, since icon itself has just been moved from.
      total += items.back().data.size();
    }
    if (total > kMaxArchiveSize) return kErrWrite;
  }
  items.push_back({"order.ini", BuildOrderIni(count)});
  const std::string archive = BuildTarcArchive(items, time);
  if (archive.size() > kMaxArchiveSize) return kErrWrite;
  return WriteOutputFile(path, archive);
}

}  // namespace parsora
