// Building the XML of exported points: fresh `format` and `gpoi` elements
// from a record, or the single-point copy of an imported point brought up
// to date from its record (elements Parsora does not know survive).
//
// The elements are built in a document of their own and handed over as
// unlinked copies owned by the caller's document `target`.
#pragma once

#include <initializer_list>
#include <string_view>

#include "exchange/parsora_types.h"
#include "platform/xml/xml_dom.h"

namespace parsora {

enum class FillMode { Create, Update };  // Update: an empty value removes the element

// 0, or 0x1000003 for a null record or a failure of the document.
long BuildXmlPointNodes(const tagSREGPOINTDATA* record, plat::xml::Document& target, plat::xml::Node* format,
                        plat::xml::Node* gpoi);
// Loads the copy at `path`; when its root has exactly one `gpoi` it is
// updated from the record and handed over, when exactly one `format` its
// unit becomes "degree" and it is handed over (else that output stays
// null). 0; 0x1000004 null argument; 0x100000a the copy cannot be read;
// 0x1000003 no `poi` in the `gpoi`, or a failure of the document.
long RefreshXmlPointNodes(const char* path, const tagSREGPOINTDATA* record, plat::xml::Document& target,
                          plat::xml::Node* format, plat::xml::Node* gpoi);

// The children of a `poi` from the record: note, name (nb, rt), access
// note, contacts, position. 0 or 0x1000003.
long FillXmlPoi(const tagSREGPOINTDATA& record, plat::xml::Document& doc, plat::xml::Node poi, FillMode mode);

using ElementPath = std::initializer_list<std::string_view>;
// Walks the path of single children from `start`; a missing one is made
// when `create` is set, else the walk stops. The element reached last.
plat::xml::Node EnsureElementPath(plat::xml::Document& doc, plat::xml::Node start, ElementPath names, bool create);
// A non-empty value (CP932) becomes the text of the path's last element
// (made when missing). An empty value removes that element and the
// ancestors it leaves empty when removeWhenEmpty is set.
bool SetElementPathText(plat::xml::Document& doc, plat::xml::Node start, ElementPath names, std::string_view value,
                        bool removeWhenEmpty);
// Removes `element` when it is named `lastName` (or, when the walk stopped
// short of the path, when it has no children), then every ancestor left
// without children.
void RemoveElementUpwards(plat::xml::Node element, std::string_view lastName);

}  // namespace parsora
