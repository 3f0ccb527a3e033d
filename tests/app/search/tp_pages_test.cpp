// The phone-directory pages against the local test service: the number
// check and search by telephone number with its paging, the single hit
// shown at once, stop and late answers.
#include <gtest/gtest.h>

#include "app/search/tp_tel_page.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::SearchService;

namespace servicetest {
namespace {

class TelPageTest : public SearchPageTest {
 protected:
  // An answer of the telephone CGI with total hits, paged by pos and cnt;
  // hit n lies at (n, n) milliseconds of arc, or at 0 when atZero.
  static testservice::Reply TelAnswer(const testservice::RecordedRequest& r, int total, bool atZero = false) {
    const std::string pos = Value(r, "pos"), cnt = Value(r, "cnt");
    const int first = std::max(1, std::atoi(pos.c_str()));
    const int last = std::min(total, first + std::atoi(cnt.c_str()) - 1);
    std::string lines;
    for (int n = first; n <= last; ++n) {
      const std::string at = atZero ? "0" : std::to_string(n);
      lines += "id" + std::to_string(n) + "\t" + at + "\t" + at + "\t" + "店"_sj + std::to_string(n) + "\t" +
               "住所"_sj + std::to_string(n) + "\t1000001\t03-0000-" + std::to_string(n) + "\r\n";
    }
    const int code = total == 0 ? 3321000 : last < total ? 3320001 : 3320000;
    return testservice::Reply(200, std::to_string(code) + "\t" + std::to_string(std::max(0, last - first + 1)) + "\t" +
                                       std::to_string(total) + "\r\n" + lines);
  }
  CDodeZezeTelSearchPage& Page() { return *palette_->TPTelPage(); }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
  void Search(std::string_view number) {
    Page().SetNumber(number);
    Page().OnSearch();
  }
  void AnswerTel(int total, bool atZero = false) {
    service_.Route("POST", SearchService::PathOf("t_telpoi"),
                   [total, atZero](const testservice::RecordedRequest& r) { return TelAnswer(r, total, atZero); });
  }
};

TEST(TelNumberCheck, DigitsHyphensBlanksAndLength) {
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"03-1234-5678", true},             // ten digits, two hyphens, 12 bytes
      {"0312345678", true},               {"031234567", true},
      {"03123456789", false},             // eleven digits
      {"03-12-34-5678", false},           // three hyphens
      {"　0312345678"_sj, true},          // behind a full-width blank
      {"０３１２３４５６７８"_sj, false},  // full-width digits
      {"03-123-4567  ", false},           // nine digits, two hyphens, two blanks: 13 bytes
      {"03-123-4567 ", true},             {"", false},
      {"03(1234)5678", false},            {"   ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.valid, CDodeZezeTelSearchPage::IsValidTelNumber(c.text)) << c.text;
}

TEST_F(TelPageTest, ANumberFoundOnceIsShownAndRecordedWithoutAClick) {
  SetSettingFlag(0x40000);
  Search("03-1234-5678");
  EXPECT_EQ("中止"_sjv, Page().GetView().searchText);
  EXPECT_FALSE(Page().GetView().numberEnabled);
  ASSERT_TRUE(Idle());
  const auto requests = RequestsTo("t_telpoi");
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("0312345678", Value(requests[0], "tno"));
  EXPECT_EQ("50", Value(requests[0], "cnt"));
  ASSERT_EQ(1u, Page().Listings().size());
  EXPECT_EQ(0u, Page().GetView().lines[0].find("寿司太郎\r\n  ℡03-1234-5678   東京都"_sj));
  EXPECT_EQ("1 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_EQ("検索結果："_sjv, Page().GetView().caption);
  EXPECT_EQ(Page().Listings()[0].longitude, host_.lon);
  EXPECT_EQ(Page().Listings()[0].latitude, host_.lat);
  EXPECT_EQ(1, host_.focused);
  ASSERT_EQ(1, history_.GetCount(6));
  EXPECT_EQ(Page().GetView().lines[0], history_.GetEntry(6, 0)->name);
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,ﾀｳﾝﾍﾟｰｼﾞTEL,寿司太郎,0312345678,"_sj));
  EXPECT_EQ(1, host_.words.GetCount(8));
  EXPECT_TRUE(Page().GetView().clearEnabled);
  EXPECT_FALSE(Page().GetView().nextEnabled);
}

TEST_F(TelPageTest, NoHitsAndInvalidNumbers) {
  Search("0399999999");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(std::vector<std::string>{"該当するデータはありません"_sj}, Page().GetView().lines);
  EXPECT_EQ("0 件"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().showEnabled);
  EXPECT_EQ(0, host_.words.GetCount(8));

  Search("03-12-34-5678");
  EXPECT_FALSE(Page().GetView().searchEnabled);
  EXPECT_EQ(std::vector<std::string>{"半角数字で９～１０桁の電話番号を入力してください。"_sj}, host_.messages);
  EXPECT_EQ(1u, RequestsTo("t_telpoi").size());
}

TEST_F(TelPageTest, FiftyOneHitsMakeTwoPages) {
  AnswerTel(51);
  Search("0300000000");
  ASSERT_TRUE(Idle());
  EXPECT_EQ(50u, Page().Listings().size());
  EXPECT_EQ("51 件 (1/2 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_TRUE(Page().GetView().nextEnabled);
  EXPECT_EQ(0, history_.GetCount(6));  // more than one: nothing shown by itself
  Page().OnNextPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1u, Page().Listings().size());
  EXPECT_EQ("51 件 (2/2 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().nextEnabled);
  EXPECT_TRUE(Page().GetView().prevEnabled);
  EXPECT_EQ("51", Value(RequestsTo("t_telpoi").back(), "pos"));
  Page().OnPrevPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(50u, Page().Listings().size());
  EXPECT_FALSE(Page().GetView().prevEnabled);

  AnswerTel(50);
  Page().OnClear();
  Search("0300000000");
  ASSERT_TRUE(Idle());
  EXPECT_EQ("50 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().nextEnabled);
  Page().Select(49);
  Page().OnShowOnMap();
  EXPECT_EQ(50, host_.lon);
  EXPECT_EQ(1, history_.GetCount(6));
}

TEST_F(TelPageTest, AListingWithoutAPositionIsNeitherShownNorStored) {
  AnswerTel(1, true);
  Search("0300000001");
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Listings().size());
  Page().OnShowOnMap();
  EXPECT_EQ(0, host_.mapUpdates);
  EXPECT_EQ(0, history_.GetCount(6));
}

TEST_F(TelPageTest, StopEndsTheSearchAndItsLateAnswerIsIgnored) {
  HoldRoute("t_telpoi");
  Search("0312345678");
  ASSERT_TRUE(Pump([&] { return RequestsTo("t_telpoi").size() == 1; }));
  Page().OnSearch();  // the button reads "中止"
  EXPECT_EQ(0, Page().IsBusy());
  EXPECT_EQ("検索"_sjv, Page().GetView().searchText);
  EXPECT_TRUE(Page().GetView().numberEnabled);
  release_ = true;
  PumpFor(300);
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_EQ(0, host_.words.GetCount(8));
}

}  // namespace
}  // namespace servicetest
