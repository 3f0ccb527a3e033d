// The store's sync against the favourites CGIs of the local test service.
#include <algorithm>
#include <thread>

#include "app/common/map_service_table.h"
#include "app/favorites/store/local_contents.h"
#include "app/service/mybox_facility.h"
#include "platform/fs/fs.h"
#include "platform/sync/sync.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/mybox_service.h"

using namespace plat::literals;
using testservice::Fault;
using testservice::MyBoxService;

namespace favtest {
namespace {


class SyncTest : public servicetest::ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    mybox_ = std::make_unique<MyBoxService>(service_, MyBoxService::EachAidItsOwnUser());
    client_ = std::make_unique<CMyBoxFacility>(*settings_, *table_);
    client_->SetAccessInfo(0, "MB1", "S1", user_);
    owner_.cacheFolder = sandbox_->Path("cache");
    ASSERT_TRUE(plat::fs::MakeDirectories(owner_.cacheFolder, 0700));
    owner_.myBox = client_.get();
    TestClock::now = plat::LocalTime{2024, 5, 6, 7, 8, 9};
    plat::SetLocalTimeSource(&TestClock::Read);
    store_.SetOwner(&owner_);
    ASSERT_EQ(store_.ReadFile(user_, owner_.cacheFolder), 2);
  }
  void TearDown() override {
    plat::SetLocalTimeSource(nullptr);
    client_.reset();
    mybox_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }

  // A favourite made on the service directly (as from another computer).
  int Seed(std::string_view title) {
    tagSMYBOXADD add{};
    Set(add.gnrcd, "A0100");
    Set(add.subgnr, "01");
    add.lon = 502920000;
    add.lat = 128448000;
    Set(add.mkid, "0101");
    Set(add.title, title);
    EXPECT_EQ(client_->AddMyBox(add), 1);
    EXPECT_TRUE(client_->WaitForWorker(60000));
    return client_->GetMemberNumber();
  }
  void ServiceRetitle(int dtno, std::string_view title) {
    tagSMYBOXUPD upd{};
    upd.dtno = dtno;
    Set(upd.lstupdt, mybox_->FindFavourite(user_, dtno)->lstupdt);
    Set(upd.title, title);
    ASSERT_EQ(client_->UpdateMyBox(upd, 1), 1);
    ASSERT_TRUE(client_->WaitForWorker(60000));
    ASSERT_EQ(client_->GetResultCode(), "03000000");
  }
  void LocalRetitle(int dtno, std::string_view title) {
    tagSMYBOXUPD upd{};
    upd.dtno = dtno;
    upd.lon = upd.lat = -1;
    Set(upd.title, title);
    ASSERT_EQ(store_.UpdateObject(upd), 1);
  }
  void LocalMove(int dtno, const std::string& fid) {
    tagSMYBOXUPD upd{};
    upd.dtno = dtno;
    upd.lon = upd.lat = -1;
    const tagSLOCALOBJDATA* o = Local(dtno);
    ASSERT_NE(o, nullptr);
    Set(upd.title, o->detail.title);
    Set(upd.cmt, o->detail.cmt);
    Set(upd.fid, fid);
    ASSERT_EQ(store_.UpdateObject(upd), 1);
  }
  std::string ServiceFolder(std::string_view title) {
    tagSMYFOLDERADD folder{};
    Set(folder.title, title);
    Set(folder.pfid, "000000000000000000");
    EXPECT_EQ(client_->AddMyFolder(folder), 1);
    EXPECT_TRUE(client_->WaitForWorker(60000));
    return client_->GetMemberString();
  }
  const tagSLOCALOBJDATA* Local(int dtno) const {
    for (const tagSLOCALOBJDATA& o : store_.Objects())
      if (o.detail.dtno == dtno) return &o;
    return nullptr;
  }
  // The store's favourite of that title (deleted ones included).
  static const tagSLOCALOBJDATA* Titled(const CLocalContents& store, std::string_view title) {
    for (const tagSLOCALOBJDATA& o : store.Objects())
      if (o.detail.title == title) return &o;
    return nullptr;
  }
  // The service's favourites of that title.
  std::vector<MyBoxService::Favourite> OnService(std::string_view title) const {
    std::vector<MyBoxService::Favourite> out;
    for (int n = 1; n < 2000; ++n)
      if (auto f = mybox_->FindFavourite(user_, n); f && f->fields.at("title") == title) out.push_back(*f);
    return out;
  }
  void LocalDelete(int dtno) {
    const std::int32_t numbers[] = {dtno};
    store_.DeleteObjectsByDtno(1, numbers);
  }
  // The store's live favourites by title.
  std::vector<std::string> LocalTitles() const {
    std::vector<std::string> out;
    for (const tagSLOCALOBJDATA& o : store_.Objects())
      if (o.deleted == 0) out.push_back(o.detail.title);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> ServiceTitles() const {
    std::vector<std::string> out;
    for (int n = 1; n < 2000; ++n)
      if (auto f = mybox_->FindFavourite(user_, n)) out.push_back(f->fields.at("title"));
    std::sort(out.begin(), out.end());
    return out;
  }
  // Syncs until a check finds nothing to do (at most three runs).
  void Converge() {
    for (int i = 0; i < 3 && store_.SyncMyBox(1, 1) != 0; ++i) ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    EXPECT_EQ(store_.SyncMyBox(1, 1), 0);
  }
  std::size_t RequestsTo(const std::string& cgi) const {
    const auto all = service_.Requests();
    return std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == "/cgi-bin/" + cgi + ".cgi"; });
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<MyBoxService> mybox_;
  std::unique_ptr<CMyBoxFacility> client_;
  // Switches to another account of the service, with an empty store.
  void UseUser(const std::string& user) {
    user_ = user;
    owner_.userId = owner_.aidValue = user;
    client_->SetAccessInfo(0, "MB1", "S1", user);
    ASSERT_EQ(store_.ReadFile(user, owner_.cacheFolder), 2);
  }

