// The texts shown for the result codes of the exchange-file library, the
// imported-point store and the import manager, one per imported file in the
// import count dialog. A code without a text of its own gives
// "エラーメッセージ取得失敗".
#pragma once

#include <string>

class CImportResultText {
 public:
  CImportResultText() = default;
  virtual ~CImportResultText() = default;

  // The CP932 text of the code, also kept as the last text.
  std::string GetText(unsigned code);
  const std::string& LastText() const { return last_; }

 private:
  std::string last_;
};
