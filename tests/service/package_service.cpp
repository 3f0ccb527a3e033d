#include "tests/service/package_service.h"

#include <openssl/evp.h>

#include <cstdio>

#include "tests/service/account_service.h"

namespace testservice {

PackageService::PackageService(TestService& service) : service_(service) {
  service_.Route("GET", kPath, [this](const RecordedRequest& request) {
    const std::string type = FormValue(request.query, "type").value_or("");
    std::lock_guard lock(mutex_);
    const auto it = answers_.find(type);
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
  const auto v = static_cast<unsigned>(value);
  return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
          static_cast<char>((v >> 24) & 0xFF)};
}

std::string PackageService::Record(const std::string& name, const std::string& content) {
  return Int32(0) + Int32(static_cast<int>(name.size())) + Int32(static_cast<int>(content.size())) + Int32(0) +
         Int32(0) + name + content;
}

std::string PackageService::Record3(const std::string& a, const std::string& b, const std::string& c) {
  return Int32(0) + Int32(0) + Int32(static_cast<int>(a.size())) + Int32(static_cast<int>(b.size())) +
         Int32(static_cast<int>(c.size())) + a + b + c;
}

std::string PackageService::Answer(const std::string& data, int status) {
  return Int32(status) + Int32(static_cast<int>(data.size())) + data;
}

std::string PackageService::InstallerAnswer(const std::string& name, const std::string& installer) {
  const std::string record = Int32(0) + Int32(static_cast<int>(name.size())) +
                             Int32(static_cast<int>(installer.size())) + Int32(0) + Int32(0) + name;
  return Int32(0) + Int32(static_cast<int>(record.size() + installer.size())) + record + installer;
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

}  // namespace testservice