  std::string user_ = "taro";
  FakeOwner owner_;
  CLocalContents store_;
};

TEST_F(SyncTest, FirstSyncTakesTheServicesDataAndASecondConverges) {
  const int a = Seed("alpha");
  Seed("beta");
  tagSMYFOLDERADD folder{};
  Set(folder.title, "trips");
  Set(folder.pfid, "000000000000000000");
  ASSERT_EQ(client_->AddMyFolder(folder), 1);
  ASSERT_TRUE(client_->WaitForWorker(60000));

  EXPECT_EQ(store_.SyncMyBox(1, 1), 100);  // an empty store always differs
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  EXPECT_EQ(LocalTitles(), (std::vector<std::string>{"alpha", "beta"}));
  for (const tagSLOCALOBJDATA& o : store_.Objects()) EXPECT_EQ(o.added + o.updated + o.deleted + o.sent, 0);
  ASSERT_EQ(store_.Folders().size(), 1u);
  EXPECT_FALSE(store_.Genres().empty());
  Converge();

  // The file holds what the store holds.
  CLocalContents reread;
  reread.SetOwner(&owner_);
  ASSERT_EQ(reread.ReadFile(user_, owner_.cacheFolder), 0);
  ASSERT_EQ(reread.Objects().size(), 2u);
  EXPECT_EQ(reread.Objects()[0].detail.dtno, a);
  EXPECT_EQ(reread.GenreDate(), store_.GenreDate());
}

TEST_F(SyncTest, ChangesOnBothSidesMeet) {
  const int edited = Seed("edited"), removed = Seed("removed"), theirs = Seed("theirs"), clash = Seed("clash");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);

  // Here: a new favourite, an edit, a deletion; an edit of a favourite
  // that the service changed too (made at an earlier time of this
  // computer's clock, which decides nothing: the user is asked, and "no"
  // keeps the service's change).
  TestClock::now = plat::LocalTime{2024, 3, 1, 0, 0, 0};
  LocalRetitle(clash, "clash local");
  TestClock::now = plat::LocalTime{2024, 5, 6, 7, 8, 9};
  ASSERT_EQ(store_.AddObject(StoreFixture::Place("mine")), 1);
  LocalRetitle(edited, "edited here");
  LocalDelete(removed);
  // There: an edit, a new favourite and the newer change of the clash.
  ServiceRetitle(theirs, "theirs changed");
  ServiceRetitle(clash, "clash service");
  Seed("new there");

  EXPECT_EQ(store_.SyncMyBox(1, 1), 100);
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  EXPECT_EQ(owner_.askedOverwrite, std::vector<std::string>{"clash local"});
  const std::vector<std::string> want = {"clash service", "edited here", "mine", "new there", "theirs changed"};
  EXPECT_EQ(ServiceTitles(), want);
  EXPECT_EQ(LocalTitles(), want);
  for (const tagSLOCALOBJDATA& o : store_.Objects()) {
    if (o.deleted != 0) continue;
    EXPECT_LT(o.detail.dtno, kFirstLocalDtno) << o.detail.title;  // the service's numbers
    EXPECT_EQ(o.added + o.updated, 0) << o.detail.title;
  }
  Converge();
  EXPECT_EQ(LocalTitles(), want);
}

// A change made on the service after its clock was set back (its new
// stamp is earlier than the one this computer took) still comes here.
TEST_F(SyncTest, AChangeOnTheServiceComesHereAfterItsClockWasSetBack) {
  mybox_->UseRealClock(3600);
  const int a = Seed("a");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  mybox_->UseRealClock(-3600);
  ServiceRetitle(a, "there");
  EXPECT_EQ(store_.SyncMyBox(1, 1), 100);
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  ASSERT_NE(Local(a), nullptr);
  EXPECT_STREQ(Local(a)->detail.title, "there");
  Converge();
}

// A run that sent this computer's changes leaves both sides alike: the
// check that the next start makes finds nothing to ask about.
TEST_F(SyncTest, AfterARunThatSentChangesACheckFindsBothSidesAlike) {
  const int a = Seed("a");
  ServiceFolder("trips");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  ASSERT_EQ(store_.SyncMyBox(1, 1), 0);
  ASSERT_EQ(store_.AddObject(StoreFixture::Place("mine")), 1);
  LocalRetitle(a, "a here");
  EXPECT_EQ(store_.SyncMyBox(1, 1), 100);
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  EXPECT_EQ(store_.SyncMyBox(1, 1), 0);
}

TEST_F(SyncTest, LimitCountsWhatTheServiceWouldHold) {
  Seed("one");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  owner_.maxMyBox = 2;
  store_.AddObject(StoreFixture::Place("two"));
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);  // equal to the limit is allowed
  EXPECT_EQ(mybox_->FavouriteCount(user_), 2u);
  store_.AddObject(StoreFixture::Place("three"));
  EXPECT_EQ(store_.SyncMyBox(0, 1), 101);
  EXPECT_EQ(store_.ExcessCount(), 1);
  EXPECT_EQ(mybox_->FavouriteCount(user_), 2u);  // nothing was sent
  EXPECT_EQ(store_.Objects().back().added, 1);
}

