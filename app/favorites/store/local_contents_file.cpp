// The local contents file: its writer, its reader and the backup folders.
//
// The file is written whole through a temporary file that is renamed over
// the old one, so a crash leaves the old or the new file. A file that
// exists but cannot be read leaves the store "not loaded": nothing is then
// saved over it (nor backed up) until a later read succeeds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "app/common/folder_util.h"
#include "app/favorites/store/local_contents.h"
#include "mapctrl/overlays/icons/local_contents_format.h"
#include "platform/fs/fs.h"
#include "platform/sync/local_time.h"
#include "platform/text/text.h"

namespace lc = localcontents;

namespace {

constexpr std::string_view kBackupPrefix = "pelmaroBAK_";
constexpr std::size_t kBackupStampDigits = 10;  // yyMMddhhmm
constexpr std::size_t kMaxBackups = 20;
constexpr char kNoDate[] = "0000-00-00-00-00-00";

// A text that is not escaped: the line and field separators are dropped, so
// that the line keeps its fields.
std::string Plain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n' && c != lc::kFieldSeparator) out += c;
  return out;
}

// A favourite's free text: CR LF and then every other line break become one
// ESC; a field separator inside the text becomes a blank.
std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += lc::kEscapedBreak;
      ++i;
    } else if (c == '\n' || c == '\r') {
      out += lc::kEscapedBreak;
    } else {
      out += c == lc::kFieldSeparator ? ' ' : c;
    }
  }
  return out;
}

std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == lc::kEscapedBreak) out += "\r\n";
    else out += c;
  }
  return out;
}

class Line {
 public:
  explicit Line(std::string_view tag) : text_(tag) {}
  Line& Text(std::string_view field) {
    text_ += lc::kFieldSeparator;
    text_ += Plain(field);
    return *this;
  }
  Line& Escaped(std::string_view field) {
    text_ += lc::kFieldSeparator;
    text_ += Escape(field);
    return *this;
  }
  Line& Number(long value) {
    text_ += lc::kFieldSeparator;
    text_ += std::to_string(value);
    return *this;
  }
  void AppendTo(std::string& out) const {
    out += text_;
    out += lc::kLineEnd;
  }

 private:
  std::string text_;
};

void Header(std::string& out, std::string_view section) {
  out += section;
  out += lc::kLineEnd;
}

void WriteFolder(std::string& out, std::string_view tag, const tagSLOCALFOLDER& node) {
  Line(tag)
      .Text(FieldText(node.folder.fid))
      .Text(FieldText(node.folder.title))
      .Number(static_cast<long>(node.children.size()))
      .Text(FieldText(node.folder.lstupdt))
      .AppendTo(out);
}

// A deleted favourite stays while its deletion has to reach the service:
// one of the service's, or one whose add may have reached it (inDoubt).
bool WrittenToStore(const tagSLOCALOBJDATA& o, bool inDoubt) {
  if (o.deleted == 0 || inDoubt) return true;
  return o.sent == 0 && o.added == 0 && o.detail.dtno < kFirstLocalDtno;
}

bool WrittenToBackup(const tagSLOCALOBJDATA& o) {
  return o.deleted == 0 && FieldText(o.detail.gnrcd) != kOwnPositionGenre;
}

