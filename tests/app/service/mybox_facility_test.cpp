// The favourites client against the favourites CGIs of the local test service.
#include "app/service/mybox_facility.h"

#include <chrono>
#include <functional>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/mybox_service.h"

using namespace plat::literals;
using testservice::Fault;
using testservice::MyBoxService;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

// The values hold '&', a space and '=', which would break a form body if sent raw. The request
// checks below expect them as MB%261, S+2 and AID%3D3.
constexpr char kCid[] = "MB&1", kSid[] = "S 2", kAid[] = "AID=3";
// In the answers BEL separates the fields and ESC ends a head, a record or a list.
const std::string kB(1, '\x07'), kE(1, '\x1b');

// The size comes from the array type, so it cannot disagree with the field. A plain char pointer
// does not match this template.
template <std::size_t N>
void Set(char (&field)[N], std::string_view text) {
  plat::text::CopyToField(field, N, text);
}

// Joins the client under test to a favourites service on the local test server. A start method
// returns 1 once its request is accepted; the outcome arrives later as a window message, after
// which the getters hold the result. With window handle 0 no message is posted, and a test waits
// with WaitForWorker instead. Stored state is looked up in mybox_ under kAid.
class MyBoxTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // A failed load ends SetUp here. Without the macro the steps below would go on and dereference
    // a table that may never have been made.
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
    client_ = std::make_unique<CMyBoxFacility>(*settings_, *table_);
    client_->SetAccessInfo(window_.Handle(), kCid, kSid, kAid);
  }
  // The client goes first because its destructor waits for the workers it started, and these may
  // still need the service and the table.
  void TearDown() override {
    client_.reset();
    mybox_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }
  // Waits for the next message msg and returns it.
  Received Next(UINT msg) {
    // Counts the messages already recorded and waits for one more, so a message received before
    // this call is never returned. Call it directly after the start it belongs to.
    const std::size_t n = window_.Of(msg).size() + 1;
    EXPECT_TRUE(WaitFor(msg, n));
    const auto got = window_.Of(msg);
    // After a timeout the zeros make the caller's comparison fail instead of reading past the end.
    // EXPECT is used above because ASSERT cannot return from a function that has a result.
    return got.size() >= n ? got[n - 1] : Received{0, 0, 0};
  }
  // Fills what an add must have: genre, sub-genre, position, icon and title. The title mixes
  // double-byte characters with '&' and '#', so an encoding mistake changes what the service
  // stores.
  static tagSMYBOXADD Restaurant(std::string_view fid) {
    tagSMYBOXADD add{};
    Set(add.gnrcd, "A0100");
    Set(add.subgnr, "01");
    add.lon = 502920000;
    add.lat = 128448000;
    Set(add.mkid, "0101");
    Set(add.fid, fid);
    Set(add.title, "寿司&酒 #1"_sj);
    Set(add.cmt, "C");
    Set(add.adr, "渋谷区"_sj);
    Set(add.tel, "03-0000-0000");
    Set(add.snum, "20");
    return add;
  }
  // Sort orders 1 and 2 are accepted; a test passes 3 to get a refusal.
  static tagSMYBOXCOND ByGenre(const char* genre, int sort = 1) {
    tagSMYBOXCOND cond{};
    Set(cond.gnrcd, genre);
    cond.sort = sort;
    return cond;
  }

  // Members are destroyed in reverse order, so client, service and table go in the same order as
  // in TearDown even if that did not run.
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CMyBoxFacility> client_;
};

