// The machine facts from /proc, /sys, /etc/os-release, uname, statvfs and
// the GUI toolkit.
#include "supporttool/machine_facts.h"

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/controls/system_metrics.h"
#include "platform/fs/drive_kind.h"
#include "platform/text/text.h"

namespace debrix {
namespace {

// Reads to the end of the stream rather than by file size, since /proc files report a size of 0. A
// file that cannot be opened gives an empty string, which the callers take as "no data".
std::string ReadText(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The front loses spaces and tabs, the back also line ends: the one-line /sys files end with a
// newline that must not reach the report.
std::string Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

// Text from a Linux source (UTF-8) as system text.
std::string Sys(std::string_view utf8) { return plat::text::FromUtf8(utf8); }

// The value after "key<spaces>:" of the first matching /proc/cpuinfo line.
std::string CpuInfoValue(std::string_view text, std::string_view key) {
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The key is trimmed before the comparison because /proc/cpuinfo pads it with tabs up to the
    // colon. The file repeats its block for each logical processor, and the first block's value is
    // returned.
    if (Trimmed(std::string_view(line).substr(0, colon)) == key) return Trimmed(std::string_view(line).substr(colon + 1));
  }
  return {};
}

}  // namespace

std::string OsReleaseValue(std::string_view text, std::string_view key) {
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    // The '=' must follow the key directly, so a key NAME matches neither "NAME_X=1" nor
    // "PRETTY_NAME=x". The size test comes first because line[key.size()] is read afterwards.
    if (line.size() <= key.size() || line.compare(0, key.size(), key) != 0 || line[key.size()] != '=') continue;
    std::string value = Trimmed(std::string_view(line).substr(key.size() + 1));
    // Quotes go only as a matching pair. The minimum of 2 keeps a lone quote character from being
    // taken as both the opening and the closing one.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

// strtoll skips the blanks after the colon and stops at " kB": "MemTotal:  2048 kB" gives 2048 *
// 1024 = 2097152. The result -1 for a missing name stays distinct from a real 0, so callers have
// to handle it before using the number.
std::int64_t ProcBytes(std::string_view text, std::string_view name) {
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
      return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10) * 1024;
  }
  return -1;
}

std::string WithoutCredentials(std::string_view proxy) {
  const std::size_t scheme = proxy.find("://");
  const std::size_t hostStart = scheme == std::string_view::npos ? 0 : scheme + 3;
  // The search for '@' is limited to the part before the first '/', '?' or '#', so an '@' in a
  // path is not taken as the end of a login.
  const std::size_t hostEnd = proxy.find_first_of("/?#", hostStart);
  const std::string_view authority = proxy.substr(hostStart, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - hostStart);
  const std::size_t at = authority.rfind('@');
  if (at == std::string_view::npos) return std::string(proxy);
  return std::string(proxy.substr(0, hostStart)) + std::string(proxy.substr(hostStart + at + 1));
}

std::vector<DriveFacts> DrivesOfMountTable(std::string_view table, bool (*removable)(std::string_view device)) {
  std::vector<DriveFacts> drives;
  std::vector<std::string> devices;
  std::istringstream lines{std::string(table)};
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    // Splitting at white space works because the mount table writes a space inside a path as an
    // octal escape; the mount point is unescaped further down. Lines with fewer than three fields
    // are skipped.
    if (!(fields >> device >> mountPoint >> type)) continue;
    // Entries such as proc or tmpfs name no /dev/ path, and loop devices are files mounted as
    // disks, so neither is listed as a drive.
    if (device.rfind("/dev/", 0) != 0 || device.rfind("/dev/loop", 0) == 0) continue;
    // A device mounted in several places is listed under its first mount point in the table. The
    // device is recorded after the removable test, so a removable device is asked about again at
    // each of its mounts.
    if (std::find(devices.begin(), devices.end(), device) != devices.end()) continue;
    if (removable != nullptr && removable(device)) continue;
    devices.push_back(device);
    DriveFacts drive;
    drive.root = Sys(plat::fs::UnescapeMountField(mountPoint));
    drive.cdRom = type == "iso9660" || type == "udf";
    drive.fileSystem = type;
    drives.push_back(std::move(drive));
  }
  std::sort(drives.begin(), drives.end(), [](const DriveFacts& a, const DriveFacts& b) { return a.root < b.root; });
  return drives;
}