// A favourite that the client will not send or that the service refuses
// stays pending with the refusal's code, and every run reports it; the
// other changes of the run go all the same.
TEST_F(SyncTest, ARefusedFavouriteStaysPendingAndEveryRunTellsIt) {
  enum Change { kAdd, kMove };
  struct Case {
    const char* name;
    Change change;
    int code;
  };
  const Case cases[] = {
      {"no title", kAdd, 3020001},  // the client will not send it
      {"service full", kAdd, 3050001},
      {"move refused", kMove, 3020014},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseUser("refused" + std::to_string(index++));
    const int one = Seed("one"), other = Seed("other");
    const std::string gone = ServiceFolder("gone");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    if (std::string(c.name) == "service full") mybox_->SetFavouriteLimit(2);
    mybox_->RefuseMoves(c.change == kMove);
    int refused = one;
    if (c.change == kAdd) {
      tagSMYBOXADD add = StoreFixture::Place(c.code == 3020001 ? "" : "mine");
      ASSERT_EQ(store_.AddObject(add), 1);
      refused = store_.Objects().back().detail.dtno;
    } else {
      LocalMove(one, gone);
    }
    LocalRetitle(other, "other edited");

    for (int run = 0; run < 2; ++run) {
      SCOPED_TRACE(run);
      EXPECT_EQ(store_.SyncMyBox(0, 1), 3);
      EXPECT_EQ(store_.SyncFailureCode(), c.code);
      EXPECT_EQ(store_.RefusalOf(refused), c.code);
      // The refused favourite is named.
      const std::string title = c.change == kMove ? "one" : c.code == 3020001 ? "" : "mine";
      EXPECT_NE(store_.RefusedText().find("「"_sj + title + "」"_sj), std::string::npos) << store_.RefusedText();
      EXPECT_EQ(mybox_->FindFavourite(user_, other)->fields.at("title"), "other edited");
      // The favourite waits, in the store and in its file.
      store_.SaveFile(0);
      ASSERT_EQ(store_.ReadFile(user_, owner_.cacheFolder), 0);
      const tagSLOCALOBJDATA* o = Local(refused);
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->deleted, 0);
      EXPECT_EQ(c.change == kAdd ? o->added : o->updated, 1);
      if (c.change == kMove) EXPECT_STREQ(o->detail.fid, gone.c_str());
    }
    mybox_->SetFavouriteLimit(0);
    mybox_->RefuseMoves(false);
  }
}

// A favourite added or moved into a folder that another computer of the
// account deleted meanwhile goes to the top folder, here and on the
// service, and the run says which: it is never stuck.
TEST_F(SyncTest, AFavouriteFiledInAFolderDeletedElsewhereGoesToTheTopFolder) {
  enum Change { kAdd, kMove };
  for (const Change change : {kAdd, kMove}) {
    SCOPED_TRACE(change == kAdd ? "added" : "moved");
    UseUser(change == kAdd ? "gone-add" : "gone-move");
    const int one = Seed("one");
    const std::string gone = ServiceFolder("gone");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    if (change == kAdd) {
      tagSMYBOXADD add = StoreFixture::Place("mine");
      Set(add.fid, gone);
      ASSERT_EQ(store_.AddObject(add), 1);
    } else {
      LocalMove(one, gone);
    }
    const std::string title = change == kAdd ? "mine" : "one";
    // The other computer deletes the folder.
    ASSERT_EQ(client_->DelMyFolder(gone), 1);
    ASSERT_TRUE(client_->WaitForWorker(10000));

    EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
    EXPECT_EQ(store_.MovedToTop(), std::vector<std::string>{title});
    EXPECT_NE(store_.MovedToTopText().find("「"_sj + title + "」"_sj), std::string::npos);
    const std::vector<MyBoxService::Favourite> there = OnService(title);
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0].fields.at("fid"), "000000000000000000");
    const tagSLOCALOBJDATA* here = Titled(store_, title);
    ASSERT_NE(here, nullptr);
    EXPECT_STREQ(here->detail.fid, "000000000000000000");
    EXPECT_EQ(here->added + here->updated, 0);
    // Told once: the next runs have nothing to say.
    Converge();
    EXPECT_TRUE(store_.MovedToTop().empty());
  }
}

// One favourite edited on two computers: the later sync asks before it
// sends its copy over the other's change; "no" keeps the other change
// here too, "yes" sends this copy. Nothing is held back without a word.
TEST_F(SyncTest, AFavouriteChangedOnTwoComputersIsOverwrittenOnlyWhenTheUserSaysSo) {
  for (const bool overwrite : {false, true}) {
    SCOPED_TRACE(overwrite ? "overwrite" : "keep theirs");
    UseUser(overwrite ? "both-yes" : "both-no");
    const int a = Seed("a");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    LocalRetitle(a, "here");              // at this computer's later time
    ServiceRetitle(a, "there");           // the other computer's change, synced
    owner_.askedOverwrite.clear();
    owner_.overwrite = overwrite;
    EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
    EXPECT_EQ(owner_.askedOverwrite, std::vector<std::string>{"here"});
    const std::string kept = overwrite ? "here" : "there";
    EXPECT_EQ(mybox_->FindFavourite(user_, a)->fields.at("title"), kept);
    ASSERT_NE(Local(a), nullptr);
    EXPECT_EQ(std::string(Local(a)->detail.title), kept);
    EXPECT_EQ(Local(a)->updated, 0);
    // The next runs neither ask again nor change anything.
    owner_.askedOverwrite.clear();
    Converge();
    EXPECT_TRUE(owner_.askedOverwrite.empty());
    EXPECT_EQ(mybox_->FindFavourite(user_, a)->fields.at("title"), kept);
  }
  owner_.overwrite = false;
}

