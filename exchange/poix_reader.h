// The reader of POIX 2.0 files (".poi", ".poix"): one point, or one
// two-point route per `access` element whose `method` is a way of
// travelling ("car", "motorcycle", "onfoot"). Positions are read as the file
// gives them; a file in another datum than Tokyo is read with a warning.
#pragma once

#include <string>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"
#include "platform/xml/xml_dom.h"

namespace parsora {

class PoixReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0 or 0x1000011 (datum not Tokyo) when read; 0x100000a not well-formed
  // or no root; 0x1000007 root attribute, `format` or `poi` wrong, an
  // `access` without exactly one `method`; 0x1000002 a point or route whose
  // position is missing or bad (the routes read stay).
  long Read(std::string_view path, std::string_view content) override;

 private:
  bool ReadPoixRoot(const plat::xml::Node& root, long* warning);
  static bool ReadPoixPoi(const plat::xml::Node& poi, tagSREGPOINTDATA& point);
  bool DetectPoixKind(const plat::xml::Node& poi);
  bool ReadPoixPoint(const plat::xml::Node& poi);
  bool ReadPoixRoutes(const plat::xml::Node& poi);

  tagSREGPOINTDATA template_{};  // name, texts and attachment of the file
  int attachFlag_ = 0;
  std::string attachFolder_;
};

}  // namespace parsora
