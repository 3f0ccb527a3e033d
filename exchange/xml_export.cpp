#include "exchange/xml_export.h"

#include <string>
#include <vector>

#include "exchange/import_helpers.h"
#include "exchange/output_file.h"
#include "exchange/xml_point_builder.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/xml/xml_dom.h"
#include "platform/xml/xml_transform.h"

using plat::xml::Document;
using plat::xml::Node;

namespace parsora {
namespace {

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The `format` and `gpoi` elements of one point, owned by `doc`.
long PointNodes(const tagSREGPOINTDATA& point, Document& doc, Node* format, Node* gpoi) {
  std::string_view source = FieldText(point.origFileName);
  if (source.find(".xml") == std::string_view::npos) return BuildXmlPointNodes(&point, doc, format, gpoi);
  // The stored copy lies in the point's own folder; the name is reduced to
  // its last part, so a record cannot point the export elsewhere.
  std::string copy = plat::fs::SafeChild(FieldText(point.attachFolder), source);
  if (copy.empty()) return kErrXmlForm;
  return RefreshXmlPointNodes(copy.c_str(), &point, doc, format, gpoi);
}

}  // namespace

long ExportXmlFile(std::string_view styleSheetPath, const char* path, const tagSREGPOINTDATA* points, int count) {
  if (path == nullptr || points == nullptr || count <= 0) return kErrCannotExport;
  if (long r = CheckOutputFile(path); r != kOk) return r;

  Document doc;
  std::vector<Node> formats, gpois;
  for (int i = 0; i < count; ++i) {
    Node format, gpoi;
    if (long r = PointNodes(points[i], doc, &format, &gpoi); r != kOk) return r;
    formats.push_back(format);
    gpois.push_back(gpoi);
  }
  Node root = doc.CreateElement("verdel");
  if (!root || !root.SetAttribute("version", "1.0") || !root.SetAttribute("model", "quelma:PelmaroNaviPC:v4.3"))
    return kErrCannotExport;
  for (int i = 0; i < count; ++i)
    if (!root.AppendChild(formats[i]) || !root.AppendChild(gpois[i])) return kErrCannotExport;
  if (!doc.SetRoot(root)) return kErrCannotExport;

  plat::xml::StyleSheet sheet;
  std::string text;
  if (styleSheetPath.empty() || !sheet.LoadFile(styleSheetPath) || !sheet.Transform(doc, "Shift_JIS", text))
    return kErrCannotExport;
  // CP932 as the file's code page; a character it lacks becomes "?".
  return WriteOutputFile(path, ReplaceAll(plat::text::FromUtf8(text), "UTF-16", "Shift_JIS"));
}

}  // namespace parsora
