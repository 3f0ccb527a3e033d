/*
 * Turns service-table text into two parallel arrays, hosts_ and cgis_, with service n at index n -
 * 1. Load takes the text from memory or a file, Parse cuts it into tokens and ApplyToken acts on
 * each. The open entry is carried from token to token in current: a known tag sets it, a closing
 * tag sets it to 0 and it starts at -1, so host and path lines outside an entry are dropped.
 */
#include "app/common/service_table.h"

#include <cstring>

#include "platform/fs/fs.h"

namespace {

constexpr int kProgramServices = 103;
constexpr int kControlServices = 100;
// The control's arrays have 100 places, but only tags up to this one are matched, so parsing
// leaves entries 97 to 100 empty.
constexpr int kControlLastTag = 96;  // the control knows the tags of 1..96

// Tag of service n at index n - 1.
constexpr const char* kTags[kProgramServices] = {
    "<SrchRoute>",     "<UseableMap>",     "<MapUpdateInfo>", "<GetMap>",         "<SrchMB>",
    "<SrchRectBox>",   "<GetDetailInfo>",  "<BoxNear>",       "<AddIcon>",        "<UpdateIconID>",
    "<UpdateIcon>",    "<DeleteIcon>",     "<BoxSrchGnr>",    "<BoxSrchSubGnr>",  "<BoxAllGenre>",
    "<SrchMF>",        "<AddMF>",          "<UpdateMF>",      "<DeleteMF>",       "<SrchImg>",
    "<UploadImg>",     "<DownloadImg>",    "<UpdateImg>",     "<DeleteImg>",      "<CheckMB>",
    "<CheckMF>",       "<CheckImg>",       "<SrchFreeAddr>",  "<SrchAddr2>",      "<SrchAddr3>",
    "<SrchAddr4>",     "<SrchAddr5>",      "<SrchAddr6>",     "<SrchFreePOIGnr>", "<SechFreePOI>",
    "<GnrMng>",        "<GnrfInfo>",       "<NearPOI>",       "<Zip>",            "<GnrGet>",
    "<FreeEki>",       "<NearEki>",        "<Area>",          "<NearFreePOI>",    "<SrchRectGBox>",
    "<SrchGB>",        "<GrownBox>",       "<GetGbDetailInfo>", "<AddGBox>",      "<UpdateGBox>",
    "<DeleteGBox>",    "<MaxGBox>",        "<UserSrch>",      "<UsrSrchGrBox>",   "<MaxUser>",
    "<AddUser>",       "<DeleteUser>",     "<UpdateUser>",    "<UpdateTime>",     "<MaxObject>",
    "<AddObject>",     "<DeleteObject>",   "<CopyObject>",    "<SrchRegGB>",      "<GetUqID>",
    "<SrchObject>",    "<SrchObjGenre>",   "<GetObjDetailInfo>", "<AddMyLoc>",    "<UpdateMyLoc>",
    "<SrchAnnounce>",  "<SrchNews>",       "<FlexDef>",       "<GetAddrStr>",     "<Login>",
    "<ChkLog>",        "<Logout>",         "<CheckEnv>",      "<GetEnv>",         "<GetRectMapSize>",
    "<ChkBoxMax>",     "<Weather>",        "<AddrName2>",     "<AddrName3>",      "<AddrName4>",
    "<AddrName5>",     "<AddrName6>",      "<FreeAddrName>",  "<GetArea_Shkid>",  "<GetShkid_Area>",
    "<DlpService>",    "<ChkAid>",         "<NearPOI2>",      "<FreePOI2>",       "<NearFreePOI2>",
    "<FreeAddrStr>",   "<synchrochk>",     "<t_frepoi>",      "<t_nearpoi>",      "<t_telpoi>",
    "<SrchVICS>",      "<SrchPRoute>",     "<SrchAddr7>",
};

// The service numbers in the order their tags are tested; the first tag a
// token contains wins.
const std::vector<int>& TagOrder() {
  // Built once, on the first call. Each number from 1 to 103 must appear here, since a service
  // left out would never be matched. The order matters only for a token holding several tags:
  // "<GetMap><GetRectMapSize>" selects 80, not 4.
  static const std::vector<int> order = [] {
    std::vector<int> o = {80, 81, 82, 91};
    for (int n = 1; n <= 33; ++n) o.push_back(n);
    o.push_back(103);
    for (int n = 34; n <= 79; ++n) o.push_back(n);
    for (int n = 83; n <= 90; ++n) o.push_back(n);
    for (int n : {92, 96, 93, 94, 95}) o.push_back(n);
    for (int n = 97; n <= 102; ++n) o.push_back(n);
    return o;
  }();
  return order;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

int GetModuleFolder(const char* /*moduleName*/, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::string folder = plat::fs::RootFolder(plat::fs::Root::Program);
  // The extra 1 is the terminating NUL: a folder of 260 bytes just fits the 261-byte buffer that
  // Load passes.
  if (folder.empty() || folder.size() + 1 > size) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return 1;
}

// cgis_ takes its size from hosts_, which relies on hosts_ being declared first in the class;
// swapping the two declarations would break this.
CServiceEndpoints::CServiceEndpoints(ServiceTableRevision revision)
    : revision_(revision),
      hosts_(revision == ServiceTableRevision::Program ? kProgramServices : kControlServices),
      cgis_(hosts_.size()) {}

int CServiceEndpoints::Load(const char* text, std::size_t length) {
  char folder[261];
  if (!GetModuleFolder(kProgramModuleName, folder, sizeof folder)) return 0;
  std::string content;
  if (text != nullptr && *text != '\0' && length > 0) {
    // strnlen stops at length, so the caller's text need not end with a NUL.
    content.assign(text, strnlen(text, length));
  } else {
    const std::string path = (text != nullptr && *text != '\0') ? std::string(text) : plat::fs::Join(folder, "Service.dat");
    if (!plat::fs::ReadFile(path, content)) return 0;
    content.resize(strnlen(content.c_str(), content.size()));  // the text ends at a NUL byte
  }
  Parse(content);
  return 1;
}

// Cuts the text like strtok with a delimiter set that depends on the token
// before: runs of delimiters collapse and leading ones are skipped.
void CServiceEndpoints::Parse(std::string_view text) {
  const bool program = revision_ == ServiceTableRevision::Program;
  int current = -1;
  bool lineOnly = true;  // the first token is cut at line ends only
  std::size_t pos = 0;
  while (pos < text.size()) {
    // After an ordinary token the program also cuts at ";", so "host=a.example;note" gives
    // "host=a.example" and then "note", which matches nothing. The control keeps the whole line as
    // the host entry.
    const char* delimiters = (lineOnly || !program) ? "\r\n" : ";\r\n";
    pos = text.find_first_not_of(delimiters, pos);
    if (pos == std::string_view::npos) break;
    std::size_t end = text.find_first_of(delimiters, pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view token = text.substr(pos, end - pos);
    // This can put pos one past the end of the text, which the loop condition handles.
    pos = end + 1;
    // After a comment the next cut is at line ends only, so a comment line that follows keeps its
    // leading ";" and is recognised too.
    lineOnly = token.front() == ';';
    ApplyToken(token, current);
  }
}

void CServiceEndpoints::ApplyToken(std::string_view token, int& current) {
  if (token.front() == ';') return;  // a comment
  if (StartsWith(token, "host=")) {
    if (current > 0) hosts_[current - 1] = std::string(token.substr(5));
    return;
  }
  // With "cgi=/navi/map.cgi" the stored path is "navi/map.cgi"; GetServiceURL puts the slash back.
  if (StartsWith(token, "cgi=")) {
    // The character after "cgi=" is not part of the stored path.
    if (current > 0) cgis_[current - 1] = token.size() > 5 ? std::string(token.substr(5)) : std::string();
    return;
  }
  // The name in the closing tag is not compared with the open entry; whichever it is, the entry
  // ends.
  if (StartsWith(token, "</")) {
    current = 0;
    return;
  }
  const int last = revision_ == ServiceTableRevision::Program ? kProgramServices : kControlLastTag;
  for (int n : TagOrder()) {
    // A tag may stand anywhere in the token, so indentation does not matter here, whereas "host="
    // and "cgi=" must begin it. When nothing matches, current keeps its value: 0 after a closing
    // tag, so the lines of an unknown entry are ignored.
    if (n <= last && token.find(kTags[n - 1]) != std::string_view::npos) {
      current = n;
      return;
    }
  }
}

std::string CServiceEndpoints::GetServiceURL(int n) const {
  const std::string host = GetServiceHost(n);
  const std::string cgi = GetServiceCgi(n);
  if (host.empty() || cgi.empty()) return std::string();
  // The test above guarantees a non-empty path, so front() is valid. Host "h.example" and path
  // "map.cgi" give "h.example/map.cgi".
  return cgi.front() == '/' ? host + cgi : host + "/" + cgi;
}

std::string CServiceEndpoints::GetServiceHost(int n) const {
  return (n >= 1 && n <= ServiceCount()) ? hosts_[n - 1] : std::string();
}

std::string CServiceEndpoints::GetServiceCgi(int n) const {
  return (n >= 1 && n <= ServiceCount()) ? cgis_[n - 1] : std::string();
}
