/*
 * Checks how CServerResult turns a server code into a category, a severity and a message. One test
 * walks a table of known codes with a fresh object for each, the second takes one object through a
 * success code and then an authentication code, and the third feeds codes the table lacks to an
 * object that already holds a message. The last two matter because SetCode works on an object with
 * state: what GetMessage returns afterwards can depend on the code set before. Expected texts use
 * the _sj literal, so a new expectation needs the same suffix to compare equal.
 */
#include "app/service/server_result.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// One expected row: the input for SetCode and what the three getters must return afterwards. The
// rows of kTable are positional, so the order of the fields must stay as it is.
struct CodeCase {
  int code;
  int category;
  int severity;
  // A plain pointer rather than a std::string, which lets kTable be constexpr.
  const char* message;
};

// Every code of the table: the category is the third and fourth digit of
// the eight-digit code (the client's own 1 counts as 3); categories 3 and 6
// have severity 2, the others 3.
constexpr CodeCase kTable[] = {
    {1, 3, 2, "ネットワーク通信中にエラーが発生しました。"_sj},
    {3020001, 2, 3, "必須パラメータが指定されていません。"_sj},
    {3020002, 2, 3, "数値パラメータに文字列が指定されています。"_sj},
    {3020003, 2, 3, "指定された数値が有効範囲を超えています。"_sj},
    {3020004, 2, 3, "指定された文字列の長さが有効文字数を超えています。"_sj},
    {3020005, 2, 3, "日付指定パラメータの形式が不正です。"_sj},
    {3020006, 2, 3, "時刻指定パラメータの形式が不正です。"_sj},
    {3020007, 2, 3, "日時指定パラメータの形式が不正です。"_sj},
    {3020008, 2, 3, "緯度・経度の値が有効範囲外です。"_sj},
    {3020009, 2, 3, "複数のパラメータの指定が不正です。"_sj},
    {3020010, 2, 3, "指定されたジャンルが不正です。"_sj},
    {3020011, 2, 3, "検索パラメータのソート種別が不正です。"_sj},
    {3020014, 2, 3, "指定されたフォルダを上位層のフォルダに指定することはできません。"_sj},
    {3020015, 2, 3, "同じ親フォルダをもつフォルダ間で同じ名前を指定することはできません。"_sj},
    {3020016, 2, 3, "不正なパラメータが使用されました。"_sj},
    {3020017, 2, 3, "ユーザの検索条件が不正です。"_sj},
    {3020018, 2, 3, "グループコンテンツの生成パラメータが不正です。"_sj},
    {3020019, 2, 3, "グループの検索パラメータ(種別)が不正です。"_sj},
    {3020020, 2, 3, "グループの検索パラメータ(参加状態指定)が不正です。"_sj},
    {3020021, 2, 3, "グループの公開期間設定が不正です。"_sj},
    {3020022, 2, 3, "グループコンテンツの登録パラメータが不正です。"_sj},
    {3020023, 2, 3, "グループコンテンツのコピーパラメータが不正です。"_sj},
    {3020024, 2, 3, "グループコンテンツの再配布パラメータが不正です。"_sj},
    {3020025, 2, 3, "グループのユーザ検索で参加状態パラメータが不正です。"_sj},
    {3020026, 2, 3, "ユーザ権限の設定パラメータが不正です。"_sj},
    {3020027, 2, 3, "グループへの参加状態設定パラメータが不正です。"_sj},
    {3030001, 3, 2, "データベースアクセスエラーが発生しました。"_sj},
    {3030002, 3, 2, "データベースで設定に誤りがあるためデータを正しく取得できませんでした。"_sj},
    {3030003, 3, 2, "グループのオーナーが参加していないか、無効になっています。"_sj},
    {3030004, 3, 2, "データのロックに失敗しました。"_sj},
    {3030005, 3, 2, "該当データが見つけられませんでした。"_sj},
    {3030006, 3, 2, "データのロックに失敗し、タイムアウトしました。"_sj},
    {3040001, 4, 3, "指定されたお気に入りのデータは存在しません。"_sj},
    {3040002, 4, 3, "指定されたジャンルは存在しません。"_sj},
    {3040003, 4, 3, "指定されたフォルダは存在しません。"_sj},
    {3040004, 4, 3, "指定されたアイコンは存在しません。"_sj},
    {3040005, 4, 3, "指定された画像ファイルは存在しません。"_sj},
    {3040006, 4, 3, "指定されたサブジャンルは存在しません。"_sj},
    {3040007, 4, 3, "距離計算に失敗しました。"_sj},
    {3040008, 4, 3, "ユーザデータが存在しません。"_sj},
    {3040009, 4, 3, "グループが存在しません。"_sj},
    {3040010, 4, 3, "指定されたグループの中に、対象となるユーザは存在しません。"_sj},
    {3040011, 4, 3, "削除できるデータを見つけることができませんでした。"_sj},
    {3040012, 4, 3, "グループコンテンツは存在しません。"_sj},
    {3050001, 5, 3, "オブジェクトの登録件数が最大です。"_sj},
    {3050002, 5, 3, "フォルダの登録件数が最大です。"_sj},
    {3050003, 5, 3, "画像ファイルの登録件数が最大です。"_sj},
    {3050004, 5, 3, "登録されている画像のサイズが上限を超えてしまいます。"_sj},
    {3050005, 5, 3, "グループの件数が、制限を超えています。"_sj},
    {3050006, 5, 3, "グループに参加しているユーザの人数が、制限を超えています。"_sj},
    {3050007, 5, 3, "グループに含まれるコンテンツの件数が、制限を超えています。"_sj},
    {3050008, 5, 3, "自己位置ジャンルに登録されている件数が制限を超えています。"_sj},
    {3050009, 5, 3, "参加できるグループの件数が、制限を超えています。"_sj},
    {3050010, 5, 3, "使用できなかったグループの復帰により、参加グループの数がオーバーしています。"_sj},
    {3060001, 6, 2, "認証サーバへのアクセスに失敗しました。"_sj},
    {3070001, 7, 3, "お気に入りが更新されています。再度情報を取得してください。"_sj},
    {3070002, 7, 3, "フォルダの情報が更新されています。再度情報を検索してください。"_sj},
    {3070003, 7, 3, "グループの情報が更新されています。再度情報を検索してください。"_sj},
    {3070004, 7, 3, "グループに登録されているユーザの状態が更新されています。再度検索してください。"_sj},
    {3070005, 7, 3, "グループのコンテンツが更新されています。再度検索してください。"_sj},
    {3080004, 8, 3, "対象グループの参照はできません。"_sj},
    {3080005, 8, 3, "あなたのデータがグループに存在しません。"_sj},
    {3080006, 8, 3, "あなたは、他のメンバーを招待する権限がありません。"_sj},
    {3080007, 8, 3, "あなたは、このグループへ参加する権限がありません。"_sj},
    {3080008, 8, 3, "あなたは、このグループの情報を変更する権限がありません。"_sj},
    {3080009, 8, 3, "あなたは、このグループを削除する権限がありません。"_sj},
    {3080010, 8, 3, "指定されたユーザは、グループに招待されてません。"_sj},
    {3080011, 8, 3, "グループメンバーを参照する権限がありません。"_sj},
    {3080012, 8, 3, "グループコンテンツを参照する権限がありません。"_sj},
    {3080013, 8, 3, "グループコンテンツを登録する権限がありません。"_sj},
    {3080014, 8, 3, "グループコンテンツをコピーする権限がありません。"_sj},
    {3080015, 8, 3, "グループコンテンツを再配布する権限がありません。"_sj},
    {3080016, 8, 3, "グループメンバーを削除する権限がありません。"_sj},
    {3080017, 8, 3, "グループメンバーのステータスを変更する権限がありません。"_sj},
    {3080018, 8, 3, "グループコンテンツの登録を取り消す権限がありません。"_sj},
    {3080019, 8, 3, "グループコンテンツを変更する権限がありません。"_sj},
    {3080020, 8, 3, "グループコンテンツを削除する権限がありません。"_sj},
    {3080021, 8, 3, "参加状態を解除することはできません。"_sj},
    {3080022, 8, 3, "グループコンテンツは監査により、非公開になっています。"_sj},
    {3090001, 9, 3, "指定されたユーザは、すでにグループに登録されています。"_sj},
    {3090002, 9, 3, "指定されたコンテンツは、すでにグループに登録されています。"_sj},
};

