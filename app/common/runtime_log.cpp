/*
 * Writes diagnostic text to log files after masking the values of secret parameters. CreateLogFile
 * and AppendLogFile differ only in the flags they give OpenLog; the descriptor then goes to
 * WriteAllAndClose, which masks, writes and closes. Masking sees the text of one call alone, so a
 * parameter name and its value must arrive in the same call.
 */
#include "app/common/runtime_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

// Parameter names whose values are secrets.
constexpr std::string_view kSecretNames[] = {"cid",  "sid", "aid", "password",  "passwd",
                                             "pass", "pwd", "ssid", "sessionid", "session_id"};

// Setting bit 0x20 folds ASCII capitals, so 'C' (0x43) is tested as 'c' (0x63).
bool IsNameChar(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_'; }

bool EndsValue(unsigned char c) {
  return c == '&' || c == ';' || c == ',' || c == ']' || c == '"' || c == '\'' || c == ' ' || c == '\t' ||
         c == '\r' || c == '\n';
}

// Length of "name=" when a secret parameter name starts at pos, else 0.
std::size_t SecretNameAt(std::string_view text, std::size_t pos) {
  for (std::string_view name : kSecretNames) {
    const std::size_t end = pos + name.size();
    // The strict comparison guards the read of text[end]. Requiring "=" right after the name keeps
    // "pass" from matching "password=", so the order of the table does not matter.
    if (end < text.size() && text[end] == '=' && plat::text::EqualsNoCase(text.substr(pos, name.size()), name))
      return name.size() + 1;
  }
  return 0;
}

// Opens a log file without following a link; the file must be a regular
// file. O_NONBLOCK keeps the open from hanging on a FIFO planted in its
// place; it is cleared again once the file is known to be regular.
int OpenLog(std::string_view fileName, int flags) {
  const std::string native = plat::fs::ToNative(LogFilePath(fileName));
  const int fd = open(native.c_str(), flags | O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st;
  // Asking about the open descriptor, not the name, ensures that the file checked is the file
  // written.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

bool WriteAllAndClose(int fd, std::string_view text) {
  // A failed OpenLog arrives here as -1 and becomes the false of both public functions.
  if (fd < 0) return false;
  const std::string masked = MaskLogSecrets(text);
  std::size_t done = 0;
  bool ok = true;
  while (done < masked.size()) {
    // write may take only part of the text, so each round continues from done.
    const ssize_t n = write(fd, masked.data() + done, masked.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // close can report a delayed write error, so it counts toward the result.
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

std::string LogTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[32];
  const std::size_t n = std::strftime(buffer, sizeof buffer, "%Y/%m/%d %H:%M:%S", &local);
  return std::string(buffer, n);
}

std::string LogLinePrefix() { return LogTimeText() + " : "; }

std::string MaskLogSecrets(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  bool atBoundary = true;  // the previous character cannot be part of a name
  while (pos < text.size()) {
    const std::size_t length = plat::text::CharLength(text, pos);
    // In "mysid=5" the "s" follows a name character and nothing is masked, while "&sid=5" becomes
    // "&sid=****".
    const std::size_t nameLength = (atBoundary && length == 1) ? SecretNameAt(text, pos) : 0;
    if (nameLength == 0) {
      out.append(text.substr(pos, length));
      atBoundary = length == 2 || !IsNameChar(static_cast<unsigned char>(text[pos]));
      pos += length;
      continue;
    }
    out.append(text.substr(pos, nameLength));
    pos += nameLength;
    std::size_t end = pos;
    // Whole characters are stepped over because the second byte of a CP932 character can equal "]"
    // (0x5D) and would end the value too early.
    while (end < text.size() && !EndsValue(static_cast<unsigned char>(text[end])))
      end += plat::text::CharLength(text, end);
    // An empty value gets no mask, so "sid=&x=1" comes out unchanged.
    if (end > pos) out += kMaskedLogValue;
    pos = end;
    atBoundary = true;
  }
  return out;
}

std::string MaskedLogValue(std::string_view value) { return value.empty() ? std::string() : kMaskedLogValue; }

std::string LogFilePath(std::string_view fileName) {
  return plat::fs::RootFolder(plat::fs::Root::UserData) + std::string(fileName);
}

bool CreateLogFile(std::string_view fileName, std::string_view text) {
  return WriteAllAndClose(OpenLog(fileName, O_CREAT | O_TRUNC), text);
}

bool AppendLogFile(std::string_view fileName, std::string_view text) {
  return WriteAllAndClose(OpenLog(fileName, O_APPEND), text);
}
