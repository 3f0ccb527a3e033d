/*
 * Turns a POIX document into one point or a set of routes in the engine. Read drives the steps:
 * companion icons are copied, SurveyFile gathers facts and texts into a Survey and the members,
 * ReadPoixRoot judges them and fills the engine's header, and ReadPoixPoint or ReadPoixRoutes then
 * builds the records. The order matters, since positions are read with the header's datum and
 * notation, and records take their texts and attachment from template_. Nodes kept from the survey
 * stay usable because formatDoc_ and pointDoc_ are members that outlive it.
 */
#include "exchange/poix_reader.h"

#include <cstring>
#include <memory>

#include "exchange/attachments.h"
#include "exchange/import_helpers.h"
#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"
#include "exchange/xml_common.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::xml::FindSingleChild;
using plat::xml::Node;
using plat::xml::NodeType;

namespace parsora {
namespace {

constexpr std::int32_t kPoixLineColour = 0x663333;  // red 0x33, green 0x33, blue 0x66

}  // namespace

// A bad position costs only its own route: the loop goes on, good routes are stored, and the false
// returned at the end becomes kErrData in Read. The header must already be filled by ReadPoixRoot.
bool PoixReader::ReadPoixRoutes(ImportSource& source) {
  const tagSHEADERINFO& header = engine_.Header();
  plat::xml::StreamReader xml(SourceBytes(source, engine_, 500, 500));
  xml.SetTakeLimit(kMaxElementBytes);
  // To the one `poi` below the root (the first reading found it).
  bool more = xml.Next();
  while (more && !(xml.Depth() == 1 && xml.NameIs("poi"))) more = xml.Next();
  bool allRead = true;
  for (more = more && xml.Next(); more && xml.Depth() >= 2; more = xml.Skip()) {
    if (!xml.NameIs("access")) continue;
    plat::xml::Document doc;
    const Node access = xml.Take(doc);
    if (!access) return false;
    // Counted before any check, so the seen count includes ways that give no route.
    engine_.CountRouteSeen();
    tagSREGROUTEDATA r;
    InitRouteData(header, &r);
    plat::text::CopyToField(r.name, 201, FieldText(template_.name));
    r.attachFlag = template_.attachFlag;
    std::memcpy(r.attachFolder, template_.attachFolder, sizeof r.attachFolder);
    Node ipoint = FindSingleChild(access, "ipoint");
    Node ipos = ipoint ? FindSingleChild(ipoint, "pos") : Node();
    if (!ipos || !ReadPosElement(ipos, header.datum, header.notation, &r.points[0].lon, &r.points[0].lat)) {
      allRead = false;
      continue;
    }
    Node tpoint = FindSingleChild(access, "tpoint");
    if (!tpoint) continue;  // a way without an end gives no route
    Node tpos = FindSingleChild(tpoint, "pos");
    if (!tpos || !ReadPosElement(tpos, header.datum, header.notation, &r.points[1].lon, &r.points[1].lat)) {
      allRead = false;
      continue;
    }
    r.pointCount = 2;
    if (engine_.SetRouteInfo(&r) != kOk) allRead = false;
  }
  // A stream that breaks off also ends the loop, so reaching this line does not by itself mean
  // that the whole `poi` was read.
  return allRead && !xml.Failed();
}

bool PoixReader::ReadPoixPoint() {
  const tagSHEADERINFO& header = engine_.Header();
  engine_.CountPointSeen();
  tagSREGPOINTDATA p;
  InitPointData(header, &p);
  Node pos = point_ ? FindSingleChild(point_, "pos") : Node();
  if (!pos || !ReadPosElement(pos, header.datum, header.notation, &p.lon, &p.lat)) return false;
  std::memcpy(p.name, template_.name, sizeof p.name);
  std::memcpy(p.comment, template_.comment, sizeof p.comment);
  std::memcpy(p.url, template_.url, sizeof p.url);
  std::memcpy(p.phone, template_.phone, sizeof p.phone);
  std::memcpy(p.access, template_.access, sizeof p.access);
  p.attachFlag = template_.attachFlag;
  std::memcpy(p.attachFolder, template_.attachFolder, sizeof p.attachFolder);
  SetField(p.genre, "ジャンルなし"_sjv);
  SetField(p.subGenre, "サブジャンルなし"_sjv);
  return engine_.KeepPoint(&p) == kOk;
}

// False is kept for a document that cannot be read through. Wrong content, such as a second
// `format`, is only noted in `found`, for ReadPoixRoot to refuse.
bool PoixReader::SurveyFile(plat::xml::StreamReader& xml, Survey& found) {
  bool more = xml.Next();
  while (more && !(xml.Depth() == 0 && xml.Type() == NodeType::Element)) more = xml.Next();
  if (!more) return false;
  const auto attrs = xml.Attributes();
  // Place and value count, not the name: version="2.0" is accepted as the first attribute, but not
  // after one with another value.
  found.rootAccepted = !attrs.empty() && attrs.front().value == "2.0";
  for (more = xml.Next(); more && xml.Depth() >= 1; more = xml.Skip()) {
    if (xml.NameIs("format")) {
      if (++found.formats == 1) found.format = xml.Take(formatDoc_);
      continue;
    }
    if (!xml.NameIs("poi") || ++found.pois > 1) continue;
    // The children of the first `poi`, one at a time: the texts of the
    // file (ReadPoixPoi), whether it holds routes (DetectPoixKind), and
    // its `point`.
    PoiTexts taken;
    bool inside = xml.Next() && xml.Depth() >= 2;
    for (; inside; inside = xml.Skip() && xml.Depth() >= 2) {
      if (xml.Type() != NodeType::Element) continue;
      // Each child gets its own document, freed before the next is taken. For the first `point`
      // only the pointer moves to pointDoc_; the document itself stays in place, so `child`
      // remains valid as point_.
      auto doc = std::make_unique<plat::xml::Document>();
      const Node child = xml.Take(*doc);
      if (!child) return false;
      if (child.NameIs("point")) {
        if (++found.points == 1) {
          pointDoc_ = std::move(doc);
          point_ = child;
        }
        continue;
      }
      if (!ReadPoiText(child, template_, taken, false)) found.textsRead = false;
      if (child.NameIs("access")) {
        Node method = FindSingleChild(child, "method");
        if (!method) {
          found.methodsRead = false;
          continue;
        }
        // One way of travelling makes the whole file a route file. The empty `method` that
        // PointBody writes beside an access note does not, so an exported point still reads as a
        // point.
        std::string how = ToLowerAscii(RecordText(method));
        if (how == "car" || how == "motorcycle" || how == "onfoot") found.routes = true;
      }
    }
    if (xml.Failed()) return false;
    // The walk stands on the node after the `poi` (or at the end).
    if (xml.Depth() < 1) break;
    // The outer loop steps on with Skip, which would pass this node unseen, so it is classified
    // here. Otherwise a `format` right after the `poi` would be missed and the file refused.
    if (xml.Depth() == 1) {
      // That node is the root's next child: go on from it.
      if (xml.NameIs("format")) {
        if (++found.formats == 1) found.format = xml.Take(formatDoc_);
      } else if (xml.NameIs("poi")) {
        ++found.pois;
      }
    }
  }
  return xml.Finish();
}

long PoixReader::Read(std::string_view path, ImportSource& source) {
  // Flag and folder are cleared together, so that records never name a folder without the flag.
  // This comes before the survey because ReadPoixRoot copies both into template_.
  if (CopyCompanionFiles(path, ".ico", engine_.Attachments(), &attachFlag_, &attachFolder_) == 0 || !attachFlag_) {
    attachFlag_ = 0;
    attachFolder_.clear();
  }
  // The first reading surveys the file; a file of routes is read again for
  // its routes, once the datum and the unit (which may come after them)
  // are known. Neither holds more than one child of the `poi` at a time.
  Survey found;
  {
    plat::xml::StreamReader xml(SourceBytes(source, engine_, 0, 500));
    xml.SetTakeLimit(kMaxElementBytes);
    if (!SurveyFile(xml, found)) {
      // The source is asked first, because a read that fails midway can also look like broken XML.
      if (source.Failed()) return Note(kErrRead, "the file cannot be read");
      if (xml.Failed()) return Note(kErrXmlForm, "not well-formed: " + xml.Error(), xml.ErrorLine());
      return Note(kErrXmlForm, "no root element");
    }
  }
  long warning = kOk;
  if (!ReadPoixRoot(found, &warning)) return Note(kErrForm, "poix, format or poi element not accepted");
  bool ok = true;
  if (engine_.Header().kind == 1) {
    if (!source.Seek(0)) return Note(kErrRead, "the file cannot be read");
    ok = ReadPoixRoutes(source);
    if (source.Failed()) return Note(kErrRead, "the file cannot be read");
  } else {
    ok = ReadPoixPoint();
  }
  if (!ok) return Note(kErrData, "a position is missing or outside the service area");
  return warning == kOk ? kOk : Note(warning, "the datum is not Tokyo; positions are as in the file");
}

bool PoixReader::ReadPoixRoot(const Survey& found, long* warning) {
  tagSHEADERINFO& header = engine_.Header();
  if (!found.rootAccepted) return false;
  if (found.formats != 1 || !found.format || !ReadFormatElement(found.format, header)) return false;
  if (found.pois != 1 || !found.textsRead || !found.methodsRead) return false;
  header.kind = found.routes ? 1 : 0;
  header.keepMode = 0;
  header.lineWidth = 0;
  header.lineColor = kPoixLineColour;
  template_.attachFlag = attachFlag_;
  SetField(template_.attachFolder, attachFolder_);
  // With no `point`, or several, point_ is left empty and ReadPoixPoint fails as it does for a
  // missing position. A file of routes does not use it.
  if (found.points != 1) point_ = Node();
  if (header.datum != 0) *warning = kWarnDatum;
  return true;
}

}  // namespace parsora
