#include "app/service/facility_base.h"
#include "app/service/mybox_facility_wire.h"

namespace {

constexpr std::string_view kGenreMemo = "A0400";
constexpr std::string_view kGenreRoute = "A1100";
constexpr std::string_view kGenreSeats = "A0100";  // with seats and budget
constexpr std::string_view kGenreBudget = "A0900";
constexpr std::string_view kGenreCustomer = "A0300";

std::string BodyPair(std::string_view key, std::string_view value) {
  std::string out = "&";
  out.append(key);
  out += '=';
  out += CFacilityBase::UrlEncode(value);
  return out;
}

std::string NumberPair(std::string_view key, long value) { return BodyPair(key, std::to_string(value)); }

void PairIfAny(std::string& body, std::string_view key, std::string_view value) {
  if (!value.empty()) body += BodyPair(key, value);
}

// The free texts of a favourite after the title: address to parking for
// every genre, then the texts of the genres that have them. An empty text
// is sent empty when sendEmpty, else left out.
template <typename Record>
void AppendPlaceTexts(std::string& body, const Record& r, std::string_view genre, bool sendEmpty) {
  auto put = [&](std::string_view key, std::string_view value) {
    if (!value.empty() || sendEmpty) body += BodyPair(key, value);
  };
  put("adr", FieldText(r.adr));
  put("acs", FieldText(r.acs));
  put("postno", FieldText(r.postno));
  put("tel", FieldText(r.tel));
  put("url", FieldText(r.url));
  put("ptm", FieldText(r.ptm));
  put("cl", FieldText(r.cl));
  put("pkg", FieldText(r.pkg));
  if (genre == kGenreSeats) put("snum", FieldText(r.snum));
  if (genre == kGenreSeats || genre == kGenreBudget) put("price", FieldText(r.price));
  if (genre == kGenreCustomer) put("cstm", FieldText(r.cstm));
}

}  // namespace

std::string MyBoxFormPrefix(std::string_view cid, std::string_view sid, std::string_view aid) {
  return "cid=" + CFacilityBase::UrlEncode(cid) + "&sid=" + CFacilityBase::UrlEncode(sid) +
         "&aid=" + CFacilityBase::UrlEncode(aid);
}

std::optional<std::string> RequiredPair(std::string_view key, std::string_view value) {
  if (value.empty()) return std::nullopt;
  return BodyPair(key, value);
}

std::optional<std::string> SearchMyBoxPairs(const tagSMYBOXCOND& cond) {
  if (cond.sort != 1 && cond.sort != 2) return std::nullopt;
  std::string body;
  // The sub-genre travels inside the genre value, without a key of its own.
  if (!FieldText(cond.gnrcd).empty()) body += BodyPair("gnrcd", std::string(FieldText(cond.gnrcd)) + std::string(FieldText(cond.subgnr)));
  PairIfAny(body, "kwd", FieldText(cond.kwd));
  PairIfAny(body, "begregdt", FieldText(cond.begregdt));
  PairIfAny(body, "endregdt", FieldText(cond.endregdt));
  PairIfAny(body, "fid", FieldText(cond.fid));
  body += NumberPair("sort", cond.sort);
  if (cond.lcnt != 0) body += NumberPair("lcnt", cond.lcnt);
  if (cond.pgno != 0) body += NumberPair("pgno", cond.pgno);
  if (cond.cmtsnum > 0) body += NumberPair("cmtsnum", cond.cmtsnum);
  return body;
}

std::optional<std::string> AddMyBoxPairs(const tagSMYBOXADD& add) {
  const std::string_view genre = FieldText(add.gnrcd);
  if (genre.empty() || FieldText(add.subgnr).empty() || add.lon <= 0 || add.lat <= 0 || FieldText(add.mkid).empty())
    return std::nullopt;
  std::string body = BodyPair("gnrcd", genre) + BodyPair("subgnr", FieldText(add.subgnr)) + NumberPair("lon", add.lon) +
                     NumberPair("lat", add.lat) + BodyPair("mkid", FieldText(add.mkid));
  PairIfAny(body, "fid", FieldText(add.fid));
  body += "&redist=1";
  if (FieldText(add.cmt).empty() && genre == kGenreMemo) return std::nullopt;
  PairIfAny(body, "cmt", FieldText(add.cmt));
  if (FieldText(add.title).empty()) return std::nullopt;
  body += BodyPair("title", FieldText(add.title));
  if (genre == kGenreMemo) return body;
  if (genre == kGenreRoute) {
    if (FieldText(add.rtsearch).empty()) return std::nullopt;
    return body + BodyPair("rtsearch", FieldText(add.rtsearch));
  }
  AppendPlaceTexts(body, add, genre, false);
  return body;
}

std::optional<std::string> UpdateMyBoxPairs(const tagSMYBOXUPD& upd, int omitEmpty) {
  if (upd.dtno == 0) return std::nullopt;
  const std::string_view genre = FieldText(upd.gnrcd);
  std::string body = NumberPair("dtno", upd.dtno);
  if (!genre.empty()) {
    if (FieldText(upd.subgnr).empty()) return std::nullopt;
    body += BodyPair("gnrcd", genre) + BodyPair("subgnr", FieldText(upd.subgnr));
  }
  if (upd.lon > 0) body += NumberPair("lon", upd.lon);
  if (upd.lat > 0) body += NumberPair("lat", upd.lat);
  PairIfAny(body, "fid", FieldText(upd.fid));
  PairIfAny(body, "mkid", FieldText(upd.mkid));
  if (FieldText(upd.lstupdt).empty()) return std::nullopt;
  body += BodyPair("lstupdt", FieldText(upd.lstupdt));
  // An empty comment clears the server's, except for a memo, which has no
  // meaning without one.
  if (!FieldText(upd.cmt).empty() || genre != kGenreMemo) body += BodyPair("cmt", FieldText(upd.cmt));
  PairIfAny(body, "title", FieldText(upd.title));
  if (genre == kGenreMemo) return body;
  if (genre == kGenreRoute) {
    PairIfAny(body, "rtsearch", FieldText(upd.rtsearch));
    return body;
  }
  AppendPlaceTexts(body, upd, genre, omitEmpty == 0);
  return body;
}

std::optional<std::string> AddMyFolderPairs(const tagSMYFOLDERADD& add) {
  const auto title = RequiredPair("title", FieldText(add.title));
  const auto parent = RequiredPair("pfid", FieldText(add.pfid));
  if (!title || !parent) return std::nullopt;
  return *title + *parent;
}

std::optional<std::string> UpdateMyFolderPairs(const tagSMYFOLDERUPD& upd) {
  auto body = RequiredPair("fid", FieldText(upd.fid));
  const auto stamp = RequiredPair("lstupdt", FieldText(upd.lstupdt));
  if (!body || !stamp) return std::nullopt;
  PairIfAny(*body, "title", FieldText(upd.title));
  PairIfAny(*body, "pfid", FieldText(upd.pfid));
  return *body + *stamp;
}
