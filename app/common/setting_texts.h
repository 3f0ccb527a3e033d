// Texts the settings show to the user (CP932).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"

namespace setting_texts_detail {
using namespace plat::literals;
inline constexpr std::string_view kProductCaption = "ペルマロNAVI(PC)"_sjv;
inline constexpr std::string_view kLoadFailedSuffix = "の読み込みに失敗しました"_sjv;
inline constexpr std::string_view kInitialInfoFailed = "初期情報取得に失敗しました。"_sjv;
inline constexpr std::string_view kSettingsKeptAside =
    "設定ファイルを正しく読み込めませんでした。読み込めた設定で続けます。\r\n元のファイルは次の名前で残してあります。\r\n"_sjv;
inline constexpr std::string_view kSettingsBusy =
    "他のプログラムが設定ファイルを使用中のため、設定を保存できませんでした。\r\n"_sjv;
}  // namespace setting_texts_detail

// The caption of the program's plain message boxes.
inline constexpr std::string_view kProductCaption = setting_texts_detail::kProductCaption;
// Follows a file's path in the message for a file that cannot be read.
inline constexpr std::string_view kLoadFailedSuffix = setting_texts_detail::kLoadFailedSuffix;
// Shown by the start-up when the settings cannot be loaded; the program ends.
inline constexpr std::string_view kInitialInfoFailed = setting_texts_detail::kInitialInfoFailed;
// Precede the file's path: a settings file that did not read whole and was
// kept aside (the kept copy's path follows), and a settings write that gave
// up waiting for another program (the settings file's path follows).
inline constexpr std::string_view kSettingsKeptAside = setting_texts_detail::kSettingsKeptAside;
inline constexpr std::string_view kSettingsBusy = setting_texts_detail::kSettingsBusy;

// The messages for the settings store's notices not taken yet, each once.
inline std::vector<std::string> TakeSettingsNoticeTexts() {
  std::vector<std::string> texts;
  for (const plat::reg::HiveNotice& notice : plat::reg::TakeHiveNotices()) {
    const bool kept = notice.kind == plat::reg::HiveNotice::Kind::KeptAside;
    texts.push_back(std::string(kept ? kSettingsKeptAside : kSettingsBusy) +
                    plat::fs::FromNative(kept ? notice.keptFile : notice.file));
  }
  return texts;
}
