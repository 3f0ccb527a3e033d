/*
 * Streams the root's children one at a time and turns each `gpoi` into a stored point with its own
 * folder and XML copy. The last `format` read is kept alive, since its datum and notation apply to
 * the points after it and it goes into their copies. Errors fall in two classes: a document that
 * is not well-formed undoes the whole reading, while a data error keeps the points already stored.
 * Counts of points met and stored are compared at the end, so a dropped point still shows in the
 * result.
 */
#include "exchange/xml_point_reader.h"

#include <memory>

#include "exchange/attachments.h"
#include "exchange/import_helpers.h"
#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"
#include "exchange/xml_common.h"
#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::xml::FindSingleChild;
using plat::xml::Node;
using plat::xml::NodeType;

namespace parsora {

// Only the value of the first attribute is tested, not its name.
bool XmlPointReader::CheckXmlRoot(const std::vector<plat::xml::Attribute>& attrs) {
  return !attrs.empty() && attrs.front().value == "1.0";
}

// Address and zip are stored in lower case; a missing or repeated child leaves its field as
// InitPointData set it.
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
  // Holds what the last `format` set, which is why Read takes no point before it has met one.
  const tagSHEADERINFO& header = engine_.Header();
  // One set for the whole `poi`, so the first name wins among all its children.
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
  // Has to come before the children are read, or it would overwrite what they put into the record.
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

long XmlPointReader::Read(std::string_view path, ImportSource& source) {
  tagSHEADERINFO& header = engine_.Header();
  const tagSHEADERINFO before = header;
  plat::xml::StreamReader xml(SourceBytes(source, engine_));
  xml.SetTakeLimit(kMaxElementBytes);
  // A document that turns out not to be well-formed gives nothing, as if
  // it had been refused before a point was read.
  const auto broken = [&] {
    // Drops the points, their attachment folders and the header changes together, so no record is
    // left pointing at a removed folder.
    engine_.ClearInfo();
    engine_.Attachments().Remove();
    header = before;
    // A read error also ends the parse early, so it is told apart here before the document is
    // blamed.
    if (source.Failed()) return Note(kErrRead, "the file cannot be read");
    return Note(kErrXmlForm, "not well-formed: " + xml.Error(), xml.ErrorLine());
  };
  // A reading that ends early: the rest must be well-formed all the same.
  const auto finish = [&](long code) { return xml.Finish() ? code : broken(); };

  // Passes over whatever stands before the root element.
  bool more = xml.Next();
  while (more && !(xml.Depth() == 0 && xml.Type() == NodeType::Element)) more = xml.Next();
  if (xml.Failed()) return broken();
  if (!more) return Note(kErrXmlForm, "no root element");
  if (!CheckXmlRoot(xml.Attributes())) return finish(Note(kErrForm, "the root's first attribute is not 1.0"));
  header.kind = 0;
  header.keepMode = 0;

  // Keeps the first data error while the reading goes on, so that the rest is still counted and
  // checked.
  long result = kOk;
  // Owns the nodes `format` refers to. The document lives on the heap, so moving the pointer
  // leaves `taken` valid.
  std::unique_ptr<plat::xml::Document> formatDoc;  // holds the last `format`
  Node format;
  int met = 0, appended = 0;
  int i = -1;  // the child's place among the root's children
  const std::vector<std::string> beside = FilesBeside(path);  // listed once for every point's icon
  for (more = xml.Next(); more && xml.Depth() >= 1; more = xml.Skip()) {
    // Counted before the type test, so every node the reader reports takes a place, not just the
    // points. The number goes into the companion file lookup, so moving this line would shift the
    // icons.
    ++i;
    if (xml.Type() != NodeType::Element) continue;
    if (xml.NameIs("format")) {
      auto doc = std::make_unique<plat::xml::Document>();
      Node taken = xml.Take(*doc);
      if (!taken) return broken();
      if (!ReadFormatElement(taken, header)) return finish(Note(kErrData, "format element not accepted"));
      // Points already stored stay; later ones are only counted, even if a Tokyo `format` follows.
      if (header.datum != 0 && result == kOk) result = Note(kErrData, "datum other than Tokyo");
      formatDoc = std::move(doc);
      format = taken;
    } else if (xml.NameIs("gpoi")) {
      engine_.CountPointSeen();
      ++met;
      // A point ahead of the first `format` is skipped the same way. It is in `met` but not in
      // `appended`, so the reading ends with kErrData.
      if (!format || result != kOk) continue;
      plat::xml::Document pointDoc;
      Node gpoi = xml.Take(pointDoc);
      // An element over the take limit ends here too and undoes the whole reading.
      if (!gpoi) return broken();
      tagSREGPOINTDATA record;
      if (!ReadGpoiElement(gpoi, record)) return finish(Note(kErrData, "a point is not in the expected form"));
      // ReadPosElement has already refused positions outside the area, so this catches a point for
      // which no position was read.
      if (!IsInServiceArea(record.lon, record.lat)) continue;  // dropped: counted, not stored
      if (!engine_.KeepsPoint()) {
        // Past the keep limit: counted and checked, no folder, no copy.
        engine_.CountPointDropped();
        // Counted as stored, so that reaching the limit does not turn the result into an error.
        ++appended;
        continue;
      }
      std::string folder, base;
      // Gives the folder and base name the XML copy needs, so it comes first.
      if (!CopyCompanionFilesIndexed(path, i, ".ico", engine_.Attachments(), &folder, &base, &beside))
        return finish(Note(kErrAttachment, "the point's attachment folder cannot be made"));
      if (WriteXmlPointCopy(folder, base, format, gpoi) != kOk)
        return finish(Note(kErrAttachment, "the point's XML copy cannot be written"));
      // Set before KeepPoint, because the export finds the copy through this field of the record.
      SetField(record.attachFolder, folder);
      if (engine_.KeepPoint(&record) == kOk) ++appended;
    }
  }
  // Comes before the other results: a fault after the last point still discards them all.
  if (xml.Failed() || !xml.Finish()) return broken();
  if (i < 0) return Note(kErrXmlForm, "the root is empty");
  if (!format) return Note(kErrXmlForm, "no format element");
  // With 3 points met and 2 stored the result is kErrData, but an earlier error is kept.
  if (result == kOk && appended != met) result = Note(kErrData, "not every point was stored");
  return result;
}

long WriteXmlPointCopy(const std::string& folder, const std::string& base, const Node& format, const Node& gpoi) {
  if (!format || !gpoi) return kErrBadArg;
  plat::xml::Document doc;
  doc.SetEncoding("Shift_JIS");
  Node root = doc.CreateElement("verdel");
  // The line break and tab are set before the children are added, so they stand ahead of `format`.
  // Both elements belong to other documents and are therefore imported as copies.
  if (!root || !root.SetAttribute("version", "1.0") || !root.SetText("\r\n\t") || !doc.SetRoot(root) ||
      !root.AppendChild(doc.ImportNode(format, true)) || !root.AppendChild(doc.ImportNode(gpoi, true)))
    return kErrAttachment;
  // A copy for the import only, in the point's own folder of the import's
  // private folder, deleted with the import's attachments: written under
  // its name at once, not flushed to the disk.
  std::string path = plat::fs::SafeChild(folder, base + ".xml");
  std::string text;
  // Nothing is written when the name is refused or the serializing fails; the file is readable by
  // its owner only.
  return !path.empty() && doc.Serialize(text) && plat::fs::WriteNewFileUnflushed(path, text, 0600) ? kOk : kErrAttachment;
}

}  // namespace parsora
