#include "exchange/xml_point_reader.h"

#include "exchange/attachments.h"
#include "exchange/import_helpers.h"
#include "exchange/parsora_engine.h"
#include "exchange/xml_common.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::xml::FindSingleChild;
using plat::xml::Node;
using plat::xml::NodeType;

namespace parsora {

bool XmlPointReader::CheckXmlRoot(const Node& root) {
  auto attrs = root.Attributes();
  return !attrs.empty() && attrs.front().value == "1.0";
}

void XmlPointReader::ReadXmlAddress(const Node& address, tagSREGPOINTDATA& record) {
  if (Node text = FindSingleChild(address, "address-text")) SetField(record.address, ToLowerAscii(RecordText(text)));
  if (Node zip = FindSingleChild(address, "zip")) SetField(record.postalCode, ToLowerAscii(RecordText(zip)));
}

void XmlPointReader::ReadXmlAvailableTime(const Node& time, tagSREGPOINTDATA& record) {
  if (Node text = FindSingleChild(time, "time-text")) SetField(record.businessHours, ToLowerAscii(RecordText(text)));
}

bool XmlPointReader::ReadXmlPoi(const Node& poi, tagSREGPOINTDATA& record) {
  auto children = poi.ChildNodes();
  if (children.empty()) return false;
  const tagSHEADERINFO& header = engine_.Header();
  PoiTexts taken;
  for (const Node& child : children) {
    if (child.Type() != NodeType::Element) continue;
    if (child.NameIs("point")) {
      Node pos = FindSingleChild(child, "pos");  // a point without exactly one pos is skipped
      if (pos && !ReadPosElement(pos, header.datum, header.notation, &record.lon, &record.lat)) return false;
    } else if (!ReadPoiText(child, record, taken, true)) {
      return false;
    }
  }
  return true;
}

bool XmlPointReader::ReadGpoiElement(const Node& gpoi, tagSREGPOINTDATA& record) {
  InitPointData(engine_.Header(), &record);
  auto children = gpoi.ChildNodes();
  if (children.empty()) return false;
  for (const Node& child : children) {
    if (child.Type() != NodeType::Element) continue;
    if (child.NameIs("poi")) {
      if (!ReadXmlPoi(child, record)) return false;
    } else if (child.NameIs("address")) {
      ReadXmlAddress(child, record);
    } else if (child.NameIs("available-time")) {
      ReadXmlAvailableTime(child, record);
    }
  }
  SetField(record.genre, "ジャンルなし"_sjv);
  SetField(record.subGenre, "サブジャンルなし"_sjv);
  record.attachFlag = 1;
  return true;
}

long XmlPointReader::Read(std::string_view path, std::string_view content) {
  tagSHEADERINFO& header = engine_.Header();
  plat::xml::Document doc;
  if (!doc.Load(content)) return Note(kErrXmlForm, "not well-formed: " + doc.Error(), doc.ErrorLine());
  Node root = doc.Root();
  if (!root) return Note(kErrXmlForm, "no root element");
  if (!CheckXmlRoot(root)) return Note(kErrForm, "the root's first attribute is not 1.0");
  header.kind = 0;
  header.keepMode = 0;
  auto children = root.ChildNodes();
  if (children.empty()) return Note(kErrXmlForm, "the root is empty");

  long result = kOk;
  Node format;
  int met = 0, appended = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Node& child = children[i];
    if (child.Type() != NodeType::Element) continue;
    if (child.NameIs("format")) {
      if (!ReadFormatElement(child, header)) return Note(kErrData, "format element not accepted");
      if (header.datum != 0 && result == kOk) result = Note(kErrData, "datum other than Tokyo");
      format = child;
    } else if (child.NameIs("gpoi")) {
      engine_.CountPointSeen();
      ++met;
      if (!format || result != kOk) continue;
      tagSREGPOINTDATA record;
      if (!ReadGpoiElement(child, record)) return Note(kErrData, "a point is not in the expected form");
      if (!IsInServiceArea(record.lon, record.lat)) continue;  // dropped: counted, not stored
      std::string folder, base;
      if (!CopyCompanionFilesIndexed(path, static_cast<int>(i), ".ico", engine_.Attachments(), &folder, &base))
        return Note(kErrAttachment, "the point's attachment folder cannot be made");
      if (WriteXmlPointCopy(folder, base, format, child) != kOk)
        return Note(kErrAttachment, "the point's XML copy cannot be written");
      SetField(record.attachFolder, folder);
      if (engine_.KeepPoint(&record) == kOk) ++appended;
    }
  }
  if (!format) return Note(kErrXmlForm, "no format element");
  if (result == kOk && appended != met) result = Note(kErrData, "not every point was stored");
  return result;
}

long WriteXmlPointCopy(const std::string& folder, const std::string& base, const Node& format, const Node& gpoi) {
  if (!format || !gpoi) return kErrBadArg;
  plat::xml::Document doc;
  doc.SetEncoding("Shift_JIS");
  Node root = doc.CreateElement("verdel");
  if (!root || !root.SetAttribute("version", "1.0") || !root.SetText("\r\n\t") || !doc.SetRoot(root) ||
      !root.AppendChild(doc.ImportNode(format, true)) || !root.AppendChild(doc.ImportNode(gpoi, true)))
    return kErrAttachment;
  std::string path = plat::fs::SafeChild(folder, base + ".xml");
  return !path.empty() && doc.Save(path) ? kOk : kErrAttachment;
}

}  // namespace parsora
