// The package server of the local test service: one GET route that
// answers each "type" (ap, syslay, sysscale, icon, symbol, skin) with the
// bytes a test set for it, and builders of the package answer format
// (8-byte head {status, length}, records of a 20-byte head {reserved, name
// length, a, b, c}, the name and the files; int32 little-endian).
//
// Threading: the handler runs on the service's threads; the members may be
// called from any thread.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/service/test_service.h"

namespace testservice {

class PackageService {
 public:
  static constexpr char kPath[] = "/cgi-bin/package.cgi";

  // Installs the route on service, which must be started.
  explicit PackageService(TestService& service);

  // The answer for a type; types without one get a head with status 1.
  void SetAnswer(const std::string& type, std::string bytes);

  // A record with one file (lengths a = content's, b = c = 0) or three.
  static std::string Record(const std::string& name, const std::string& content);
  static std::string Record3(const std::string& a, const std::string& b, const std::string& c);
  // head {status, length of data} + data.
  static std::string Answer(const std::string& data, int status = 0);
  // The program installer's answer: head {0, length of the rest}, a record
  // head with the name, then the installer's bytes.
  static std::string InstallerAnswer(const std::string& name, const std::string& installer);
  // "<name>=<SHA-256 of bytes, hexadecimal>\n", computed with OpenSSL.
  static std::string DigestLine(const std::string& name, const std::string& bytes);
  // A 32-bit little-endian integer as 4 bytes.
  static std::string Int32(int value);

  // One entry of a tar archive: type '0' a file, '5' a folder, '2' a
  // symbolic link to linkTarget; a name longer than 100 bytes is split into
  // the prefix and name fields at a "/".
  struct TarEntry {
    TarEntry(std::string n, std::string c = {}, char t = '0', std::string link = {})
        : name(std::move(n)), content(std::move(c)), type(t), linkTarget(std::move(link)) {}
    std::string name, content;
    char type;
    std::string linkTarget;
  };
  // A POSIX ("ustar") tar archive of entries, ended by two zero blocks.
  static std::string TarArchive(const std::vector<TarEntry>& entries);

 private:
  TestService& service_;
  mutable std::mutex mutex_;  // guards answers_
  std::map<std::string, std::string> answers_;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

// The program update a service offers with its own package server: the
// installer answer set for "ap", served at `pace` a byte (0: at once), the
// package table's application entry that points at this service, and the
// installer's digest line for the environment check's data block. The
// installer is a short plain text that installs nothing: the program hands
// it to the desktop to open, as it does every installer.
struct ProgramUpdateOffer {
  std::string installer;   // the file's bytes
  std::string tableEntry;  // "<ap>...</ap>" of the package table
  std::string digestLine;  // "ap=<SHA-256>\n"
};
ProgramUpdateOffer OfferProgramUpdate(TestService& service, PackageService& packages, int version,
                                      std::chrono::milliseconds pace);

}  // namespace testservice