// An "O" line, or with flags null an "A" line: a favourite as its add was
// sent, which follows its "O" line while the answer is not known.
void WriteObject(std::string& out, const tagSMYBOXDETAIL& d, const tagSLOCALOBJDATA* flags, bool backup,
                 std::int32_t backupDtno) {
  Line line(flags != nullptr ? "O" : "A");
  line.Number(backup ? backupDtno : d.dtno)
      .Text(FieldText(d.gnrcd))
      .Text(FieldText(d.subgnr))
      .Number(d.lon)
      .Number(d.lat)
      .Text(FieldText(d.mkid))
      .Text(FieldText(d.fid));
  for (std::string_view text : {FieldText(d.cmt), FieldText(d.adr), FieldText(d.acs), FieldText(d.title),
                                FieldText(d.postno), FieldText(d.tel), FieldText(d.url), FieldText(d.ptm),
                                FieldText(d.cl), FieldText(d.pkg), FieldText(d.snum), FieldText(d.price),
                                FieldText(d.cstm)})
    line.Escaped(text);
  line.Text(FieldText(d.rtsearch)).Text(FieldText(d.firstdt)).Text(FieldText(d.lstupdt)).Text(FieldText(d.regdt));
  if (backup) line.Number(0).Number(1).Number(0);
  else if (flags == nullptr) line.Number(0).Number(0).Number(0);
  else line.Number(flags->deleted != 0).Number(flags->added != 0).Number(flags->updated != 0);
  line.Text(kNoDate).AppendTo(out);
}

template <std::size_t N>
void Put(char (&field)[N], std::string_view text) {
  plat::text::CopyToField(field, N, text);
}

int Number(std::string_view field) { return std::atoi(std::string(field.substr(0, 32)).c_str()); }

bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && IsTrimmed(line.front())) line.remove_prefix(1);
    while (!line.empty() && IsTrimmed(line.back())) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void ReadFolderFields(std::string_view line, tagSLOCALFOLDER& node) {
  Put(node.folder.fid, lc::GetField(line, 1));
  Put(node.folder.title, lc::GetField(line, 2));
  node.folder.childCount = Number(lc::GetField(line, 3));
  Put(node.folder.lstupdt, lc::GetField(line, 4));
}

std::size_t FieldCount(std::string_view line) {
  return static_cast<std::size_t>(std::count(line.begin(), line.end(), lc::kFieldSeparator)) + 1;
}

// A decimal number of 32 bits as the writer formats one.
bool IsNumber(std::string_view field) {
  std::string_view digits = field;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty() || digits.size() > 10 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const long long value = std::strtoll(std::string(field).c_str(), nullptr, 10);
  return value >= INT32_MIN && value <= INT32_MAX;
}

bool IsFlag(std::string_view field) { return field == "0" || field == "1"; }

// An "O" or "A" line as the writer writes one: its fields and the fixed
// text that ends it.
bool IsObjectLine(std::string_view line) {
  return FieldCount(line) == lc::kObjFieldCount + 1 && lc::GetField(line, lc::kObjFieldCount) == kNoDate &&
         IsNumber(lc::GetField(line, lc::kObjDtno)) && IsNumber(lc::GetField(line, lc::kObjLon)) &&
         IsNumber(lc::GetField(line, lc::kObjLat)) && IsFlag(lc::GetField(line, lc::kObjDeleted)) &&
         IsFlag(lc::GetField(line, lc::kObjAdded)) && IsFlag(lc::GetField(line, lc::kObjUpdated));
}

// The favourite's fields of an "O" or "A" line.
void ReadObjectFields(std::string_view line, tagSMYBOXDETAIL& d) {
  auto field = [&](int n) { return lc::GetField(line, n); };
  d.dtno = Number(field(lc::kObjDtno));
  Put(d.gnrcd, field(lc::kObjGenre));
  Put(d.subgnr, field(lc::kObjSubGenre));
  d.lon = Number(field(lc::kObjLon));
  d.lat = Number(field(lc::kObjLat));
  Put(d.mkid, field(lc::kObjIcon));
  Put(d.fid, field(lc::kObjFolder));
  Put(d.cmt, Unescape(field(lc::kObjComment)));
  Put(d.adr, Unescape(field(lc::kObjAddress)));
  Put(d.acs, Unescape(field(lc::kObjAccess)));
  Put(d.title, Unescape(field(lc::kObjTitle)));
  Put(d.postno, Unescape(field(lc::kObjPostNo)));
  Put(d.tel, Unescape(field(lc::kObjTel)));
  Put(d.url, Unescape(field(lc::kObjUrl)));
  Put(d.ptm, Unescape(field(lc::kObjHours)));
  Put(d.cl, Unescape(field(lc::kObjClosed)));
  Put(d.pkg, Unescape(field(lc::kObjParking)));
  Put(d.snum, Unescape(field(lc::kObjSeats)));
  Put(d.price, Unescape(field(lc::kObjPrice)));
  Put(d.cstm, Unescape(field(lc::kObjCustomer)));
  Put(d.rtsearch, field(lc::kObjRoute));
  Put(d.firstdt, field(lc::kObjTime));
  Put(d.lstupdt, field(lc::kObjLastUpdate));
  Put(d.regdt, field(lc::kObjChangeTime));
}

