// The POIX document of one point or one route, written line by line.
#include "exchange/poix_writer.h"

#include <ctime>

#include "exchange/import_helpers.h"
#include "exchange/output_file.h"
#include "exchange/xml_common.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

// The system identifier written into the DOCTYPE. Readers of this program
// never load it.
constexpr const char* kPoixDtd = "poix.dtd";

// Works byte by byte even on CP932 text: the second byte of a double-byte character is 0x40 or
// above, while the four characters replaced here all lie below that.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Each << ends a line with CR LF, so a line made of several parts must be joined into one string
// before it is passed.
class Lines {
 public:
  Lines& operator<<(std::string_view line) {
    text_.append(line);
    text_ += "\r\n";
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The text goes in as it is; callers pass free text through Escaped first.
std::string Tagged(std::string_view indent, std::string_view tag, std::string_view text) {
  return std::string(indent) + "<" + std::string(tag) + ">" + std::string(text) + "</" + std::string(tag) + ">";
}

// Takes longitude first, as the records do, but writes latitude first.
void Position(Lines& out, std::string_view indent, std::int32_t lon, std::int32_t lat) {
  out << Tagged(indent, "lat", FormatDegrees(lat)) << Tagged(indent, "lon", FormatDegrees(lon));
}

void PointBody(Lines& out, const tagSREGPOINTDATA& p) {
  out << "\t\t<point>" << "\t\t\t<pos>";
  Position(out, "\t\t\t\t", p.lon, p.lat);
  out << "\t\t\t</pos>" << "\t\t</point>";
  std::string_view name = FieldText(p.name);
  if (!name.empty()) {
    std::string_view shown = NamePart(name);
    // A name that has nothing in the part NamePart returns gets a placeholder title, while a
    // wholly empty name writes no `name` element.
    if (shown.empty()) shown = "タイトルなし"_sjv;
    out << "\t\t<name>" << Tagged("\t\t\t", "nb", Escaped(shown)) << "\t\t</name>";
  }
  // This element exists to carry the note. Its empty `method` is still needed: SurveyFile requires
  // exactly one in each `access`, and an empty one does not turn the file into routes.
  if (std::string_view access = FieldText(p.access); !access.empty()) {
    out << "\t\t<access>" << "\t\t\t<method />" << "\t\t\t<ipoint>" << "\t\t\t\t<iclass />" << "\t\t\t\t<pos>"
        << "\t\t\t\t\t<lat />" << "\t\t\t\t\t<lon />" << "\t\t\t\t</pos>" << "\t\t\t</ipoint>" << "\t\t\t<tpoint>"
        << "\t\t\t\t<tclass />" << "\t\t\t\t<pos>" << "\t\t\t\t\t<lat />" << "\t\t\t\t\t<lon />" << "\t\t\t\t</pos>"
        << "\t\t\t</tpoint>" << Tagged("\t\t\t", "note", Escaped(access)) << "\t\t</access>";
  }
  std::string_view url = FieldText(p.url);
  // Matches the first four bytes, in lower case only, so "https" passes too; an address with any
  // other start is left out.
  if (url.compare(0, 4, "http") == 0) out << "\t\t<contact href=\"" + Escaped(url) + "\" />";
  if (std::string_view phone = FieldText(p.phone); !phone.empty()) {
    std::string href = phone.compare(0, 4, "tel:") == 0 ? std::string(phone) : "tel:" + std::string(phone);
    out << ToLowerAscii("\t\t<contact href=\"" + Escaped(href) + "\" />");
  }
  if (std::string_view comment = FieldText(p.comment); !comment.empty()) {
    std::string oneLine;
    for (std::size_t i = 0; i < comment.size(); ++i) {
      // A CR LF pair is dropped with nothing in its place, so "a\r\nb" becomes "ab". A lone CR or
      // LF is kept.
      if (comment[i] == '\r' && i + 1 < comment.size() && comment[i + 1] == '\n') {
        ++i;
        continue;
      }
      oneLine += comment[i];
    }
    out << Tagged("\t\t", "note", Escaped(oneLine));
  }
}

// Only the two ends of the route are written; via points are left out. With pointCount 5 they are
// points[0] and points[4]. The count is held to 1 to 12 so that the index stays inside the array:
// 0 makes the start the goal as well, and 20 gives points[11]. The goal appears twice, as the
// `point` and as the `tpoint`.
void RouteBody(Lines& out, const tagSREGROUTEDATA& r) {
  int n = r.pointCount < 1 ? 1 : r.pointCount > 12 ? 12 : r.pointCount;
  const auto& first = r.points[0];
  const auto& last = r.points[n - 1];
  out << "\t\t<point>" << "\t\t\t<pos>";
  Position(out, "\t\t\t\t", last.lon, last.lat);
  out << "\t\t\t</pos>" << "\t\t</point>";
  if (std::string_view name = FieldText(r.name); !name.empty())
    out << "\t\t<name>" << Tagged("\t\t\t", "nb", Escaped(name)) << "\t\t</name>";
  // The method "car" is what makes SurveyFile take the file for routes.
  out << "\t\t<access>" << "\t\t\t<method>car</method>" << "\t\t\t<ipoint>" << "\t\t\t\t<iclass>others</iclass>"
      << "\t\t\t\t<pos>";
  Position(out, "\t\t\t\t\t", first.lon, first.lat);
  out << "\t\t\t\t</pos>" << "\t\t\t</ipoint>" << "\t\t\t<tpoint>" << "\t\t\t\t<tclass>others</tclass>"
      << "\t\t\t\t<pos>";
  Position(out, "\t\t\t\t\t", last.lon, last.lat);
  out << "\t\t\t\t</pos>" << "\t\t\t</tpoint>" << "\t\t</access>";
}

}  // namespace

long WritePoixFile(std::string_view path, int pointFlag, int routeFlag, const tagSREGPOINTDATA* point,
                   const tagSREGROUTEDATA* route) {
  const bool isPoint = pointFlag != 0, isRoute = routeFlag != 0;
  // Equal flags mean both or neither, so one comparison covers the two cases.
  if (isPoint == isRoute || (isPoint && point == nullptr) || (isRoute && route == nullptr)) return kErrCannotExport;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char time[64];
  std::snprintf(time, sizeof time, "%04d-%02d-%02dT%02d:%02d:%02d+09:00", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  Lines out;
  out << "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>"
      << std::string("<!DOCTYPE poix PUBLIC \"-//MOSTEC//POIXV2.0//EN\" \"") + kPoixDtd + "\">"
      << "<poix version=\"2.0\">" << "\t<format>" << "\t\t<datum>tokyo</datum>" << "\t\t<unit>degree</unit>"
      << Tagged("\t\t", "time", time) << "\t</format>" << "\t<poi>";
  if (isPoint)
    PointBody(out, *point);
  else
    RouteBody(out, *route);
  out << "\t</poi>" << "</poix>";
  // The document is complete in memory before the file is touched, so refused arguments leave the
  // disk as it was.
  return WriteOutputFile(path, out.Text());
}

}  // namespace parsora