// Takes one folder and one favourite through their whole life. The steps build on each other: the
// folder id comes from the folder add, the data number from the favourite add, and the stamps for
// the updates from the answers read just before.
TEST_F(MyBoxTest, FoldersAndFavouritesRoundTrip) {
  tagSMYFOLDERADD folder{};
  Set(folder.title, "仕事"_sj);
  Set(folder.pfid, kTopFolderId);
  ASSERT_EQ(client_->AddMyFolder(folder), 1);
  // wParam carries the result code as a decimal number, so "03000000" arrives as 3000000.
  EXPECT_EQ(Next(VornNetForPC_AddMyFolder).wParam, 3000000u);
  const std::string fid = client_->GetMemberString();
  ASSERT_EQ(fid.size(), 18u);
  ASSERT_TRUE(mybox_->FindFolder(kAid, fid));

  ASSERT_EQ(client_->AddMyBox(Restaurant(fid)), 1);
  EXPECT_EQ(Next(VornNetForPC_AddMyBox).wParam, 3000000u);
  // The number of the new favourite is known once the add's message has arrived, so it is read
  // after Next.
  const int dtno = client_->GetMemberNumber();
  const auto stored = mybox_->FindFavourite(kAid, dtno);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->fields.at("title"), "寿司&酒 #1"_sj);  // decoded by the service exactly as sent
  EXPECT_EQ(stored->fields.at("fid"), fid);
  EXPECT_EQ(stored->fields.at("snum"), "20");

  ASSERT_EQ(client_->SearchMyBox(ByGenre("A0100")), 1);
  const Received list = Next(VornNetForPC_SearchMyBox);
  EXPECT_EQ(list.wParam, 3000000u);
  // List and detail requests answer with the same message; lParam tells them apart, 1 for the list
  // and 2 for the details.
  EXPECT_EQ(list.lParam, 1);
  EXPECT_EQ(client_->GetCount(), 1);
  EXPECT_EQ(client_->GetTotal(), 1);
  tagSMYBOXDATA item{};
  ASSERT_EQ(client_->GetMyBoxData(0, &item), 1);
  EXPECT_EQ(item.dtno, dtno);
  EXPECT_EQ(item.lon, 502920000);
  EXPECT_EQ(item.lat, 128448000);
  EXPECT_EQ(std::string(item.title), "寿司&酒 #1"_sj);
  EXPECT_EQ(client_->GetMyBoxData(1, &item), 0);
  EXPECT_EQ(client_->GetMyBoxData(0, nullptr), 0);

  // Asks for two numbers of which only the first exists. The unknown 99 is no error: one detail
  // comes back and index 1 is empty.
  ASSERT_EQ(client_->SearchDetail(std::to_string(dtno) + ",99"), 1);
  const Received detailMsg = Next(VornNetForPC_SearchMyBox);
  EXPECT_EQ(detailMsg.lParam, 2);
  tagSMYBOXDETAIL detail{};
  ASSERT_EQ(client_->GetDetailData(0, &detail), 1);
  EXPECT_EQ(std::string(detail.adr), "渋谷区"_sj);
  EXPECT_EQ(client_->GetDetailData(1, &detail), 0);
  EXPECT_EQ(client_->GetMyBoxData(0, &item), 1);  // the list of another kind stays

  // Genre, position and the other texts stay empty. Flag 1 in the call leaves such empty texts out
  // of the request, which is why the stored address survives.
  tagSMYBOXUPD upd{};
  upd.dtno = dtno;
  Set(upd.lstupdt, detail.lstupdt);
  Set(upd.title, "New");
  ASSERT_EQ(client_->UpdateMyBox(upd, 1), 1);
  const Received updated = Next(VornNetForPC_UpdateMyBox);
  EXPECT_EQ(updated.wParam, 3000000u);
  EXPECT_EQ(updated.lParam, 1);
  EXPECT_EQ(mybox_->FindFavourite(kAid, dtno)->fields.at("title"), "New");
  EXPECT_EQ(mybox_->FindFavourite(kAid, dtno)->fields.at("adr"), "渋谷区"_sj);  // left out, so kept
  // The same record is sent again with its old stamp. The first update gave the favourite a new
  // one, so the service refuses this one as stale rather than overwrite a newer state.
  ASSERT_EQ(client_->UpdateMyBox(upd, 1), 1);  // the stamp is no longer the stored one
  EXPECT_EQ(Next(VornNetForPC_UpdateMyBox).wParam, 3070001u);
  EXPECT_EQ(client_->GetResultCode(), testservice::kMyBoxStale);

  ASSERT_EQ(client_->SearchMyFolder(kTopFolderId), 1);
  EXPECT_EQ(Next(VornNetForPC_SearchMyFolder).wParam, 3000000u);
  tagSMYFOLDER found{};
  ASSERT_EQ(client_->GetMyFolderData(0, &found), 1);
  EXPECT_EQ(std::string(found.fid), fid);
  EXPECT_EQ(std::string(found.title), "仕事"_sj);
  tagSMYFOLDERUPD rename{};
  Set(rename.fid, fid);
  Set(rename.title, "Work");
  // A folder update needs the folder's current stamp, which the search has just delivered.
  Set(rename.lstupdt, found.lstupdt);
  ASSERT_EQ(client_->UpdateMyFolder(rename), 1);
  EXPECT_EQ(Next(VornNetForPC_UpdateMyFolder).wParam, 3000000u);
  EXPECT_EQ(mybox_->FindFolder(kAid, fid)->title, "Work");

  ASSERT_EQ(client_->CheckMyFolderNum(), 1);
  EXPECT_EQ(Next(VornNetForPC_CheckMyFolder).wParam, 3000000u);
  // One folder exists, so a limit of 1 is already reached and the same check now reports 3050002.
  mybox_->SetFolderLimit(1);
  ASSERT_EQ(client_->CheckMyFolderNum(), 1);
  EXPECT_EQ(Next(VornNetForPC_CheckMyFolder).wParam, 3050002u);

  ASSERT_EQ(client_->DelMyBoxData(std::to_string(dtno)), 1);
  EXPECT_EQ(Next(VornNetForPC_DeleteMyBox).wParam, 3000000u);
  ASSERT_EQ(client_->DelMyFolder(fid), 1);
  EXPECT_EQ(Next(VornNetForPC_DeleteMyFolder).wParam, 3000000u);
  EXPECT_EQ(mybox_->FavouriteCount(kAid), 0u);
  EXPECT_EQ(mybox_->FolderCount(kAid), 0u);

  // The requests in the order of the calls above. UpdateIcon appears twice because the stale
  // update was sent too and refused by the service; the getters and their refused indexes sent
  // nothing.
  const char* paths[] = {"AddMF", "AddIcon", "SrchMB", "GetDetailInfo", "UpdateIcon", "UpdateIcon", "SrchMF", "UpdateMF",
                         "CheckMF", "CheckMF", "DeleteIcon", "DeleteMF"};
  const auto requests = service_.Requests();
  // Must be fatal: the loop indexes paths by the number of requests and would run past its end if
  // there were more.
  ASSERT_EQ(requests.size(), std::size(paths));
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].method, "POST");
    EXPECT_EQ(requests[i].path, std::string("/cgi-bin/") + paths[i] + ".cgi");
    EXPECT_TRUE(requests[i].body.starts_with("cid=MB%261&sid=S+2&aid=AID%3D3")) << requests[i].body;
    EXPECT_EQ(requests[i].Header("Cache-Control"), "no-cache");
  }
  // The comma between the data numbers is encoded as %2C. The folder check in requests[8] carries
  // nothing beyond the three access values.
  EXPECT_EQ(requests[3].body, "cid=MB%261&sid=S+2&aid=AID%3D3&dtno=" + std::to_string(dtno) + "%2C99");
  EXPECT_EQ(requests[8].body, "cid=MB%261&sid=S+2&aid=AID%3D3");
}

