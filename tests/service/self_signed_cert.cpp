/*
 * Builds a P-256 key and a certificate signed with that same key, then writes the certificate,
 * without the key, to a PEM file in a fresh folder. Make fills the object step by step and returns
 * nullptr at a failed check; the destructor then undoes the steps whose members are set.
 */
#include "tests/service/self_signed_cert.h"

#include <openssl/ec.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace testservice {

namespace {
bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is its own issuer and subject; "hash" is worked out from its public key, so
  // the key must be set before this runs.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  const bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}
}  // namespace

std::unique_ptr<SelfSignedCert> SelfSignedCert::Make(const std::string& altNames) {
  std::unique_ptr<SelfSignedCert> c(new SelfSignedCert);
  c->key_ = EVP_EC_gen("P-256");
  c->cert_ = X509_new();
  if (c->key_ == nullptr || c->cert_ == nullptr) return nullptr;
  X509* x = c->cert_;
  // The field counts from zero: 2 means version 3, which extensions require.
  X509_set_version(x, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(std::time(nullptr)));
  X509_gmtime_adj(X509_getm_notBefore(x), -3600);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, c->key_);
  X509_NAME* name = X509_get_subject_name(x);
  // The common name matches the local names only when those are the ones asked for.
  const char* commonName = altNames == kLocalNames ? "127.0.0.1" : "test-service.invalid";
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  X509_set_issuer_name(x, name);
  if (!AddExtension(x, NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(x, NID_subject_key_identifier, "hash") ||
      !AddExtension(x, NID_subject_alt_name, altNames.c_str()) || X509_sign(x, c->key_, EVP_sha256()) == 0)
    return nullptr;

  const char* tmp = std::getenv("TMPDIR");
  std::string templ = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/pn-test-ca-XXXXXX";
  if (mkdtemp(templ.data()) == nullptr) return nullptr;
  c->folder_ = templ;
  c->pemFile_ = templ + "/ca.pem";
  FILE* f = std::fopen(c->pemFile_.c_str(), "w");
  if (f == nullptr) return nullptr;
  const bool written = PEM_write_X509(f, x) == 1;
  // fclose comes first so that the file is closed even after a failed write.
  if (std::fclose(f) != 0 || !written) return nullptr;
  return c;
}

SelfSignedCert::~SelfSignedCert() {
  // rmdir removes only an empty folder, so the file goes first.
  if (!pemFile_.empty()) unlink(pemFile_.c_str());
  if (!folder_.empty()) rmdir(folder_.c_str());
  X509_free(cert_);
  EVP_PKEY_free(key_);
}

}  // namespace testservice
