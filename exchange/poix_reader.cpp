#include "exchange/poix_reader.h"

#include <cstring>

#include "exchange/attachments.h"
#include "exchange/import_helpers.h"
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

bool IsElement(const Node& n, std::string_view name) { return n.Type() == NodeType::Element && n.NameIs(name); }

}  // namespace

bool PoixReader::ReadPoixPoi(const Node& poi, tagSREGPOINTDATA& point) {
  PoiTexts taken;
  for (const Node& child : poi.ChildNodes())
    if (child.Type() == NodeType::Element && !child.NameIs("point") && !ReadPoiText(child, point, taken, false))
      return false;
  return true;
}

bool PoixReader::DetectPoixKind(const Node& poi) {
  bool routes = false;
  for (const Node& child : poi.ChildNodes()) {
    if (!IsElement(child, "access")) continue;
    Node method = FindSingleChild(child, "method");
    if (!method) return false;
    std::string how = ToLowerAscii(RecordText(method));
    if (how == "car" || how == "motorcycle" || how == "onfoot") routes = true;
  }
  engine_.Header().kind = routes ? 1 : 0;
  return true;
}

bool PoixReader::ReadPoixRoot(const Node& root, long* warning) {
  tagSHEADERINFO& header = engine_.Header();
  auto attrs = root.Attributes();
  if (attrs.empty() || attrs.front().value != "2.0") return false;
  Node format = FindSingleChild(root, "format");
  if (!format || !ReadFormatElement(format, header)) return false;
  Node poi = FindSingleChild(root, "poi");
  if (!poi || !ReadPoixPoi(poi, template_) || !DetectPoixKind(poi)) return false;
  header.keepMode = 0;
  header.lineWidth = 0;
  header.lineColor = kPoixLineColour;
  template_.attachFlag = attachFlag_;
  SetField(template_.attachFolder, attachFolder_);
  if (header.datum != 0) *warning = kWarnDatum;
  return true;
}

bool PoixReader::ReadPoixPoint(const Node& poi) {
  const tagSHEADERINFO& header = engine_.Header();
  engine_.CountPointSeen();
  tagSREGPOINTDATA p;
  InitPointData(header, &p);
  Node point = FindSingleChild(poi, "point");
  Node pos = point ? FindSingleChild(point, "pos") : Node();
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

bool PoixReader::ReadPoixRoutes(const Node& poi) {
  const tagSHEADERINFO& header = engine_.Header();
  bool allRead = true;
  for (const Node& access : poi.ChildNodes()) {
    if (!IsElement(access, "access")) continue;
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
  return allRead;
}

long PoixReader::Read(std::string_view path, std::string_view content) {
  if (CopyCompanionFiles(path, ".ico", engine_.Attachments(), &attachFlag_, &attachFolder_) == 0 || !attachFlag_) {
    attachFlag_ = 0;
    attachFolder_.clear();
  }
  plat::xml::Document doc;
  if (!doc.Load(content)) return Note(kErrXmlForm, "not well-formed: " + doc.Error(), doc.ErrorLine());
  Node root = doc.Root();
  if (!root) return Note(kErrXmlForm, "no root element");
  long warning = kOk;
  if (!ReadPoixRoot(root, &warning)) return Note(kErrForm, "poix, format or poi element not accepted");
  Node poi = FindSingleChild(root, "poi");
  if (!poi) return Note(kErrXmlForm, "no poi element");
  bool ok = engine_.Header().kind == 1 ? ReadPoixRoutes(poi) : ReadPoixPoint(poi);
  if (!ok) return Note(kErrData, "a position is missing or outside the service area");
  return warning == kOk ? kOk : Note(warning, "the datum is not Tokyo; positions are as in the file");
}

}  // namespace parsora