// A favourite changed here that another computer deleted, itself or with
// its folder: the sync asks, naming it, before it lets the change go; kept,
// it goes to the service again as a new favourite (in the top folder when
// its folder went).
TEST_F(SyncTest, AFavouriteChangedHereAndDeletedElsewhereGoesOnlyWhenTheUserSaysSo) {
  int index = 0;
  for (const bool withFolder : {false, true}) {
    for (const bool keep : {false, true}) {
      SCOPED_TRACE(std::string(withFolder ? "its folder deleted" : "deleted") + (keep ? ", kept" : ", let go"));
      UseUser("gone-edited" + std::to_string(index++));
      const int a = Seed("a");
      Seed("other");
      std::string folder;
      if (withFolder) {
        folder = ServiceFolder("trips");
        ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
        LocalMove(a, folder);
      }
      ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
      const auto fid = [](const MyBoxService::Favourite& f) {
        const auto it = f.fields.find("fid");
        return it == f.fields.end() || it->second.empty() ? std::string("000000000000000000") : it->second;
      };
      ASSERT_EQ(fid(*mybox_->FindFavourite(user_, a)), withFolder ? folder : "000000000000000000");
      LocalRetitle(a, "here");
      if (withFolder) {
        ASSERT_EQ(client_->DelMyFolder(folder), 1);
      } else {
        ASSERT_EQ(client_->DelMyBoxData(std::to_string(a)), 1);
      }
      ASSERT_TRUE(client_->WaitForWorker(60000));
      ASSERT_FALSE(mybox_->FindFavourite(user_, a));

      owner_.askedKeep.clear();
      owner_.keepDeleted = keep;
      EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
      EXPECT_EQ(owner_.askedKeep, std::vector<std::string>{"here"});
      const std::vector<std::string> want = keep ? std::vector<std::string>{"here", "other"}
                                                 : std::vector<std::string>{"other"};
      EXPECT_EQ(ServiceTitles(), want);
      EXPECT_EQ(LocalTitles(), want);
      if (keep) {
        ASSERT_EQ(OnService("here").size(), 1u);
        EXPECT_EQ(fid(OnService("here")[0]), "000000000000000000");
        EXPECT_EQ(store_.MovedToTop(), withFolder ? std::vector<std::string>{"here"} : std::vector<std::string>{});
      }
      // Asked once: the next runs neither ask nor change anything.
      owner_.askedKeep.clear();
      Converge();
      EXPECT_TRUE(owner_.askedKeep.empty());
      EXPECT_EQ(ServiceTitles(), want);
      EXPECT_EQ(LocalTitles(), want);
    }
  }
  owner_.keepDeleted = false;
}

TEST_F(SyncTest, DeletionsTravelInBatchesOfAHundred) {
  owner_.maxMyBox = 1000;
  std::vector<std::int32_t> numbers;
  for (int i = 0; i < 250; ++i) numbers.push_back(Seed("f" + std::to_string(i)));
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  store_.DeleteObjectsByDtno(static_cast<int>(numbers.size()), numbers.data());
  service_.ClearRequests();
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  std::vector<std::size_t> sizes;
  for (const auto& r : service_.Requests()) {
    if (r.path != "/cgi-bin/DeleteIcon.cgi") continue;
    std::size_t commas = 0;
    for (std::size_t at = r.body.find("%2C"); at != std::string::npos; at = r.body.find("%2C", at + 1)) ++commas;
    sizes.push_back(commas + 1);
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  EXPECT_EQ(mybox_->FavouriteCount(user_), 0u);
  EXPECT_TRUE(LocalTitles().empty());
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(plat::fs::Join(owner_.cacheFolder, "VORN_LocalContents_taro.dat"), text));
  EXPECT_NE(text.find("[OBJ]\r\nN\v0\r\n"), std::string::npos);
}

TEST_F(SyncTest, AFailureInAnyPhaseLosesNothing) {
  for (const char* cgi : {"synchrochk", "BoxAllGenre", "SrchMF", "DeleteIcon", "AddIcon", "UpdateIcon",
                          "GetDetailInfo", "SrchMB"}) {
    SCOPED_TRACE(cgi);
    UseUser(std::string("user_") + cgi);  // an empty account and store
    const int edited = Seed("edited"), removed = Seed("removed");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    mybox_->DropLastGenre(user_);  // the genres are fetched again
    Seed("new there");
    store_.AddObject(StoreFixture::Place("mine"));
    LocalRetitle(edited, "edited here");
    LocalDelete(removed);

    service_.SetFault("/cgi-bin/" + std::string(cgi) + ".cgi", Fault{500});
    EXPECT_EQ(store_.SyncMyBox(0, 1), 3);
    service_.ClearFault("/cgi-bin/" + std::string(cgi) + ".cgi");
    if (std::string(cgi) == "SrchMB") {
      // (The new favourites' details come before the uploads while local
      // adds wait.) The uploads were taken: the file already knows it, so a crash now
      // would not send "mine" a second time.
      CLocalContents afterCrash;
      afterCrash.SetOwner(&owner_);
      ASSERT_EQ(afterCrash.ReadFile(user_, owner_.cacheFolder), 0);
      for (const tagSLOCALOBJDATA& o : afterCrash.Objects()) EXPECT_EQ(o.added + o.updated, 0) << o.detail.title;
    }
    // The program goes on: a save, a restart that reads the file, a sync.
    store_.SaveFile(0);
    ASSERT_EQ(store_.ReadFile(user_, owner_.cacheFolder), 0);
    Converge();
    const std::vector<std::string> want = {"edited here", "mine", "new there"};
    EXPECT_EQ(ServiceTitles(), want);
    EXPECT_EQ(LocalTitles(), want);
  }
}

