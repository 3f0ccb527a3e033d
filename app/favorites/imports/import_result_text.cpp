/*
 * Turns a result code into its fixed CP932 message. Codes with their own wording are matched
 * first, then a range check gives the store's remaining codes the shared internal-error text, and
 * whatever is left gets the fallback text, so a lookup never comes back without a message. The
 * lookup itself holds no state; only the object around it remembers the text it gave last.
 */
#include "app/favorites/imports/import_result_text.h"

#include "importstore/stowen_records.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

const char* TextOf(unsigned code) {
  const char* internal = "内部システムエラー"_sj;
  // The order matters: 0x2000007 and 0x2000009 lie inside the range tested after the switch and
  // keep their own texts only because the switch sees them first.
  switch (code) {
    case 0: return "正常に終了しました"_sj;
    case 1: return "ファイルが見つかりませんでした"_sj;
    case 2: return "ファイルを開けませんでした"_sj;
    case 3: return "ファイルを読み込めませんでした"_sj;
    case 4: return "ファイルに書き込めませんでした"_sj;
    case 16: return internal;
    case 0x1000001: return internal;
    case 0x1000002: return "ファイルのデータに誤りがありました"_sj;
    case 0x1000003: return "データをエクスポート出来ませんでした"_sj;
    case 0x1000004: return internal;
    case 0x1000005: return internal;
    case 0x1000006: return "対象ファイルがインポート可能な日付を超えていました"_sj;
    case 0x1000007: return "ファイルが不正な形式です"_sj;
    case 0x100000a: return "XMLの形式が不正です"_sj;
    case 0x1000010: return "DLLリンクエラー"_sj;
    case 0x1000011: return "推奨測地系ではないため表示位置に誤差が生じました"_sj;
    case 0x1000012: return "POIX の解析に必要な情報を生成できませんでした"_sj;
    case 0x2000007: return "データ最大登録件数をオーバーしました"_sj;
    case 0x2000009: return "インポート済みのファイルと同一ファイルをインポートしようとしました"_sj;
    case 0x200000b: return "１ファイル当りの制限数をオーバーしました"_sj;
    case stowen::kErrInUse: return "他のプログラムがインポートデータを使用中です"_sj;
    default: break;
  }
  // The store's other codes, the import manager's 0x200000a among them.
  if (code >= 0x2000001 && code <= 0x200000a) return internal;
  return "エラーメッセージ取得失敗"_sj;
}

}  // namespace

std::string CImportResultText::GetText(unsigned code) {
  last_ = TextOf(code);
  return last_;
}
