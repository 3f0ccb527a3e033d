// The facts about the machine that the support report lists, read from
// their Linux sources. Where a value of the report has no source on Linux
// it stays empty or 0, so its line keeps its format.
//
//   manufacturer, model   /sys/class/dmi/id/sys_vendor, product_name
//   OS name               PRETTY_NAME of /etc/os-release
//   version, build        the kernel release (uname): major.minor, patch
//   platform id, service pack, suite mask, product type: none (0)
//   processor             model name, vendor_id, cpu MHz of /proc/cpuinfo
//   date, time zone       the system clock (UTC) and the local offset
//   screen                the GUI toolkit's primary screen
//   memory                /proc/meminfo (RAM, swap); the address space
//                         from RLIMIT_AS (else the 47-bit user space of
//                         x86-64 and arm64) less VmSize of /proc/self/status
//   system folder         the folder of the C library loaded
//   browser version       the GUI toolkit's version (it renders the
//                         browser control); no update version
//   proxy                 http_proxy / https_proxy of the environment,
//                         without any user name or password in it
//   drives                /proc/self/mounts with statvfs
//   printers              none known to the layer (the section's head only)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace debrix {

struct OsFacts {
  bool known = false;  // false: the version could not be read
  std::string manufacturer, model, name;
  int major = 0, minor = 0, build = 0, platformId = 0;
  int servicePackMajor = 0, servicePackMinor = 0;
  std::uint32_t suiteMask = 0, productType = 0;
  bool processorKeyFound = false;
  std::string processorIdentifier, processorVendor;
  int processorMhz = 0;
};

struct DriveFacts {
  std::string root;        // the mount point
  bool cdRom = false;      // else a fixed disk
  std::string fileSystem;  // fixed disks
  std::string label;       // CD-ROM drives
  std::uint64_t total = 0, free = 0, clusterSize = 0;
};

struct MachineFacts {
  OsFacts os;
  int year = 0, month = 0, day = 0;  // UTC
  bool japanTime = false;            // local offset +9:00
  int screenWidth = 0, screenHeight = 0, bitsPerPixel = 0, colorPlanes = 1;
  std::int64_t physicalTotal = 0, physicalFree = 0, pagingTotal = 0, pagingFree = 0;
  std::int64_t addressSpaceTotal = 0, addressSpaceFree = 0;
  std::string systemFolder;
  std::string browserVersion, browserUpdateVersion;  // empty: not found
  bool proxySettingsFound = true;
  std::string autoConfigUrl, proxyServer;
  int proxyEnable = 0;
  std::vector<DriveFacts> drives;
};

// The operating system part (what the "OK" button reads first).
OsFacts ReadOsFacts();
// Everything else; os is left as given.
void ReadMachineFacts(MachineFacts& facts);

// Helpers over text, for tests.
// The value of KEY="value" or KEY=value in an os-release text.
std::string OsReleaseValue(std::string_view text, std::string_view key);
// The drives of a mount table (/proc/self/mounts), without their sizes:
// real block devices only, each device once, CD-ROM file systems marked,
// sorted by mount point; removable(device) tells whether a device
// ("/dev/sdb1") is removable, and such drives are left out.
std::vector<DriveFacts> DrivesOfMountTable(std::string_view table, bool (*removable)(std::string_view device));
// A proxy address without "user:password@".
std::string WithoutCredentials(std::string_view proxy);
// The value in kB of "Name:   123 kB" in a /proc text, in bytes; -1 when missing.
std::int64_t ProcBytes(std::string_view text, std::string_view name);

}  // namespace debrix
