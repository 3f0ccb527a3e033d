/*
 * Fills `format` and `gpoi` trees from a point record, either from nothing or on top of a stored
 * copy. Both ways share FillXmlPoi for the `poi` part and SetElementPathText for single values,
 * which makes, overwrites or removes an element by its path. All changes happen in a local
 * document, and only deep copies reach the caller's document, so a failure halfway leaves no
 * half-filled element there. Positions are written in degrees, so both ways also set the unit to
 * "degree".
 */
#include "exchange/xml_point_builder.h"

#include <vector>

#include "exchange/import_helpers.h"
#include "exchange/xml_common.h"

using plat::xml::Document;
using plat::xml::FindSingleChild;
using plat::xml::Node;
using plat::xml::NodeType;

namespace parsora {
namespace {

// The result is a snapshot: removing a contact from `poi` does not shorten it, so FillXmlPoi
// collects the list again after a removal.
std::vector<Node> ContactChildren(const Node& poi) {
  std::vector<Node> out;
  for (const Node& c : poi.ChildNodes())
    if (c.Type() == NodeType::Element && c.NameIs("contact")) out.push_back(c);
  return out;
}

bool AppendContact(Document& doc, Node& poi, const std::string& href) {
  Node contact = doc.CreateElement("contact");
  return contact && contact.SetAttribute("href", DocumentText(href)) && poi.AppendChild(contact);
}

}  // namespace

Node EnsureElementPath(Document& doc, Node start, ElementPath names, bool create) {
  Node cur = start;
  for (std::string_view name : names) {
    Node next = FindSingleChild(cur, name);
    // FindSingleChild gives null for several children of that name too, so with `create` one more
    // is appended beside them.
    if (!next) {
      // The element returned may then be `start` itself; RemoveElementUpwards tells a full walk
      // from a short one by the name.
      if (!create) break;
      next = doc.CreateElement(name);
      if (!next || !cur.AppendChild(next)) return Node();
    }
    cur = next;
  }
  return cur;
}

void RemoveElementUpwards(Node element, std::string_view lastName) {
  // A short walk that ended on an element with children removes nothing: for access/note, an
  // `access` holding something else stays.
  if (!element || (!element.NameIs(lastName) && element.HasChildNodes())) return;
  Node cur = element;
  while (cur && cur.Parent()) {
    // The parent is fetched before the removal, since `cur` is unlinked afterwards. If `note` was
    // the only child of `access`, `access` goes next, and the climb ends at the first ancestor
    // that still has a child.
    Node parent = cur.Parent();
    parent.RemoveChild(cur);
    if (parent.HasChildNodes()) break;
    cur = parent;
  }
}

bool SetElementPathText(Document& doc, Node start, ElementPath names, std::string_view value, bool removeWhenEmpty) {
  if (!value.empty()) {
    Node last = EnsureElementPath(doc, start, names, true);
    return last && last.SetText(DocumentText(value));
  }
  // The size test guards end() - 1, which needs a path of at least one name.
  if (removeWhenEmpty && names.size() > 0)
    RemoveElementUpwards(EnsureElementPath(doc, start, names, false), *(names.end() - 1));
  return true;
}

long FillXmlPoi(const tagSREGPOINTDATA& record, Document& doc, Node poi, FillMode mode) {
  // In Create mode the `poi` starts empty, so an empty value has nothing to remove and simply
  // makes no element.
  const bool remove = mode == FillMode::Update;
  std::string_view name = FieldText(record.name);
  bool ok = SetElementPathText(doc, poi, {"note"}, FieldText(record.comment), remove) &&
            SetElementPathText(doc, poi, {"name", "rt"}, ReadingPart(name), remove) &&
            SetElementPathText(doc, poi, {"name", "nb"}, NamePart(name), remove) &&
            SetElementPathText(doc, poi, {"access", "note"}, FieldText(record.access), remove);
  if (!ok) return kErrCannotExport;
  // The last contact goes; then a single one left goes too.
  std::vector<Node> contacts = ContactChildren(poi);
  // With two contacts both go; with three the first two stay, and the phone and URL are added
  // after them.
  if (!contacts.empty()) poi.RemoveChild(contacts.back());
  contacts = ContactChildren(poi);
  if (contacts.size() == 1) poi.RemoveChild(contacts.front());
  std::string_view phone = FieldText(record.phone), url = FieldText(record.url);
  // The "tel:" prefix is what ReadPoiText looks for when it sorts a contact value into the phone
  // field.
  if (!phone.empty() && !AppendContact(doc, poi, "tel:" + std::string(phone))) return kErrCannotExport;
  if (!url.empty() && !AppendContact(doc, poi, std::string(url))) return kErrCannotExport;
  // FormatDegrees never gives an empty string, so the position is written in both modes and the
  // removal flag has no effect here.
  ok = SetElementPathText(doc, poi, {"point", "pos", "lat"}, FormatDegrees(record.lat), remove) &&
       SetElementPathText(doc, poi, {"point", "pos", "lon"}, FormatDegrees(record.lon), remove);
  return ok ? kOk : kErrCannotExport;
}

long BuildXmlPointNodes(const tagSREGPOINTDATA* record, Document& target, Node* format, Node* gpoi) {
  if (record == nullptr || format == nullptr || gpoi == nullptr) return kErrCannotExport;
  Document doc;
  Node fmt = doc.CreateElement("format");
  Node g = doc.CreateElement("gpoi");
  Node poi = doc.CreateElement("poi");
  // `fmt` is never linked into the tree; ImportNode copies it on its own, as it does `g`.
  if (!fmt || !g || !poi || !SetElementPathText(doc, fmt, {"datum"}, "tokyo", false) ||
      !SetElementPathText(doc, fmt, {"unit"}, "degree", false) || !doc.SetRoot(g) || !g.AppendChild(poi))
    return kErrCannotExport;
  if (FillXmlPoi(*record, doc, poi, FillMode::Create) != kOk) return kErrCannotExport;
  if (!SetElementPathText(doc, g, {"available-time", "time-text"}, FieldText(record->businessHours), false) ||
      !SetElementPathText(doc, g, {"address", "address-text"}, FieldText(record->address), false) ||
      !SetElementPathText(doc, g, {"address", "zip"}, FieldText(record->postalCode), false))
    return kErrCannotExport;
  *gpoi = target.ImportNode(g, true);
  *format = target.ImportNode(fmt, true);
  // The outputs may be half set on failure, so they count only with kOk.
  return *gpoi && *format ? kOk : kErrCannotExport;
}

long RefreshXmlPointNodes(const char* path, const tagSREGPOINTDATA* record, Document& target, Node* format,
                          Node* gpoi) {
  if (path == nullptr || record == nullptr || format == nullptr || gpoi == nullptr) return kErrBadArg;
  *format = Node();
  *gpoi = Node();
  Document doc;
  // A stored copy that is gone and one that does not parse give the same code.
  if (!doc.LoadFile(path) || !doc.Root()) return kErrXmlForm;
  Node root = doc.Root();
  if (Node g = FindSingleChild(root, "gpoi")) {
    if (!SetElementPathText(doc, g, {"available-time", "time-text"}, FieldText(record->businessHours), true) ||
        !SetElementPathText(doc, g, {"address", "address-text"}, FieldText(record->address), true) ||
        !SetElementPathText(doc, g, {"address", "zip"}, FieldText(record->postalCode), true))
      return kErrCannotExport;
    // Looked up after the removals above, which can empty `g`; a `gpoi` without exactly one `poi`
    // fails the export of the point.
    Node poi = FindSingleChild(g, "poi");
    if (!poi || FillXmlPoi(*record, doc, poi, FillMode::Update) != kOk) return kErrCannotExport;
    *gpoi = target.ImportNode(g, true);
    if (!*gpoi) return kErrCannotExport;
  }
  if (Node f = FindSingleChild(root, "format")) {
    // The copy may have been in "dms", while FillXmlPoi has just written degrees. The datum needs
    // no change, because XmlPointReader stores points under a Tokyo datum only.
    if (!SetElementPathText(doc, f, {"unit"}, "degree", false)) return kErrCannotExport;
    *format = target.ImportNode(f, true);
    if (!*format) return kErrCannotExport;
  }
  return kOk;
}

}  // namespace parsora
