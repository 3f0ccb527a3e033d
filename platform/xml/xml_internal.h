// Shared between the files of the xml module; never included above it.
#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/xml/xml_dom.h"

namespace plat::xml {

// What a Document keeps besides the libxml2 tree. The tree's xmlDoc points
// back to it through its _private field, so a node can reach it.
struct detail::DocumentData {
  xmlDocPtr doc = nullptr;
  // Nodes made, imported or unlinked through this document. Those without
  // a parent when the document goes are freed with it.
  std::unordered_set<xmlNodePtr> owned;
  std::string encoding;
  std::string error;
  int errorLine = 0;

  void Reset(xmlDocPtr next);  // frees the old tree and its unlinked nodes
};

// Once per process: starts libxml2 and registers the CP932 codec under the
// Shift_JIS names.
void EnsureLibraryReady();

// The data of the document a node belongs to.
detail::DocumentData* OwnerOf(xmlNodePtr node);

// Text of the text and CDATA nodes below `node` (entity references are not
// entered).
std::string GatherText(xmlNodePtr node);

// Removes, below `node`, what a document read by this module never shows:
// white-space-only text nodes (unless kept) and entity references.
void Prune(xmlNodePtr node, bool dropBlankText);
// Names compared with ASCII letters folded (the test of Node::NameIs).
bool EqualsAsciiNoCase(std::string_view a, std::string_view b);

}  // namespace plat::xml
