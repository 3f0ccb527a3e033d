/*
 * Answers the login, logout, environment and session-check requests of a local test service. The
 * constructor registers one handler per path; each handler reads its fields with FormValue, checks
 * the cid and sid pair where its answer depends on it, and builds a reply, mostly little-endian
 * integers followed by text. Login issues the session ids that Logout removes and CheckAid looks
 * up, so those three share the session maps under mutex_. The options are set once at construction
 * and afterwards only read, which is why the environment handlers take no lock.
 */
#include "tests/service/account_service.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace testservice {

namespace {

constexpr std::int32_t kTimeBase = 1700000000;
constexpr const char* kServiceTags[] = {
    "SrchRoute", "UseableMap", "MapUpdateInfo", "GetMap", "SrchMB", "SrchRectBox", "GetDetailInfo", "BoxNear",
    "AddIcon", "UpdateIconID", "UpdateIcon", "DeleteIcon", "BoxSrchGnr", "BoxSrchSubGnr", "BoxAllGenre", "SrchMF",
    "AddMF", "UpdateMF", "DeleteMF", "SrchImg", "UploadImg", "DownloadImg", "UpdateImg", "DeleteImg", "CheckMB",
    "CheckMF", "CheckImg", "SrchFreeAddr", "SrchAddr2", "SrchAddr3", "SrchAddr4", "SrchAddr5", "SrchAddr6",
    "SrchFreePOIGnr", "SechFreePOI", "GnrMng", "GnrfInfo", "NearPOI", "Zip", "GnrGet", "FreeEki", "NearEki", "Area",
    "NearFreePOI", "SrchRectGBox", "SrchGB", "GrownBox", "GetGbDetailInfo", "AddGBox", "UpdateGBox", "DeleteGBox",
    "MaxGBox", "UserSrch", "UsrSrchGrBox", "MaxUser", "AddUser", "DeleteUser", "UpdateUser", "UpdateTime",
    "MaxObject", "AddObject", "DeleteObject", "CopyObject", "SrchRegGB", "GetUqID", "SrchObject", "SrchObjGenre",
    "GetObjDetailInfo", "AddMyLoc", "UpdateMyLoc", "SrchAnnounce", "SrchNews", "FlexDef", "GetAddrStr", "Login",
    "ChkLog", "Logout", "CheckEnv", "GetEnv", "GetRectMapSize", "ChkBoxMax", "Weather", "AddrName2", "AddrName3",
    "AddrName4", "AddrName5", "AddrName6", "FreeAddrName", "GetArea_Shkid", "GetShkid_Area", "DlpService", "ChkAid",
    "NearPOI2", "FreePOI2", "NearFreePOI2", "FreeAddrStr", "synchrochk", "t_frepoi", "t_nearpoi", "t_telpoi",
    "SrchVICS", "SrchPRoute", "SrchAddr7"};
// Adding or dropping a tag stops the build until this count is changed with it.
static_assert(std::size(kServiceTags) == 103);

// Writes the low byte first by shifting, so the result does not depend on the host's byte order:
// 620 (0x26C) becomes 6C 02 00 00. The caller must leave four bytes from offset on, as nothing is
// checked here.
void PutInt32(std::string& bytes, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
}

std::string Int32(std::int32_t value) {
  std::string bytes(4, '\0');
  PutInt32(bytes, 0, value);
  return bytes;
}

// Longer text is cut at size and shorter text leaves the rest of the field as it was, which is NUL
// in a zero-filled record. No terminator is added when the text fills the field.
void PutText(std::string& bytes, std::size_t offset, std::size_t size, std::string_view text) {
  std::memcpy(bytes.data() + offset, text.data(), std::min(size, text.size()));
}

Reply Binary(std::string bytes) {
  Reply reply(200, std::move(bytes));
  reply.contentType = "application/octet-stream";
  return reply;
}

// Returns -1 for anything but a hex digit, which FormDecode uses to tell a real escape from a
// stray percent sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Decodes in one pass and does not look at its own output again, so "%2B" gives a plus sign and
// not a space. "%41" gives 4 * 16 + 1 = 65, the letter A; an incomplete or malformed escape, as in
// "100%", is kept literally.
std::string FormDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits first and decodes afterwards, so an encoded "&" or "=" inside a value does not separate
// anything. "a=1&&b" gives a with "1", an empty name with an empty value, and b with an empty
// value; a trailing "&" adds no pair.
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view form) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (!form.empty()) {
    const std::size_t amp = form.find('&');
    const std::string_view pair = form.substr(0, amp);
    const std::size_t eq = pair.find('=');
    pairs.emplace_back(FormDecode(pair.substr(0, eq)),
                       eq == std::string_view::npos ? std::string() : FormDecode(pair.substr(eq + 1)));
    form.remove_prefix(amp == std::string_view::npos ? form.size() : amp + 1);
  }
  return pairs;
}

