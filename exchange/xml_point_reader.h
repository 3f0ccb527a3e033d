// The reader of the program's own XML point format (".xml"): a root whose
// first attribute reads "1.0", holding `format` elements (datum and unit)
// and `gpoi` elements (one point each). Every point read also gets a
// single-point copy of its XML in its own attachment folder, so a later
// export can start from it and keep the elements Parsora does not know.
#pragma once

#include <string>
#include <vector>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"
#include "platform/xml/xml_dom.h"

namespace parsora {

// The file is read from the front as it goes (plat::xml::StreamReader):
// only the element being read is held, so memory follows the largest point,
// not the file. Points past the engine's keep limit are read, counted and
// checked, but get no folder and no copy; a document found not to be
// well-formed further on gives nothing, as a whole reading would.
class XmlPointReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0; 0x100000a not well-formed, no root, no children or no `format`;
  // 0x1000007 root attribute; 0x1000002 a bad `format` or `gpoi`, a datum
  // other than Tokyo, or a point dropped; 0x1000008 a point's folder or
  // copy cannot be made. Points read before a failure stay.
  long Read(std::string_view path, ImportSource& source) override;

 private:
  static bool CheckXmlRoot(const std::vector<plat::xml::Attribute>& rootAttributes);
  bool ReadGpoiElement(const plat::xml::Node& gpoi, tagSREGPOINTDATA& record);
  bool ReadXmlPoi(const plat::xml::Node& poi, tagSREGPOINTDATA& record);
  static void ReadXmlAddress(const plat::xml::Node& address, tagSREGPOINTDATA& record);
  static void ReadXmlAvailableTime(const plat::xml::Node& time, tagSREGPOINTDATA& record);
};

// Writes <folder><base>.xml: a Shift_JIS document whose `verdel` root
// (version "1.0") holds copies of `format` and `gpoi`. 0; 0x1000004 for a
// null element; 0x1000008 when the file cannot be written.
long WriteXmlPointCopy(const std::string& folder, const std::string& base, const plat::xml::Node& format,
                       const plat::xml::Node& gpoi);

}  // namespace parsora
