// The registry: two hives of keys and typed values, each kept in one file.
//
// HKEY_LOCAL_MACHINE is "machine.reg" and HKEY_CURRENT_USER is "user.reg" in
// the Registry root folder (plat::fs::Root::Registry). PELMARO_MACHINE_HIVE
// may name another machine-hive file, for example a read-only one of an
// installation. Key paths use "\" between names ("Software\QUELMA\XeltNet");
// key and value names compare case-insensitively; the empty value name is
// the key's default value. Strings are CP932 bytes, stored as given.
//
// Reads always see the latest file contents: the parsed hive is cached and
// read again when the file changes. Every write takes an exclusive lock on
// "<hive file>.lock", re-reads the file, applies the change and replaces
// the whole file atomically, so writers in several processes never lose
// each other's values (a WriteBatch gathers a burst of changes into one
// such write). Setting a value to what it already holds (same type
// and bytes) writes nothing. A hive that cannot be written (read-only file or
// folder) makes writes return false; reads keep working. The user hive is
// written with mode 0600.
//
// A hive file that does not read whole (see hive_format.h) is copied
// aside under a name of its own ("user.reg.damaged", then
// "user.reg.damaged2" and on, never over an earlier copy), and the file is
// written again with what could be read, which the hive goes on with. When
// no copy can be made the file is left as it is and writes return false.
// The wait for another process's lock has a limit (HiveLockWait); a write
// that reaches it returns false. Both leave a notice for the user. Once a
// wait has run out, the later writes of that hive wait only briefly, until
// one of them gets the lock again.
//
// All functions are thread-safe; a RegKey is a small value (hive and path)
// that may be copied and used from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::reg {

enum class Hive { LocalMachine, CurrentUser };

enum class ValueType { String, Dword, Binary };  // REG_SZ, REG_DWORD, REG_BINARY

struct RegValue {
  ValueType type = ValueType::String;
  std::string data;  // String: CP932 bytes; Dword: 4 bytes little-endian; Binary: bytes
};

class RegKey {
 public:
  // The key when it exists.
  static std::optional<RegKey> Open(Hive hive, std::string_view path);
  // The key, created with its missing parents when needed. Empty when it
  // does not exist and cannot be created.
  static std::optional<RegKey> Create(Hive hive, std::string_view path);

  Hive hive() const { return hive_; }
  const std::string& path() const { return path_; }

  // False when the value is missing (or the key has been deleted).
  bool QueryValue(std::string_view name, RegValue& out) const;
  // A String value.
  bool QueryString(std::string_view name, std::string& out) const;
  // A Dword value, or a Binary value of exactly 4 bytes (little-endian).
  bool QueryDword(std::string_view name, std::uint32_t& out) const;
  // The stored bytes of a value of any type.
  bool QueryBinary(std::string_view name, std::string& out) const;

  // False when the hive cannot be written or the key no longer exists.
  bool SetString(std::string_view name, std::string_view value);
  bool SetDword(std::string_view name, std::uint32_t value);
  bool SetBinary(std::string_view name, std::string_view bytes);
  bool SetValue(std::string_view name, const RegValue& value);
  // False when the value does not exist or the hive cannot be written.
  bool DeleteValue(std::string_view name);

  // Names in the order the values were created; "" is the default value.
  std::vector<std::string> EnumValueNames() const;
  // Names of the direct sub-keys, sorted without regard to case.
  std::vector<std::string> EnumSubKeys() const;

 private:
  RegKey(Hive hive, std::string path) : hive_(hive), path_(std::move(path)) {}
  Hive hive_;
  std::string path_;
};

// Deletes a key with all its sub-keys and values. False when the key does
// not exist or the hive cannot be written.
bool DeleteKey(Hive hive, std::string_view path);

// A burst of changes written once: while a batch lives on a thread, the
// values that thread sets or deletes are applied at once for every reader
// in the process and written to their hive files when the outermost batch
// ends (or at Commit), in one locked rewrite per hive that replays them over
// the file's newest contents, so other processes' changes are kept. A set
// inside a batch returns false at once when the hive cannot be written;
// creating or deleting a key writes at once, with the pending changes.
class WriteBatch {
 public:
  WriteBatch();
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
  // Writes what is pending now (only in the outermost batch). False when a
  // hive could not be written: its pending changes are then lost.
  bool Commit();
};

// The file that holds a hive (a system path).
std::string HiveFile(Hive hive);

// What the user should hear about a hive file.
struct HiveNotice {
  enum class Kind {
    KeptAside,    // the file did not read whole: keptFile holds it as it was
    Busy,         // another process held the hive's lock past the limit
    Unkept,       // the file did not read whole and could not be kept aside:
                  // it is left as it is and nothing is written to it
    WriteFailed,  // a write could not replace the file (a full disk, a
                  // folder that cannot be written)
    Damaged,      // the file did not read whole in a process that only
                  // reads (SetReadOnlyForProcess): it is left as it is
  };
  Kind kind = Kind::KeptAside;
  std::string file;      // the hive file (a system path)
  std::string keptFile;  // KeptAside: the copy (a system path)
};

// For a process that only reads the settings (the support report tool):
// from now on no hive file is written, kept aside or mended by this
// process; a damaged file is read as far as it goes and told once as
// Damaged, and every write returns false.
void SetReadOnlyForProcess(bool readOnly);

// The notices not taken yet, oldest first; each is given once. Busy is
// given once until a write of that hive succeeds again; Unkept and
// WriteFailed once per hive file for the life of the process.
std::vector<HiveNotice> TakeHiveNotices();
// Called whenever a notice is added, on the thread that met it and with
// the hive's locks held: it only arranges for TakeHiveNotices to be called
// later (a posted message), and touches no hive. An empty function clears it.
void SetHiveNoticeListener(std::function<void()> listener);
// Busy is given again by the next write that gives up, though no write
// succeeded since: for writes whose loss the user must hear of anew (the
// settings of the close).
void TellBusyAgain();

// Called on the writing thread when a write begins to wait for another
// process's hold of the hive's lock (true) and when that wait ends (false),
// with the hive's own locks held: a program shows its wait cursor
// meanwhile. It touches no hive. Returns the listener it replaces; an empty
// function clears it.
using HiveLockWaitListener = std::function<void(bool waiting)>;
HiveLockWaitListener SetHiveLockWaitListener(HiveLockWaitListener listener);

// How long a write waits for another process's hold of the hive's lock.
std::chrono::milliseconds HiveLockWait();
// Test hook: another wait (0 restores the standard one).
void SetHiveLockWaitForTest(std::chrono::milliseconds wait);

}  // namespace plat::reg