// An update-date answer cut inside the favourites list (three announced,
// one present) is a failed run: the favourites it left out are neither
// taken as deleted here nor deleted on the service.
TEST_F(SyncTest, AnUpdateListCutShortDeletesNothing) {
  const int first = Seed("one");
  Seed("two");
  Seed("three");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  const std::vector<std::string> all = {"one", "three", "two"};
  ASSERT_EQ(LocalTitles(), all);
  store_.AddObject(StoreFixture::Place("mine"));  // a change, so that the run goes on

  const std::string cut = std::string("synchrochk\x07" "03000000\x07" "0\x07" "0\x1b") + "3," +
                          std::to_string(first) + "," + mybox_->FindFavourite(user_, first)->lstupdt;
  service_.Route("POST", "/cgi-bin/synchrochk.cgi",
                 [cut](const testservice::RecordedRequest&) { return testservice::Reply(200, cut); });
  EXPECT_EQ(store_.SyncMyBox(0, 1), 3);
  EXPECT_EQ(LocalTitles(), (std::vector<std::string>{"mine", "one", "three", "two"}));
  EXPECT_EQ(ServiceTitles(), all);
  EXPECT_EQ(RequestsTo("DeleteIcon"), 0u);
}

TEST_F(SyncTest, TimesComeFromTheServiceAndClosingWithoutChangesAsksNothing) {
  const int a = Seed("a");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  const auto service = mybox_->FindFavourite(user_, a);
  EXPECT_STREQ(store_.Objects()[0].detail.lstupdt, service->lstupdt.c_str());
  EXPECT_STREQ(store_.Objects()[0].detail.regdt, service->lstupdt.c_str());

  owner_.closing = true;
  service_.ClearRequests();
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  EXPECT_EQ(service_.RequestCount(), 0u);
  // With a pending change the close still sends it.
  LocalRetitle(a, "changed");
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  EXPECT_EQ(mybox_->FindFavourite(user_, a)->fields.at("title"), "changed");
}

// A deletion that a run of this session settled stays in the table until
// the file is read again; the sync at close still sends every change made
// after it, wherever that lies in the table.
TEST_F(SyncTest, ASettledDeletionHidesNoLaterChangeFromTheClose) {
  enum Settled { kDeletedHere, kGoneFromTheService, kAddedAndDeletedHere };
  const struct {
    const char* name;
    Settled settled;
  } cases[] = {
      {"deleted here and sent", kDeletedHere},
      {"gone from the service", kGoneFromTheService},
      {"added and deleted here", kAddedAndDeletedHere},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseUser("settled" + std::to_string(index++));
    owner_.closing = false;
    const int a = Seed("a");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    if (c.settled == kDeletedHere) {
      LocalDelete(a);
    } else if (c.settled == kGoneFromTheService) {
      ASSERT_EQ(client_->DelMyBoxData(std::to_string(a)), 1);
      ASSERT_TRUE(client_->WaitForWorker(60000));
    } else {
      ASSERT_EQ(store_.AddObject(StoreFixture::Place("dropped")), 1);
      LocalDelete(store_.Objects().back().detail.dtno);
    }
    // The settled favourite lies ahead of those the service adds now.
    const int b = Seed("b"), d = Seed("d");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    ASSERT_NE(Local(b), nullptr);
    // Then, in the same session: an edit, a deletion and an add.
    LocalRetitle(b, "b changed");
    LocalDelete(d);
    ASSERT_EQ(store_.AddObject(StoreFixture::Place("mine")), 1);

    owner_.closing = true;
    EXPECT_EQ(store_.SyncMyBox(1, 1), 100);
    EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
    EXPECT_EQ(mybox_->FindFavourite(user_, b)->fields.at("title"), "b changed");
    EXPECT_FALSE(mybox_->FindFavourite(user_, d));
    EXPECT_EQ(OnService("mine").size(), 1u);
    EXPECT_TRUE(OnService("dropped").empty());
  }
  owner_.closing = false;
}


