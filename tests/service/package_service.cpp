/*
 * Serves canned binary answers over one GET route and builds the bytes they are made of. The
 * static builders nest: the integer packer makes the heads and record fields, records go into an
 * answer, and the finished string is stored by type until a request asks for it. The stored map is
 * shared with the service's threads under a mutex. The update offer at the end ties these
 * together, so that the served installer, its table entry and its digest agree.
 */
#include "tests/service/package_service.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>

#include "tests/service/account_service.h"

namespace testservice {

PackageService::PackageService(TestService& service) : service_(service), routes_(service) {
  routes_.Add("GET", kPath, [this](const RecordedRequest& request) {
    const std::string type = FormValue(request.query, "type").value_or("");
    // The answer is copied into the reply under the lock, so a later SetAnswer cannot change a
    // reply already built.
    std::lock_guard lock(mutex_);
    const auto it = answers_.find(type);
    // A type with no answer still gets HTTP 200; the refusal is in the body, status 1 and length
    // 0.
    Reply reply(200, it != answers_.end() ? it->second : Answer({}, 1));
    reply.contentType = "application/octet-stream";
    return reply;
  });
}

void PackageService::SetAnswer(const std::string& type, std::string bytes) {
  std::lock_guard lock(mutex_);
  answers_[type] = std::move(bytes);
}

std::string PackageService::Int32(int value) {
  // Shifting the unsigned value keeps negative input well defined: 258 gives 02 01 00 00, -1 gives
  // four FF bytes.
  const auto v = static_cast<unsigned>(value);
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>((v >> 24) & 0xFF)};
}

std::string PackageService::Record(const std::string& name, const std::string& content) {
  return Int32(0) + Int32(static_cast<int>(name.size())) + Int32(static_cast<int>(content.size())) + Int32(0) +
         Int32(0) + name + content;
}

std::string PackageService::Record3(const std::string& a, const std::string& b, const std::string& c) {
  // The name length is 0, so the three files follow the 20-byte head directly.
  return Int32(0) + Int32(0) + Int32(static_cast<int>(a.size())) + Int32(static_cast<int>(b.size())) +
         Int32(static_cast<int>(c.size())) + a + b + c;
}

std::string PackageService::Answer(const std::string& data, int status) {
  return Int32(status) + Int32(static_cast<int>(data.size())) + data;
}

std::string PackageService::InstallerAnswer(const std::string& name, const std::string& installer) {
  const std::string record = Int32(0) + Int32(static_cast<int>(name.size())) +
                             Int32(static_cast<int>(installer.size())) + Int32(0) + Int32(0) + name;
  // The length counts everything after the 8-byte head: a 14-byte name makes it 20 + 14 + the
  // installer's size.
  return Int32(0) + Int32(static_cast<int>(record.size() + installer.size())) + record + installer;
}

std::string PackageService::TarArchive(const std::vector<TarEntry>& entries) {
  std::string out;
  for (const TarEntry& entry : entries) {
    std::string header(512, '\0');
    std::string name = entry.name, prefix;
    if (name.size() > 100) {
      // Searching from the second-last character skips a folder's trailing slash, which stays in
      // the name field; the slash at the split is stored in neither field.
      const std::size_t slash = name.rfind('/', name.size() - 2);
      prefix = name.substr(0, slash);
      name = name.substr(slash + 1);
    }
    const auto put = [&header](std::size_t at, const std::string& text, std::size_t width) {
      // Replaces as many bytes as it writes, cutting longer text, so the header stays 512 bytes
      // and unused bytes stay zero.
      header.replace(at, std::min(text.size(), width), text.substr(0, width));
    };
    char number[16];
    put(0, name, 100);
    put(100, "0000644", 8);
    put(108, "0000000", 8);
    put(116, "0000000", 8);
    std::snprintf(number, sizeof number, "%011o", static_cast<unsigned>(entry.content.size()));
    put(124, number, 12);
    put(136, "00000000000", 12);
    header[156] = entry.type;
    put(157, entry.linkTarget, 100);
    put(257, std::string("ustar\0", 6), 6);
    put(263, "00", 2);
    put(345, prefix, 155);
    unsigned sum = 0;
    // The checksum is summed with its own field as eight spaces, so every other field must be
    // written before this.
    header.replace(148, 8, "        ");
    for (char c : header) sum += static_cast<unsigned char>(c);
    std::snprintf(number, sizeof number, "%06o", sum);
    header.replace(148, 7, std::string(number, 6) + '\0');
    out += header + entry.content;
    // Pads content to a 512-byte block: 700 bytes get 324 zeros, while 0 or 512 get none.
    out.append((512 - entry.content.size() % 512) % 512, '\0');
  }
  return out + std::string(1024, '\0');
}

std::string PackageService::DigestLine(const std::string& name, const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return name + "=" + hex + "\n";
}

ProgramUpdateOffer OfferProgramUpdate(TestService& service, PackageService& packages, int version,
                                      std::chrono::milliseconds pace) {
  ProgramUpdateOffer offer;
  offer.installer = "PelmaroNavi " + std::to_string(version) +
                    ": the update of the local test service.\r\n"
                    "This is a plain text that installs nothing.\r\n";
  // Long enough for its progress to be seen, and for a cancel, when it is
  // served slowly.
  for (int line = 1; line <= 40; ++line) {
    char text[64];
    std::snprintf(text, sizeof text, "line %02d of the demo's update, nothing to run.\r\n", line);
    offer.installer += text;
  }
  packages.SetAnswer("ap", PackageService::InstallerAnswer("VORNUPDATE.EXE", offer.installer));
  if (pace.count() > 0) {
    Fault slow;
    slow.trickle = pace;
    // Only "ap" requests are slowed; other types on the same path are not.
    slow.meets = [](const RecordedRequest& request) { return FormValue(request.query, "type") == "ap"; };
    service.SetFault(PackageService::kPath, slow);
  }
  offer.tableEntry = "<ap>\r\nhost=127.0.0.1:" + std::to_string(service.Port()) + "\r\ncgi=" +
                     PackageService::kPath + "\r\nver=" + std::to_string(version) + "\r\n</ap>\r\n";
  // Taken over the installer alone, without the answer's heads and name.
  offer.digestLine = PackageService::DigestLine("ap", offer.installer);
  return offer;
}

}  // namespace testservice
