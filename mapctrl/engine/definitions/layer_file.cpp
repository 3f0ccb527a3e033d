// Reading a layer file into a new LayerTable.
#include <new>
#include <optional>
#include <string>

#include "mapctrl/engine/definitions/definition_text.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

// Sections of the layer file. None is the state before the first known header, and ParseLayerText
// ignores data lines met in it.
enum class Section { None, FileInfo, DrawInfo, AdminPoly };

// The comma fields of one [DRAWINFO] line.
class Fields {
 public:
  // Keeps a view, so the line's text must outlive this object. In a load that text lives in the
  // content string of LoadFile.
  explicit Fields(std::string_view line) : line_(line) {}
  std::string Get(int n) const { return GetCommaField(line_, n); }
  bool Present(int n) const { return !Get(n).empty(); }
  int32_t Int(int n) const { return mapdef::ParseInt(Get(n)); }
  // Keeps the low 8 bits without clamping: 300 reads as 44 and -1 as 255.
  uint8_t Byte(int n) const { return static_cast<uint8_t>(Int(n) & 0xFF); }
  COLORREF Color(int n) const { return CLayerInfo::ParseColor(Get(n)); }

 private:
  std::string_view line_;
};

// Called once ParseDrawLine has found fields 7 to 14 non-empty, as are the two readers below. The
// same field number means something else for each draw type, so exactly one reader may run on a
// record.
void ReadLineFields(const Fields& f, tagSDRAWINFO::Line& line) {
  line.coreDouble = f.Int(7);
  line.casingDouble = f.Int(8);
  line.coreStyle = f.Int(9);
  line.casingStyle = f.Int(10);
  line.coreWidth = f.Byte(11);
  line.casingWidth = f.Byte(12);
  line.coreColor = f.Color(13);
  line.casingColor = f.Color(14);
}

void ReadAreaFields(const Fields& f, tagSDRAWINFO::Area& area) {
  area.pattern = f.Byte(7);
  area.shadow = f.Int(8);
  area.kept1 = f.Int(9);
  area.fillColor = f.Color(10);
  area.hatchBackColor = f.Color(11);
  area.kept2 = f.Int(12);
  area.outlineWidth = f.Byte(13);
  area.outlineColor = f.Color(14);
  area.fillMode = f.Int(16);  // optional: an empty field reads 0
}

void ReadTextFields(const Fields& f, tagSDRAWINFO::Text& label) {
  plat::text::CopyToField(label.face, sizeof label.face, f.Get(7));
  label.size = f.Byte(8);
  label.fontFlags = f.Int(9);
  label.decoration = f.Int(10);
  label.boxColor = f.Color(11);
  label.frameColor = f.Color(12);
  label.textColor = f.Color(13);
  label.haloColor = f.Color(14);
}

// One definition, or nothing when a required field is empty.
std::optional<tagSDRAWINFO> ParseDrawLine(std::string_view text) {
  const Fields f(text);
  // Field 1, the name, may be empty. The check on field 2 must come before the front() call below,
  // which needs at least one character.
  for (int n = 0; n <= 6; ++n)
    if (n != 1 && !f.Present(n)) return std::nullopt;
  // Zeroes the whole record, so the parts that belong to other draw types read as 0 and not as
  // leftover memory.
  tagSDRAWINFO rec{};
  rec.code = f.Byte(0);
  plat::text::CopyToField(rec.name, sizeof rec.name, f.Get(1));
  rec.kind = f.Get(2).front();
  rec.value = f.Int(3);
  rec.drawType = f.Int(4);
  rec.real1 = mapdef::ParseReal(f.Get(5));
  rec.real2 = mapdef::ParseReal(f.Get(6));
  // Any other draw type, say 4, is accepted here without a look at fields 7 and up, so a line of
  // seven fields is enough for it.
  if (rec.drawType < kDrawLine || rec.drawType > kDrawText) return rec;  // common fields only
  // Fields 15 and 16 are not required: an empty text is kept as an empty string.
  for (int n = 7; n <= 14; ++n)
    if (!f.Present(n)) return std::nullopt;
  if (rec.drawType == kDrawLine) ReadLineFields(f, rec.line);
  if (rec.drawType == kDrawArea) ReadAreaFields(f, rec.area);
  if (rec.drawType == kDrawText) ReadTextFields(f, rec.label);
  plat::text::CopyToField(rec.text, sizeof rec.text, f.Get(15));
  return rec;
}

