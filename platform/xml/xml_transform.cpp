// StyleSheet over libxslt, with the sandbox every style sheet runs in.
#include "platform/xml/xml_transform.h"

#include <libxml/parser.h>
#include <libxml/uri.h>
#include <libxml/xmlIO.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/fs/fs.h"
#include "platform/xml/xml_internal.h"

namespace plat::xml {
namespace {

// Well-formedness only, for the sheet and for every document it loads:
// no network, no DTD, no entity substitution.
constexpr int kSafeOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
constexpr int kUnsafeOptions =
    XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR | XML_PARSE_DTDVALID | XML_PARSE_NOENT | XML_PARSE_XINCLUDE;

// What the sandbox allows the style sheet at work on this thread, and what
// it refused. Set for the length of one load or transform.
struct Sandbox {
  std::string allowedFile;  // the sheet itself, resolved
  bool refused = false;
  std::string messages;
};
thread_local Sandbox* t_sandbox = nullptr;

class SandboxScope {
 public:
  explicit SandboxScope(Sandbox& box) : saved_(t_sandbox) { t_sandbox = &box; }
  ~SandboxScope() { t_sandbox = saved_; }
  SandboxScope(const SandboxScope&) = delete;
  SandboxScope& operator=(const SandboxScope&) = delete;

 private:
  Sandbox* saved_;
};

// Messages of libxslt and of the sandbox, one line each ("; " between).
void Append(const char* text) {
  if (t_sandbox == nullptr) return;
  std::string& m = t_sandbox->messages;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\n') {
      if (!m.empty() && m.back() != ' ') m += "; ";
    } else {
      m += *p;
    }
  }
}

void Note(const std::string& message) { Append((message + "\n").c_str()); }

void CollectError(void*, const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  Append(buf);  // libxslt sends one message in pieces
}

void SilentTransformError(void*, const char*, ...) {}

std::string Resolved(const char* path) {
  char buf[PATH_MAX];
  return path != nullptr && ::realpath(path, buf) != nullptr ? std::string(buf) : std::string();
}

bool MayRead(const char* path) {
  if (t_sandbox == nullptr) return false;
  std::string resolved = Resolved(path);
  if (!resolved.empty() && resolved == t_sandbox->allowedFile) return true;
  t_sandbox->refused = true;
  Note(std::string("reading refused: ") + (path ? path : "(none)"));
  return false;
}

int CheckRead(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* path) { return MayRead(path) ? 1 : 0; }

int Refuse(xsltSecurityPrefsPtr, xsltTransformContextPtr, const char* what) {
  if (t_sandbox != nullptr) {
    t_sandbox->refused = true;
    Note(std::string("refused: ") + (what ? what : "(none)"));
  }
  return 0;
}

xsltDocLoaderFunc g_libraryLoader = nullptr;
xsltSecurityPrefsPtr g_prefs = nullptr;

// Every document libxslt loads (xsl:import, xsl:include, document()) comes
// through here: only local files the sandbox allows, parsed safely.
xmlDocPtr SandboxLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt, xsltLoadType type) {
  xmlURIPtr parsed = xmlParseURI(reinterpret_cast<const char*>(uri));
  bool local = parsed != nullptr && (parsed->scheme == nullptr || std::strcmp(parsed->scheme, "file") == 0);
  bool allowed = local && MayRead(parsed->path);
  if (!local && t_sandbox != nullptr) {
    t_sandbox->refused = true;
    Note(std::string("loading refused: ") + reinterpret_cast<const char*>(uri));
  }
  xmlFreeURI(parsed);
  if (!allowed) return nullptr;
  return g_libraryLoader(uri, dict, (options | kSafeOptions) & ~kUnsafeOptions, ctxt, type);
}

void EnsureXsltReady() {
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureLibraryReady();
    xsltInit();
    g_prefs = xsltNewSecurityPrefs();
    xsltSetSecurityPrefs(g_prefs, XSLT_SECPREF_READ_FILE, CheckRead);
    xsltSetSecurityPrefs(g_prefs, XSLT_SECPREF_WRITE_FILE, Refuse);
    xsltSetSecurityPrefs(g_prefs, XSLT_SECPREF_CREATE_DIRECTORY, Refuse);
    xsltSetSecurityPrefs(g_prefs, XSLT_SECPREF_READ_NETWORK, Refuse);
    xsltSetSecurityPrefs(g_prefs, XSLT_SECPREF_WRITE_NETWORK, Refuse);
    xsltSetDefaultSecurityPrefs(g_prefs);
    g_libraryLoader = xsltDocDefaultLoader;
    xsltSetLoaderFunc(SandboxLoader);
    xsltSetGenericErrorFunc(nullptr, CollectError);
  });
  xmlSetGenericErrorFunc(nullptr, SilentTransformError);  // per thread in libxml2
}

}  // namespace