// A service that keeps its data in a file hands a restarted service the
// favourites and folders the client saved, texts byte for byte.
TEST_F(MyBoxTest, KeptDataOutlivesTheService) {
  const std::string kept = sandbox_->Path("service/favourites.txt");
  ASSERT_TRUE(sandbox_->WriteFile("service/.keep", ""));
  mybox_->KeepIn(kept);
  tagSMYFOLDERADD folder{};
  // The title holds a tab and a backslash followed by 'n', which a careless text file would take
  // for a separator or a line break. Both must come back unchanged.
  Set(folder.title, "仕事\t\\n"_sj);
  Set(folder.pfid, kTopFolderId);
  ASSERT_EQ(client_->AddMyFolder(folder), 1);
  EXPECT_EQ(Next(VornNetForPC_AddMyFolder).wParam, 3000000u);
  const std::string fid = client_->GetMemberString();
  tagSMYBOXADD add = Restaurant(fid);
  Set(add.cmt, "一行目\r\n二行目"_sj);
  ASSERT_EQ(client_->AddMyBox(add), 1);
  EXPECT_EQ(Next(VornNetForPC_AddMyBox).wParam, 3000000u);
  const int dtno = client_->GetMemberNumber();
  const auto before = mybox_->FindFavourite(kAid, dtno);
  ASSERT_TRUE(before);

  // Ends the old service before the next one is made. A plain assignment would construct the new
  // one first, and both would exist on the same server for a moment.
  mybox_.reset();
  mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
  mybox_->KeepIn(kept);
  const auto after = mybox_->FindFavourite(kAid, dtno);
  ASSERT_TRUE(after);
  // Compares the whole field map, so a field lost or changed on its way through the file shows up,
  // not just the texts set above.
  EXPECT_EQ(after->fields, before->fields);
  EXPECT_EQ(after->lstupdt, before->lstupdt);
  ASSERT_TRUE(mybox_->FindFolder(kAid, fid));
  EXPECT_EQ(mybox_->FindFolder(kAid, fid)->title, "仕事\t\\n"_sj);
  // New numbers and dates go on from the kept ones.
  ASSERT_EQ(client_->AddMyBox(Restaurant(fid)), 1);
  EXPECT_EQ(Next(VornNetForPC_AddMyBox).wParam, 3000000u);
  // A restarted count would give a number that a kept favourite already has.
  EXPECT_EQ(client_->GetMemberNumber(), dtno + 1);
  EXPECT_GT(mybox_->FindFavourite(kAid, dtno + 1)->lstupdt, before->lstupdt);
}

