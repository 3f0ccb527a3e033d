// Document: parsing, building and saving.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/xml/xml_internal.h"

namespace plat::xml {
namespace {

// Well-formedness only: no network, no DTD, no entity substitution (an
// external entity is never read), no default attributes from a DTD.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

bool IsBlankText(xmlNodePtr n) {
  if (n->type != XML_TEXT_NODE || n->content == nullptr) return false;
  for (const xmlChar* p = n->content; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
  return true;
}

xmlDocPtr NewEmptyDoc() { return xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")); }

// libxml2 prints some errors (encoding errors among them) to stderr on its
// own; callers get them from Error() instead. The handler is per thread.
void SilentError(void*, const char*, ...) {}
void SilenceThread() { xmlSetGenericErrorFunc(nullptr, SilentError); }

}  // namespace

detail::DocumentData* OwnerOf(xmlNodePtr node) {
  if (node == nullptr || node->doc == nullptr) return nullptr;
  return static_cast<detail::DocumentData*>(node->doc->_private);
}

void Prune(xmlNodePtr node, bool dropBlankText) {
  // Iterative walk; a removed node is freed at once (no handle to it exists
  // yet: this runs right after parsing or copying).
  xmlNodePtr cur = node->children;
  while (cur != nullptr && cur != node) {
    xmlNodePtr next = nullptr;
    bool drop = cur->type == XML_ENTITY_REF_NODE || (dropBlankText && IsBlankText(cur));
    if (!drop && cur->type == XML_ELEMENT_NODE && cur->children != nullptr) {
      cur = cur->children;
      continue;
    }
    xmlNodePtr climb = cur;
    while (climb != node && climb->next == nullptr) climb = climb->parent;
    next = climb == node ? nullptr : climb->next;
    if (drop) {
      xmlUnlinkNode(cur);
      xmlFreeNode(cur);
    }
    cur = next;
  }
}

void detail::DocumentData::Reset(xmlDocPtr next) {
  // Decide first which nodes are loose, then free them: freeing one loose
  // subtree must not be followed by a look at a node inside it.
  std::vector<xmlNodePtr> loose;
  for (xmlNodePtr n : owned)
    if (n->parent == nullptr) loose.push_back(n);
  for (xmlNodePtr n : loose) xmlFreeNode(n);
  owned.clear();
  if (doc != nullptr) xmlFreeDoc(doc);
  doc = next;
  if (doc != nullptr) doc->_private = this;
}

Document::Document() : impl_(std::make_unique<detail::DocumentData>()) {
  EnsureLibraryReady();
  impl_->Reset(NewEmptyDoc());
}

Document::~Document() { impl_->Reset(nullptr); }

bool Document::Load(std::string_view content, const LoadOptions& options) {
  impl_->error.clear();
  impl_->errorLine = 0;
  impl_->Reset(NewEmptyDoc());
  if (content.size() > static_cast<std::size_t>(INT_MAX)) {
    impl_->error = "document too large";
    return false;
  }
  SilenceThread();
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (ctxt == nullptr) {
    impl_->error = "out of memory";
    return false;
  }
  xmlDocPtr parsed =
      xmlCtxtReadMemory(ctxt, content.data(), static_cast<int>(content.size()), nullptr, nullptr, kParseOptions);
  if (parsed == nullptr) {
    const xmlError* err = xmlCtxtGetLastError(ctxt);
    impl_->error = err && err->message ? err->message : "not well-formed";
    while (!impl_->error.empty() && impl_->error.back() == '\n') impl_->error.pop_back();
    impl_->errorLine = err ? err->line : 0;
    xmlFreeParserCtxt(ctxt);
    return false;
  }
  xmlFreeParserCtxt(ctxt);
  impl_->Reset(parsed);
  Prune(reinterpret_cast<xmlNodePtr>(parsed), !options.preserveWhiteSpace);
  return true;
}

bool Document::LoadFile(std::string_view path, const LoadOptions& options) {
  std::string content;
  if (!fs::ReadFile(path, content)) {
    impl_->Reset(NewEmptyDoc());
    impl_->error = "cannot read the file";
    impl_->errorLine = 0;
    return false;
  }
  return Load(content, options);
}

const std::string& Document::Error() const { return impl_->error; }
int Document::ErrorLine() const { return impl_->errorLine; }

Node Document::Root() const { return Node(xmlDocGetRootElement(impl_->doc)); }

bool Document::SetRoot(Node element) {
  xmlNodePtr n = static_cast<xmlNodePtr>(element.node_);
  if (!n || n->type != XML_ELEMENT_NODE || n->doc != impl_->doc || n->parent != nullptr) return false;
  xmlNodePtr old = xmlDocSetRootElement(impl_->doc, n);
  if (old != nullptr) impl_->owned.insert(old);
  return true;
}

Node Document::CreateElement(std::string_view name) {
  if (name.empty()) return Node();
  std::string nm(name);
  xmlNodePtr n = xmlNewDocNode(impl_->doc, nullptr, reinterpret_cast<const xmlChar*>(nm.c_str()), nullptr);
  if (n != nullptr) impl_->owned.insert(n);
  return Node(n);
}

Node Document::ImportNode(Node other, bool deep) {
  xmlNodePtr src = static_cast<xmlNodePtr>(other.node_);
  if (src == nullptr || src->type == XML_DOCUMENT_NODE || src->type == XML_ATTRIBUTE_NODE ||
      src->type == XML_DTD_NODE)
    return Node();
  xmlNodePtr copy = xmlDocCopyNode(src, impl_->doc, deep ? 1 : 2);
  if (copy == nullptr) return Node();
  // An entity reference would name an entity this document does not
  // declare; it holds no text here, so it is left out of the copy.
  if (copy->type == XML_ENTITY_REF_NODE) {
    xmlFreeNode(copy);
    return Node();
  }
  Prune(copy, false);
  impl_->owned.insert(copy);
  return Node(copy);
}

void Document::SetEncoding(std::string_view encoding) { impl_->encoding = std::string(encoding); }

bool Document::Serialize(std::string& out) const {
  out.clear();
  SilenceThread();
  xmlBufferPtr buf = xmlBufferCreate();
  if (buf == nullptr) return false;
  const char* enc = impl_->encoding.empty() ? "UTF-8" : impl_->encoding.c_str();
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buf, enc, 0);
  if (save == nullptr) {
    xmlBufferFree(buf);
    return false;
  }
  long written = xmlSaveDoc(save, impl_->doc);
  int closed = xmlSaveClose(save);
  bool ok = written >= 0 && closed >= 0;
  if (ok)
    out.assign(reinterpret_cast<const char*>(xmlBufferContent(buf)), static_cast<std::size_t>(xmlBufferLength(buf)));
  xmlBufferFree(buf);
  return ok;
}

bool Document::Save(std::string_view path) const {
  std::string text;
  return Serialize(text) && fs::WriteFileAtomic(path, text);
}

}  // namespace plat::xml
