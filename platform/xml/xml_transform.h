// XSLT 1.0 style sheets over the documents of xml_dom.h.
//
// A style sheet is treated as untrusted: it is parsed without network
// access, DTD loading or entity expansion; it may read no file but its own
// (xsl:import, xsl:include and document() of any other file or of any URL
// fail), and it can neither write files (xsl:document, exsl:document and
// the like) nor create folders nor reach the network. An action refused
// during loading or during a transform fails that call.
//
// Threads: a StyleSheet belongs to one thread at a time; different style
// sheets may be used on different threads at once.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/xml_dom.h"

namespace plat::xml {

namespace detail {
struct StyleSheetData;
}

class StyleSheet {
 public:
  StyleSheet();
  ~StyleSheet();
  StyleSheet(const StyleSheet&) = delete;
  StyleSheet& operator=(const StyleSheet&) = delete;

  // Reads and compiles the style sheet file (a system path). False when it
  // cannot be read, is not well-formed, is not a valid XSLT 1.0 style sheet
  // (an instruction the processor does not know, such as XSLT 2.0's
  // xsl:result-document, counts as invalid) or tries a refused action;
  // Error() says why.
  bool LoadFile(std::string_view path);

  // Applies the loaded sheet to a copy of `input` (the input is never
  // changed). `out` receives the result serialised as the sheet's
  // xsl:output says (method, indentation, declaration, document type) with
  // one exception: the text is always UTF-8, and an XML declaration or the
  // HTML content-type meta element names `declaredEncoding` (empty:
  // "UTF-8"), for a caller that then converts the text to that encoding.
  // False when no sheet is loaded, the transform fails or tries a refused
  // action; Error() says why.
  bool Transform(const Document& input, std::string_view declaredEncoding, std::string& out);

  const std::string& Error() const;

 private:
  std::unique_ptr<detail::StyleSheetData> impl_;
};

}  // namespace plat::xml
