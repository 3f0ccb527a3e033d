// The weather and area-address client: its answer readers, and requests
// against the local test service.
#include "app/service/weather_facility.h"

#include <chrono>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/weather_service.h"

using namespace plat::literals;
using namespace std::chrono_literals;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::WeatherService;

namespace servicetest {
namespace {

// Each case checks the code and the text together, since either can be wrong alone. A text comes
// back for a fifth character of 0 or 2 and is withheld for 1, 7 and 9. A failed exchange reads as
// 02000000 with no text, although its fifth character is 0 too.
TEST(WeatherAnswers, WeatherTextOnlyForCodesThatCarryOne) {
  const std::string sunny = "晴れ"_sj;
  struct Case {
    const char* name;
    std::string answer;
    const char* code;
    std::string text;
  };
  // The counts after the code matter when the text line is missing: "1\t1" with no line after it
  // is a failed exchange, while "0\t0" with none keeps its code. A text that is there is returned
  // even after "0\t0", as the case with x shows. Each character of the sunny text takes two bytes,
  // so substr(0, 3) ends on half a character. In the long case 199 single bytes leave no room for
  // a two-byte character, which is dropped whole, not split.
  const Case cases[] = {
      {"text", "02110000\t1\t1\n" + sunny + "\n", "02110000", sunny},
      {"text after CR LF", "02110000\t1\t1\r\n" + sunny + "\r\n", "02110000", sunny},
      {"runs of delimiters collapse", "\t02110000\t\t1\t1\n\n" + sunny + "\n", "02110000", sunny},
      {"fifth character 7", "02117000\t0\t0\n" + sunny + "\n", "02117000", ""},
      {"fifth character 1", "02111000\t0\t0\n" + sunny + "\n", "02111000", ""},
      {"fifth character 9", "02119000\t0\t0\nx\n", "02119000", ""},
      {"fifth character 2", "02112000\t0\t0\nx\n", "02112000", "x"},
      {"an empty text", "02110000\t1\t1\n\n", "02110000", ""},
      {"no record", "02110000\t0\t0\n", "02110000", ""},
      // Answers cut short (closed early, no length to tell): a failed exchange.
      {"the text's line not ended", "02110000\t1\t1\n" + sunny, "02000000", ""},
      {"the text cut inside a character", "02110000\t1\t1\n" + sunny.substr(0, 3) + "\n", "02000000", ""},
      {"the announced line missing", "02110000\t1\t1\n", "02000000", ""},
      {"cut in the head", "02110000\t1", "02000000", ""},
      {"no first token", "", "02000000", ""},
      {"only delimiters", "\t\t", "02000000", ""},
      {"a code of nine characters keeps eight", "021100009\t1\t1\nx\n", "02110000", "x"},
      {"a short code", "0\t1\t1\nx\n", "0", "x"},
      {"a code before the line's end", "02117000\n", "02117000", ""},
      // Pages of other servers in place of the answer: a failed exchange.
      {"a proxy's page", "<html><head><title>502 Bad Gateway</title></head>\n<body></body></html>\n", "02000000", ""},
      {"a maintenance notice with TABs", "Maintenance\t1\t1\nback at 6:00\n", "02000000", ""},
      {"a long text is cut before the character that does not fit",
       "02110000\t1\t1\n" + std::string(199, 'w') + sunny + "\n", "02110000", std::string(199, 'w')},
  };
  for (const Case& c : cases) {
    const WeatherAnswer read = ReadWeatherAnswer(c.answer);
    EXPECT_EQ(read.code, c.code) << c.name;
    EXPECT_EQ(read.text, c.text) << c.name;
  }
}

TEST(WeatherAnswers, AreaAddressAfterTheFixedWidthHead) {
  // The adjacent literals join into one run without separators, so fields are found by position
  // and the first TAB ends the head. The code is the first eight bytes; head.substr(8) below keeps
  // the rest behind another code.
  const std::string head = "02110000" "00000001" "00000001" "131010000000000000000";
  const std::string address = "東京都千代田区"_sj;
  struct Case {
    const char* name;
    std::string answer;
    const char* code;
    std::string text;
  };
  // The address is 14 bytes, two for each character, so substr(0, 5) keeps two characters and half
  // of the third. With a line end after it, that half character is the one sign of the cut.
  // Without a line end even a complete address counts as a failed exchange, because the answer may
  // have been longer.
  const Case cases[] = {
      {"address", head + "\t" + address + "\t" + address + "\t1\t2\t3\n", "02110000", address},
      {"fifth character 1", "02111000" + head.substr(8) + "\t" + address + "\n", "02111000", ""},
      {"fifth character 8", "02118000" + head.substr(8) + "\t" + address + "\n", "02118000", ""},
      {"address cut to 256 bytes", head + "\t" + std::string(300, 'a') + "\n", "02110000", std::string(256, 'a')},
      {"a head shorter than its fields", "0211\t" + address + "\n", "0211", address},
      {"no address", head + "\n", "02110000", ""},
      {"empty answer", "", "02000000", ""},
      {"a proxy's page", "<html>\t" + address + "\n", "02000000", ""},
      {"cut inside the address", head + "\t" + address.substr(0, 5), "02000000", ""},
      {"cut inside a character", head + "\t" + address.substr(0, 5) + "\n", "02000000", ""},
      {"cut after the address", head + "\t" + address + "\t" + address, "02000000", ""},
  };
  for (const Case& c : cases) {
    const WeatherAnswer read = ReadAreaAddressAnswer(c.answer);
    EXPECT_EQ(read.code, c.code) << c.name;
    EXPECT_EQ(read.text, c.text) << c.name;
  }
}

// Two clients share one service table, one test service and one window, so that their messages can
// be told apart by tag alone.
class WeatherTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // A failure here leaves SetUp at once, before the clients below dereference table_.
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    weatherService_ = std::make_unique<WeatherService>(service_);
    weatherService_->SetTexts(sunny_, address_);
    for (auto& client : clients_) {
      client = std::make_unique<CWeatherFacility>(*table_, *settings_);
      // The ampersand in the third value is deliberate: unescaped it would end its field in the
      // request body, so the form check expects A%261.
      client->SetAccessInfo(settings_->GetMapCID(), settings_->GetMapSID(), "A&1", window_.Handle());
    }
    // The tag comes back as the lParam of the posted messages. The first client is given none and
    // posts 0.
    clients_[1]->SetRequestTag(1);
  }
  // Teardown runs against the order of construction: the clients were built on the table, and the
  // weather service on the base fixture's service_. It also runs after a failed SetUp, when
  // resetting an empty pointer does nothing.
  void TearDown() override {
    for (auto& client : clients_) client.reset();
    weatherService_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  // The code is posted as a number, so its leading zero is gone: 02117000 compares as 2117000. The
  // cast through LPARAM makes the unsigned wParam signed.
  static long Code(const Received& r) { return static_cast<long>(static_cast<LPARAM>(r.wParam)); }

  const std::string sunny_ = "晴れ"_sj, address_ = "東京都千代田区"_sj;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<WeatherService> weatherService_;
  std::unique_ptr<CWeatherFacility> clients_[2];
};

TEST_F(WeatherTest, AddressThenWeatherOfAPositionWithTheirFormsAndTags) {
  CWeatherFacility& ticker = *clients_[0];
  // A return of 1 means that the request was started; the outcome arrives later as a posted
  // message, so the text is read after the wait.
  ASSERT_EQ(ticker.AreaAddress(503000000, 128000000, 9), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_AreaAddress));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_AreaAddress)[0]), 2110000);
  EXPECT_EQ(window_.Of(VornNetForPC_AreaAddress)[0].lParam, 0);
  std::string text;
  ASSERT_EQ(ticker.GetAreaAddressText(text), 1);
  EXPECT_EQ(text, address_);

  // The two calls take the position in opposite order: AreaAddress has 503000000 first,
  // WeatherInfo has 128000000 first. The bodies checked below show that each value lands in its
  // own field.
  ASSERT_EQ(ticker.WeatherInfo(128000000, 503000000), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_WeatherInfo));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_WeatherInfo)[0]), 2110000);
  ASSERT_EQ(ticker.GetWeatherText(text), 1);
  EXPECT_EQ(text, sunny_);
  EXPECT_EQ(ticker.GetAreaAddressText(text), 1);  // the other kind's result stays

  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, WeatherService::kAreaPath);
  EXPECT_EQ(requests[0].body, "cid=00010&sid=00010&aid=A%261&mchlv=9&kdo=503000000&ido=128000000");
  EXPECT_EQ(requests[1].path, WeatherService::kWeatherPath);
  EXPECT_EQ(requests[1].body, "cid=00010&sid=00010&aid=A%261&pos=1&cnt=1&enc=SJIS&lttd=128000000&lgtd=503000000");

  // The second instance posts the same messages with its own tag.
  ASSERT_EQ(clients_[1]->AreaAddress(503000000, 128000000, 9), 1);
  // The window keeps earlier messages, so the wait is for a total of two and the new one is at
  // index 1.
  ASSERT_TRUE(WaitFor(VornNetForPC_AreaAddress, 2));
  EXPECT_EQ(window_.Of(VornNetForPC_AreaAddress)[1].lParam, 1);
}

