// The interface every import reader implements.
//
// A reader gets the imported file's path and its bytes (ImportSource: read
// a piece at a time, or whole where the reader needs all of it), fills the
// engine's header, counts the records it meets and appends the valid ones
// to the engine's arrays. It answers with a result code of parsora_types.h
// and keeps a message and a line number that say why; it never throws past
// Read except std::bad_alloc, which the engine turns into code 16.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class CParsoraEngine;

namespace parsora {

class ImportSource;

class ImportReader {
 public:
  explicit ImportReader(CParsoraEngine& engine) : engine_(engine) {}
  virtual ~ImportReader() = default;
  ImportReader(const ImportReader&) = delete;
  ImportReader& operator=(const ImportReader&) = delete;

  virtual long Read(std::string_view path, ImportSource& source) = 0;

  const std::string& Message() const { return message_; }
  int Line() const { return line_; }

 protected:
  // Records why the read ends (or goes on) with `code`; returns the code.
  long Note(long code, std::string message, int line = 0) {
    message_ = std::move(message);
    line_ = line;
    return code;
  }

  CParsoraEngine& engine_;

 private:
  std::string message_;
  int line_ = 0;
};

}  // namespace parsora