// This computer's own update never leaves a stale stamp behind: after a
// run that failed once its update was taken, or with "a" beyond the 500
// favourites whose times a run copies, the next edit of "a" goes at once,
// without a question about a change made elsewhere, and holds up nothing.
TEST_F(SyncTest, AnOwnEarlierUpdateLeavesNoStaleStampAndTheLatestEditGoesAtOnce) {
  for (const bool many : {false, true}) {
    SCOPED_TRACE(many ? "more than 500 favourites" : "two edits between syncs");
    UseUser(many ? "many" : "two");
    owner_.maxMyBox = 1000;
    const int a = Seed("a");
    for (int i = 0; many && i < 500; ++i) Seed("f" + std::to_string(i));
    const int b = Seed("b");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    LocalRetitle(a, "a1");
    if (many) {
      EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
    } else {
      service_.SetFault("/cgi-bin/SrchMB.cgi", Fault{500});
      EXPECT_EQ(store_.SyncMyBox(0, 1), 3);
      service_.ClearFault("/cgi-bin/SrchMB.cgi");
    }
    ASSERT_EQ(mybox_->FindFavourite(user_, a)->fields.at("title"), "a1");

    LocalRetitle(a, "a2");
    LocalRetitle(b, "b1");
    Seed("new there");
    owner_.askedOverwrite.clear();
    EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
    EXPECT_TRUE(owner_.askedOverwrite.empty());
    EXPECT_EQ(mybox_->FindFavourite(user_, b)->fields.at("title"), "b1");
    EXPECT_NE(Titled(store_, "new there"), nullptr);
    EXPECT_EQ(mybox_->FindFavourite(user_, a)->fields.at("title"), "a2");
    ASSERT_NE(Local(a), nullptr);
    EXPECT_STREQ(Local(a)->detail.title, "a2");
    EXPECT_EQ(Local(a)->updated, 0);
    // (Beyond the first 500 no times come back, and the service's clock
    // here runs behind the local one: the check would go on finding "a"
    // changed.)
    if (!many) Converge();
  }
}

// A run cut before it took the service's new genres leaves the genre date
// it had: the next runs see the new genres and take them.
TEST_F(SyncTest, ARunCutBeforeTheGenresWereTakenKeepsTheirOldDate) {
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stopped at the folders" : "the folder request failed");
    UseUser(stop ? "genres1" : "genres0");
    Seed("one");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    const std::string before(store_.GenreDate());
    mybox_->DropLastGenre(user_);
    if (stop) {
      owner_.progress = [&](std::string_view text) {
        if (text == "フォルダの情報を取得中です。"_sjv) owner_.stop = true;
      };
    } else {
      service_.SetFault("/cgi-bin/SrchMF.cgi", Fault{500});
    }
    EXPECT_EQ(store_.SyncMyBox(0, 1), 3);
    service_.ClearFault("/cgi-bin/SrchMF.cgi");
    owner_.progress = nullptr;
    owner_.stop = false;
    EXPECT_EQ(store_.GenreDate(), before);
    EXPECT_EQ(store_.Genres().size(), 5u);

    Converge();
    EXPECT_EQ(store_.Genres().size(), 4u);
  }
}

// What the GUI thread asks of the store while the worker syncs waits for
// the end of the sync: the worker's table does not move under it (an add
// would grow it), and an icon changed while the favourite's own update is
// under way reaches the service with the next run.
TEST_F(SyncTest, ChangesAskedForWhileAWorkerSyncsWaitForItsEnd) {
  const int a = Seed("a"), b = Seed("b");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  LocalRetitle(a, "a1");
  testservice::HeldAnswer held;
  service_.SetFault("/cgi-bin/UpdateIcon.cgi", held.Hold());
  store_.BeginWorkerSync();
  int result = -99;
  std::thread worker([&] { result = store_.SyncMyBox(0, 1); });
  const bool inUpdate = plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, 60000);
  if (inUpdate) {
    tagSMYBOXUPD icon{};
    icon.dtno = a;
    Set(icon.mkid, "0202");
    EXPECT_EQ(store_.ChangeObjectIcon(icon), 1);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(store_.AddObject(StoreFixture::Place("new" + std::to_string(i))), 1);
    LocalDelete(b);
  }
  held.Release();
  worker.join();
  service_.ClearFault("/cgi-bin/UpdateIcon.cgi");
  ASSERT_TRUE(inUpdate);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(mybox_->FindFavourite(user_, a)->fields.at("title"), "a1");
  EXPECT_EQ(Titled(store_, "new0"), nullptr);  // not yet

  EXPECT_TRUE(store_.EndWorkerSync());
  ASSERT_NE(Titled(store_, "new39"), nullptr);
  ASSERT_NE(Local(a), nullptr);
  EXPECT_STREQ(Local(a)->detail.mkid, "0202");
  EXPECT_EQ(Local(a)->updated, 1);
  EXPECT_EQ(Local(b)->deleted, 1);
  CLocalContents fromFile;
  fromFile.SetOwner(&owner_);
  ASSERT_EQ(fromFile.ReadFile(user_, owner_.cacheFolder), 0);
  EXPECT_NE(Titled(fromFile, "new39"), nullptr);

  Converge();
  EXPECT_EQ(mybox_->FindFavourite(user_, a)->fields.at("mkid"), "0202");
  EXPECT_FALSE(mybox_->FindFavourite(user_, b));
  EXPECT_EQ(OnService("new39").size(), 1u);
}

