// Writes a seed corpus for one service fuzz target: answers shaped like
// those of the local test service, each a file of the folder given.
//
// Usage: service_fuzz_seeds <target> <folder>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/support/fuzz_seeds.h"

namespace {

// The cast to unsigned keeps the shifts well defined for negative values: -1 gives four FF bytes,
// and 310 (0x136) gives 36 01 00 00.
std::string Le32(std::int32_t v) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF);
  return out;
}

// Longer text is cut and shorter text is padded with NULs, so "user01" in a field of 12 is
// followed by six NULs.
std::string Fixed(const std::string& text, std::size_t size) {
  std::string out = text.substr(0, size);
  out.resize(size, '\0');
  return out;
}

// A v4 answer: CGI name, code, total and count, then the records.
std::string V4(const std::string& cgi, const std::vector<std::vector<std::string>>& records,
               const std::string& code = "03000000") {
  // Total and count are both the number of records given, so these seeds always announce exactly
  // what they carry; with no records only the head remains.
  std::string out = cgi + '\x07' + code + '\x07' + std::to_string(records.size()) + '\x07' +
                    std::to_string(records.size()) + '\x1b';
  for (const auto& r : records) {
    // The BEL stands only between fields, while ESC closes every record. An empty last field thus
    // shows as a BEL directly before the ESC.
    for (std::size_t i = 0; i < r.size(); ++i) out += (i > 0 ? "\x07" : "") + r[i];
    out += '\x1b';
  }
  return out;
}

// The record is 80 bytes with no separators: 4 + 32 + 4 + 4 + 12, then 4 for the byte group and 5
// * 4 for the closing numbers. Changing a width shifts every field after it.
std::string LoginRecord(std::int32_t code) {
  std::string r = Le32(code) + Fixed("0123456789ABCDEF0123456789ABCDEF", 32) + Le32(7200) + Le32(3600) +
                  Fixed("user01", 12);
  // The length is passed because the literal contains NULs and would otherwise end after its first
  // byte.
  r += std::string("\x0a\x00\x00\x00", 4);  // favourites and padding
  for (std::int32_t v : {5, 0, 3, 20, 50}) r += Le32(v);
  return r;
}

// One row of 32-bit pixels: a 54 byte head plus 4 bytes per pixel, so width 4 gives 70 bytes. Only
// the first 30 bytes are written out; the resize fills the rest of the head and the pixels with
// 0x7f.
std::string Bitmap(std::int32_t width) {
  std::string b = "BM" + Le32(54 + 4 * width) + Le32(0) + Le32(54) + Le32(40) + Le32(width) + Le32(1);
  b += std::string("\x01\x00\x20\x00", 4);
  b.resize(54 + 4 * width, '\x7f');
  return b;
}

std::map<std::string, std::vector<std::string>> Seeds() {
  const std::string group =
      V4("GetGroupList", {{"000000000000000001", "group", "comment", "1", "2", "20240101120000"},
                          {"000000000000000002", "\x83\x4f\x83\x8b\x81\x5b\x83\x76", "", "0", "5", ""}});
  const std::string objects =
      V4("GetObjectList", {{"1", "object", "502920000", "128520500", "1", "memo", "http://127.0.0.1/x"}});
  // Keys are the target names that main looks up. Where a target takes its first byte as a
  // selector, the seed starts with one: for the framing target, 2 picks tab and LF, which suits
  // the tab-separated answer behind it. Literals are split after "\x07" because a hex escape would
  // also swallow the digits that follow.
  return {
      {"service_framing_fuzz",
       {std::string(1, '\0') + group, std::string(1, '\1') + V4("News", {{"1", "title", "body"}}, "02010000"),
        std::string(1, '\2') + "2110000\t2\t2\n1\t\xe5\x8c\x97\xe6\xb5\xb7\tA\n2\t\tB\n",
        std::string(1, '\3') + Le32(0) + Le32(4) + "abcd" + Le32(-1)}},
      {"service_search_fuzz",
       {std::string(1, '\0') + "2110000\t2\t40\n01\tHokkaido\t1\t502920000\t128520500\n02\tAomori\t0\t0\t0\n",
        std::string(1, '\1') + "2260001\t1\t201\r\n20001\tgenre\thttp://127.0.0.1/icon/a.bmp\t3\r\n",
        std::string(1, '\0') + "3110000\t1\t1\n1\tStation\t\t\t502920\t128520\t12\tLine\n"}},
      {"service_group_fuzz", {group, objects, V4("GetGroupList", {}, "03100000")}},
      {"service_mybox_fuzz",
       {V4("MyBoxList", {{"head", "12", "01001", "name", "502920000", "128520500", "memo"}}),
        V4("MyFolderList", {{"F0001", "folder", "3"}, {"F0002", "other", "0"}}),
        V4("MyGenreList", {{"01", "genre", "2"}, {"0101", "sub"}, {"0102", "sub2"}}),
        V4("MyBoxUpdate", {}) + "2,1,2024/01/01 00:00:00,2,2024/01/02 00:00:00\x1b" +
            "1,F0001,2024/01/01 00:00:00\x1b" + "2024/01/03 00:00:00\x1b"}},
      {"service_login_fuzz",
       {LoginRecord(0), LoginRecord(1001), Le32(0) + Fixed("VICSSESSION", 32), "0,user01\r\n", "2317000\r\n"}},
      {"service_env_fuzz",
       {Le32(0) + Le32(1) + Le32(310) + Le32(6) + "notice",
        Le32(0) + Le32(1) + Le32(9) + Le32(2) + Le32(4) + "1=a;" + "ap=1", Le32(5)}},
      {"service_locator_fuzz",
       {"0\r\n", "0\r\n2\r\n20240101120000\r\n35.681\r\n139.767\r\n100\r\n20240101120500\r\n35.7\r\n139.8\r\n50\r\n",
        "9\r\n"}},
      {"service_weather_fuzz",
       {"01000000\t1\t1\nsunny\n", "01000000\t1\t1\n\x93\x8c\x8b\x9e\x93\x73\n", "02000000\n"}},
      {"service_route_fuzz",
       {Le32(0) + Le32(1200) + std::string(40, '\x01'), Le32(0) + Le32(0) + std::string(16, '\0') + Le32(0x12345),
        Le32(3) + Le32(0)}},
      {"service_aidcheck_fuzz",
       {"taro\n0,taro", "taro\n0,taro\r\n", "taro\n0,jiro", "taro\n3", "\n,,0,,\n", "taro\n2317000,taro,x"}},
      {"service_probe_fuzz",
       {"MyBoxList\x07" "03000000\x07" "0\x07" "0\x1b", "MyBoxList\x07" "03030002\x07",
        "\x07\x07" "00000001\x07", "MyBoxList"}},
      {"service_icon_fuzz",
       {std::string(1, '\x40') + "http://127.0.0.1/icon/a.bmp" + Bitmap(4),
        std::string(1, '\x80') + "http://127.0.0.1/../../x" + Bitmap(16), std::string(1, '\xff') + "IconMng.dat"}},
  };
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: service_fuzz_seeds <target> <folder>\n");
    return 2;
  }
  const auto seeds = Seeds();
  const auto it = seeds.find(argv[1]);
  // A target without seeds counts as success and nothing is written; only a wrong number of
  // arguments gives 2.
  if (it == seeds.end()) return 0;
  return pnfuzz::WriteSeeds(argv[2], it->second);
}
