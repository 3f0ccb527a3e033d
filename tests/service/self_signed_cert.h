// A throw-away certificate authority for the HTTPS test service: an EC key
// and a self-signed certificate for 127.0.0.1 and localhost (or the names
// given), valid for one day, with its PEM copy in a private temporary
// folder that is removed with the object.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>

namespace testservice {

class SelfSignedCert {
 public:
  // altNames: the subject alternative names, as "IP:...,DNS:...".
  static std::unique_ptr<SelfSignedCert> Make(const std::string& altNames = kLocalNames);  // nullptr on failure
  static constexpr char kLocalNames[] = "IP:127.0.0.1,DNS:localhost";
  ~SelfSignedCert();
  SelfSignedCert(const SelfSignedCert&) = delete;
  SelfSignedCert& operator=(const SelfSignedCert&) = delete;

  X509* Certificate() const { return cert_; }
  EVP_PKEY* Key() const { return key_; }
  const std::string& PemFile() const { return pemFile_; }

 private:
  SelfSignedCert() = default;
  X509* cert_ = nullptr;
  EVP_PKEY* key_ = nullptr;
  std::string folder_;
  std::string pemFile_;
};

}  // namespace testservice
