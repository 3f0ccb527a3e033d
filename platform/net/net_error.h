// Why a network call failed, in the words the program's callers use.
//
// Every transport failure of the net module is reported as one Reason and a
// message for people; the mapping from the transport library's codes lives
// in one place (curl_error.cpp). Callers that keep the classic internet
// error numbers (12017 operation cancelled, 12030 connection aborted, ...)
// get them from InternetErrorCode.
#pragma once

#include <string>
#include <string_view>

namespace plat::net {

enum class Reason {
  Ok,
  Cancelled,      // Cancel() on the request or its session
  Aborted,        // the connection broke or closed before the answer was complete
  Timeout,        // connect time-out or low-speed time-out
  ConnectFailed,  // the server (or proxy) refused or could not be reached
  ResolveFailed,  // the host (or proxy) name could not be resolved
  Tls,            // TLS handshake or certificate verification failed
  Protocol,       // the answer was not valid HTTP
  BadUrl,         // not an http or https URL, or a malformed one
  Other,          // anything else (memory, misuse, answer over the size cap)
};

struct Error {
  Reason reason = Reason::Ok;
  std::string message;  // for people and logs; never holds credentials
};

// Classic internet error numbers of the reasons.
inline constexpr int kInternetErrorTimeout = 12002;
inline constexpr int kInternetErrorInternal = 12004;
inline constexpr int kInternetErrorInvalidUrl = 12005;
inline constexpr int kInternetErrorNameNotResolved = 12007;
inline constexpr int kInternetErrorOperationCancelled = 12017;
inline constexpr int kInternetErrorCannotConnect = 12029;
inline constexpr int kInternetErrorConnectionAborted = 12030;
inline constexpr int kInternetErrorInvalidServerResponse = 12152;
inline constexpr int kInternetErrorSecurityChannel = 12157;

// 0 for Ok, else the classic number of the reason (Cancelled 12017,
// Aborted 12030, Timeout 12002, ConnectFailed 12029, ResolveFailed 12007,
// Tls 12157, Protocol 12152, BadUrl 12005, Other 12004).
int InternetErrorCode(Reason reason);

// "Ok", "Cancelled", ... for messages and test output.
std::string_view ReasonName(Reason reason);

}  // namespace plat::net
