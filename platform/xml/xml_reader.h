// Reading a document from the front, a piece at a time, for files too
// large to hold as a whole tree: the caller walks the nodes in document
// order and takes the parts it wants as nodes of a small Document of its
// own, so memory follows the largest part taken, not the file.
//
// The same safety as Document::Load: no network, no DTD, no external
// entity; a reference to an entity contributes no text. The walk meets
// exactly the nodes Document::Load keeps (no end tags, no white-space-only
// text unless kept, no entity references, no declarations), and a taken
// node is what Document::Load would have made of it. Whether the document
// is well-formed is known only once it has been read to its end (Finish).
//
// A reader and the Documents it fills belong to one thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/xml_dom.h"

namespace plat::xml {

// Hands out the document's bytes: up to n of them into out; answers how
// many (0 at the end, negative on a read error).
using ByteSource = std::function<std::ptrdiff_t(char* out, std::size_t n)>;

class StreamReader {
 public:
  explicit StreamReader(ByteSource source, const LoadOptions& options = {});
  ~StreamReader();
  StreamReader(const StreamReader&) = delete;
  StreamReader& operator=(const StreamReader&) = delete;

  // Moves to the next node in document order: the first child of the
  // current element when it has one, else the node after it. False at the
  // end of the document, or when the document breaks off there (Failed).
  bool Next();
  // Moves past the current node and everything below it.
  bool Skip();
  // Reads the rest of the document; false when it is not well-formed.
  bool Finish();

  int Depth() const;  // the root element is 0; -1 before the first node
  NodeType Type() const;
  // As Node::Name and Node::NameIs.
  std::string Name() const;
  bool NameIs(std::string_view name) const;
  // The attributes of the current element in document order.
  std::vector<Attribute> Attributes() const;
  // The current node with everything below it, as an unlinked node of
  // `into`; the reader stays where it is. Null when the node cannot be read
  // whole (the document breaks off inside it: Failed).
  Node Take(Document& into);
  // Refuses a node that Take would have to read more than `bytes` of the
  // document for (0: no limit): Take stops reading there and the reader
  // Fails as for a broken document, so a node never costs memory beyond
  // what the limit allows.
  void SetTakeLimit(std::size_t bytes);

  bool Failed() const { return failed_; }
  // Why the document is not well-formed, and the line: the parser's
  // report, which for one document may depend on the pieces the source
  // hands over (whether it is well-formed does not).
  const std::string& Error() const { return error_; }
  int ErrorLine() const { return errorLine_; }

  struct State;

 private:
  // Steps with `step` (read or next) until a node the walk meets.
  bool Step(bool skip);

  std::unique_ptr<State> state_;
  bool failed_ = false;
  bool ended_ = false;
  std::string error_;
  int errorLine_ = 0;
};

}  // namespace plat::xml