bool IsBackupOf(std::string_view name, std::string_view userId) {
  if (name.size() != kBackupPrefix.size() + userId.size() + kBackupStampDigits) return false;
  if (name.substr(0, kBackupPrefix.size()) != kBackupPrefix) return false;
  if (name.substr(kBackupPrefix.size(), userId.size()) != userId) return false;
  const std::string_view stamp = name.substr(kBackupPrefix.size() + userId.size());
  return std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

int CLocalContents::SaveFile(int backup) {
  if (!loaded_) return -2;
  if (workerSync_) {
    if (backup == 0) saveHeld_ = true;
    return 0;
  }
  return WriteOwnFile(backup);
}

int CLocalContents::WriteOwnFile(int backup) {
  const std::string user = owner_ != nullptr ? owner_->UserId() : std::string();
  const std::string folder = owner_ != nullptr ? owner_->CacheFolder() : std::string();
  return WriteFile(user, folder, genres_, folders_, hasObjectTable_ ? &objects_ : nullptr, backup);
}

std::string CLocalContents::FilePath(const std::string& userId, const std::string& folder) {
  const std::string name = lc::FileName(userId);
  return name.empty() ? std::string() : plat::fs::Join(folder, name);
}

void CLocalContents::BeginWorkerSync() {
  workerSync_ = true;
  try {
    heldTables_ = std::make_unique<HeldTables>(HeldTables{objects_, genres_, folders_});
  } catch (const std::bad_alloc&) {
    heldTables_.reset();
  }
}

bool CLocalContents::EndWorkerSync() {
  workerSync_ = false;
  heldTables_.reset();
  if (heldMembers_) {
    members_ = std::move(*heldMembers_);
    heldMembers_.reset();
  }
  // The changes that waited, in their order; each saves the file.
  const std::vector<std::function<void()>> changes = std::exchange(heldChanges_, {});
  for (const std::function<void()>& change : changes) change();
  if (!std::exchange(saveHeld_, false)) return !changes.empty();
  SaveFile(0);
  return true;
}

int CLocalContents::WriteFile(const std::string& userId, const std::string& folder,
                              const std::vector<LocalGenre>& genres, const std::vector<tagSLOCALFOLDER>& folders,
                              const std::vector<tagSLOCALOBJDATA>* objects, int backup) {
  if (userId.empty() || !lc::IsSafeUserId(userId)) return -1;
  if (!loaded_) return -2;
  const std::string name = lc::FileName(userId);
  std::string path;
  if (backup != 0) {
    const std::string backupFolder = MakeBackupFolder();
    if (backupFolder.empty()) return 0;
    path = plat::fs::Join(backupFolder, name);
  } else {
    if (folder.empty()) return 0;
    path = plat::fs::Join(folder, name);
  }
  try {
    std::string out;
    if (!genres.empty()) {
      Header(out, lc::kGenreSection);
      Line("N").Number(static_cast<long>(genres.size())).AppendTo(out);
      Line("D").Text(FieldText(genreDate_)).AppendTo(out);
      for (const LocalGenre& g : genres) {
        Line("G")
            .Text(FieldText(g.genre.gnrcd))
            .Text(FieldText(g.genre.name))
            .Text(FieldText(g.genre.mkid))
            .Number(static_cast<long>(g.subs.size()))
            .AppendTo(out);
        for (const tagSMYBOXSUBGENRE& s : g.subs)
          Line("S").Text(FieldText(s.subgnr)).Text(FieldText(s.name)).Text(FieldText(s.mkid)).AppendTo(out);
      }
    }
    if (!folders.empty()) {
      Header(out, lc::kFolderSection);
      Line("N").Number(static_cast<long>(folders.size())).AppendTo(out);
      for (const tagSLOCALFOLDER& top : folders) {
        WriteFolder(out, "F", top);
        for (const tagSLOCALFOLDER& child : top.children) {
          WriteFolder(out, "FF", child);
          for (const tagSLOCALFOLDER& grandchild : child.children) WriteFolder(out, "FFF", grandchild);
        }
      }
    }
    if (objects != nullptr) {
      Header(out, lc::kObjectSection);
      const auto written = [&](const tagSLOCALOBJDATA& o) {
        return backup != 0 ? WrittenToBackup(o) : WrittenToStore(o, sentAdds_.count(o.detail.dtno) != 0);
      };
      Line("N").Number(static_cast<long>(std::count_if(objects->begin(), objects->end(), written))).AppendTo(out);
      std::int32_t backupDtno = kFirstLocalDtno;
      for (const tagSLOCALOBJDATA& o : *objects) {
        if (!written(o)) continue;
        WriteObject(out, o.detail, &o, backup != 0, backupDtno++);
        const auto sent = sentAdds_.find(o.detail.dtno);
        if (backup == 0 && sent != sentAdds_.end()) WriteObject(out, sent->second, nullptr, false, 0);
      }
    }
    if (!members_.empty()) {
      Header(out, lc::kMemberSection);
      Line("N").Number(static_cast<long>(members_.size())).AppendTo(out);
      for (const tagSGROUPOBJECT& m : members_)
        Line("M").Text(FieldText(m.uqid)).Text(FieldText(m.name)).Number(m.attr3).Number(m.lon).Number(m.lat).AppendTo(out);
    }
    if (out.empty() && backup == 0) {
      // Nothing to keep: no file, so that an empty one is never the
      // program's.
      if (!plat::fs::Exists(path) || plat::fs::RemoveFile(path)) return SaveSucceeded();
    } else if (plat::fs::WriteFileAtomic(path, out, 0600)) {
      return backup == 0 ? SaveSucceeded() : 0;
    }
  } catch (const std::bad_alloc&) {
  }
  if (backup == 0 && !saveFailTold_.exchange(true) && owner_ != nullptr) owner_->TellSaveFailed(path);
  return kWriteFileFailed;
}

int CLocalContents::SaveSucceeded() {
  saveFailTold_ = false;
  return 0;
}

int CLocalContents::ReadFile(const std::string& userId, const std::string& folder) {
  ClearTables();
  loaded_ = true;
  keptFile_.clear();
  const std::string name = lc::FileName(userId);
  if (name.empty()) return -1;
  const std::string path = plat::fs::Join(folder, name);
  // What a writer that died before its rename left behind.
  plat::fs::RemoveLeftoverTemporaries(folder);
  if (!plat::fs::Exists(path)) return 2;
  std::string text;
  if (!plat::fs::IsFile(path) || !plat::fs::ReadFile(path, text)) {
    loaded_ = false;
    return kReadFileUnreadable;
  }
  bool whole = true;
  try {
    whole = ParseFile(text);
    // The writer leaves no empty file (with nothing to keep it removes the
    // file): an emptied one lost what it held.
    if (whole && SplitLines(text).empty()) whole = false;
  } catch (const std::bad_alloc&) {
    ClearTables();
    loaded_ = false;
    return 1;
  }
  if (whole) return 0;
  // The file does not read whole: it is kept as it is under a name of its
  // own, and the store goes on with what it read whole, which is saved in
  // its place. When it cannot be kept, nothing is ever saved over it.
  keptFile_ = plat::fs::KeepAside(path);
  if (keptFile_.empty()) {
    ClearTables();
    loaded_ = false;
    return kReadFileUnreadable;
  }
  WriteFile(userId, folder, genres_, folders_, hasObjectTable_ ? &objects_ : nullptr, 0);
  return kReadFileDamaged;
}

// Reads the tables from the file's text; false when the text does not read
// whole: a line the writer never writes (a line outside the sections, an
// unknown tag, a line without the fields the reader takes from it, a
// favourite's line with other fields, a section twice; fields after those
// read are left alone, as a text's trailing blanks are), a section that
// holds other counts than it announced, or a last line without its end. A
// line that reads whole is kept even past its section's count; a record
// announced but missing is never made up.
bool CLocalContents::ParseFile(std::string_view text) {
  const std::vector<std::string_view> lines = SplitLines(text);
  bool whole = true;
  // The text after the last line break is a line cut short.
  const std::size_t lastBreak = text.find_last_of("\r\n");
  const std::string_view tail = lastBreak == std::string_view::npos ? text : text.substr(lastBreak + 1);
  if (std::any_of(tail.begin(), tail.end(), [](char c) { return !IsTrimmed(c); })) whole = false;

  enum Section { kNone, kGenres, kFolders, kObjects, kMembers };
  Section section = kNone;
  bool seen[5] = {};
  long announced = -1;  // the current section's N line; -1 before it
  std::size_t members = 0;
  tagSLOCALFOLDER* lastTop = nullptr;
  tagSLOCALFOLDER* lastChild = nullptr;
  // The counts of the section that ends.
  const auto endSection = [&] {
    if (section == kNone) return;
    if (announced < 0) whole = false;
    std::size_t count = members;
    if (section == kGenres) {
      count = genres_.size();
      for (LocalGenre& g : genres_) {
        if (g.genre.subCount != static_cast<std::int32_t>(g.subs.size())) whole = false;
        g.genre.subCount = static_cast<std::int32_t>(g.subs.size());
      }
    } else if (section == kFolders) {
      count = folders_.size();
      const std::function<void(tagSLOCALFOLDER&)> check = [&](tagSLOCALFOLDER& node) {
        if (node.folder.childCount != static_cast<std::int32_t>(node.children.size())) whole = false;
        node.folder.childCount = static_cast<std::int32_t>(node.children.size());
        for (tagSLOCALFOLDER& child : node.children) check(child);
      };
      for (tagSLOCALFOLDER& top : folders_) check(top);
    } else if (section == kObjects) {
      count = objects_.size();
    }
    if (announced >= 0 && static_cast<std::size_t>(announced) != count) whole = false;
  };
  for (std::string_view line : lines) {
    if (line.front() == '[') {
      endSection();
      Section next = kNone;
      if (line == lc::kGenreSection) next = kGenres;
      else if (line == lc::kFolderSection) next = kFolders;
      else if (line == lc::kObjectSection) next = kObjects;
      else if (line == lc::kMemberSection) next = kMembers;
      if (next == kNone || seen[next]) whole = false;
      seen[next] = true;
      section = next;
      announced = -1;
      if (section == kObjects) hasObjectTable_ = true;
      continue;
    }
    const std::string_view tag = lc::GetField(line, 0);
    const std::size_t fields = FieldCount(line);
    if (tag == "N") {
      if (section == kNone || announced >= 0 || fields < 2 || !IsNumber(lc::GetField(line, 1)) ||
          Number(lc::GetField(line, 1)) < 0) {
        whole = false;
        continue;
      }
      announced = Number(lc::GetField(line, 1));
      continue;
    }
    bool read = false;
    if (section == kGenres) {
      if (tag == "D") {
        Put(genreDate_, lc::GetField(line, 1));
        read = true;
      } else if (tag == "G" && fields >= 5 && IsNumber(lc::GetField(line, 4))) {
        LocalGenre& g = genres_.emplace_back();
        Put(g.genre.gnrcd, lc::GetField(line, 1));
        Put(g.genre.name, lc::GetField(line, 2));
        Put(g.genre.mkid, lc::GetField(line, 3));
        g.genre.subCount = Number(lc::GetField(line, 4));
        read = true;
      } else if (tag == "S" && !genres_.empty()) {
        LocalGenre& g = genres_.back();
        tagSMYBOXSUBGENRE& sub = g.subs.emplace_back();
        Put(sub.subgnr, lc::GetField(line, 1));
        Put(sub.name, lc::GetField(line, 2));
        Put(sub.mkid, lc::GetField(line, 3));
        Put(sub.gnrcd, FieldText(g.genre.gnrcd));
        read = true;
      }
    } else if (section == kFolders) {
      const bool form = fields >= 4 && IsNumber(lc::GetField(line, 3));
      tagSLOCALFOLDER* parent = tag == "FF" ? lastTop : tag == "FFF" ? lastChild : nullptr;
      if (form && tag == "F") {
        lastTop = &folders_.emplace_back();
        lastChild = nullptr;
        ReadFolderFields(line, *lastTop);
        Put(lastTop->pfid, kTopFolderId);
        read = true;
      } else if (form && parent != nullptr) {
        tagSLOCALFOLDER& node = parent->children.emplace_back();
        ReadFolderFields(line, node);
        Put(node.pfid, FieldText(parent->folder.fid));
        if (tag == "FF") lastChild = &node;
        read = true;
      }
    } else if (section == kObjects) {
      if (tag == "O" && IsObjectLine(line)) {
        tagSLOCALOBJDATA& o = objects_.emplace_back();
        ReadObjectFields(line, o.detail);
        o.deleted = Number(lc::GetField(line, lc::kObjDeleted)) != 0;
        o.added = Number(lc::GetField(line, lc::kObjAdded)) != 0;
        o.updated = Number(lc::GetField(line, lc::kObjUpdated)) != 0;
        read = true;
      } else if (tag == "A" && IsObjectLine(line)) {
        // The favourite before it, as its add was sent.
        tagSMYBOXDETAIL sent{};
        ReadObjectFields(line, sent);
        if (!objects_.empty() && objects_.back().added != 0 && sent.dtno == objects_.back().detail.dtno)
          sentAdds_[sent.dtno] = sent;
        read = true;
      }
    } else if (section == kMembers) {
      // The members are not read back; their lines only count.
      read = tag == "M";
      if (read) ++members;
    }
    if (!read) whole = false;
  }
  endSection();
  return whole;
}
std::string CLocalContents::MakeBackupFolder() {
  const std::string user = owner_ != nullptr ? owner_->UserId() : std::string();
  const std::string folder = owner_ != nullptr ? owner_->CacheFolder() : std::string();
  if (!lc::IsSafeUserId(user) || folder.empty()) return {};
  const plat::LocalTime t = plat::GetLocalTime();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d", ((t.year % 100) + 100) % 100, t.month % 100,
                t.day % 100, t.hour % 100, t.minute % 100);
  const std::string path = plat::fs::Join(folder, std::string(kBackupPrefix) + user + stamp);
  if (plat::fs::IsDirectory(path)) return path;
  PruneBackups();
  plat::fs::MakeDirectory(path, 0700);
  return path;
}

void CLocalContents::PruneBackups() {
  const std::string user = owner_ != nullptr ? owner_->UserId() : std::string();
  const std::string folder = owner_ != nullptr ? owner_->CacheFolder() : std::string();
  if (!lc::IsSafeUserId(user) || folder.empty()) return;
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return;
  std::vector<std::string> backups;
  for (const plat::fs::DirEntry& e : entries)
    if (e.held && IsBackupOf(e.name, user)) backups.push_back(e.name);
  // The stamp in the name is the folder's creation minute: the oldest
  // backups sort first.
  std::sort(backups.begin(), backups.end());
  std::size_t count = backups.size();
  for (const std::string& name : backups) {
    if (count < kMaxBackups) break;
    const std::string path = plat::fs::Join(folder, name);
    if (plat::fs::IsDirectory(path)) CFolderUtil::DeleteFolder(path);
    else plat::fs::RemoveFile(path);
    --count;
  }
}