TEST_F(MyBoxTest, RefusedStartsSendNothingAndClearTheirOwnResult) {
  // Puts a list and an added number into the client first; without them the checks at the end
  // could not tell a cleared result from one that was never there.
  ASSERT_EQ(client_->AddMyBox(Restaurant(kTopFolderId)), 1);
  Next(VornNetForPC_AddMyBox);
  ASSERT_EQ(client_->SearchMyBox(ByGenre("A0100")), 1);
  Next(VornNetForPC_SearchMyBox);
  tagSMYBOXDATA item{};
  ASSERT_EQ(client_->GetMyBoxData(0, &item), 1);
  const std::size_t sent = service_.RequestCount();

  // The records below each lack something their request requires, such as the title here, the
  // parent folder, the stamp, or the folder id.
  tagSMYBOXADD noTitle = Restaurant(kTopFolderId);
  Set(noTitle.title, "");
  tagSMYFOLDERADD noParent{};
  Set(noParent.title, "F");
  tagSMYBOXUPD noStamp{};
  noStamp.dtno = 1;
  tagSMYFOLDERUPD noFolder{};
  Set(noFolder.lstupdt, "d");
  struct Case {
    const char* name;
    std::function<int()> start;
  };
  const Case cases[] = {
      {"list sort 3", [&] { return client_->SearchMyBox(ByGenre("A0100", 3)); }},
      {"detail without numbers", [&] { return client_->SearchDetail(""); }},
      {"add without title", [&] { return client_->AddMyBox(noTitle); }},
      {"update without stamp", [&] { return client_->UpdateMyBox(noStamp, 0); }},
      {"delete without numbers", [&] { return client_->DelMyBoxData(""); }},
      {"folders without parent", [&] { return client_->SearchMyFolder(""); }},
      {"folder add without parent", [&] { return client_->AddMyFolder(noParent); }},
      {"folder update without id", [&] { return client_->UpdateMyFolder(noFolder); }},
      {"folder delete without id", [&] { return client_->DelMyFolder(""); }},
  };
  for (const Case& c : cases) {
    // The return value 0 is the sign of a refusal. The result code still reads as success, so a
    // caller must not judge a start by the code alone.
    EXPECT_EQ(c.start(), 0) << c.name;
    EXPECT_EQ(client_->GetResultCode(), "03000000") << c.name;
  }
  EXPECT_EQ(client_->GetMyBoxData(0, &item), 0);  // the refused list request cleared the list
  EXPECT_EQ(client_->GetMemberNumber(), 0);       // and the refused add the added number
  // Lets wrongly posted messages arrive before they are counted. The one list message expected
  // below belongs to the accepted search at the start.
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(service_.RequestCount(), sent);
  EXPECT_EQ(window_.Of(VornNetForPC_SearchMyBox).size(), 1u);
}

