// Texts the settings show to the user (CP932).
#pragma once

#include <string_view>

#include "platform/text/sjis_literal.h"

namespace setting_texts_detail {
using namespace plat::literals;
inline constexpr std::string_view kProductCaption = "ペルマロNAVI(PC)"_sjv;
inline constexpr std::string_view kLoadFailedSuffix = "の読み込みに失敗しました"_sjv;
inline constexpr std::string_view kInitialInfoFailed = "初期情報取得に失敗しました。"_sjv;
}  // namespace setting_texts_detail

// The caption of the program's plain message boxes.
inline constexpr std::string_view kProductCaption = setting_texts_detail::kProductCaption;
// Follows a file's path in the message for a file that cannot be read.
inline constexpr std::string_view kLoadFailedSuffix = setting_texts_detail::kLoadFailedSuffix;
// Shown by the start-up when the settings cannot be loaded; the program ends.
inline constexpr std::string_view kInitialInfoFailed = setting_texts_detail::kInitialInfoFailed;