TEST(ServerResult, EveryCodeOfTheTableGetsItsCategorySeverityAndMessage) {
  // The object is created inside the loop, so a code that set no message would show up as an empty
  // text instead of passing with the text of the row before.
  for (const CodeCase& c : kTable) {
    CServerResult result;
    // SetCode reports true for a code it has a table entry for; the other tests ignore its result.
    EXPECT_TRUE(result.SetCode(c.code));
    EXPECT_EQ(result.GetCode(), c.code);
    EXPECT_EQ(result.GetCategory(), c.category) << c.code;
    EXPECT_EQ(result.GetSeverity(), c.severity) << c.code;
    EXPECT_EQ(result.GetMessage(), c.message) << c.code;
  }
}

// The object is deliberately reused through this test: the success codes must leave the earlier
// message standing, and the authentication codes must then replace it.
TEST(ServerResult, SuccessFamilyKeepsTheMessageAndAuthenticationFamilyEndsTheProgram) {
  CServerResult result;
  EXPECT_EQ(result.GetMessage(), "");
  EXPECT_EQ(result.GetCategory(), 0);
  EXPECT_EQ(result.GetCode(), 0);

  // Puts a known message in place first. Without it the success codes below would be compared with
  // an empty text, and a SetCode that cleared the message would go unnoticed.
  result.SetCode(3030005);
  const std::string notFound = "該当データが見つけられませんでした。"_sj;
  ASSERT_EQ(result.GetMessage(), notFound);
  // Padded to eight digits these are 03000000 and 02000000. The third and fourth digits are 00 in
  // both, so the category is 0 whatever the leading digits say.
  for (int code : {3000000, 2000000}) {
    result.SetCode(code);
    EXPECT_EQ(result.GetCategory(), 0) << code;
    EXPECT_EQ(result.GetSeverity(), 0) << code;
    EXPECT_EQ(result.GetMessage(), notFound) << code;  // success shows nothing, so nothing changes
  }
  // 03010000, 03010005 and 03019999 share the digits 01, hence category 1. The last four digits
  // differ to show that the whole family gets one message, not a text for each code.
  for (int code : {3010000, 3010005, 3019999}) {
    result.SetCode(code);
    EXPECT_EQ(result.GetCategory(), 1) << code;
    EXPECT_EQ(result.GetSeverity(), 1) << code;
    EXPECT_EQ(result.GetMessage(), "認証エラーが発生しました。アプリを終了します。"_sj) << code;
  }
}