TEST_F(WeatherTest, RefusalsFailuresAndCodesWithoutText) {
  CWeatherFacility& client = *clients_[0];
  std::string text;
  // A zero or negative coordinate is refused with 0 before anything is sent, which the request
  // count below confirms.
  EXPECT_EQ(client.WeatherInfo(0, 503000000), 0);
  EXPECT_EQ(client.WeatherInfo(128000000, -1), 0);
  EXPECT_EQ(client.AreaAddress(503000000, 0, 9), 0);
  EXPECT_EQ(client.GetWeatherText(text), 0);
  EXPECT_EQ(service_.RequestCount(), 0u);

  // This success stores a text first; without it, the empty result after the failure below would
  // prove nothing.
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_WeatherInfo, 1));
  service_.SetFault(WeatherService::kWeatherPath, testservice::Fault{.status = 500});
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);  // empties the previous text
  ASSERT_TRUE(WaitFor(VornNetForPC_WeatherInfo, 2));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_WeatherInfo)[1]), 2000000);
  EXPECT_EQ(client.GetResultCode(), "02000000");
  EXPECT_EQ(client.GetWeatherText(text), 0);
  EXPECT_EQ(text, "");

  service_.ClearFault(WeatherService::kWeatherPath);
  weatherService_->SetAnswer(WeatherService::kWeatherPath, "02117000\t0\t0\nnot for showing\n");
  // The answer does carry a text line, but the fifth character 7 withholds it, while the code
  // itself is still posted.
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_WeatherInfo, 3));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_WeatherInfo)[2]), 2117000);
  EXPECT_EQ(client.GetWeatherText(text), 0);

  // A page of another server with status 200 (a proxy's, a maintenance
  // notice) is a failed exchange, not a weather.
  weatherService_->SetAnswer(WeatherService::kWeatherPath, "<html><body>Under maintenance\n</body></html>\n");
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_WeatherInfo, 4));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_WeatherInfo)[3]), 2000000);
  EXPECT_EQ(client.GetResultCode(), "02000000");
  EXPECT_EQ(client.GetWeatherText(text), 0);

  // The weather closed early inside its text, with no length to tell.
  weatherService_->SetAnswer(WeatherService::kWeatherPath, std::nullopt);
  // After a 13-byte head such as "02110000\t1\t1\n", 16 bytes leave three of the text's four. With
  // no length announced, the client has to notice the cut from the text itself.
  service_.SetFault(WeatherService::kWeatherPath, testservice::Fault{.cutAfter = 16, .noLength = true});
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_WeatherInfo, 5));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_WeatherInfo)[4]), 2000000);
  EXPECT_EQ(client.GetWeatherText(text), 0);
  service_.ClearFault(WeatherService::kWeatherPath);

  // The service refuses identities it does not know; the code is passed on.
  client.SetAccessInfo("99999", "00010", "A", window_.Handle());
  // The request still starts and returns 1: the refusal is the service's answer and arrives as a
  // code in the message.
  ASSERT_EQ(client.AreaAddress(503000000, 128000000, 9), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_AreaAddress, 1));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_AreaAddress)[0]), 2119000);
  EXPECT_EQ(client.GetAreaAddressText(text), 0);
}

