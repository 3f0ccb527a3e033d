// Node: walking, reading and changing the tree.
#include <cstring>

#include "platform/xml/xml_internal.h"

namespace plat::xml {
namespace {

// Turns raw libxml2 node pointers into handles for reading, searching and relinking the tree.
// Names, text and attribute values are copied into standard strings, so they outlive later changes
// to the nodes. AppendChild, RemoveChild and SetText look up the document's data through OwnerOf
// and record in its owned set the nodes they leave outside the tree, which keeps callers' handles
// valid and lets the document free those nodes at its end. A null handle or an unsuitable kind of
// node gives an empty result or false.
xmlNodePtr N(void* p) { return static_cast<xmlNodePtr>(p); }

// Maps null to an empty string, so callers can append node content or build a std::string from it
// without a test.
const char* C(const xmlChar* s) { return s ? reinterpret_cast<const char*>(s) : ""; }

// An element in a default namespace has an xmlNs without a prefix, so it keeps its bare name;
// prefix "a" and name "Row" give "a:Row".
std::string QualifiedName(const xmlNs* ns, const xmlChar* name) {
  std::string out;
  if (ns != nullptr && ns->prefix != nullptr) {
    out = C(ns->prefix);
    out += ':';
  }
  out += C(name);
  return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Bytes outside A to Z are compared as they are, so "ID" equals "id" but accented or full-width
// letters must match exactly.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string GatherText(xmlNodePtr node) {
  std::string out;
  if (node == nullptr) return out;
  if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) return C(node->content);
  // Walk the subtree without recursion; entity references are not entered.
  xmlNodePtr cur = node->children;
  // For <a>x<b>y</b>z</a> this takes x, enters b for y, climbs back to b and steps on to z.
  // Climbing from z reaches `node` itself, which ends the loop before any sibling of `node` is
  // visited.
  while (cur != nullptr && cur != node) {
    if (cur->type == XML_TEXT_NODE || cur->type == XML_CDATA_SECTION_NODE) out += C(cur->content);
    if (cur->type == XML_ELEMENT_NODE && cur->children != nullptr) {
      cur = cur->children;
      continue;
    }
    while (cur != node && cur->next == nullptr) cur = cur->parent;
    if (cur != node) cur = cur->next;
  }
  return out;
}

NodeType Node::Type() const {
  if (!node_) return NodeType::Other;
  switch (N(node_)->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CData;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    default: return NodeType::Other;
  }
}

std::string Node::Name() const {
  if (!node_) return {};
  xmlNodePtr n = N(node_);
  switch (n->type) {
    case XML_ELEMENT_NODE: return QualifiedName(n->ns, n->name);
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE: return C(n->name);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    default: return "#node";
  }
}

// The prefix is part of the comparison: "a:Row" matches "A:ROW" but not "Row".
bool Node::NameIs(std::string_view name) const { return node_ && EqualsAsciiNoCase(Name(), name); }

// The list is a snapshot, so a caller may remove or append children while going through it.
std::vector<Node> Node::ChildNodes() const {
  std::vector<Node> out;
  if (!node_ || N(node_)->type != XML_ELEMENT_NODE) return out;
  for (xmlNodePtr c = N(node_)->children; c != nullptr; c = c->next) out.push_back(Node(c));
  return out;
}

bool Node::HasChildNodes() const { return node_ && N(node_)->type == XML_ELEMENT_NODE && N(node_)->children; }

// The root element's parent in libxml2 is the document node, which is not an element and therefore
// comes back as null.
Node Node::Parent() const {
  if (!node_ || N(node_)->parent == nullptr || N(node_)->parent->type != XML_ELEMENT_NODE) return Node();
  return Node(N(node_)->parent);
}

std::string Node::Text() const {
  std::string all = GatherText(N(node_));
  std::size_t b = 0, e = all.size();
  while (b < e && IsBlank(all[b])) ++b;
  while (e > b && IsBlank(all[e - 1])) --e;
  return all.substr(b, e - b);
}

std::vector<Attribute> Node::Attributes() const {
  std::vector<Attribute> out;
  if (!node_ || N(node_)->type != XML_ELEMENT_NODE) return out;
  for (xmlAttrPtr a = N(node_)->properties; a != nullptr; a = a->next) {
    // An attribute value can be split over several child nodes. Only the text pieces are joined,
    // so an entity reference in the middle adds nothing.
    std::string value;
    for (xmlNodePtr c = a->children; c != nullptr; c = c->next)
      if (c->type == XML_TEXT_NODE) value += C(c->content);
    out.push_back({QualifiedName(a->ns, a->name), std::move(value)});
  }
  return out;
}

bool Node::AppendChild(Node child) {
  xmlNodePtr parent = N(node_), c = N(child.node_);
  // A linked child must go through RemoveChild first. The current root is refused too, because its
  // parent is the document node.
  if (!parent || !c || parent->type != XML_ELEMENT_NODE || c->parent != nullptr || c->doc != parent->doc) return false;
  if (c->type == XML_ATTRIBUTE_NODE || c->type == XML_DOCUMENT_NODE) return false;
  for (xmlNodePtr up = parent; up != nullptr; up = up->parent)
    if (up == c) return false;  // a node cannot hold its own ancestor
  detail::DocumentData* owner = OwnerOf(parent);
  if (owner == nullptr) return false;
  if (c->type == XML_TEXT_NODE && parent->last != nullptr && parent->last->type == XML_TEXT_NODE) {
    // libxml2 would merge the two and free `child`; merge here and keep the
    // child owned, so the caller's handle stays valid.
    xmlNodeAddContent(parent->last, c->content);
    owner->owned.insert(c);
    return true;
  }
  // A child already in the owned set stays there once linked; only nodes without a parent are
  // freed from that set.
  return xmlAddChild(parent, c) != nullptr;
}

bool Node::RemoveChild(Node child) {
  xmlNodePtr parent = N(node_), c = N(child.node_);
  if (!parent || !c || c->parent != parent) return false;
  detail::DocumentData* owner = OwnerOf(parent);
  if (owner == nullptr) return false;
  xmlUnlinkNode(c);
  // Once unlinked, the node can no longer be reached from the tree, so this entry is what gets it
  // freed with the document.
  owner->owned.insert(c);
  return true;
}

bool Node::SetText(std::string_view text) {
  xmlNodePtr n = N(node_);
  if (!n || n->type != XML_ELEMENT_NODE) return false;
  detail::DocumentData* owner = OwnerOf(n);
  if (owner == nullptr) return false;
  // Old children are unlinked rather than freed, because callers may still hold handles to them.
  // An empty text stops after this and leaves the element without children.
  while (n->children != nullptr) {
    xmlNodePtr c = n->children;
    xmlUnlinkNode(c);
    owner->owned.insert(c);
  }
  if (text.empty()) return true;
  xmlNodePtr t = xmlNewDocTextLen(n->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
  return t != nullptr && xmlAddChild(n, t) != nullptr;
}

bool Node::SetAttribute(std::string_view name, std::string_view value) {
  xmlNodePtr n = N(node_);
  if (!n || n->type != XML_ELEMENT_NODE || name.empty()) return false;
  // libxml2 expects strings ending in a null byte, which a string_view does not promise.
  std::string nm(name), val(value);
  return xmlSetProp(n, reinterpret_cast<const xmlChar*>(nm.c_str()), reinterpret_cast<const xmlChar*>(val.c_str())) !=
         nullptr;
}

Node FindSingleChild(Node parent, std::string_view name) {
  Node found;
  for (const Node& c : parent.ChildNodes()) {
    if (c.Type() != NodeType::Element || !c.NameIs(name)) continue;
    if (found) return Node();  // a name given twice counts as missing
    found = c;
  }
  return found;
}

}  // namespace plat::xml
