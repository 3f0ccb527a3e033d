// The authentication answers: the map login record and the traffic login
// head (binary), and the session check's answer line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "app/service/aid_check_facility.h"
#include "app/service/user_auth_facility.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = pnfuzz::Text(data, size);
  std::optional<LoginRecord> record;
  const int result = ReadLoginAnswerBytes(bytes, record);
  if ((result != -1 && !record) || (size < 4 && record)) __builtin_trap();
  if (record && (record->sessionId.size() > 32 || record->userId.size() > 12)) __builtin_trap();
  if (result == 0 && size < 88) __builtin_trap();  // a success needs its whole record

  std::string sessionId;
  const int vics = ReadVICSLoginAnswerBytes(bytes, sessionId);
  if (sessionId.size() > 32 || (vics != 0 && !sessionId.empty())) __builtin_trap();

  const auto comma = bytes.find(',');
  const std::string_view user = comma == std::string_view::npos ? std::string_view() : bytes.substr(comma + 1, 8);
  pnfuzz::Keep(ReadAidCheckLine(bytes, user));
  return 0;
}
