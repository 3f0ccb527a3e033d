// The server result codes of the v4 services: a category, a severity and a
// Japanese message for the user.
//
// Codes arrive as numbers (the eight-digit answer text read as a decimal,
// so "03000000" is 3000000 and the client's own "00000001" is 1). The
// category is the third and fourth digit of the code written with eight
// digits. Severity 0 is success, 1 ends the program after the message, 2
// and 3 show the message.
//
// Ownership and threads: the main frame owns one instance; it is used on
// the GUI thread only.
#pragma once

#include <string>

class CServerResult {
 public:
  CServerResult() = default;

  // Stores the code and runs AnalyzeCode; always true.
  bool SetCode(int code);
  // Category, severity and message from the stored code; always true.
  // Category 0 leaves the message as it was. A code of severity 2 or 3
  // that the table does not hold gets a generic message naming the code.
  bool AnalyzeCode();

  std::string GetMessage() const { return message_; }
  int GetCategory() const { return category_; }
  int GetSeverity() const { return severity_; }
  int GetCode() const { return code_; }

 private:
  std::string message_;
  int category_ = 0;
  int severity_ = 0;
  int code_ = 0;
};

// The table's message of a code (CP932), or nullptr when it holds none.
const char* ServerResultMessage(int code);

// The message of a code that the table does not hold (CP932).
std::string UnknownServerResultMessage(int code);
