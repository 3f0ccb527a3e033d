// The boot-up notice file "Message.ini" of the program folder: section
// [Bootup] with the notice's titles and texts. Only the reader lives here;
// the notice dialog belongs to the main frame.
//
// Threads: loaded and read on the GUI thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CMessageIni {
 public:
  CMessageIni() = default;  // every text unset
  virtual ~CMessageIni() = default;

  // Reads [Bootup] of the file at path (each value at most 260 bytes):
  // title only when the file gives one (else it keeps its value); title2
  // the text or the product caption; message1 and message2 the text or a
  // single blank.
  void Load(std::string_view path);

  const std::optional<std::string>& GetIniPath() const { return iniPath_; }
  const std::optional<std::string>& GetTitle() const { return title_; }
  const std::optional<std::string>& GetTitle2() const { return title2_; }
  const std::optional<std::string>& GetMessage1() const { return message1_; }
  const std::optional<std::string>& GetMessage2() const { return message2_; }

 private:
  std::optional<std::string> iniPath_, title_, title2_, message1_, message2_;
};
