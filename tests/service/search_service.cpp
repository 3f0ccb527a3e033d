/*
 * Answers the search requests of the local test service from fixed in-memory tables. A route wraps
 * the request in a Form, filters one table into lines and passes them with three result codes to
 * Paged, which cuts the page and has Answer write the body; nearby searches go through Nearby
 * first, to measure and sort. The tables are read-only, but the icon list and image bytes can be
 * replaced while requests run, so mutex_ guards both.
 */
#include "tests/service/search_service.h"

#include <algorithm>
#include <cstdio>

#include "platform/text/sjis_literal.h"
#include "tests/service/account_service.h"
#include "tests/service/search_service_data.h"

using namespace plat::literals;

namespace testservice {

namespace {

using namespace searchdata;
using Fields = std::vector<std::string>;
using Lines = std::vector<std::string>;

// Filled by position, so the order in the braces matters. The nearby and SrchAddr searches pass
// the done value as none too, so there an empty result shows only in its zero counts.
struct Codes {
  int done, more, none;
};

// An empty field still gets its TAB, so later columns keep their place. Fields are not escaped.
std::string Line(const Fields& fields) {
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "\t") + fields[i];
  return line;
}

std::string N(long value) { return std::to_string(value); }

// The second number counts the lines of this page, the third all hits before paging. With 120 hits
// and a page of 50, FreePoi's body starts with 2620001, 50 and 120.
Reply Answer(int code, std::size_t total, const Lines& lines, bool crlf) {
  const char* end = crlf ? "\r\n" : "\n";
  std::string body = N(code) + "\t" + N(static_cast<long>(lines.size())) + "\t" + N(static_cast<long>(total)) + end;
  for (const std::string& line : lines) body += line + end;
  return Reply(200, body);
}

// A missing key and an empty value both read as "", so no filter can tell them apart.
class Form {
 public:
  explicit Form(const RecordedRequest& r) : body_(r.body) {}
  std::string Text(std::string_view key) const { return FormValue(body_, key).value_or(""); }
  // A missing key or text without a leading number gives 0, which Paged turns into its defaults.
  long Number(std::string_view key) const { return std::strtol(Text(key).c_str(), nullptr, 10); }
  // The prefecture filter: "" and "00" take every prefecture.
  bool InPref(const std::string& pref) const {
    const std::string tod = Text("tod");
    return tod.empty() || tod == "00" || tod == pref;
  }
  // A business-kind code: "all" (or nothing) takes every kind.
  bool Takes(std::string_view key, const std::string& code) const {
    const std::string value = Text(key);
    return value.empty() || value == "all" || value == code;
  }
  Place Centre() const { return Place{static_cast<std::int32_t>(Number("lgtd")), static_cast<std::int32_t>(Number("lttd"))}; }

