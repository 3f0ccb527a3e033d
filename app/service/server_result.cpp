/*
 * Turns a numeric server code into a category, a severity and, for errors, a message to show.
 * SetCode stores the code and runs the analysis at once, so the values belong together.
 */
#include "app/service/server_result.h"

#include <cstdio>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

bool CServerResult::SetCode(int code) {
  code_ = code;
  return AnalyzeCode();
}

bool CServerResult::AnalyzeCode() {
  char text[32];
  std::snprintf(text, sizeof text, "%08d", code_);
  const auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0; };
  // The category is the third and fourth of eight digits: 1030005 reads "01030005", giving
  // category 3 and severity 2.
  category_ = digit(2) * 10 + digit(3);
  // By its digits code 1 would fall into category 0, the success case, so it is moved to 3.
  if (std::string_view(text) == "00000001") category_ = 3;

  if (category_ == 0) {
    severity_ = 0;
    return true;
  }
  if (category_ == 1) {
    severity_ = 1;
    message_ = "認証エラーが発生しました。アプリを終了します。"_sj;
    return true;
  }
  severity_ = (category_ == 3 || category_ == 6) ? 2 : 3;
  const char* known = ServerResultMessage(code_);
  message_ = known != nullptr ? std::string(known) : UnknownServerResultMessage(code_);
  return true;
}

std::string UnknownServerResultMessage(int code) {
  char number[32];
  std::snprintf(number, sizeof number, "%08d", code);
  return "サーバでエラーが発生しました。(コード:"_sj + std::string(number) + ")";
}
