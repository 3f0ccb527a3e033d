// libcurl result codes to the module's reasons, in one place.
#include <string>

#include "platform/net/curl_internal.h"

namespace plat::net {

namespace detail {

// call_once makes threads that arrive during the first call wait until it has finished, so none
// goes on to use libcurl half initialised.
void EnsureCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {
// Groups codes by what a caller can act on. Codes without a case, such as CURLE_OUT_OF_MEMORY or
// one added by a newer libcurl, end as Other without a compile error.
Reason ReasonOf(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return Reason::Ok;
    // Comes from the progress callback of a request, which returns non-zero once a cancel flag is
    // set.
    case CURLE_ABORTED_BY_CALLBACK:
      return Reason::Cancelled;
    case CURLE_OPERATION_TIMEDOUT:
      return Reason::Timeout;
    case CURLE_COULDNT_CONNECT:
      return Reason::ConnectFailed;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Reason::ResolveFailed;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return Reason::Aborted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return Reason::Tls;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
      return Reason::Protocol;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Reason::BadUrl;
    default:
      return Reason::Other;
  }
}
}  // namespace

// On success the message stays empty, even if detail holds text. Otherwise libcurl's general text
// comes first, and detail follows after ": " only when there is some, so a null or empty detail
// leaves no dangling colon.
Error ErrorFromCurl(CURLcode code, const char* detail) {
  Error e;
  e.reason = ReasonOf(code);
  if (e.reason == Reason::Ok) return e;
  e.message = curl_easy_strerror(code);
  if (detail != nullptr && detail[0] != '\0') {
    e.message += ": ";
    e.message += detail;
  }
  return e;
}

}  // namespace detail

// There is no default case, so compilers that check switches over enums can point out a Reason
// added without a number. Other, and a value outside the enum, leave the switch and get the
// internal error number.
int InternetErrorCode(Reason reason) {
  switch (reason) {
    case Reason::Ok:
      return 0;
    case Reason::Cancelled:
      return kInternetErrorOperationCancelled;
    case Reason::Aborted:
      return kInternetErrorConnectionAborted;
    case Reason::Timeout:
      return kInternetErrorTimeout;
    case Reason::ConnectFailed:
      return kInternetErrorCannotConnect;
    case Reason::ResolveFailed:
      return kInternetErrorNameNotResolved;
    case Reason::Tls:
      return kInternetErrorSecurityChannel;
    case Reason::Protocol:
      return kInternetErrorInvalidServerResponse;
    case Reason::BadUrl:
      return kInternetErrorInvalidUrl;
    case Reason::Other:
      break;
  }
  return kInternetErrorInternal;
}

// The views point at string literals, so they stay valid for the whole run and callers may keep
// them. As in InternetErrorCode, the missing default lets the compiler notice a new Reason.
std::string_view ReasonName(Reason reason) {
  switch (reason) {
    case Reason::Ok: return "Ok";
    case Reason::Cancelled: return "Cancelled";
    case Reason::Aborted: return "Aborted";
    case Reason::Timeout: return "Timeout";
    case Reason::ConnectFailed: return "ConnectFailed";
    case Reason::ResolveFailed: return "ResolveFailed";
    case Reason::Tls: return "Tls";
    case Reason::Protocol: return "Protocol";
    case Reason::BadUrl: return "BadUrl";
    case Reason::Other: break;
  }
  return "Other";
}

}  // namespace plat::net
