// libFuzzer target: the user's favourites file "VORN_LocalContents_<user
// id>.dat" as the program's store and the map control read it. What the
// store read must write back as a file that reads without error, and
// writing what that gave changes nothing more than the reader's trimming of
// line ends does (white space at a line's end is not read, so a trailing
// blank of a line's last field is lost); every text field read stays a
// terminated text of its field; the map control's reader keeps only
// terminated texts too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/store/local_contents.h"
#include "mapctrl/overlays/icons/local_contents_reader.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

constexpr char kUser[] = "fuzz";

// The store's surroundings: the user and the folder of the file, no service.
class Owner : public CLocalContentsOwner {
 public:
  explicit Owner(std::string folder) : folder_(std::move(folder)) {}
  std::string UserId() const override { return kUser; }
  std::string CacheFolder() const override { return folder_; }
  int MaxMyBox() const override { return 1000; }
  CMyBoxFacility* MyBox() override { return nullptr; }
  void MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const override {
    cid->clear();
    sid->clear();
    aid->clear();
  }
  bool IsClosing() const override { return false; }
  void RefreshFavourites() override {}
  bool TakeDetailViewMarker() override { return false; }
  void ShowSyncProgress(std::string_view) override {}
  bool SyncStopRequested() const override { return false; }
  void TellChangeRefused() override {}
  void TellSaveFailed(const std::string&) override {}
  bool AskOverwrite(std::string_view) override { return false; }
  bool AskKeepDeletedElsewhere(std::string_view) override { return false; }

 private:
  std::string folder_;
};

template <std::size_t N>
void Terminated(const char (&field)[N]) {
  if (std::memchr(field, '\0', N) == nullptr) __builtin_trap();
}

void CheckTexts(const CLocalContents& store) {
  for (const tagSLOCALOBJDATA& o : store.Objects()) {
    const tagSMYBOXDETAIL& d = o.detail;
    Terminated(d.gnrcd), Terminated(d.subgnr), Terminated(d.mkid), Terminated(d.fid), Terminated(d.cmt);
    Terminated(d.adr), Terminated(d.acs), Terminated(d.title), Terminated(d.postno), Terminated(d.tel);
    Terminated(d.url), Terminated(d.ptm), Terminated(d.cl), Terminated(d.pkg), Terminated(d.snum);
    Terminated(d.price), Terminated(d.cstm), Terminated(d.rtsearch), Terminated(d.firstdt), Terminated(d.lstupdt);
    Terminated(d.regdt);
  }
  for (const LocalGenre& g : store.Genres()) {
    Terminated(g.genre.gnrcd), Terminated(g.genre.name), Terminated(g.genre.mkid);
    if (g.genre.subCount != static_cast<std::int32_t>(g.subs.size())) __builtin_trap();
    for (const tagSMYBOXSUBGENRE& s : g.subs) Terminated(s.subgnr), Terminated(s.name), Terminated(s.gnrcd);
  }
  for (const tagSLOCALFOLDER& f : store.Folders()) {
    Terminated(f.folder.fid), Terminated(f.folder.title), Terminated(f.folder.lstupdt);
    for (const tagSLOCALFOLDER& c : f.children) {
      Terminated(c.folder.fid), Terminated(c.folder.title), Terminated(c.pfid);
      for (const tagSLOCALFOLDER& g : c.children) Terminated(g.folder.fid), Terminated(g.folder.title);
    }
  }
}

// The file's lines as the store's reader sees them: white space at a
// line's end (the separator 0x0B too) is not read.
constexpr std::string_view kLineEndSpace = " \t\v\f\r";

std::string LinesAsRead(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && kLineEndSpace.find(line.back()) != std::string_view::npos) line.remove_suffix(1);
    out.append(line);
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = pnfuzz::Box().Path("favourites");
  static Owner owner(folder);
  const std::string path = pnfuzz::InputFile(std::string("favourites/VORN_LocalContents_") + kUser + ".dat",
                                             pnfuzz::Text(data, size));

  // The map control's reader first (the store writes the file over).
  CLocalContentsReader reader;
  reader.SetSource(folder, kUser);
  reader.Load();
  for (const tagSLOCALCONTENT& r : reader.Records()) Terminated(r.title), Terminated(r.genre);
  std::vector<tagSLOCALCONTENT> area;
  reader.SelectArea(0, 0x7FFFFFFF, 0x7FFFFFFF, 0, area);
  if (area.size() > reader.Records().size()) __builtin_trap();

  CLocalContents store;
  store.SetOwner(&owner);
  const int read = store.ReadFile(kUser, folder);
  if (read != 0 && read != 1 && read != kReadFileDamaged) __builtin_trap();
  // A damaged file is kept whole beside the new one.
  if (read == kReadFileDamaged) {
    std::string kept;
    if (!plat::fs::ReadFile(store.KeptFile(), kept) || kept != pnfuzz::Text(data, size)) __builtin_trap();
    plat::fs::RemoveFile(store.KeptFile());
  } else if (!store.KeptFile().empty()) {
    __builtin_trap();
  }
  CheckTexts(store);
  if (store.SaveFile(0) != 0) __builtin_trap();
  // What the writer writes reads whole (a store with nothing leaves no file).
  std::string first;
  plat::fs::ReadFile(path, first);
  CLocalContents again;
  again.SetOwner(&owner);
  const int reread = again.ReadFile(kUser, folder);
  if ((reread != 0 && reread != 2) || again.Objects().size() > store.Objects().size()) __builtin_trap();
  if (again.SaveFile(0) != 0) __builtin_trap();
  std::string second;
  plat::fs::ReadFile(path, second);
  if (LinesAsRead(second) != LinesAsRead(first)) __builtin_trap();
  return 0;
}
