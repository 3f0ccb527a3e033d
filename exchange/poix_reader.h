// The reader of POIX 2.0 files (".poi", ".poix"): one point, or one
// two-point route per `access` element whose `method` is a way of
// travelling ("car", "motorcycle", "onfoot"). Positions are read as the file
// gives them; a file in another datum than Tokyo is read with a warning.
#pragma once

#include <memory>
#include <string>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"
#include "platform/xml/xml_dom.h"
#include "platform/xml/xml_reader.h"

namespace parsora {

// The file is read from the front as it goes (plat::xml::StreamReader),
// holding one child of the `poi` at a time: once to survey it (the root,
// `format`, the texts and kind of the `poi`, its `point`), and, for a file
// of routes, once more for the routes, whose positions need the datum and
// the unit that may come after them.
class PoixReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0 or 0x1000011 (datum not Tokyo) when read; 0x100000a not well-formed
  // or no root; 0x1000007 root attribute, `format` or `poi` wrong, an
  // `access` without exactly one `method`; 0x1000002 a point or route whose
  // position is missing or bad (the routes read stay).
  long Read(std::string_view path, ImportSource& source) override;

 private:
  // What the first reading found.
  struct Survey {
    bool rootAccepted = false;  // its first attribute reads "2.0"
    int formats = 0, pois = 0;  // children of the root
    plat::xml::Node format;     // the first `format`
    bool textsRead = true;      // every text child of the `poi` read (ReadPoiText)
    bool methodsRead = true;    // every `access` holds exactly one `method`
    bool routes = false;        // one of them is a way of travelling
    int points = 0;             // `point` children of the `poi`
  };
  // False when the document is not well-formed (or has no root).
  bool SurveyFile(plat::xml::StreamReader& xml, Survey& found);
  bool ReadPoixRoot(const Survey& found, long* warning);
  bool ReadPoixPoint();
  bool ReadPoixRoutes(ImportSource& source);

  tagSREGPOINTDATA template_{};  // name, texts and attachment of the file
  int attachFlag_ = 0;
  std::string attachFolder_;
  plat::xml::Document formatDoc_;               // holds the first `format`
  std::unique_ptr<plat::xml::Document> pointDoc_;  // holds the `point`
  plat::xml::Node point_;
};

}  // namespace parsora
