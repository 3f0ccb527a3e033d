// A small XML document object model for the exchange readers and writers.
//
// Text in and out of this module is UTF-8. Loading never touches the
// network, never loads a DTD and never resolves an external entity: a
// DOCTYPE is accepted and ignored, and a reference to an entity declared in
// a DTD contributes no text. A document that declares "Shift_JIS" (or
// CP932, Windows-31J, SJIS) is decoded as CP932; saving with that
// declaration writes CP932.
//
// Ownership: a Document owns every node created in it, imported into it or
// removed from its tree; they are freed with the Document. A Node is a
// plain handle, valid while its Document lives. Nodes of two documents
// never mix: copy one across with Document::ImportNode.
//
// Threads: a Document and its nodes belong to one thread at a time;
// different documents may be used on different threads.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat::xml {

namespace detail {
struct DocumentData;
}

enum class NodeType { Element, Text, CData, Comment, ProcessingInstruction, EntityReference, Other };

struct Attribute {
  std::string name;   // qualified name as written
  std::string value;
};

class Node {
 public:
  Node() = default;
  explicit operator bool() const { return node_ != nullptr; }
  bool operator==(const Node& other) const { return node_ == other.node_; }

  NodeType Type() const;
  // The qualified name of an element or the target of a processing
  // instruction; "#text", "#cdata-section", "#comment" for the others.
  std::string Name() const;
  // True when the name equals `name` ignoring ASCII case.
  bool NameIs(std::string_view name) const;

  std::vector<Node> ChildNodes() const;
  bool HasChildNodes() const;
  Node Parent() const;  // null for the root element and unlinked nodes

  // Text of all descendant text and CDATA nodes in document order, without
  // white space at either end.
  std::string Text() const;
  // Attributes in document order (namespace declarations excluded).
  std::vector<Attribute> Attributes() const;

  // Appends an unlinked node (new, imported or removed) of the same
  // document. False for a node of another document or one still linked.
  bool AppendChild(Node child);
  // Unlinks a direct child; it stays owned by the document.
  bool RemoveChild(Node child);
  // Replaces every child with one text node (an element's text).
  bool SetText(std::string_view text);
  bool SetAttribute(std::string_view name, std::string_view value);

 private:
  friend class Document;
  friend class StreamReader;
  explicit Node(void* node) : node_(node) {}
  void* node_ = nullptr;
};

// The one child element of `parent` whose name equals `name` ignoring
// ASCII case; null when there is none or more than one.
Node FindSingleChild(Node parent, std::string_view name);

struct LoadOptions {
  // False drops text nodes that hold only white space.
  bool preserveWhiteSpace = false;
};

class Document {
 public:
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Parses a whole document, replacing any content. False for input that
  // is not well-formed; Error() and ErrorLine() then say why and where.
  bool Load(std::string_view content, const LoadOptions& options = {});
  // Reads the file (a system path) and parses it.
  bool LoadFile(std::string_view path, const LoadOptions& options = {});
  const std::string& Error() const;
  int ErrorLine() const;

  Node Root() const;
  // Makes an unlinked element the root (an existing root is unlinked).
  bool SetRoot(Node element);
  Node CreateElement(std::string_view name);
  // An unlinked copy, owned by this document, of a node of any document.
  Node ImportNode(Node other, bool deep);

  // The encoding named in the declaration of a saved document; empty (the
  // default) writes UTF-8.
  void SetEncoding(std::string_view encoding);
  // The document as text in its encoding, with the XML declaration.
  // Characters the encoding lacks are written as character references.
  bool Serialize(std::string& out) const;
  // Serialize, then write the file atomically.
  bool Save(std::string_view path) const;

 private:
  friend class StyleSheet;    // transforms a copy of the tree
  friend class StreamReader;  // fills it with the parts it takes
  std::unique_ptr<detail::DocumentData> impl_;
};

}  // namespace plat::xml