TEST_F(MyBoxTest, GenresAndTheUpdateDatesOfTheSync) {
  ASSERT_EQ(client_->SearchAllGnr(), 1);
  const Received genres = Next(VornNetForPC_SearchMyBoxGenre);
  EXPECT_EQ(genres.wParam, 3000000u);
  EXPECT_EQ(genres.lParam, 2);
  EXPECT_EQ(client_->GetCount(), 5);  // genres only
  tagSMYBOXGENRE food{}, route{};
  ASSERT_EQ(client_->GetGenreData(0, &food), 1);
  // Five genres arrived, so index 4 is the last and index 5 is refused.
  ASSERT_EQ(client_->GetGenreData(4, &route), 1);
  EXPECT_EQ(client_->GetGenreData(5, &route), 0);
  EXPECT_STREQ(food.gnrcd, "A0100");
  ASSERT_EQ(food.subCount, 2);
  EXPECT_EQ(std::string(food.subgenres[1].name), "洋食"_sj);
  ASSERT_EQ(route.subCount, 2);
  EXPECT_STREQ(route.subgenres[0].subgnr, "99");

  // The sync thread's way: no window, and the end of each worker awaited.
  client_->SetAccessInfo(0, kCid, kSid, kAid);
  // With no window there is no message to wait for, so every start from here on is followed by
  // WaitForWorker before its result is read.
  tagSMYFOLDERADD folder{};
  Set(folder.title, "F");
  Set(folder.pfid, kTopFolderId);
  ASSERT_EQ(client_->AddMyFolder(folder), 1);
  ASSERT_TRUE(client_->WaitForWorker(60000));
  const std::string fid = client_->GetMemberString();
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(client_->AddMyBox(Restaurant(fid)), 1);
    ASSERT_TRUE(client_->WaitForWorker(60000));
    EXPECT_EQ(client_->GetMemberNumber(), i + 1);
  }
  ASSERT_EQ(client_->GetUpdateDate(), 1);
  ASSERT_TRUE(client_->WaitForWorker(60000));
  EXPECT_EQ(client_->GetResultCode(), "03000000");
  // Starting at -1 shows that the call really wrote both counts, since neither expected value is
  // negative.
  int favourites = -1, folders = -1;
  ASSERT_EQ(client_->GetUpdateDateCount(&favourites, &folders), 1);
  EXPECT_EQ(favourites, 2);
  EXPECT_EQ(folders, 1);
  int dtno = 0;
  std::string date, id;
  // Indexes count from 0, so index 1 is the second favourite, number 2, and index 2 is past the
  // end. A null output is refused even at a valid index.
  ASSERT_EQ(client_->GetUpdateDateItem(1, &dtno, &date), 1);
  EXPECT_EQ(dtno, 2);
  EXPECT_EQ(date, mybox_->FindFavourite(kAid, 2)->lstupdt);
  EXPECT_EQ(client_->GetUpdateDateItem(2, &dtno, &date), 0);
  EXPECT_EQ(client_->GetUpdateDateItem(0, nullptr, &date), 0);
  ASSERT_EQ(client_->GetUpdateDateFolder(0, &id, &date), 1);
  EXPECT_EQ(id, fid);
  EXPECT_EQ(client_->GetUpdateStamp(), "2024-03-01-00-00-00");  // the genre list's date, not moved by the adds
  EXPECT_EQ(client_->GetUpdateDateCount(nullptr, &folders), 0);

  // Gives any message that was posted after all the chance to arrive before the window is found
  // empty.
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_AddMyBox).empty());
  EXPECT_TRUE(window_.Of(VornNetForPC_AddMyFolder).empty());
  const std::string log = RuntimeLog();
  // The log names the request and its URL but shows the three access values as asterisks.
  EXPECT_NE(log.find(" : GetUpdateDate URL:[http://" + accounts_->Host() + "/cgi-bin/synchrochk.cgi/cid=****&sid=****&aid=****]\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(std::string(" : ") + "リターンコード:[03000000]\n\n"_sj), std::string::npos);
  EXPECT_EQ(log.find(kAid), std::string::npos);
}

TEST_F(MyBoxTest, FailedAndForeignAnswers) {
  const std::string path = "/cgi-bin/SrchMB.cgi";
  struct Case {
    const char* name;
    // The cases run in order on one path, and each replaces what the one before it arranged.
    std::function<void()> arrange;
    const char* code;
  };
  const Case cases[] = {
      {"server error", [&] { service_.SetFault(path, Fault{.status = 500}); }, "00000001"},
      {"cut short", [&] { service_.SetFault(path, Fault{.cutAfter = 10}); }, "00000001"},
      {"no code",
       [&] {
         // The fault set by the earlier cases has to go first, so that the routed answer is the
         // one the client gets.
         service_.ClearFault(path);
         service_.Route("POST", path, [](const RecordedRequest&) { return Reply(200, "v4mybox"); });
       },
       "00000001"},
      {"foreign CGI name",
       [&] {
         service_.Route("POST", path, [](const RecordedRequest&) {
           // The answer is complete and reports success, but under another CGI's name, so it must
           // not count as a list of favourites.
           return Reply(200, "v4other" + kB + "03000000" + kB + "1" + kB + "1" + kE + "H" + kB + "5" + kE);
         });
       },
       "00000001"},
      {"session gone",
       [&] {
         service_.Route("POST", path, [](const RecordedRequest&) {
           // An error code under the expected name is passed on as it stands, not turned into the
           // general failure "00000001".
           return Reply(200, "v4mybox" + kB + "03030001" + kB + "0" + kB + "0" + kE);
         });
       },
       "03030001"},
  };
  for (const Case& c : cases) {
    c.arrange();
    ASSERT_EQ(client_->SearchMyBox(ByGenre("A0100")), 1) << c.name;
    const Received got = Next(VornNetForPC_SearchMyBox);
    // atoi reads decimal in spite of the leading zeros, so "03030001" is expected as 3030001 and
    // "00000001" as 1.
    EXPECT_EQ(got.wParam, static_cast<WPARAM>(std::atoi(c.code))) << c.name;
    EXPECT_EQ(client_->GetResultCode(), c.code) << c.name;
    tagSMYBOXDATA item{};
    EXPECT_EQ(client_->GetMyBoxData(0, &item), 0) << c.name;
  }
}

// An add answer cut short with no length to tell (a connection closed
// early) gives no number or folder id: a number cut to its first digits is
// another favourite's, so the add is a failed exchange. So is another
// server's page.
TEST_F(MyBoxTest, AddAnswersCutShortOrNotTheServicesAreFailures) {
  tagSMYFOLDERADD folder{};
  Set(folder.title, "仕事"_sj);
  Set(folder.pfid, kTopFolderId);
  const std::string page = "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n";
  // "v4madd BEL 03000000 BEL 0 BEL 0 ESC" is 20 bytes, the folder's head 21.
  const struct {
    const char* name;
    bool favourite;
    // With noLength the missing ESC is the sign that text was lost. After the 20-byte head,
    // cutAfter 21 leaves one character of the number; after the 21-byte folder head, cutAfter 30
    // leaves nine characters of the id.
    Fault fault;
  } cases[] = {
      {"favourite: a page", true, Fault{.page = page}},
      {"favourite: cut after the head", true, Fault{.cutAfter = 20, .noLength = true}},
      {"favourite: cut inside the number", true, Fault{.cutAfter = 21, .noLength = true}},
      {"folder: a page", false, Fault{.page = page}},
      {"folder: cut after the head", false, Fault{.cutAfter = 21, .noLength = true}},
      {"folder: cut inside the id", false, Fault{.cutAfter = 30, .noLength = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.favourite ? "/cgi-bin/AddIcon.cgi" : "/cgi-bin/AddMF.cgi";
    service_.SetFault(path, c.fault);
    if (c.favourite) {
      ASSERT_EQ(client_->AddMyBox(Restaurant(kTopFolderId)), 1);
      EXPECT_EQ(Next(VornNetForPC_AddMyBox).wParam, 1u);
    } else {
      ASSERT_EQ(client_->AddMyFolder(folder), 1);
      EXPECT_EQ(Next(VornNetForPC_AddMyFolder).wParam, 1u);
      // The partial id must not be kept: a caller would use it as the new folder.
      EXPECT_EQ(client_->GetMemberString(), "");
    }
    EXPECT_EQ(client_->GetResultCode(), "00000001");
    // Both kinds of case share the server, so the fault is taken away before the next one sets its
    // own.
    service_.ClearFault(path);
  }
}

// The sync takes the update-date lists as the service's whole state: a
// favourite missing from them counts as deleted elsewhere. An answer cut
// before both lists ended is therefore a failure, never a shorter list.
TEST_F(MyBoxTest, UpdateDateAnswerCutBeforeItsListsEndedIsAFailure) {
  const std::string path = "/cgi-bin/synchrochk.cgi";
  // Total and count are 0 even when lists follow, because each list behind the head begins with
  // its own count.
  const std::string head = "synchrochk" + kB + "03000000" + kB + "0" + kB + "0" + kE;
  struct Case {
    const char* name;
    // The favourites come first, then the folders, then the stamp, each ended by ESC.
    // "2,11,d1,12,d2" announces two pairs of number and date.
    std::string rest;  // behind the head
    const char* code;
    int favourites, folders;
  };
  const Case cases[] = {
      {"whole", "2,11,d1,12,d2" + kE + "1,F1,d3" + kE + "s" + kE, "03000000", 2, 1},
      {"whole, no stamp", "1,11,d1" + kE + "0" + kE, "03000000", 1, 0},
      {"empty lists", "0" + kE + "0" + kE + "s" + kE, "03000000", 0, 0},
      {"nothing behind the head", "", "00000001", 0, 0},
      {"favourites cut inside a pair", "3,11,d1,12", "00000001", 0, 0},
      {"favourites short of their count", "3,11,d1,12,d2" + kE + "0" + kE + "s" + kE, "00000001", 0, 0},
      {"favourites not ended", "2,11,d1,12,d2", "00000001", 0, 0},
      {"folders missing", "2,11,d1,12,d2" + kE, "00000001", 0, 0},
      {"folders short of their count", "1,11,d1" + kE + "2,F1,d3" + kE + "s" + kE, "00000001", 0, 0},
      {"folders not ended", "1,11,d1" + kE + "1,F1,d3", "00000001", 0, 0},
      // A stamp cut short would be taken for an older one.
      {"stamp not ended", "1,11,d1" + kE + "0" + kE + "2024/01/0", "00000001", 0, 0},
  };
  client_->SetAccessInfo(0, kCid, kSid, kAid);
  for (const Case& c : cases) {
    const std::string answer = head + c.rest;
    // The answer is captured by value because the route stays registered after this round's string
    // is gone.
    service_.Route("POST", path, [answer](const RecordedRequest&) { return Reply(200, answer); });
    ASSERT_EQ(client_->GetUpdateDate(), 1) << c.name;
    ASSERT_TRUE(client_->WaitForWorker(60000)) << c.name;
    EXPECT_EQ(client_->GetResultCode(), c.code) << c.name;
    int favourites = -1, folders = -1;
    // The call succeeds after a failed exchange too and then gives 0 and 0. The first case leaves
    // two favourites and one folder, so lists kept from an earlier answer would show.
    ASSERT_EQ(client_->GetUpdateDateCount(&favourites, &folders), 1) << c.name;
    EXPECT_EQ(favourites, c.favourites) << c.name;
    EXPECT_EQ(folders, c.folders) << c.name;
  }
}

TEST_F(MyBoxTest, SessionProbeCodes) {
  // The probe waits for its answer and returns the verdict itself, without a message. It asks for
  // the details of favourite 1; none is stored in this test, and the session still counts as
  // known.
  EXPECT_EQ(client_->CheckSession(), 1);  // the service knows this session
  EXPECT_EQ(client_->GetResultCode(), "03000000");
  const RecordedRequest probe = service_.Requests().back();
  EXPECT_EQ(probe.method, "GET");
  EXPECT_EQ(probe.path, "/cgi-bin/GetDetailInfo.cgi");
  EXPECT_EQ(probe.query, "cid=MB%261&sid=S+2&aid=AID%3D3&dtno=1");
  EXPECT_EQ(probe.Header("Cache-Control"), "no-cache");

  struct Case {
    std::string answer;
    int result;
    const char* code;
  };
  // Of the service's codes tried here, 03030001 and 03030006 mean the session is gone. 03030000
  // and 03030007, just outside that range, are errors as well, yet they leave the session valid.
  const Case cases[] = {
      {"v4detail" + kB + "03030001" + kB + "0" + kB + "0" + kE, 0, "03030001"},
      {"v4detail" + kB + "03030006" + kB + "0" + kB + "0" + kE, 0, "03030006"},
      {"v4detail" + kB + "03030000" + kB + "0" + kB + "0" + kE, 1, "03030000"},
      {"v4detail" + kB + "03030007" + kB + "0" + kB + "0" + kE, 1, "03030007"},
      {"other" + kB + "00000001" + kB, 0, "00000001"},
      {"v4detail", 0, "00000001"},  // no code at all
      // A code cut short or a page of another server is a failed exchange,
      // never a session the service still knows.
      {"v4detail" + kB + "0303", 0, "00000001"},
      {"<html><body>Under maintenance</body></html>\n", 0, "00000001"},
      {"", 0, "00000001"},
  };
  for (const Case& c : cases) {
    // Capturing c by reference is enough here: the cases outlive the loop and CheckSession returns
    // after its exchange has ended.
    service_.Route("GET", "/cgi-bin/GetDetailInfo.cgi", [&c](const RecordedRequest&) { return Reply(200, c.answer); });
    EXPECT_EQ(client_->CheckSession(), c.result) << c.code;
    EXPECT_EQ(client_->GetResultCode(), c.code);
  }
  service_.SetFault("/cgi-bin/GetDetailInfo.cgi", Fault{.status = 404});
  EXPECT_EQ(client_->CheckSession(), 0);
  EXPECT_EQ(client_->GetResultCode(), "00000001");
  DeadPort dead;
  const std::string text = "<GetDetailInfo>\r\nhost=" + dead.Host() + "\r\ncgi=/cgi-bin/GetDetailInfo.cgi\r\n</GetDetailInfo>\r\n";
  // Loading new text sends the probe of the existing client to a port where nothing answers, so
  // this covers a failed connection rather than a bad answer.
  ASSERT_EQ(table_->Load(text.c_str(), text.size()), 1);
  EXPECT_EQ(client_->CheckSession(), 0);
}

// The probe runs on the GUI thread: a service that takes the request and
// holds its answer must not keep the windows frozen past the wait limit.
TEST_F(MyBoxTest, ASessionProbeEndsAtTheWaitLimitAsAFailure) {
  testservice::HeldAnswer held;
  service_.SetFault("/cgi-bin/GetDetailInfo.cgi", held.Hold());
  // Has to be set before the probe starts. The short limit keeps the test quick, as the answer is
  // held until Release below.
  client_->sessionWaitLimitMs = 50;
  // Whether the request reached the service within the limit depends on the
  // machine's load; either way the probe ends as a failure.
  EXPECT_EQ(client_->CheckSession(), 0);
  EXPECT_EQ(client_->GetResultCode(), "00000001");
  held.Release();
}

TEST_F(MyBoxTest, ASecondStartSupersedesTheFirstAndAStopPostsNothing) {
  GateOpener slow;
  service_.Route("POST", "/cgi-bin/SrchMB.cgi", [gate = slow.gate](const RecordedRequest& r) {
    // Requests with the keyword "slow" wait at the gate and others are answered at once, so a
    // later request can overtake an earlier one on the same path.
    const bool stall = testservice::FormValue(r.body, "kwd") == "slow";
    if (stall) gate->Wait();
    return Reply(200, "v4mybox" + kB + "03000000" + kB + "9" + kB + "0" + kE);
  });
  tagSMYBOXCOND slowCond = ByGenre("A0100");
  Set(slowCond.kwd, "slow");

  ASSERT_EQ(client_->SearchMyBox(slowCond), 1);
  // Waits until the first request has reached the service. Otherwise the second start could
  // replace it before it was sent, and no pending answer would be superseded.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 1; }, 60000));
  ASSERT_EQ(client_->SearchMyBox(ByGenre("A0100")), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_SearchMyBox));

  ASSERT_EQ(client_->SearchMyBox(slowCond), 1);
  // The third request is the second slow one, after the slow and the quick search above. The stop
  // must meet a request that is really waiting.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 3; }, 60000));
  // Taken before the stop, so the limit below covers both StopRequest and the wait in the client's
  // destructor.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client_->StopRequest(1000), 1);
  client_.reset();  // waits for every worker it started
  // Well before the gate gives up (a minute): no worker waited for its answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  plat::Application::ProcessPendingEvents();
  // The single message is that of the quick search. Neither the superseded request nor the stopped
  // one posted anything.
  EXPECT_EQ(window_.Of(VornNetForPC_SearchMyBox).size(), 1u);
}

}  // namespace
}  // namespace servicetest