TEST_F(WeatherTest, AStopPostsNothingAndANewStartSupersedesTheRunningOne) {
  GateOpener held;
  // The handler waits at the gate, so both weather requests are still unanswered when they are
  // stopped or superseded.
  service_.Route("POST", WeatherService::kWeatherPath, [gate = held.gate, this](const RecordedRequest&) {
    gate->Wait();
    return Reply(200, "02110000\t1\t1\n" + sunny_ + "\n");
  });
  CWeatherFacility& client = *clients_[0];
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);
  // Waiting until the service has the request makes the stop hit a running exchange, not one that
  // was never sent.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 1; }, 60000));
  client.StopRequest();
  ASSERT_EQ(client.WeatherInfo(128000000, 503000000), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 2; }, 60000));
  ASSERT_EQ(client.AreaAddress(503000000, 128000000, 9), 1);  // stops the weather request
  ASSERT_TRUE(WaitFor(VornNetForPC_AreaAddress));
  // The gate is still closed here, so a client that waited for its stopped weather request to be
  // answered could not have got this far in time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  held.gate->Open();
  // The condition is never true, so this just handles events for a while after the gate opens. A
  // late weather message gets its chance to arrive; without this, the check for none could pass
  // too early.
  plat::Application::ProcessEventsUntil([] { return false; }, 300);
  EXPECT_TRUE(window_.Of(VornNetForPC_WeatherInfo).empty());
  std::string text;
  EXPECT_EQ(client.GetWeatherText(text), 0);
}

}  // namespace
}  // namespace servicetest
