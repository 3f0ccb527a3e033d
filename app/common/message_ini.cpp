/*
 * Loads the boot-up notice texts from one ini file and replaces empty values with fallbacks.
 */
#include "app/common/message_ini.h"

#include "app/common/ini_values.h"
#include "app/common/setting_texts.h"

void CMessageIni::Load(std::string_view path) {
  iniPath_ = std::string(path);
  std::string title = ReadIniText("Bootup", "title", path);
  // An absent key and an empty value both read as an empty string, so either one leaves the
  // earlier title in place.
  if (!title.empty()) title_ = std::move(title);
  std::string title2 = ReadIniText("Bootup", "title2", path);
  title2_ = title2.empty() ? std::string(kProductCaption) : std::move(title2);
  std::string message1 = ReadIniText("Bootup", "message1", path);
  message1_ = message1.empty() ? std::string(" ") : std::move(message1);
  std::string message2 = ReadIniText("Bootup", "message2", path);
  message2_ = message2.empty() ? std::string(" ") : std::move(message2);
}
