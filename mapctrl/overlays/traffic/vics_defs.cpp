/*
 * Reads the two XML definition files into lookup tables keyed by small integer codes. Both classes
 * load the same way: LoadWhole empties the object, LoadDocument checks the document element
 * through OpenDocument and walks its children, and a nonzero result empties the object again. A
 * missing required attribute ends the load, while an entry that lacks needed text is skipped. The
 * lookups then read the tables, and a code without an entry gives a fallback value, a null pointer
 * or false.
 */
#include "mapctrl/overlays/traffic/vics_defs.h"

#include <cstdlib>
#include <new>

#include "platform/text/text.h"
#include "platform/xml/xml_dom.h"

namespace {

using plat::xml::Node;

// Leading decimal digits as a number (0 without any), like atoi.
int Number(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Held at 0x7FFFFFFF after each digit, so a digit run of any length cannot overflow:
  // "99999999999" gives 2147483647.
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) v = std::min(v * 10 + (text[i] - '0'), 0x7FFFFFFFLL);
  return static_cast<int>(negative ? -v : v);
}

// Keeps a missing attribute apart from an empty one: for a required attribute the loaders fail on
// nullopt, but not on an empty value.
std::optional<std::string> Attr(Node node, std::string_view name) {
  for (const plat::xml::Attribute& a : node.Attributes())
    if (a.name == name) return a.value;
  return std::nullopt;
}

bool IsElement(const Node& n) { return n.Type() == plat::xml::NodeType::Element; }

std::string Cp932(const std::string& utf8) { return plat::text::FromUtf8(utf8); }

// Loads the file and checks its document element; 0 with the root set.
int OpenDocument(const char* path, std::string_view rootName, plat::xml::Document& doc, Node& root) {
  if (path == nullptr) return kVicsDefNoPath;
  if (!doc.LoadFile(path)) return kVicsDefNotLoaded;
  root = doc.Root();
  // A document without a root and one with another root name give the same code; only a matching
  // root goes on to the test for children.
  if (!root || root.Name() != rootName) return kVicsDefBadElement;
  if (!root.HasChildNodes()) return kVicsDefEmpty;
  return 0;
}

}  // namespace

