/*
 * Turns the child elements of an imported document into header and record values, and feeds the
 * streaming XML reader its bytes. The format element has to be read first, because positions are
 * parsed in the notation it puts into the header. Children are looked up with FindSingleChild, so
 * a duplicate counts like a missing one. The int results are 1 for accepted and 0 for refused, and
 * a refusal can leave earlier outputs already written.
 */
#include "exchange/xml_common.h"

#include <cstdio>

#include "exchange/import_helpers.h"
#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using plat::xml::FindSingleChild;
using plat::xml::Node;

namespace parsora {

plat::xml::ByteSource SourceBytes(ImportSource& source, CParsoraEngine& engine, int before, int share) {
  return [&source, &engine, before, share](char* out, std::size_t n) -> std::ptrdiff_t {
    const std::size_t got = source.Read(out, n);
    // Tested before the count goes out, so that a read error reaches the XML reader as -1 and does
    // not pass for a short read.
    if (source.Failed()) return -1;
    // With before 500, share 500, a size of 2000 and an offset of 1000, the progress is 1000 +
    // 500, so 1500 of 2000. A size of 0 reports nothing.
    if (source.Size() > 0)
      engine.NoteProgress(static_cast<std::size_t>(before) * source.Size() / 1000 +
                              static_cast<std::size_t>(source.Offset() * static_cast<std::uint64_t>(share) / 1000),
                          source.Size());
    return static_cast<std::ptrdiff_t>(got);
  };
}

std::string RecordText(const Node& element) { return plat::text::FromUtf8(element.Text()); }

std::string DocumentText(std::string_view cp932) { return plat::text::ToUtf8(cp932); }

std::string FormatDegrees(std::int32_t milliseconds) {
  char buf[64];
  // Milliseconds become seconds, then degrees: 128400000 gives 128400 seconds and "35.666667".
  std::snprintf(buf, sizeof buf, "%f", milliseconds * 0.001 * (1.0 / 3600.0));
  return buf;
}

int ReadFormatElement(const Node& format, tagSHEADERINFO& header) {
  Node datum = FindSingleChild(format, "datum");
  if (!datum) return 0;
  std::string d = ToLowerAscii(RecordText(datum));
  if (d == "wgs84")
    header.datum = 1;
  else if (d == "tokyo")
    header.datum = 0;
  else if (d == "itrf")
    header.datum = 2;
  else
    return 0;
  // The datum is already in the header here, so a bad unit returns 0 with the datum changed.
  Node unit = FindSingleChild(format, "unit");
  if (!unit) return 0;
  std::string u = ToLowerAscii(RecordText(unit));
  if (u == "degree")
    header.notation = 2;
  else if (u == "dms")
    header.notation = 1;
  else
    return 0;
  return 1;
}

int ReadPosElement(const Node& pos, int /*datum*/, int unit, std::int32_t* lon, std::int32_t* lat) {
  Node lonNode = FindSingleChild(pos, "lon");
  if (!lonNode || !ParseCoordinate(RecordText(lonNode), unit, lon)) return 0;
  Node latNode = FindSingleChild(pos, "lat");
  if (!latNode || !ParseCoordinate(RecordText(latNode), unit, lat)) return 0;
  return IsInServiceArea(*lon, *lat);
}

int ReadPoiText(const Node& child, tagSREGPOINTDATA& record, PoiTexts& taken, bool withReading) {
  if (child.NameIs("name")) {
    // A second name is accepted unread, so a missing `nb` in it refuses nothing.
    if (taken.name) return 1;
    taken.name = true;
    Node nb = FindSingleChild(child, "nb");
    if (!nb) return 0;
    std::string name = RecordText(nb);
    if (Node rt = withReading ? FindSingleChild(child, "rt") : Node()) {
      name += "：："_sjv;
      name += RecordText(rt);
    }
    SetField(record.name, name);
  } else if (child.NameIs("contact")) {
    // Every attribute counts, whatever its name; both tests are
    // case-sensitive and a later value replaces an earlier one.
    for (const plat::xml::Attribute& a : child.Attributes()) {
      std::string value = plat::text::FromUtf8(a.value);
      if (value.compare(0, 4, "http") == 0)
        SetField(record.url, value);
      else if (value.compare(0, 4, "tel:") == 0)
        SetField(record.phone, std::string_view(value).substr(4));
    }
  } else if (child.NameIs("note")) {
    if (taken.note) return 1;
    taken.note = true;
    SetField(record.comment, RecordText(child));
  } else if (child.NameIs("access")) {
    if (taken.access) return 1;
    if (Node note = FindSingleChild(child, "note")) {
      // Set only once a `note` was found, so an `access` without one leaves the field open to a
      // later `access`.
      taken.access = true;
      SetField(record.access, RecordText(note));
    }
  }
  return 1;
}

}  // namespace parsora