// A field that is present but empty gives "", not nullopt, so a handler testing only for presence
// accepts it.
std::optional<std::string> FormValue(std::string_view form, std::string_view name) {
  for (auto& [key, value] : ParseForm(form))
    if (key == name) return value;
  return std::nullopt;
}

// Fields not set here, such as the logout CGI and the newest version, keep the defaults of
// AccountOptions.
AccountOptions ProgramAccountOptions() {
  AccountOptions options;
  options.loginCgi = "login_test";
  options.map = {"10001", "20001"};
  options.vics = {"0001000070", "00400"};
  options.env = {"10005", "20005"};
  return options;
}

// The parameter has been moved from by the time the body runs, so the paths are built from
// options_. A handler may be called as soon as its route is added; the members it uses are
// declared before routes_ and therefore already built.
AccountService::AccountService(TestService& service, AccountOptions options)
    : service_(service), options_(std::move(options)), routes_(service) {
  routes_.Add("GET", LoginPath(), [this](const RecordedRequest& r) { return Login(r); });
  routes_.Add("GET", LogoutPath(), [this](const RecordedRequest& r) { return Logout(r); });
  routes_.Add("POST", kCheckEnvPath, [this](const RecordedRequest& r) { return CheckEnv(r); });
  routes_.Add("POST", kGetEnvPath, [this](const RecordedRequest& r) { return GetEnv(r); });
  routes_.Add("POST", kCheckAidPath, [this](const RecordedRequest& r) { return CheckAid(r); });
}

void AccountService::AddAccount(std::string userId, std::string password) {
  std::lock_guard lock(mutex_);
  passwords_[std::move(userId)] = std::move(password);
}

std::string AccountService::Host() const { return "127.0.0.1:" + std::to_string(service_.Port()); }

// Builds one block per tag, with the tag as section name and as CGI name. The general tableHost is
// chosen first and the two special hosts then override it for their own tag, so that order
// matters.
std::string AccountService::ServiceTableText() const {
  std::string text = "; every service of the local test service\r\n";
  for (const char* tag : kServiceTags) {
    const std::string_view name(tag);
    std::string host = options_.tableHost.empty() ? Host() : options_.tableHost;
    if (name == "DlpService" && !options_.dlpHost.empty()) host = options_.dlpHost;
    if (name == "SrchVICS" && !options_.vicsHost.empty()) host = options_.vicsHost;
    text += std::string("<") + tag + ">\r\nhost=" + host + "\r\ncgi=/cgi-bin/" + tag + ".cgi\r\n</" + tag + ">\r\n";
  }
  return text;
}

std::string AccountService::ApTableText() {
  return "<ap>\r\nhost=ap.test.example\r\ncgi=/cgi-bin/ap.cgi\r\nver=620\r\n</ap>\r\n"
         "<icon>\r\nhost=icon.test.example\r\ncgi=/cgi-bin/icon.cgi\r\nver=3,12\r\n</icon>\r\n";
}

// The map is keyed by session, so finding a user takes a scan. At most one entry can match,
// because Login removes the user's earlier session of the same kind.
std::string AccountService::MapSessionOf(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  for (const auto& [session, user] : mapSessions_)
    if (user == userId) return session;
  return {};
}

std::string AccountService::VICSSessionOf(const std::string& userId) const {
  std::lock_guard lock(mutex_);
  for (const auto& [session, user] : vicsSessions_)
    if (user == userId) return session;
  return {};
}

void AccountService::SetCheckAidLineEnd(std::string end) {
  std::lock_guard lock(mutex_);
  lineEnd_ = std::move(end);
}

void AccountService::SetCheckAidAnswer(std::optional<std::string> line) {
  std::lock_guard lock(mutex_);
  checkAidAnswer_ = std::move(line);
}

