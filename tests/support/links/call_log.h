// The calls the links doubles record, in order: one log for all the
// doubles a test joins (they share it as a virtual base).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace linkstest {

class CallLog {
 public:
  virtual ~CallLog() = default;
  std::vector<std::string> calls;

 protected:
  void Call(std::string what) { calls.push_back(std::move(what)); }
  void Switch(const std::string& what, bool on) { calls.push_back(what + (on ? "-on" : "-off")); }
};

}  // namespace linkstest
