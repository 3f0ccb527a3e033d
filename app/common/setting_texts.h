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
inline constexpr std::string_view kSettingsUnkept =
    "設定ファイルを正しく読み込めず、別の名前で残すこともできませんでした。\r\n今回の実行中は設定を保存しません。\r\n"_sjv;
inline constexpr std::string_view kSettingsWriteFailed =
    "設定を保存できませんでした。ディスクの空き容量と、フォルダへの書き込みの権限を確認してください。\r\n"_sjv;
}  // namespace setting_texts_detail

// The caption of the program's plain message boxes.
inline constexpr std::string_view kProductCaption = setting_texts_detail::kProductCaption;
// Follows a file's path in the message for a file that cannot be read.
inline constexpr std::string_view kLoadFailedSuffix = setting_texts_detail::kLoadFailedSuffix;
// Shown by the start-up when the settings cannot be loaded; the program ends.
inline constexpr std::string_view kInitialInfoFailed = setting_texts_detail::kInitialInfoFailed;
// Precede the file's path: a settings file that did not read whole and was
// kept aside (the kept copy's path follows), a settings write that gave up
// waiting for another program, a damaged settings file that could not be
// kept aside (left as it is, nothing saved for the run), and a settings
// write that failed (the settings file's path follows these).
inline constexpr std::string_view kSettingsKeptAside = setting_texts_detail::kSettingsKeptAside;
inline constexpr std::string_view kSettingsBusy = setting_texts_detail::kSettingsBusy;
inline constexpr std::string_view kSettingsUnkept = setting_texts_detail::kSettingsUnkept;
inline constexpr std::string_view kSettingsWriteFailed = setting_texts_detail::kSettingsWriteFailed;

// The messages for the settings store's notices not taken yet, each once.
inline std::vector<std::string> TakeSettingsNoticeTexts() {
  using Kind = plat::reg::HiveNotice::Kind;
  std::vector<std::string> texts;
  for (const plat::reg::HiveNotice& notice : plat::reg::TakeHiveNotices()) {
    std::string_view lead = kSettingsBusy;
    if (notice.kind == Kind::KeptAside) lead = kSettingsKeptAside;
    if (notice.kind == Kind::Unkept) lead = kSettingsUnkept;
    if (notice.kind == Kind::WriteFailed) lead = kSettingsWriteFailed;
    const bool kept = notice.kind == Kind::KeptAside;
    texts.push_back(std::string(lead) + plat::fs::FromNative(kept ? notice.keptFile : notice.file));
  }
  return texts;
}
