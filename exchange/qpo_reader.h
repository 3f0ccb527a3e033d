// The reader of point packages (".qpo"): every entry whose name ends in
// ".html" is one point's page. The point lies between the page's comment
// markers: a CORE block (genre, title, position, comment) and a QUELMA FIG
// OBJECT block (symbol, icon, postal code, telephone, address, URL), one
// "key=value" per line. The icon entry the page names becomes the point's
// attachment.
#pragma once

#include <cstddef>
#include <string>

#include "exchange/import_reader.h"
#include "exchange/parsora_types.h"
#include "exchange/qpo_archive.h"

namespace parsora {

class QpoReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0; 0x1000002 the container or a page cannot be read, a page's markers
  // are out of order or its position is missing or outside the service
  // area; 0x1000007 a page that is not a symbol page or has an unknown
  // IpoVersion. A bad page does not stop the others.
  long Read(std::string_view path, ImportSource& source) override;

 private:
  struct Markers {
    std::size_t ipoFirst = 0, ipoNext = 0, coreStart = 0, coreEnd = 0, figStart = 0, figEnd = 0;
    bool InOrder() const;
  };
  static Markers FindMarkers(const CByteBuffer& page);

  long ReadQpoPage(const CTarcArchive& archive, const CByteBuffer& page);
  bool ReadIpoBlocks(const CByteBuffer& page, tagSREGPOINTDATA& point);
  bool FindIcon(const CTarcArchive& archive, const CByteBuffer& page, std::size_t from, CByteBuffer& icon);

  int iconsCopied_ = 0;  // icons beside the package were copied
  std::string copiedFolder_;
};

// The five characters that HTML gives a meaning, written as entities, and
// read back. Both work on CP932 bytes (the five are never trail bytes).
std::string EscapeHtml(std::string_view text);
std::string UnescapeHtml(std::string_view text);

}  // namespace parsora
