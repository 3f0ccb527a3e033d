// The imported point array and the result texts of the import run.
#include "app/favorites/rules/import_point_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/favorites/imports/import_result_text.h"
#include "exchange/parsora_types.h"
#include "importstore/stowen_records.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Makes an entry from a zeroed record. strncpy copies at most 32 bytes and fills up with zeros, so
// a short id such as "1" is followed by zeros and differs from a full id that starts the same.
tagSIMPORTLISTDATA Entry(const char* id, const char* file) {
  tagSIMPORTLISTDATA e{};
  std::strncpy(e.pointId, id, 32);
  std::strcpy(e.srcFile, file);
  return e;
}

// Gives "-" when there is no entry at that index, which keeps it apart from the empty id of a
// blanked entry.
std::string IdAt(const CImportPointArray& a, int i) {
  tagSIMPORTLISTDATA e{};
  return a.GetAt(i, &e) != 0 ? std::string(e.pointId) : std::string("-");
}

// The ids differ in their last character alone, so a comparison that stops before byte 32 would
// mix them up.
const char* kId1 = "0123456789ABCDEF0123456789ABCDE1";
const char* kId2 = "0123456789ABCDEF0123456789ABCDE2";
const char* kId3 = "0123456789ABCDEF0123456789ABCDE3";

