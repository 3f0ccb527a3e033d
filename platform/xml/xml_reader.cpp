// StreamReader: libxml2's text reader over a byte source.
#include "platform/xml/xml_reader.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>

#include <climits>
#include <string>

#include "platform/xml/xml_internal.h"

namespace plat::xml {
namespace {

// As Document::Load: well-formedness only, no network, no DTD, no entity
// substitution.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;

void SilentError(void*, const char*, ...) {}

}  // namespace

// Its address is the context of the libxml2 callbacks, so it must stay in place for as long as the
// reader exists.
struct StreamReader::State {
  ByteSource source;
  bool keepBlank = false;
  xmlTextReaderPtr reader = nullptr;
  std::string error;  // the first error the parser reported
  int errorLine = 0;
  std::size_t handed = 0;      // bytes the source has handed over
  std::size_t takeLimit = 0;   // 0: none
  std::size_t takeFrom = 0;    // `handed` when the Take under way began
  bool taking = false;
  bool tooLarge = false;
};

namespace {

int ReadBytes(void* context, char* buffer, int length) {
  auto* state = static_cast<StreamReader::State*>(context);
  if (length <= 0) return 0;
  // A Take that has read as much as its limit stops the parser here.
  if (state->taking && state->takeLimit > 0 && state->handed - state->takeFrom >= state->takeLimit) {
    // With a limit of 1000 and a Take begun at 5000 bytes, a read is still made at 5900 but
    // refused from 6000 on. The test comes before the read, so the last read allowed may end past
    // the limit. The flag lets Take tell this stop from a source error.
    state->tooLarge = true;
    return -1;
  }
  const std::ptrdiff_t n = state->source(buffer, static_cast<std::size_t>(length));
  if (n > 0) state->handed += static_cast<std::size_t>(n);
  return n < 0 ? -1 : static_cast<int>(n);
}

// The byte source is owned by State and goes with it, so there is nothing to close here.
int CloseBytes(void*) { return 0; }

// The node types the walk meets: those Document::Load keeps.
bool Met(int type, bool keepBlank) {
  switch (type) {
    case XML_READER_TYPE_ELEMENT:
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_CDATA:
    case XML_READER_TYPE_PROCESSING_INSTRUCTION:
    case XML_READER_TYPE_COMMENT: return true;
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: return keepBlank;
    default: return false;  // end tags, entity references, declarations
  }
}

}  // namespace

StreamReader::StreamReader(ByteSource source, const LoadOptions& options) : state_(std::make_unique<State>()) {
  EnsureLibraryReady();
  xmlSetGenericErrorFunc(nullptr, SilentError);
  // The source has to be in place before the reader is created, since libxml2 may call ReadBytes
  // from then on.
  state_->source = std::move(source);
  state_->keepBlank = options.preserveWhiteSpace;
  state_->reader = xmlReaderForIO(ReadBytes, CloseBytes, state_.get(), nullptr, nullptr, kParseOptions);
  if (state_->reader == nullptr) {
    failed_ = true;
    error_ = "out of memory";
    return;
  }
  // The lambda captures nothing, so it converts to a plain function pointer and gets its State
  // through the context. The `auto` parameter fits whether libxml2 declares the error pointer
  // const or not.
  xmlStructuredErrorFunc onError = [](void* context, auto err) {
    auto* state = static_cast<State*>(context);
    // Warnings are dropped, and only the first error is kept, since later ones are often just
    // consequences of it.
    if (err == nullptr || err->level < XML_ERR_ERROR || !state->error.empty()) return;
    state->error = err->message != nullptr ? err->message : "not well-formed";
    while (!state->error.empty() && state->error.back() == '\n') state->error.pop_back();
    state->errorLine = err->line;
  };
  xmlTextReaderSetStructuredErrorHandler(state_->reader, onError, state_.get());
}

// The reader is freed here, while State still exists, because closing its input calls back with
// State as the context.
StreamReader::~StreamReader() {
  if (state_->reader != nullptr) xmlFreeTextReader(state_->reader);
}

// Only the first move skips a subtree; after that, single reads pass over nodes the walk does not
// meet. In <a><b><c/></b><d/></a>, Skip on c lands on the end tag of b and then reads on to d.
// Failure and end are both final: later calls return false without touching the parser.
bool StreamReader::Step(bool skip) {
  if (failed_ || ended_) return false;
  xmlTextReaderPtr r = state_->reader;
  int rc = skip ? xmlTextReaderNext(r) : xmlTextReaderRead(r);
  while (rc == 1 && !Met(xmlTextReaderNodeType(r), state_->keepBlank)) rc = xmlTextReaderRead(r);
  if (rc == 1) return true;
  if (rc == 0) {
    ended_ = true;
    return false;
  }
  failed_ = true;
  error_ = state_->error.empty() ? "not well-formed" : state_->error;
  errorLine_ = state_->errorLine;
  return false;
}

bool StreamReader::Next() { return Step(false); }

bool StreamReader::Skip() { return Step(true); }

bool StreamReader::Finish() {
  if (failed_) return false;
  while (!ended_ && !failed_) {
    // Nodes are not filtered here, as only reaching the end without an error matters.
    const int rc = xmlTextReaderRead(state_->reader);
    if (rc == 0) ended_ = true;
    if (rc < 0) {
      failed_ = true;
      error_ = state_->error.empty() ? "not well-formed" : state_->error;
      errorLine_ = state_->errorLine;
    }
  }
  return !failed_;
}

int StreamReader::Depth() const {
  return failed_ || ended_ || state_->reader == nullptr ? -1 : xmlTextReaderDepth(state_->reader);
}

// Answers Other after the end or a failure, which in turn makes NameIs false and Attributes empty.
NodeType StreamReader::Type() const {
  if (failed_ || ended_ || state_->reader == nullptr) return NodeType::Other;
  switch (xmlTextReaderNodeType(state_->reader)) {
    case XML_READER_TYPE_ELEMENT: return NodeType::Element;
    case XML_READER_TYPE_TEXT:
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: return NodeType::Text;
    case XML_READER_TYPE_CDATA: return NodeType::CData;
    case XML_READER_TYPE_COMMENT: return NodeType::Comment;
    case XML_READER_TYPE_PROCESSING_INSTRUCTION: return NodeType::ProcessingInstruction;
    default: return NodeType::Other;
  }
}

std::string StreamReader::Name() const {
  if (failed_ || ended_ || state_->reader == nullptr) return {};
  const xmlChar* name = xmlTextReaderConstName(state_->reader);
  // The string belongs to the reader, so it is copied before the next step can change it.
  return name != nullptr ? reinterpret_cast<const char*>(name) : std::string();
}

bool StreamReader::NameIs(std::string_view name) const {
  return Type() == NodeType::Element && EqualsAsciiNoCase(Name(), name);
}

std::vector<Attribute> StreamReader::Attributes() const {
  if (Type() != NodeType::Element) return {};
  // The element itself holds them; its children need not have been read.
  return Node(xmlTextReaderCurrentNode(state_->reader)).Attributes();
}

// The count starts afresh with each Take; Next, Skip and Finish are not limited.
void StreamReader::SetTakeLimit(std::size_t bytes) { state_->takeLimit = bytes; }

Node StreamReader::Take(Document& into) {
  if (failed_ || ended_ || state_->reader == nullptr) return Node();
  state_->taking = true;
  // Bytes the parser had already read ahead are not counted, only those fetched while the node is
  // being expanded.
  state_->takeFrom = state_->handed;
  xmlNodePtr node = xmlTextReaderExpand(state_->reader);
  state_->taking = false;
  if (node == nullptr) {
    failed_ = true;
    if (state_->tooLarge)
      error_ = "a part of the document is larger than " + std::to_string(state_->takeLimit) + " bytes";
    else
      error_ = state_->error.empty() ? "not well-formed" : state_->error;
    errorLine_ = state_->errorLine;
    return Node();
  }
  // The expanded node belongs to the reader and lasts only until its next move, so the caller gets
  // a deep copy made for the target document.
  xmlNodePtr copy = xmlDocCopyNode(node, into.impl_->doc, 1);
  if (copy == nullptr) return Node();
  // Expanding brings in the whole subtree, including blank text and entity references that Step
  // would have passed over, so they are removed from the copy.
  Prune(copy, !state_->keepBlank);
  // The copy has no parent yet. Registering it means it is freed with `into` even if the caller
  // never links it.
  into.impl_->owned.insert(copy);
  return Node(copy);
}

}  // namespace plat::xml