// While the worker syncs, the GUI thread's searches, lookups and counts
// (an answer posted before the sync and taken while it runs) read the
// tables as they were when the sync began, never the worker's, which it
// grows meanwhile; the results are copies that outlive the sync.
TEST_F(SyncTest, TheGuiThreadReadsTheTablesAsTheSyncBeganWithThem) {
  const int a = Seed("a");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  store_.SearchObject(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);  // before the sync
  for (int i = 0; i < 20; ++i) Seed("there" + std::to_string(i));
  testservice::HeldAnswer held;
  service_.SetFault("/cgi-bin/SrchMB.cgi", held.Hold());  // the times: the downloads are in
  store_.BeginWorkerSync();
  std::thread worker([&] { store_.SyncMyBox(0, 1); });
  const bool inTimes = plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, 60000);
  tagSMYBOXDATA first{};
  int found = -1, counted = -1;
  std::size_t objects = 0;
  if (inTimes) {
    store_.GetListResult(0, &first);
    store_.SearchObject(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    found = store_.ResultCount();
    counted = store_.CountFolderObjects("");
    objects = store_.Objects().size();
  }
  held.Release();
  worker.join();
  service_.ClearFault("/cgi-bin/SrchMB.cgi");
  ASSERT_TRUE(inTimes);
  EXPECT_EQ(first.dtno, a);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(counted, 1);
  EXPECT_EQ(objects, 1u);
  store_.EndWorkerSync();
  EXPECT_EQ(store_.Objects().size(), 21u);
  EXPECT_EQ(store_.CountFolderObjects(""), 21);
}

TEST_F(SyncTest, AFolderMoveWaitingToBeSentKeepsItsFolder) {
  const int f = Seed("f");
  const std::string trips = ServiceFolder("trips");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  // A file from before the stamps were kept: whether the service changed
  // "f" since cannot be told, so the run asks before it sends the move
  // with the service's stamp.
  std::string text;
  const std::string file = plat::fs::Join(owner_.cacheFolder, "VORN_LocalContents_taro.dat");
  ASSERT_TRUE(plat::fs::ReadFile(file, text));
  // The stamp is the 23rd field of the favourite's line.
  std::size_t at = text.find("O\v");
  for (int field = 0; field < 23 && at != std::string::npos; ++field) at = text.find('\v', at + 1);
  ASSERT_NE(at, std::string::npos);
  const std::size_t end = text.find('\v', at + 1);
  ASSERT_EQ(text.substr(at + 1, end - at - 1), mybox_->FindFavourite(user_, f)->lstupdt);
  text.erase(at + 1, end - at - 1);
  ASSERT_TRUE(plat::fs::WriteFileAtomic(file, text));
  ASSERT_EQ(store_.ReadFile(user_, owner_.cacheFolder), 0);

  LocalMove(f, trips);
  owner_.overwrite = true;
  EXPECT_EQ(store_.SyncMyBox(0, 1), 0);
  EXPECT_EQ(owner_.askedOverwrite, std::vector<std::string>{"f"});
  EXPECT_STREQ(Local(f)->detail.fid, trips.c_str());  // the times step left the move alone
  EXPECT_EQ(mybox_->FindFavourite(user_, f)->fields.at("fid"), trips);
  Converge();
  EXPECT_STREQ(Local(f)->detail.fid, trips.c_str());
  owner_.overwrite = false;
}

TEST_F(SyncTest, AnAddTheServiceTookBeforeAStopIsKept) {
  Seed("one");
  ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
  store_.AddObject(StoreFixture::Place("mine"));
  service_.SetFault("/cgi-bin/AddIcon.cgi", Fault{.afterHandler = [this] { owner_.stop = true; }});
  EXPECT_EQ(store_.SyncMyBox(0, 1), 3);  // the stop ends the run after the add
  service_.ClearFault("/cgi-bin/AddIcon.cgi");
  owner_.stop = false;
  for (const bool reread : {false, true}) {
    if (reread) {
      ASSERT_EQ(store_.ReadFile(user_, owner_.cacheFolder), 0);
    }
    const tagSLOCALOBJDATA* mine = Titled(store_, "mine");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->added, 0);
    EXPECT_EQ(mine->detail.dtno, OnService("mine").at(0).dtno);
  }
  Converge();
  EXPECT_EQ(OnService("mine").size(), 1u);
}

