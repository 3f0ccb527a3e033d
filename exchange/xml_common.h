// Element reading shared by the readers of the program's XML point format
// and of POIX: the format element, the position element, and the name,
// contact, note and access children of a point. Element names compare
// without case. Texts come from the document as UTF-8 and go into the
// records as CP932, cut to their fields.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exchange/parsora_types.h"
#include "platform/xml/xml_dom.h"
#include "platform/xml/xml_reader.h"

class CParsoraEngine;

namespace parsora {

class ImportSource;

// The most of a document one taken element (a point, a format, a child
// of a POIX `poi`) may span: a larger one is refused as the document's
// form error (0x100000a), so memory follows this size, not the element.
inline constexpr std::size_t kMaxElementBytes = 1u << 20;

// The bytes of an imported file for a streaming XML reader, noting the
// reader's progress in the engine: the part read counts as `share` of the
// whole (in thousandths) after the `before` already read (a reader that
// reads its file twice gives each reading half).
plat::xml::ByteSource SourceBytes(ImportSource& source, CParsoraEngine& engine, int before = 0, int share = 1000);

// An element's text (trimmed) as CP932.
std::string RecordText(const plat::xml::Node& element);
// CP932 text as the document holds it.
std::string DocumentText(std::string_view cp932);
// Milliseconds of arc as decimal degrees with six decimals ("%f").
std::string FormatDegrees(std::int32_t milliseconds);

// `datum` ("tokyo" 0, "wgs84" 1, "itrf" 2) and `unit` ("dms" 1, "degree"
// 2) into the header; 0 when one is missing, given twice or unknown.
int ReadFormatElement(const plat::xml::Node& format, tagSHEADERINFO& header);
// `lon` and `lat` in the unit, inside the service area; 0 otherwise.
int ReadPosElement(const plat::xml::Node& pos, int datum, int unit, std::int32_t* lon, std::int32_t* lat);

// Which of a point's children were taken already.
struct PoiTexts {
  bool name = false;    // the first `name` only
  bool note = false;    // the first `note` only
  bool access = false;  // the first `access` that holds a `note`
};
// Reads one child of a point element when it is a `name`, `contact`,
// `note` or `access`; any other child is left alone. With withReading the
// name gets "：：" and the text of `rt` when there is one. 0 for a `name`
// without exactly one `nb`.
int ReadPoiText(const plat::xml::Node& child, tagSREGPOINTDATA& record, PoiTexts& taken, bool withReading);

}  // namespace parsora