TEST(ServerResult, UnknownCodeGetsAGenericMessageWithTheCodeNeverThePreviousOne) {
  // A null digits pointer marks a row whose message isn't compared. Otherwise it holds the code as
  // the message must show it, padded with a leading zero to eight digits.
  struct Unknown {
    int code, category, severity;
    const char* digits;
  };
  // Unknown codes still get category and severity by the digit rule: 3069999 is 03069999, so
  // category 6 and severity 2, and 3990001 gives category 99, which has no table rows, with
  // severity 3. The 7 is 00000007 and stays in category 0, unlike the code 1, which the table maps
  // to category 3.
  for (const Unknown u : {Unknown{3020099, 2, 3, "03020099"}, Unknown{3030099, 3, 2, "03030099"},
                          Unknown{3069999, 6, 2, "03069999"}, Unknown{3990001, 99, 3, "03990001"},
                          Unknown{7, 0, 0, nullptr}}) {
    CServerResult result;
    result.SetCode(3040001);  // leaves a message of its own behind
    result.SetCode(u.code);
    EXPECT_EQ(result.GetCategory(), u.category) << u.code;
    EXPECT_EQ(result.GetSeverity(), u.severity) << u.code;
    if (u.digits == nullptr) continue;  // category 0: nothing to show
    // The digits are wrapped in std::string because two character pointers can't be added. For
    // 3020099 the text ends in 03020099 and a closing bracket.
    EXPECT_EQ(result.GetMessage(), "サーバでエラーが発生しました。(コード:"_sj + std::string(u.digits) + ")") << u.code;
  }
}

}  // namespace