 private:
  std::string body_;
};

// The page of hits that pos and cnt ask for.
Reply Paged(const Form& form, const Lines& hits, Codes codes, bool crlf) {
  // Only an empty search gives the none code. A pos beyond the last hit gives an empty page with
  // the done code and the full total.
  if (hits.empty()) return Answer(codes.none, 0, {}, crlf);
  const long pos = std::max(1L, form.Number("pos"));
  long cnt = form.Number("cnt");
  if (cnt <= 0) cnt = 200;
  // Both ends are clamped so the iterators stay inside hits. With 120 hits and cnt 50, pos 51
  // gives the range 50 to 100 and the more code; pos 101 gives 100 to 120 and the done code.
  const std::size_t first = std::min(hits.size(), static_cast<std::size_t>(pos - 1));
  const std::size_t last = std::min(hits.size(), first + static_cast<std::size_t>(cnt));
  const Lines page(hits.begin() + static_cast<long>(first), hits.begin() + static_cast<long>(last));
  return Answer(last < hits.size() ? codes.more : codes.done, hits.size(), page, crlf);
}

// Nearby hits: within the square of rad (rad > 0, knsu 0), or every one
// (knsu > 0: the page of cnt = knsu takes the nearest); nearest first.
template <class T, class MakeLine>
Reply Nearby(const Form& form, const std::vector<const T*>& candidates, Codes codes, bool crlf, MakeLine line) {
  const Place centre = form.Centre();
  const long rad = form.Number("rad");
  std::vector<std::pair<int, const T*>> found;
  // Any positive knsu lifts the square test; Paged does the cutting, by cnt. The square reaches
  // past rad at its corners: rad 800 takes a place at (800,800), 1131 metres away.
  for (const T* item : candidates)
    if (form.Number("knsu") > 0 || InSquare(item->at, centre, rad)) found.emplace_back(DistanceMetres(item->at, centre), item);
  // Only distances are compared, and the stable sort leaves equal ones in table order: N1 at
  // (0,100) and P1 at (100,0) are both 100 metres from the centre, and N1 stays first.
  std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Lines hits;
  for (const auto& [distance, item] : found) hits.push_back(line(*item, distance));
  return Paged(form, hits, codes, crlf);
}

Fields KindFields(const Kind& k) {
  return {k.largeCode, k.largeName, k.middleCode, k.middleName, k.smallCode, k.smallName};
}

// An unknown genre gives "". The callers compare the result only with a non-empty jnrmn, so such a
// facility then fails the filter.
std::string LargeOf(const std::string& genre) {
  for (const Genre& g : Genres())
    if (g.code == genre) return g.largeCode;
  return {};
}

// Unlike with InPref, an empty or "00" tod takes nothing here: unless sch is "999", tod must equal
// the prefecture code.
Reply FreeAddr(const Form& form) {
  const bool nationwide = form.Text("sch") == "999";
  Lines hits;
  for (const FreeAddress& a : FreeAddresses())
    if ((nationwide || form.Text("tod") == a.pref) && HasText(a.text, form.Text("frewd")))
      hits.push_back(Line({a.marker, a.pref, a.city, a.district, a.sub, N(a.at.lat), N(a.at.lon), a.flags, a.text}));
  return Paged(form, hits, {2110000, 2110001, 2111000}, false);
}

// Lists the places one step below the parent that the first level keys name; level must be 1 to 6,
// as kKeys has six entries. Level 3 with tod 13, shk 101 and oaz 001 gives the four-code nodes
// ending in 001 and 002.
Reply UnderAddr(const Form& form, std::size_t level) {
  static const char* const kKeys[] = {"tod", "shk", "oaz", "azc", "gik", "tbn"};
  Lines hits;
  for (const AddressNode& node : AddressNodes()) {
    if (node.codes.size() != level + 1) continue;
    bool under = true;
    for (std::size_t i = 0; i < level; ++i) under = under && form.Text(kKeys[i]) == node.codes[i];
    if (!under) continue;
    Fields fields = node.codes;
    fields.push_back(node.name);
    // The columns depend on the level: level 1 has 2 codes, name, second, number, two coordinates
    // and flags, 8 in all; level 4 drops second and number, and level 6 drops the flags too.
    if (level <= 3) fields.insert(fields.end(), {node.second, node.number});
    fields.insert(fields.end(), {N(node.at.lat), N(node.at.lon)});
    if (level <= 5) fields.push_back(node.flags);
    hits.push_back(Line(fields));
  }
  const int done = 2130000 + 10000 * static_cast<int>(level - 1);
  return Paged(form, hits, {done, done + 1, done}, false);
}

// Matches by word alone, whatever the prefecture. The codes are run together without a separator:
// 13, 101, 001 and 001 become 13101001001.
Reply AddressString(const Form& form) {
  Lines hits;
  for (const FreeAddress& a : FreeAddresses())
    if (HasText(a.text, form.Text("frewd")))
      hits.push_back(Line({a.sub.empty() ? "2" : "4", a.pref + a.city + a.district + a.sub, N(a.at.lat), N(a.at.lon), a.text}));
  return Paged(form, hits, {3110000, 3110001, 3111000}, false);
}

Reply PoiGenres(const Form& form) {
  Lines hits;
  for (const Genre& g : Genres())
    if (HasText(g.name, form.Text("frewd")))
      hits.push_back(Line({"P" + g.code, "", g.largeCode, g.largeName, g.code, g.name}));
  return Paged(form, hits, {2210000, 2210001, 2211000}, true);
}

Reply FreePoi(const Form& form) {
  Lines hits;
  for (const Facility& f : Facilities()) {
    if (!form.InPref(f.pref) || !HasText(f.name, form.Text("frewd"))) continue;
    if (!form.Text("jnrmn").empty() && form.Text("jnrmn") != LargeOf(f.genre)) continue;
    if (!form.Text("jnr").empty() && form.Text("jnr") != f.genre) continue;
    hits.push_back(Line({f.id, N(f.at.lat), N(f.at.lon), f.name, f.address, f.zip, f.phone, f.pref, f.city, f.genre,
                         "", "", f.text}));
  }
  return Paged(form, hits, {2620000, 2620001, 2621000}, false);
}

Reply NearPoi(const Form& form) {
  std::vector<const Facility*> candidates;
  for (const Facility& f : Facilities())
    if ((form.Text("jnr").empty() || form.Text("jnr") == f.genre) &&
        (form.Text("jnrmn").empty() || form.Text("jnrmn") == LargeOf(f.genre)))
      candidates.push_back(&f);
  return Nearby(form, candidates, {2610000, 2610001, 2610000}, false, [](const Facility& f, int d) {
    return Line({f.id, N(f.at.lat), N(f.at.lon), f.name, f.address, f.zip, f.phone, N(d), f.genre, "", "", f.text});
  });
}

Reply Zip(const Form& form) {
  Lines hits;
  for (const ZipEntry& z : Zips())
    if (z.code == form.Text("zno")) hits.push_back(Line({N(z.at.lat), N(z.at.lon), z.address}));
  return Paged(form, hits, {2310000, 2310001, 2311000}, false);
}

Reply FreeStation(const Form& form) {
  Lines hits;
  for (const Station& s : Stations())
    if (form.InPref(s.pref) && HasText(s.name, form.Text("frewd")))
      hits.push_back(Line({s.id, N(s.at.lat), N(s.at.lon), s.name, s.address, s.zip, s.phone, s.pref, s.last}));
  return Paged(form, hits, {2410000, 2410001, 2411000}, false);
}

Reply NearStation(const Form& form) {
  std::vector<const Station*> candidates;
  for (const Station& s : Stations()) candidates.push_back(&s);
  return Nearby(form, candidates, {2420000, 2420001, 2420000}, false, [](const Station& s, int d) {
    return Line({s.id, N(s.at.lat), N(s.at.lon), s.name, s.address, s.zip, s.phone, N(d)});
  });
}

bool TakesKind(const Form& form, const Kind& k) {
  return form.Takes("ljnrd", k.largeCode) && form.Takes("mjnrd", k.middleCode) && form.Takes("sjnrd", k.smallCode);
}

Reply TPFree(const Form& form) {
  const std::string word = form.Text("frewd");
  Lines hits;
  // This needs the literal "all" three times. Missing codes also match every kind in Takes, but
  // they lead to the listing branch.
  if (form.Text("ljnrd") == "all" && form.Text("mjnrd") == "all" && form.Text("sjnrd") == "all") {
    for (const Kind& k : Kinds()) {
      // An empty word lists every kind, whatever tod says. With the word 寿司 and tod 27 only
      // listing T3 matches, so the one line is kind 10101.
      const bool listed = word.empty() || std::any_of(Listings().begin(), Listings().end(), [&](const Listing& l) {
                            return l.kind.smallCode == k.smallCode && form.InPref(l.pref) && HasText(l.name, word);
                          });
      if (!listed) continue;
      // Eight empty columns stand where a listing has id to pref, so the kind columns start at the
      // ninth in both branches.
      Fields fields(8);
      const Fields kind = KindFields(k);
      fields.insert(fields.end(), kind.begin(), kind.end());
      hits.push_back(Line(fields));
    }
  } else {
    for (const Listing& l : Listings()) {
      if (!form.InPref(l.pref) || !TakesKind(form, l.kind) || !HasText(l.name, word)) continue;
      Fields fields = {l.id, N(l.at.lat), N(l.at.lon), l.name, l.address, l.zip, l.phone, l.pref};
      const Fields kind = KindFields(l.kind);
      fields.insert(fields.end(), kind.begin(), kind.end());
      hits.push_back(Line(fields));
    }
  }
  return Paged(form, hits, {3210000, 3210001, 3211000}, true);
}

Reply TPNear(const Form& form) {
  std::vector<const Listing*> candidates;
  for (const Listing& l : Listings())
    if (TakesKind(form, l.kind)) candidates.push_back(&l);
  return Nearby(form, candidates, {3250000, 3250001, 3250000}, true, [](const Listing& l, int d) {
    return Line({l.id, N(l.at.lat), N(l.at.lon), l.name, l.address, l.zip, l.phone, N(d), l.kind.largeCode,
                 l.kind.middleCode, l.kind.smallCode});
  });
}

Reply TPTel(const Form& form) {
  Lines hits;
  for (const Listing& l : Listings()) {
    // The table keeps hyphens and tno must come without them: 03-1234-5678 is found by 0312345678.
    std::string digits = l.phone;
    std::erase(digits, '-');
    if (digits == form.Text("tno"))
      hits.push_back(Line({l.id, N(l.at.lat), N(l.at.lon), l.name, l.address, l.zip, l.phone}));
  }
  return Paged(form, hits, {3320000, 3320001, 3321000}, true);
}

// Writes the low byte first, so 822 (0x336) becomes 36 03 00 00. The string must already reach
// offset + 4.
void PutLe32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

SearchService::SearchService(TestService& service) : service_(service), icons_(DefaultIconGenres()), routes_(service) {
  using Route = Reply (*)(const Form&);
  const std::pair<const char*, Route> routes[] = {
      {"SrchFreeAddr", FreeAddr},      {"FreeAddrStr", AddressString}, {"SrchFreePOIGnr", PoiGenres},
      {"FreePOI2", FreePoi},           {"NearPOI2", NearPoi},          {"Zip", Zip},
      {"FreeEki", FreeStation},        {"NearEki", NearStation},       {"t_frepoi", TPFree},
      {"t_nearpoi", TPNear},           {"t_telpoi", TPTel},
  };
  for (const auto& entry : routes)
    routes_.Add("POST", PathOf(entry.first), [route = entry.second](const RecordedRequest& r) { return route(Form(r)); });
  const char* const levels[] = {"SrchAddr2", "SrchAddr3", "SrchAddr4", "SrchAddr5", "SrchAddr6", "SrchAddr7"};
  for (std::size_t level = 1; level <= 6; ++level)
    routes_.Add("POST", PathOf(levels[level - 1]),
                   [level](const RecordedRequest& r) { return UnderAddr(Form(r), level); });
  routes_.Add("POST", PathOf("GnrGet"), [this](const RecordedRequest& r) { return Icons(r); });
  // SetImage locks mutex_ itself, so this loop must not hold it. The width repeats the genre
  // number: 50007 gets a bitmap 7 pixels wide.
  for (const IconGenre& genre : icons_)
    if (!genre.image.empty()) SetImage(genre.image, Bitmap(std::stoi(genre.code) - 50000));
}

std::vector<SearchService::IconGenre> SearchService::DefaultIconGenres() {
  std::vector<IconGenre> genres;
  for (int n = 1; n <= 250; ++n) {
    char code[8];
    std::snprintf(code, sizeof code, "%05d", 50000 + n);
    genres.push_back({"50000", "アイコン"_sj, code, "アイコン"_sj + std::to_string(n),
                      n % 25 == 0 ? std::string() : "i" + std::to_string(n) + ".bmp"});
  }
  return genres;
}

void SearchService::SetIconGenres(std::vector<IconGenre> genres) {
  std::lock_guard lock(mutex_);
  icons_ = std::move(genres);
}

// The bytes are stored before the route is added, so its first request finds them, and the inner
// scope drops the lock before Add runs.
void SearchService::SetImage(std::string name, std::string bytes) {
  {
    std::lock_guard lock(mutex_);
    images_[name] = std::move(bytes);
  }
  routes_.Add("GET", "/icons/" + name, [this, name](const RecordedRequest& r) { return Image(r); });
}

// Icons calls this while it holds mutex_, so taking that lock here would deadlock.
std::string SearchService::ImageUrl(std::string_view name) const { return service_.BaseUrl() + "/icons/" + std::string(name); }

std::string SearchService::Bitmap(int width) {
  // BMP rows are padded to a multiple of 4 bytes: width 5 needs 15 and takes 16.
  const std::uint32_t row = (static_cast<std::uint32_t>(width) * 3 + 3) & ~3u;
  // 54 is the 14-byte file header plus the 40-byte info header. The zero fill leaves the pixels
  // black and the compression field at none.
  std::string bytes(54 + row, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLe32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  PutLe32(bytes, 10, 54);
  PutLe32(bytes, 14, 40);
  PutLe32(bytes, 18, static_cast<std::uint32_t>(width));
  PutLe32(bytes, 22, 1);
  bytes[26] = 1;   // planes
  bytes[28] = 24;  // bits per pixel
  PutLe32(bytes, 34, row);
  return bytes;
}

std::string SearchService::Picture(std::uint32_t rgb) {
  constexpr int kSide = 16;
  constexpr std::uint32_t kRow = kSide * 3;  // a multiple of 4
  std::string bytes(54 + kRow * kSide, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLe32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
  PutLe32(bytes, 10, 54);
  PutLe32(bytes, 14, 40);
  PutLe32(bytes, 18, kSide);
  PutLe32(bytes, 22, kSide);
  bytes[26] = 1;   // planes
  bytes[28] = 24;  // bits per pixel
  PutLe32(bytes, 34, kRow * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // The centre 7.5 lies between pixels 7 and 8, which makes the disc symmetric. Along row 7, x
      // = 0 has d2 56.5 and stays white, x = 1 has 42.5 and is rim, and x = 2 has 30.5 and takes
      // rgb.
      const double dx = x - 7.5, dy = y - 7.5, d2 = dx * dx + dy * dy;
      std::uint32_t c = 0xFFFFFF;
      if (d2 <= 7.5 * 7.5) c = d2 >= 6.0 * 6.0 ? 0x303030 : rgb;
      const std::size_t at = 54 + static_cast<std::size_t>(y) * kRow + static_cast<std::size_t>(x) * 3;
      // BMP stores blue, green, red, so 0xD83C3C is written as 3C 3C D8.
      bytes[at] = static_cast<char>(c & 0xFF);
      bytes[at + 1] = static_cast<char>((c >> 8) & 0xFF);
      bytes[at + 2] = static_cast<char>((c >> 16) & 0xFF);
    }
  return bytes;
}

// The image names must match in both calls, because Icons builds URLs without checking that an
// image is stored.
void SearchService::UseWorldGenres() {
  SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, "world_ramen.bmp"},
                 {"01000", "飲食"_sj, "01002", "カフェ"_sj, "world_cafe.bmp"},
                 {"02000", "交通"_sj, "02001", "駐車場"_sj, "world_parking.bmp"}});
  SetImage("world_ramen.bmp", Picture(0xD83C3C));
  SetImage("world_cafe.bmp", Picture(0x8B5A2B));
  SetImage("world_parking.bmp", Picture(0x2F6FD0));
}

Reply SearchService::Icons(const RecordedRequest& request) const {
  Lines hits;
  {
    // Held only while the lines are built; Paged then works on this call's own strings.
    std::lock_guard lock(mutex_);
    for (const IconGenre& g : icons_) {
      const std::string url = g.image.empty() || g.image.find("://") != std::string::npos ? g.image : ImageUrl(g.image);
      hits.push_back(Line({"I" + g.code, "", g.largeCode, g.largeName, g.code, g.name, url}));
    }
  }
  return Paged(Form(request), hits, {2260000, 2260001, 2261000}, true);
}

Reply SearchService::Image(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  const auto it = images_.find(request.path.substr(std::string("/icons/").size()));
  if (it == images_.end()) return Reply(404, "not found");
  Reply reply(200, it->second);
  reply.contentType = "image/bmp";
  return reply;
}

}  // namespace testservice