// Answers with the full 88 bytes in each case; a refusal carries its code in the first four and
// zeros after it. Missing fields are nullopt, which equals no string, so an absent cid, sid or
// endian fails its comparison without a separate test.
Reply AccountService::Login(const RecordedRequest& request) {
  const auto cid = FormValue(request.query, "cid"), sid = FormValue(request.query, "sid");
  const auto uid = FormValue(request.query, "uid"), password = FormValue(request.query, "password");
  const auto limit = FormValue(request.query, "limit");
  const bool map = cid == options_.map.cid && sid == options_.map.sid;
  const bool vics = cid == options_.vics.cid && sid == options_.vics.sid;
  std::string record(88, '\0');
  std::lock_guard lock(mutex_);
  if (!map && !vics) {
    PutInt32(record, 0, kAccountUnknownIds);
  } else if (!uid || !password || !limit || FormValue(request.query, "endian") != "L" ||
             passwords_.find(*uid) == passwords_.end() || passwords_[*uid] != *password) {
    PutInt32(record, 0, kAccountRefused);
  } else {
    // 32 characters: the field of the answer is filled without a NUL.
    const std::string prefix = map ? "MAP" : "VICS", number = std::to_string(++issued_);
    // Zeros pad the id to exactly 32 characters: the first map login gives "MAP", 28 zeros and
    // "1". The counter is shared by both kinds and only rises, so an id is not handed out again
    // after logout.
    const std::string session = prefix + std::string(32 - prefix.size() - number.size(), '0') + number;
    auto& sessions = map ? mapSessions_ : vicsSessions_;
    // A new login replaces the user's earlier session in this service only; a session in the other
    // one stays live.
    std::erase_if(sessions, [&](const auto& entry) { return entry.second == *uid; });
    sessions[session] = *uid;
    PutInt32(record, 0, 0);
    PutText(record, 4, 32, session);
    // With limit 3600 the two values are 1700003600 and 1700000000. The fixed base makes answers
    // repeatable, whatever the clock says.
    PutInt32(record, 36, kTimeBase + std::atoi(limit->c_str()));
    PutInt32(record, 40, kTimeBase);
    PutText(record, 44, 12, *uid);
    // This limit takes two bytes, low byte first: 500 is 0x1F4, so F4 and then 01.
    record[56] = static_cast<char>(500 & 0xFF);  // favourites limit 500
    record[57] = static_cast<char>(500 >> 8);
    PutInt32(record, 60, 20);    // folders
    PutInt32(record, 68, 10);    // groups
    PutInt32(record, 72, 30);    // group members
    PutInt32(record, 76, 0xFF);  // group objects: the low byte reads -1
  }
  return Binary(record);
}

Reply AccountService::Logout(const RecordedRequest& request) {
  const auto cid = FormValue(request.query, "cid"), sid = FormValue(request.query, "sid");
  const auto aid = FormValue(request.query, "aid");
  const bool map = cid == options_.map.cid && sid == options_.map.sid;
  const bool vics = cid == options_.vics.cid && sid == options_.vics.sid;
  std::lock_guard lock(mutex_);
  if (!map && !vics) return Binary(Int32(kAccountUnknownIds));
  auto& sessions = map ? mapSessions_ : vicsSessions_;
  // erase returns the number of entries removed, so one call both checks and ends the session.
  // Only the map chosen by cid and sid is searched: a traffic session sent with the map identities
  // counts as unknown.
  if (!aid || sessions.erase(*aid) == 0) return Binary(Int32(kAccountUnknownSession));
  return Binary(Int32(0));
}

Reply AccountService::CheckEnv(const RecordedRequest& request) const {
  const std::string& form = request.body;
  if (FormValue(form, "cid") != options_.env.cid || FormValue(form, "sid") != options_.env.sid)
    return Binary(Int32(kAccountUnknownIds));
  // This check has to come before the version is worked out below, where the clver value is
  // dereferenced without another test.
  if (!FormValue(form, "aid") || !FormValue(form, "clver")) return Binary(Int32(kEnvBadRequest));
  const std::string data = options_.checkEnvData.value_or(CheckEnvData());
  const int newest = options_.newestVersion != 0 ? options_.newestVersion : std::atoi(FormValue(form, "clver")->c_str());
  // Four integers and then the data, whose length is the fourth: the default "notice" gives 16 + 6
  // = 22 bytes.
  return Binary(Int32(0) + Int32(options_.supportFlag) + Int32(newest) + Int32(static_cast<std::int32_t>(data.size())) +
                data);
}

Reply AccountService::GetEnv(const RecordedRequest& request) const {
  const std::string& form = request.body;
  if (FormValue(form, "cid") != options_.env.cid || FormValue(form, "sid") != options_.env.sid)
    return Binary(Int32(kAccountUnknownIds));
  if (!FormValue(form, "clver") || !FormValue(form, "sysver") || !FormValue(form, "apver") ||
      FormValue(form, "endian") != "L")
    return Binary(Int32(kEnvBadRequest));
  const std::string services = ServiceTableText(), ap = options_.apTable.value_or(ApTableText());
  // Both lengths stand in the 20-byte head, before either table, so a reader finds the second
  // table at 20 plus the first length.
  return Binary(Int32(0) + Int32(1) + Int32(static_cast<std::int32_t>(services.size())) + Int32(2) +
                Int32(static_cast<std::int32_t>(ap.size())) + services + ap);
}

// An answer set by the test is sent exactly as given, without lineEnd_ and without looking at the
// request. Otherwise only map sessions count, so a traffic session, a logged-out one and a missing
// aid are all answered "1".
Reply AccountService::CheckAid(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  if (checkAidAnswer_) return Reply(200, *checkAidAnswer_);
  const auto aid = FormValue(request.body, "aid");
  const auto it = aid ? mapSessions_.find(*aid) : mapSessions_.end();
  return Reply(200, (it != mapSessions_.end() ? "0," + it->second : std::string("1")) + lineEnd_);
}

}  // namespace testservice