OsFacts ReadOsFacts() {
  OsFacts os;
  utsname names{};
  // On failure known is still false, and CDebrixDlg::WriteReport stops there with a message
  // instead of building a report.
  if (uname(&names) != 0) return os;
  os.known = true;
  // Parsing stops at the first character that does not fit: "5.15.0-91-generic" gives 5, 15 and 0.
  // Numbers not reached keep their 0.
  std::sscanf(names.release, "%d.%d.%d", &os.major, &os.minor, &os.build);
  os.name = Sys(OsReleaseValue(ReadText("/etc/os-release"), "PRETTY_NAME"));
  if (os.name.empty()) os.name = Sys(names.sysname);
  os.manufacturer = Sys(Trimmed(ReadText("/sys/class/dmi/id/sys_vendor")));
  os.model = Sys(Trimmed(ReadText("/sys/class/dmi/id/product_name")));
  const std::string cpu = ReadText("/proc/cpuinfo");
  // This flag records whether /proc/cpuinfo gave any text, not whether the single values below
  // were in it.
  os.processorKeyFound = !cpu.empty();
  os.processorIdentifier = Sys(CpuInfoValue(cpu, "model name"));
  os.processorVendor = Sys(CpuInfoValue(cpu, "vendor_id"));
  // The fraction is cut, not rounded: "2899.998" becomes 2899. A missing line gives an empty
  // string and so 0.
  os.processorMhz = static_cast<int>(std::strtod(CpuInfoValue(cpu, "cpu MHz").c_str(), nullptr));
  return os;
}

void ReadMachineFacts(MachineFacts& facts) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{}, local{};
  if (gmtime_r(&now, &utc) != nullptr) {
    facts.year = utc.tm_year + 1900;
    facts.month = utc.tm_mon + 1;
    facts.day = utc.tm_mday;
  }
  // The test is on the offset, 32400 seconds, and not on the zone's name, so another zone at +9:00
  // counts as well.
  facts.japanTime = localtime_r(&now, &local) != nullptr && local.tm_gmtoff == 9 * 3600;

  facts.screenWidth = plat::ctl::GetSystemMetrics(SM_CXSCREEN);
  facts.screenHeight = plat::ctl::GetSystemMetrics(SM_CYSCREEN);
  facts.bitsPerPixel = plat::ctl::GetScreenBitsPerPixel();
  facts.colorPlanes = 1;

  const std::string meminfo = ReadText("/proc/meminfo");
  // The clamp turns the -1 of a missing line into 0, so no negative size gets into the report.
  facts.physicalTotal = std::max<std::int64_t>(0, ProcBytes(meminfo, "MemTotal"));
  facts.physicalFree = std::max<std::int64_t>(0, ProcBytes(meminfo, "MemAvailable"));
  facts.pagingTotal = std::max<std::int64_t>(0, ProcBytes(meminfo, "SwapTotal"));
  facts.pagingFree = std::max<std::int64_t>(0, ProcBytes(meminfo, "SwapFree"));
  rlimit limit{};
  // The soft limit is used when one is set. Without a limit, a 64-bit process gets 1 << 47 bytes
  // (128 TiB), and otherwise the total stays 0.
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    facts.addressSpaceTotal = static_cast<std::int64_t>(limit.rlim_cur);
  } else if (sizeof(void*) == 8) {
    facts.addressSpaceTotal = std::int64_t{1} << 47;
  }
  const std::int64_t used = ProcBytes(ReadText("/proc/self/status"), "VmSize");
  // An unknown VmSize gives 0 free; the clamp covers a use above the total, such as a total left
  // at 0.
  facts.addressSpaceFree = used < 0 ? 0 : std::max<std::int64_t>(0, facts.addressSpaceTotal - used);

  Dl_info info{};
  // getenv serves as a known address inside the C library; dladdr returns the path of the library
  // holding it, and the part before the last '/' is the folder.
  if (dladdr(reinterpret_cast<void*>(&std::getenv), &info) != 0 && info.dli_fname != nullptr) {
    std::string lib = info.dli_fname;
    facts.systemFolder = Sys(lib.substr(0, lib.rfind('/')));
  }

  facts.browserVersion = plat::ctl::ToolkitVersion();
  // The order sets the priority: the first variable that is set and not empty wins. An empty one
  // is passed over and does not end the search.
  const char* names[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      facts.proxyEnable = 1;
      facts.proxyServer = Sys(WithoutCredentials(value));
      break;
    }
  }

  facts.drives = DrivesOfMountTable(ReadText("/proc/self/mounts"), plat::fs::IsRemovableBlockDevice);
  for (DriveFacts& drive : facts.drives) {
    struct statvfs fs{};
    // The root was converted to system text for the report, so it goes back to UTF-8 for the
    // system call. A drive that cannot be queried stays in the list with sizes of 0.
    if (statvfs(plat::text::ToUtf8(drive.root).c_str(), &fs) != 0) continue;
    drive.clusterSize = fs.f_frsize;
    // Block counts are in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes. The cast
    // comes before the multiplication so that it is done in 64 bits. f_bfree, used for the free
    // space, includes the blocks reserved for the superuser.
    drive.total = static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize;
    drive.free = static_cast<std::uint64_t>(fs.f_bfree) * fs.f_frsize;
  }
}

}  // namespace debrix