// The array answers 1 for done and 0 for refused, the reverse of the import manager, where 0 is
// success. Null pointers and indexes outside the list are refused and change nothing.
TEST(ImportPointArray, AddGetSetAndRemoveKeepTheOrder) {
  CImportPointArray a;
  int count = -1;
  EXPECT_EQ(a.GetCount(&count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(a.GetCount(nullptr), 0);
  EXPECT_EQ(a.Add(nullptr), 0);
  for (const char* id : {kId1, kId2, kId3}) {
    const tagSIMPORTLISTDATA e = Entry(id, "a.csv");
    ASSERT_EQ(a.Add(&e), 1);
  }
  a.GetCount(&count);
  EXPECT_EQ(count, 3);

  // Filled beforehand, to show that a refused GetAt leaves the caller's record as it was.
  tagSIMPORTLISTDATA out = Entry("untouched", "x");
  EXPECT_EQ(a.GetAt(3, &out), 0);
  EXPECT_EQ(a.GetAt(-1, &out), 0);
  EXPECT_EQ(a.GetAt(0, nullptr), 0);
  EXPECT_STREQ(out.pointId, "untouched");

  const tagSIMPORTLISTDATA replaced = Entry("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", "b.csv");
  EXPECT_EQ(a.SetAt(2, &replaced), 1);
  // SetAt replaces and does not append: with three entries, index 3 is already outside.
  EXPECT_EQ(a.SetAt(3, &replaced), 0);
  EXPECT_EQ(a.SetAt(0, nullptr), 0);
  a.GetCount(&count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(IdAt(a, 0), kId1);
  EXPECT_EQ(IdAt(a, 2), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");

  // The entries behind the removed one move up, so kId2 comes to index 0. Two are left, and index
  // 2 is refused next.
  EXPECT_EQ(a.RemoveAt(0), 1);
  EXPECT_EQ(a.RemoveAt(2), 0);
  EXPECT_EQ(IdAt(a, 0), kId2);
  EXPECT_EQ(IdAt(a, 1), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF");
  a.RemoveAll();
  a.GetCount(&count);
  EXPECT_EQ(count, 0);
}

TEST(ImportPointArray, FindComparesTheFirst32Bytes) {
  CImportPointArray a;
  for (const char* id : {kId1, kId2, kId2}) {
    const tagSIMPORTLISTDATA e = Entry(id, "a.csv");
    a.Add(&e);
  }
  int index = -1;
  // The text after byte 32 is ignored, so the id is found although the string given is longer.
  EXPECT_EQ(a.Find((std::string(kId2) + "TAIL").c_str(), &index), 1);
  EXPECT_EQ(index, 1);  // the first of two
  EXPECT_EQ(a.Find(kId3, &index), 0);
  EXPECT_EQ(a.Find("0123", &index), 0);  // a prefix is no match
  EXPECT_EQ(a.Find(nullptr, &index), 0);
  // kId1 is in the list, but without a place for the index the call is refused.
  EXPECT_EQ(a.Find(kId1, nullptr), 0);
}

TEST(ImportPointArray, RemoveFileRemovesEveryEntryOfThatFile) {
  CImportPointArray a;
  int removed = -1;
  // An empty array is no failure: the call succeeds and reports 0 removed.
  EXPECT_EQ(a.RemoveFile("a.csv", &removed), 1);
  EXPECT_EQ(removed, 0);
  const std::string sjisName = "地点"_sj + std::string(".csv");
  // Entries 1, 3 and 5 carry the name to remove. Two of them have a neighbour that stays, so
  // skipping an entry after a removal would leave the wrong ones behind.
  const char* files[] = {"a.csv", sjisName.c_str(), "a.csv", "A.CSV", "a.csv"};
  const char* ids[] = {"1", "2", "3", "4", "5"};
  for (int i = 0; i < 5; ++i) {
    const tagSIMPORTLISTDATA e = Entry(ids[i], files[i]);
    a.Add(&e);
  }
  EXPECT_EQ(a.RemoveFile("a.csv", &removed), 1);
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(IdAt(a, 0), "2");
  EXPECT_EQ(IdAt(a, 1), "4");  // the comparison is exact
  EXPECT_EQ(a.RemoveFile(sjisName.c_str(), &removed), 1);
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(a.RemoveFile("A.CSV", &removed), 1);
  EXPECT_EQ(removed, 1);
  int count = -1;
  a.GetCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(a.RemoveFile(nullptr, &removed), 0);
  // The count is required: without a place for it the call is refused.
  EXPECT_EQ(a.RemoveFile("a.csv", nullptr), 0);
}

// Each id given takes the first entry of that id not taken yet, as many
// Find and RemoveAt (or SetAt) calls one after another did; the rest keep
// their order.
TEST(ImportPointArray, TakeIdsTakesTheFirstEntriesOfEachIdGiven) {
  const std::string longer = std::string(kId1) + "XYZ";  // compared in its first 32 bytes
  struct {
    const char* what;
    // Views, not copies: the strings have to outlive the table, which is why longer is declared
    // before it.
    std::vector<std::string_view> ids;
    int taken;
    std::vector<std::string> removing;  // the ids left after a removal
    std::vector<std::string> blanking;  // the ids after the entries are blanked instead
  } cases[] = {
      {"none", {}, 0, {kId1, kId2, kId1, kId3}, {kId1, kId2, kId1, kId3}},
      {"one of a doubled id", {kId1}, 1, {kId2, kId1, kId3}, {"", kId2, kId1, kId3}},
      {"an id given twice", {kId1, kId3, kId1}, 3, {kId2}, {"", kId2, "", ""}},
      {"more often than listed", {kId2, kId2}, 1, {kId1, kId1, kId3}, {kId1, "", kId1, kId3}},
      {"not listed, and a prefix", {"0123", "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"}, 0, {kId1, kId2, kId1, kId3},
       {kId1, kId2, kId1, kId3}},
      {"a longer id", {longer}, 1, {kId2, kId1, kId3}, {"", kId2, kId1, kId3}},
  };
  // The start list is kId1, kId2, kId1, kId3. For kId1, kId3, kId1 the entries 0, 3 and 2 are
  // taken: removal leaves kId2 alone, blanking leaves it at index 1 between empty ids. A second
  // kId2 finds nothing and is not counted.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool blank : {false, true}) {
      CImportPointArray a;
      for (const char* id : {kId1, kId2, kId1, kId3}) {
        const tagSIMPORTLISTDATA e = Entry(id, "a.csv");
        a.Add(&e);
      }
      const tagSIMPORTLISTDATA empty{};
      // A null second argument removes the taken entries. A record is written over them instead,
      // so the count and the other entries' indexes stay the same.
      EXPECT_EQ(a.TakeIds(c.ids, blank ? &empty : nullptr), c.taken);
      int count = -1;
      a.GetCount(&count);
      std::vector<std::string> left;
      for (int i = 0; i < count; ++i) left.push_back(IdAt(a, i));
      EXPECT_EQ(left, blank ? c.blanking : c.removing) << (blank ? "blanked" : "removed");
    }
  }
}

TEST(ImportResultText, EveryCodeOfTheLibrariesHasItsText) {
  // Two texts shared by many rows: this one for failures such as a bad argument or a missing
  // index, the next for codes without a text of their own, including 5 and -1.
  const std::string internal = "内部システムエラー"_sj;
  const std::string failed = "エラーメッセージ取得失敗"_sj;
  struct Case {
    // Unsigned, so -1 is looked up as the largest value and must fall through to the text for
    // unknown codes.
    unsigned code;
    std::string text;
  } cases[] = {
      {0, "正常に終了しました"_sj},
      {parsora::kErrNoFile, "ファイルが見つかりませんでした"_sj},
      {parsora::kErrOpen, "ファイルを開けませんでした"_sj},
      {parsora::kErrRead, "ファイルを読み込めませんでした"_sj},
      {parsora::kErrWrite, "ファイルに書き込めませんでした"_sj},
      {parsora::kErrMemory, internal},
      {parsora::kErrNotInit, internal},
      {parsora::kErrData, "ファイルのデータに誤りがありました"_sj},
      {parsora::kErrCannotExport, "データをエクスポート出来ませんでした"_sj},
      {parsora::kErrBadArg, internal},
      {parsora::kErrIndex, internal},
      {parsora::kErrExpired, "対象ファイルがインポート可能な日付を超えていました"_sj},
      {parsora::kErrForm, "ファイルが不正な形式です"_sj},
      {parsora::kErrAttachment, failed},  // the library's attachment failure has no text of its own
      {parsora::kErrXmlForm, "XMLの形式が不正です"_sj},
      {parsora::kErrNoConverter, "DLLリンクエラー"_sj},
      {parsora::kWarnDatum, "推奨測地系ではないため表示位置に誤差が生じました"_sj},
      {parsora::kErrXmlObject, "POIX の解析に必要な情報を生成できませんでした"_sj},
      {stowen::kErrListFolder, "ファイルが見つかりませんでした"_sj},
      {stowen::kErrNotInit, internal},
      {stowen::kErrBadArg, internal},
      {stowen::kErrCopyAttach, internal},
      {stowen::kErrDelete, internal},
      {stowen::kErrNoId, internal},
      {stowen::kErrNoIndex, internal},
      {stowen::kErrLimit, "データ最大登録件数をオーバーしました"_sj},
      {stowen::kErrSaveFolder, internal},
      {stowen::kErrDuplicateFile, "インポート済みのファイルと同一ファイルをインポートしようとしました"_sj},
      {0x200000a, internal},
      {0x200000b, "１ファイル当りの制限数をオーバーしました"_sj},
      {stowen::kErrInUse, "他のプログラムがインポートデータを使用中です"_sj},
      {5, failed},
      {0x1000009, failed},
      {0x100000b, failed},
      {0x100000f, failed},
      {0x1000013, failed},
      {0x2000000, failed},
      {0x200000d, failed},
      {static_cast<unsigned>(-1), failed},
  };
  CImportResultText texts;
  for (const Case& c : cases) EXPECT_EQ(texts.GetText(c.code), c.text) << std::hex << c.code;
  // The loop ends on an unknown code, so one more lookup with a different text shows that LastText
  // follows the latest call.
  texts.GetText(parsora::kWarnDatum);
  EXPECT_EQ(texts.LastText(), "推奨測地系ではないため表示位置に誤差が生じました"_sj);
}

}  // namespace