void ParseFileInfo(std::string_view line, LayerTable& table) {
  // A case-sensitive prefix test. Whatever stands between the word and the equals sign is ignored,
  // so "BACKCOLOR = 255/255/255" is read too.
  if (line.substr(0, 9) != "BACKCOLOR") return;
  std::size_t eq = line.find('=');
  // With no value after the sign, the colour LoadFile carried over from the current table stays.
  if (eq == std::string_view::npos || eq + 1 >= line.size()) return;
  table.backColor = CLayerInfo::ParseColor(mapdef::Trim(line.substr(eq + 1)));
}

// "3,255/0/0" puts pure red in slot 3, which is areaColors[2]. A line without a comma or with a
// slot outside 1 to 16 changes nothing.
void ParseAdminPoly(std::string_view line, LayerTable& table) {
  if (line.find(',') == std::string_view::npos) return;
  int slot = mapdef::ParseInt(GetCommaField(line, 0));
  if (slot < 1 || slot > 16) return;
  table.areaColors[static_cast<std::size_t>(slot - 1)] = CLayerInfo::ParseColor(GetCommaField(line, 1));
}

void ParseLayerText(std::string_view content, LayerTable& table) {
  // Carries over from line to line: a header switches it, and any other line is read by the rules
  // of the section last entered.
  Section section = Section::None;
  for (std::string_view raw : mapdef::SplitLines(content)) {
    std::string_view line = mapdef::Trim(raw);
    // The empty test must come first, since front() needs a character.
    if (line.empty() || line.front() == ';') continue;
    if (line == "[FILEINFO]") {
      section = Section::FileInfo;
    } else if (line == "[DRAWINFO]") {
      section = Section::DrawInfo;
    } else if (line == "[ADMINPOLYINFO]") {
      section = Section::AdminPoly;
    } else if (section == Section::FileInfo) {
      ParseFileInfo(line, table);
    } else if (section == Section::AdminPoly) {
      ParseAdminPoly(line, table);
    } else if (section == Section::DrawInfo) {
      std::optional<tagSDRAWINFO> rec = ParseDrawLine(line);
      if (!rec) continue;
      // Caught for each record, so running out of memory here keeps the definitions read so far
      // and lets the remaining lines be tried. A failed push_back leaves the vector as it was.
      try {
        table.defs.push_back(*rec);
      } catch (const std::bad_alloc&) {
        // The table cannot grow: this definition is dropped.
      }
    }
  }
}

}  // namespace

int CLayerInfo::LoadFile(std::string_view path) {
  if (path.empty() || !plat::fs::Exists(path)) return 0;
  // Held until after Publish. Otherwise an AddDrawInfo or Release could publish between the
  // Snapshot below and the swap, and its change would be lost.
  std::lock_guard<std::mutex> writing(writer_);
  std::string content;
  if (!plat::fs::ReadFile(path, content)) return 0;  // the loaded table stays
  try {
    std::shared_ptr<const LayerTable> current = Snapshot();
    auto table = std::make_shared<LayerTable>();
    // Colours are copied before parsing, so the file overrides just those it names.
    table->backColor = current->backColor;
    table->areaColors = current->areaColors;
    ParseLayerText(content, *table);
    // Set before Publish, because readers may use the table without a lock from then on.
    table->path = std::string(path);
    Publish(std::move(table));
  } catch (const std::bad_alloc&) {
    // The half-built table was not published, so readers keep the current one.
    return 0;
  }
  return 1;
}