// The components are read at the fixed positions 0, 4 and 8, so the numbers must be padded to
// three digits: "255,128,000" gives 255 | 128 << 8 = 0x0080FF, while in "1,2,3" position 4 already
// holds the 3.
COLORREF ParseVicsColor(std::string_view text) {
  auto component = [&](std::size_t at) {
    unsigned v = 0;
    for (std::size_t i = at; i < at + 3 && i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
      v = v * 10 + static_cast<unsigned>(text[i] - '0');
    // Keeps a component inside its own byte; 300 becomes 44 and does not spill into the next
    // colour.
    return v & 0xFF;
  };
  return component(0) | (component(4) << 8) | (component(8) << 16);
}

int tagSVICSLINESTYLE::WidthAt(char kind) const {
  const auto it = widths.find(kind);
  return it == widths.end() ? 1 : it->second;
}

namespace {

// Loads a definition file whole or not at all: on any failure (including
// running out of memory) the definitions are left empty.
template <class ClearFn, class LoadFn>
int LoadWhole(ClearFn clear, LoadFn load) {
  // Cleared before loading too, so a second load replaces the earlier definitions and does not
  // merge with them.
  clear();
  int r = 0;
  try {
    r = load();
  } catch (const std::bad_alloc&) {
    r = kVicsDefNoMemory;
  }
  // The loaders write straight into the members, so a failure halfway leaves entries behind that
  // must be dropped here.
  if (r != 0) clear();
  return r;
}

}  // namespace

int tagSVICSLINESTYLE::OffsetAt(char kind) const {
  const auto it = offsets.find(kind);
  return it == offsets.end() ? 0 : it->second;
}

// Assigning a fresh object brings back the member initializers as well as emptying the maps: the
// slots return to 3, 2, 1, 0 and edt to 1.
void CVicsDrawDef::Clear() { *this = CVicsDrawDef(); }

int CVicsDrawDef::Load(const char* path) {
  return LoadWhole([this] { Clear(); }, [this, path] { return LoadDocument(path); });
}

int CVicsDrawDef::LoadDocument(const char* path) {
  plat::xml::Document doc;
  Node root;
  if (const int r = OpenDocument(path, "QVicsDraw", doc, root); r != 0) return r;
  for (const Node& child : root.ChildNodes()) {
    if (!IsElement(child)) continue;
    const std::string name = child.Name();
    const std::string text = child.Text();
    if (name == "FormatVersion") {
      version_ = text;
    } else if (name == "cgi") {
      const auto param = Attr(child, "Param");
      if (!param) return kVicsDefBadElement;
      if (*param == "edt" && !text.empty()) edt_ = Number(text);
    } else if (name == "Link") {
      const auto code = Attr(child, "Code");
      if (!code) return kVicsDefBadElement;
      std::string disp, high, low;
      for (const Node& c : child.ChildNodes()) {
        if (!IsElement(c)) continue;
        if (c.Name() == "Disp") disp = c.Text();
        else if (c.Name() == "DispMax") high = c.Text();
        else if (c.Name() == "DispMin") low = c.Text();
      }
      // A rule needs all four values. An incomplete one is not stored, so GetLinkRule keeps
      // answering with an earlier rule or its fallback for that code.
      if (code->empty() || disp.empty() || high.empty() || low.empty()) continue;
      tagSVICSLINKDEF rule{Number(disp), high[0], low[0]};
      // A range whose highest letter lies below its lowest would match no map kind; it is replaced
      // by 'g' to 'j', the same range GetLinkRule falls back to.
      if (static_cast<signed char>(rule.highest) < static_cast<signed char>(rule.lowest)) rule.highest = 'j', rule.lowest = 'g';
      links_[static_cast<std::uint8_t>(Number(*code))] = rule;
    } else if (name == "Draw") {
      const auto link = Attr(child, "Link");
      if (!link) return kVicsDefBadElement;
      const auto code = static_cast<std::uint8_t>(Number(*link));
      const int n = Number(text);
      // The text is a slot number counted from 1. A negative link code has wrapped to a large byte
      // by now, -1 to 255, and is refused by the same test as 4 and above.
      if (text.empty() || code >= 4 || n < 1 || n > 4) continue;
      // Empties the slot that held this code, so a code never sits in two slots. From 3, 2, 1, 0,
      // putting code 0 into slot 1 gives 0, 2, 1, empty; code 3 is overwritten and has no slot
      // left.
      for (std::uint8_t& s : slots_)
        if (s == code) s = kEmptySlot;
      slots_[n - 1] = code;
    } else if (name == "EmphasisInterval") {
      if (!text.empty()) emphasisInterval_ = static_cast<std::uint16_t>(Number(text));
    } else if (name == "ArrowSize") {
      if (!text.empty()) arrowSize_ = static_cast<std::uint16_t>(Number(text));
    } else if (name == "ArrowDispMax") {
      if (!text.empty()) arrowHighest_ = text[0];
    } else if (name == "ArrowDispMin") {
      if (!text.empty()) arrowLowest_ = text[0];
    } else if (name == "ShadowOffset") {
      if (!text.empty()) shadowOffset_ = static_cast<std::uint16_t>(Number(text));
    } else if (name == "Line") {
      const auto type = Attr(child, "Type");
      if (!type) return kVicsDefBadElement;
      // Types 0 to 3 are the congestion styles and 4 the restriction style. An unknown type stays
      // -1: its children are still read, and a missing Map still fails the load, but the style is
      // not stored.
      int t = -1;
      for (int i = 0; i < 4; ++i)
        if (*type == "Congestion." + std::to_string(i)) t = i;
      if (*type == "Restriction") t = 4;
      tagSVICSLINESTYLE style;
      for (const Node& c : child.ChildNodes()) {
        if (!IsElement(c)) continue;
        const std::string cn = c.Name(), ct = c.Text();
        // Any text other than exactly "0" switches the flag on; without the element it stays 0.
        if (cn == "Disp") style.display = ct == "0" ? 0 : 1;
        else if (cn == "LineColor") style.lineColor = ParseVicsColor(ct);
        else if (cn == "Emphasis") style.emphasis = Number(ct);
        else if (cn == "EmphasisColor") style.emphasisColor = ParseVicsColor(ct);
        else if (cn == "Arrow") style.arrow = ct == "0" ? 0 : 1;
        else if (cn == "LineWide" || cn == "LineOffset") {
          const auto map = Attr(c, "Map");
          if (!map) return kVicsDefBadElement;
          // Only the first character of Map is the key, and a later entry for the same letter
          // replaces the earlier one.
          if (map->empty() || ct.empty()) continue;
          (cn == "LineWide" ? style.widths : style.offsets)[(*map)[0]] = static_cast<std::uint8_t>(Number(ct));
        }
      }
      // Replaces a whole earlier style of this type; values from two Line elements are not
      // combined.
      if (t >= 0) styles_[static_cast<std::uint8_t>(t)] = std::move(style);
    } else if (name == "Label") {
      std::string font, color, size, hatch, frame;
      for (const Node& c : child.ChildNodes()) {
        if (!IsElement(c)) continue;
        const std::string cn = c.Name();
        if (cn == "Font") font = Cp932(c.Text());
        else if (cn == "FontColor") color = c.Text();
        else if (cn == "FontSize") size = c.Text();
        else if (cn == "FrameHachColor") hatch = c.Text();
        else if (cn == "FrameLineColor") frame = c.Text();
      }
      // Font and size are required, the colours are not: a missing colour parses to 0, which is
      // black.
      if (font.empty() || size.empty()) continue;
      font.resize(plat::text::SafeCutLength(font, 31));  // never half a double-byte character
      label_ = tagSVICSLABELDEF{font, ParseVicsColor(color), Number(size), ParseVicsColor(hatch), ParseVicsColor(frame)};
    }
  }
  return 0;
}

// Without an entry, codes 0 and 1 are displayed from 'g' to 'j'. Other codes get display 0, which
// CVicsManager::IsLinkHidden reports as hidden at every map kind.
tagSVICSLINKDEF CVicsDrawDef::GetLinkRule(std::uint8_t code) const {
  const auto it = links_.find(code);
  if (it != links_.end()) return it->second;
  if (code <= 1) return tagSVICSLINKDEF{1, 'j', 'g'};
  return tagSVICSLINKDEF{};
}

// An index outside 0 to 3 gives the same value as an empty slot, so callers need only one test.
std::uint8_t CVicsDrawDef::GetDrawSlot(int index) const { return index >= 0 && index < 4 ? slots_[index] : kEmptySlot; }

// The pointer leads into the map and is valid only until the next Load or Clear.
const tagSVICSLINESTYLE* CVicsDrawDef::FindLineStyle(std::uint8_t type) const {
  const auto it = styles_.find(type);
  return it == styles_.end() ? nullptr : &it->second;
}

void CVicsEventDef::Clear() { *this = CVicsEventDef(); }

int CVicsEventDef::Load(const char* path) {
  return LoadWhole([this] { Clear(); }, [this, path] { return LoadDocument(path); });
}

int CVicsEventDef::LoadDocument(const char* path) {
  plat::xml::Document doc;
  Node root;
  if (const int r = OpenDocument(path, "QVicsEvent", doc, root); r != 0) return r;
  for (const Node& child : root.ChildNodes()) {
    if (!IsElement(child)) continue;
    const std::string name = child.Name();
    if (name == "FormatVersion") {
      version_ = child.Text();
      continue;
    }
    if (name != "Event" && name != "Restriction") continue;
    // Events and restrictions have separate tables, so the same class and detail codes can stand
    // in both.
    auto& table = name == "Event" ? events_ : restrictions_;
    for (const Node& cls : child.ChildNodes()) {
      if (!IsElement(cls) || cls.Name() != "Class") continue;
      const auto classCode = Attr(cls, "Code");
      if (!classCode) return kVicsDefBadElement;
      const std::string className = Cp932(Attr(cls, "Name").value_or(""));
      for (const Node& d : cls.ChildNodes()) {
        if (!IsElement(d) || d.Name() != "Details") continue;
        const auto detailCode = Attr(d, "Code");
        if (!detailCode) return kVicsDefBadElement;
        const std::string text = d.Text();
        if (classCode->empty() || detailCode->empty() || text.empty()) continue;
        // Class code in the upper 16 bits, detail code in the lower: class 3, detail 5 gives
        // 0x00030005. Find builds its key the same way, so both must change together.
        const std::uint32_t key = (static_cast<std::uint32_t>(Number(*classCode)) << 16) |
                                  (static_cast<std::uint32_t>(Number(*detailCode)) & 0xFFFF);
        // A repeated pair of codes overwrites the earlier entry. A missing Name is no error and
        // leaves the name empty.
        table[key] = tagSVICSEVENTITEM{className, Cp932(Attr(d, "Name").value_or("")), Number(text)};
      }
    }
  }
  return 0;
}

namespace {
// A null entry only asks whether the pair exists. On a miss the entry is left untouched, so the
// caller must go by the result.
bool Find(const std::map<std::uint32_t, tagSVICSEVENTITEM>& table, int c, int d, tagSVICSEVENTITEM* entry) {
  const std::uint32_t key = (static_cast<std::uint32_t>(c) << 16) | (static_cast<std::uint32_t>(d) & 0xFFFF);
  const auto it = table.find(key);
  if (it == table.end()) return false;
  if (entry != nullptr) *entry = it->second;
  return true;
}
}  // namespace

bool CVicsEventDef::FindEvent(int c, int d, tagSVICSEVENTITEM* entry) const { return Find(events_, c, d, entry); }
bool CVicsEventDef::FindRestriction(int c, int d, tagSVICSEVENTITEM* entry) const {
  return Find(restrictions_, c, d, entry);
}

// Accepts null, and puts the entry back to its default state with symbol -1.
void CVicsEventDef::FreeItem(tagSVICSEVENTITEM* entry) {
  if (entry == nullptr) return;
  entry->className.clear();
  entry->detailName.clear();
  entry->symbol = -1;
}