// Runs stopped at a step, or cut at one request that the service refused,
// or carried out while the answer failed, was cut or met a stop: after the
// run every local edit is on the service or still waits here (in the store
// and in its file), nothing is on the service twice. The user then edits,
// deletes and moves favourites (among them those whose add was cut); the
// next runs bring both sides to the same favourites, with every edit made
// after the cut, and to the service's genres.
TEST_F(SyncTest, ARunStoppedOrCutAnywhereLosesAndDoublesNothing) {
  enum Kind { kRefused, kTakenThen500, kTakenThenCut, kTakenThenStop, kStopAtStep };
  struct Case {
    Kind kind;
    std::string at;  // the CGI, or the step's progress text
    int nth;
  };
  std::vector<Case> cases;
  for (Kind kind : {kRefused, kTakenThen500, kTakenThenCut, kTakenThenStop}) {
    for (const auto& [cgi, nth] : std::vector<std::pair<std::string, int>>{
             {"synchrochk", 0}, {"BoxAllGenre", 0}, {"SrchMF", 0}, {"DeleteIcon", 0}, {"AddIcon", 0}, {"AddIcon", 1},
             {"UpdateIcon", 0}, {"UpdateIcon", 1}, {"GetDetailInfo", 0}, {"SrchMB", 0}})
      cases.push_back({kind, cgi, nth});
  }
  for (const char* step : {"サーバーの情報を取得しています。"_sj, "ジャンルの情報を取得中です。"_sj,
                           "フォルダの情報を取得中です。"_sj, "サーバデータを更新中です。"_sj, "更新日時の同期中です。"_sj})
    cases.push_back({kStopAtStep, step, 0});

  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + (c.kind == kStopAtStep ? std::to_string(run) : c.at) + " #" +
                 std::to_string(c.nth));
    UseUser("run" + std::to_string(run++));
    const int edited = Seed("edited"), removed = Seed("removed"), moved = Seed("moved");
    const int kept = Seed("kept");
    const std::string trips = ServiceFolder("trips");
    ASSERT_EQ(store_.SyncMyBox(0, 1), 0);
    mybox_->DropLastGenre(user_);  // the genres are fetched again
    Seed("new there");
    tagSMYBOXADD twoLines = StoreFixture::Place("mine1");
    Set(twoLines.cmt, "line one\r\nline two");
    store_.AddObject(twoLines);
    store_.AddObject(StoreFixture::Place("mine2"));
    LocalRetitle(edited, "edited here");
    LocalDelete(removed);
    LocalMove(moved, trips);

    const std::string path = "/cgi-bin/" + c.at + ".cgi";
    if (c.kind == kStopAtStep) {
      owner_.progress = [&](std::string_view text) {
        if (text == c.at) owner_.stop = true;
      };
    } else {
      Fault fault;
      fault.nth = c.nth;
      if (c.kind == kRefused || c.kind == kTakenThen500) fault.status = 500;
      fault.carryOut = c.kind == kTakenThen500;
      if (c.kind == kTakenThenCut) fault.cutAfter = 0;
      if (c.kind == kTakenThenStop) fault.afterHandler = [this] { owner_.stop = true; };
      service_.SetFault(path, fault);
    }
    // (A stop that comes once the last request was taken finds the run done.)
    EXPECT_EQ(store_.SyncMyBox(0, 1), c.kind == kTakenThenStop && c.at == "SrchMB" ? 0 : 3);
    service_.ClearFault(path);
    owner_.progress = nullptr;
    owner_.stop = false;

    // Each edit is on the service or waits here; the file says the same.
    CLocalContents fromFile;
    fromFile.SetOwner(&owner_);
    ASSERT_EQ(fromFile.ReadFile(user_, owner_.cacheFolder), 0);
    for (const CLocalContents* local : {&store_, &fromFile}) {
      SCOPED_TRACE(local == &store_ ? "store" : "file");
      for (const char* title : {"mine1", "mine2"}) {
        const tagSLOCALOBJDATA* mine = Titled(*local, title);
        ASSERT_NE(mine, nullptr) << title;
        EXPECT_EQ(mine->deleted, 0);
        EXPECT_LE(OnService(title).size(), 1u) << title;
        EXPECT_TRUE(mine->added != 0 || OnService(title).size() == 1) << title;
      }
      const tagSLOCALOBJDATA* e = Titled(*local, "edited here");
      ASSERT_NE(e, nullptr);
      EXPECT_TRUE(e->updated != 0 || mybox_->FindFavourite(user_, edited)->fields.at("title") == "edited here");
      const tagSLOCALOBJDATA* r = Titled(*local, "removed");
      EXPECT_TRUE(r == nullptr || r->deleted != 0);
      EXPECT_TRUE((r != nullptr && r->sent == 0) || !mybox_->FindFavourite(user_, removed));
      const tagSLOCALOBJDATA* m = Titled(*local, "moved");
      ASSERT_NE(m, nullptr);
      EXPECT_STREQ(m->detail.fid, trips.c_str());
      EXPECT_TRUE(m->updated != 0 || mybox_->FindFavourite(user_, moved)->fields.at("fid") == trips);
    }

    // Before the next run: an edit of "mine1" (its title and a field that
    // tells no favourite from another), "mine2" deleted, "kept" moved. A
    // copy whose stamp the cut run never brought cannot tell a change made
    // elsewhere: asked, the user keeps this edit.
    owner_.overwrite = true;
    const tagSLOCALOBJDATA* mine1 = Titled(store_, "mine1");
    ASSERT_NE(mine1, nullptr);
    tagSMYBOXUPD upd{};
    upd.dtno = mine1->detail.dtno;
    upd.lon = upd.lat = -1;
    Set(upd.title, "mine1 edited");
    Set(upd.cmt, mine1->detail.cmt);
    Set(upd.tel, "03-1234");
    ASSERT_EQ(store_.UpdateObject(upd), 1);
    LocalDelete(Titled(store_, "mine2")->detail.dtno);
    LocalMove(kept, trips);

    Converge();
    const std::vector<std::string> want = {"edited here", "kept", "mine1 edited", "moved", "new there"};
    EXPECT_EQ(ServiceTitles(), want);
    EXPECT_EQ(LocalTitles(), want);
    EXPECT_EQ(mybox_->FindFavourite(user_, moved)->fields.at("fid"), trips);
    EXPECT_EQ(mybox_->FindFavourite(user_, kept)->fields.at("fid"), trips);
    EXPECT_STREQ(Local(kept)->detail.fid, trips.c_str());
    ASSERT_EQ(OnService("mine1 edited").size(), 1u);
    EXPECT_EQ(OnService("mine1 edited").at(0).fields.at("cmt"), "line one\r\nline two");
    EXPECT_EQ(OnService("mine1 edited").at(0).fields.at("tel"), "03-1234");
    // The service's genres, its last one dropped before the cut run.
    std::vector<std::string> genres;
    for (const LocalGenre& g : store_.Genres()) genres.emplace_back(FieldText(g.genre.gnrcd));
    EXPECT_EQ(genres, (std::vector<std::string>{"A0100", "A0300", "A0400", "A0900"}));
    owner_.overwrite = false;
  }
}

}  // namespace
}  // namespace favtest