struct detail::StyleSheetData {
  xsltStylesheetPtr sheet = nullptr;
  Sandbox sandbox;  // the sheet's own file, kept for its transforms
  std::string error;

  void Free() {
    if (sheet != nullptr) xsltFreeStylesheet(sheet);  // frees its document too
    sheet = nullptr;
  }
};

StyleSheet::StyleSheet() : impl_(std::make_unique<detail::StyleSheetData>()) {}
StyleSheet::~StyleSheet() { impl_->Free(); }

const std::string& StyleSheet::Error() const { return impl_->error; }

bool StyleSheet::LoadFile(std::string_view path) {
  EnsureXsltReady();
  impl_->Free();
  impl_->error.clear();
  std::string content;
  if (!fs::ReadFile(path, content) || content.size() > static_cast<std::size_t>(INT_MAX)) {
    impl_->error = "cannot read the style sheet";
    return false;
  }
  Sandbox& box = impl_->sandbox;
  box = Sandbox{};
  const std::string native = fs::ToNative(path);
  box.allowedFile = Resolved(native.c_str());
  SandboxScope scope(box);
  xmlChar* url = xmlPathToURI(reinterpret_cast<const xmlChar*>(box.allowedFile.c_str()));
  xmlDocPtr doc = xmlReadMemory(content.data(), static_cast<int>(content.size()), reinterpret_cast<const char*>(url),
                                nullptr, kSafeOptions);
  xmlFree(url);
  if (doc == nullptr) {
    impl_->error = "the style sheet is not well-formed";
    return false;
  }
  xsltStylesheetPtr sheet = xsltParseStylesheetDoc(doc);
  if (sheet == nullptr) {
    xmlFreeDoc(doc);
    impl_->error = "not a style sheet: " + box.messages;
    return false;
  }
  // A sheet libxslt only partly understood is refused as well: an
  // instruction it does not know (xsl:result-document among them) would
  // otherwise be skipped without a word.
  if (sheet->errors != 0 || sheet->warnings != 0 || box.refused) {
    xsltFreeStylesheet(sheet);
    impl_->error = "the style sheet is refused: " + box.messages;
    return false;
  }
  impl_->sheet = sheet;
  return true;
}

bool StyleSheet::Transform(const Document& input, std::string_view declaredEncoding, std::string& out) {
  out.clear();
  impl_->error.clear();
  if (impl_->sheet == nullptr) {
    impl_->error = "no style sheet";
    return false;
  }
  EnsureXsltReady();
  Sandbox& box = impl_->sandbox;
  box.refused = false;
  box.messages.clear();
  SandboxScope scope(box);

  // The sheet's output encoding is replaced for this call: the result is
  // written as UTF-8 under the caller's name, whatever the sheet says.
  xsltStylesheetPtr sheet = impl_->sheet;
  xmlChar* ownEncoding = sheet->encoding;
  const std::string name = declaredEncoding.empty() ? std::string("UTF-8") : std::string(declaredEncoding);
  sheet->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>(name.c_str()));

  xmlDocPtr copy = xmlCopyDoc(input.impl_->doc, 1);
  xsltTransformContextPtr ctxt = copy ? xsltNewTransformContext(sheet, copy) : nullptr;
  xmlDocPtr result = nullptr;
  bool ok = false;
  if (ctxt != nullptr) {
    xsltSetCtxtSecurityPrefs(g_prefs, ctxt);
    xsltSetCtxtParseOptions(ctxt, kSafeOptions);
    result = xsltApplyStylesheetUser(sheet, copy, nullptr, nullptr, nullptr, ctxt);
    ok = result != nullptr && ctxt->state == XSLT_STATE_OK && !box.refused;
  }
  if (ok) {
    xmlOutputBufferPtr buf = xmlAllocOutputBuffer(nullptr);  // no encoder: UTF-8 as it stands
    ok = buf != nullptr && xsltSaveResultTo(buf, result, sheet) >= 0;
    if (ok) out.assign(reinterpret_cast<const char*>(xmlOutputBufferGetContent(buf)), xmlOutputBufferGetSize(buf));
    if (buf != nullptr) xmlOutputBufferClose(buf);
  }
  if (!ok) impl_->error = box.messages.empty() ? "the transform failed" : box.messages;

  if (result != nullptr) xmlFreeDoc(result);
  if (ctxt != nullptr) xsltFreeTransformContext(ctxt);
  if (copy != nullptr) xmlFreeDoc(copy);
  xmlFree(sheet->encoding);
  sheet->encoding = ownEncoding;
  return ok;
}

}  // namespace plat::xml
