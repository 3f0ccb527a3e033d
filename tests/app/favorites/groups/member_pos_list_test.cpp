// The member position list: its records and group id, and the position
// request it sends through the group facade to the local test service.
#include "app/favorites/groups/member_pos_list.h"

#include <cstring>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/service/group_box_manager.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/group_service.h"

namespace servicetest {
namespace {

// Checks CMemberPosList in two steps: on its own, where records are added, read back by index and
// dropped with a change of group id, and then against the local test service. For the second step
// the fixture loads the service table, sets up the group service and gives a CGroupBoxManager the
// access data for its requests. RequestPositions sends through that manager, and the test compares
// the request the service recorded.
tagSGROUPOBJECT Position(const char* user, int lat, int lon) {
  tagSGROUPOBJECT r{};
  std::strcpy(r.uqid, user);
  std::strcpy(r.gnrcd, "A1000");
  r.lat = lat;
  r.lon = lon;
  return r;
}

TEST(MemberPosList, RecordsAndGroupId) {
  CMemberPosList list;
  ASSERT_TRUE(list.Add(Position("taro", 128000000, 503000000)));
  ASSERT_TRUE(list.Add(Position("hanako", -1, -1)));
  tagSGROUPOBJECT out = Position("untouched", 0, 0);
  // With two records, index 2 is one past the end; a refused call leaves out as it was, which the
  // id "untouched" shows.
  EXPECT_FALSE(list.GetAt(2, &out));
  EXPECT_FALSE(list.GetAt(-1, &out));
  EXPECT_FALSE(list.GetAt(0, nullptr));
  EXPECT_STREQ(out.uqid, "untouched");
  ASSERT_TRUE(list.GetAt(1, &out));
  EXPECT_STREQ(out.uqid, "hanako");
  EXPECT_EQ(out.lat, -1);

  EXPECT_TRUE(list.SetGroupId("1234567890123456789"));  // 19 digits: kept to 18
  EXPECT_STREQ(list.GetGroupId(), "123456789012345678");
  EXPECT_EQ(list.GetCount(), 0);  // a new group drops the old positions
  // A record goes in first, so the zero count below comes from the null id clearing the list.
  list.Add(Position("taro", 1, 1));
  EXPECT_FALSE(list.SetGroupId(nullptr));
  EXPECT_STREQ(list.GetGroupId(), "");
  EXPECT_EQ(list.GetCount(), 0);
}

class MemberPositionRequest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    groups_ = std::make_unique<testservice::GroupService>(service_);
    manager_ = std::make_unique<CGroupBoxManager>(*table_, *settings_);
    ASSERT_EQ(manager_->SetAccessInfo(window_.Handle(), settings_->GetMyBoxCID(), settings_->GetMyBoxSID(), "A1"), 1);
  }
  void TearDown() override {
    // The manager was built from the table, so the table is released after it.
    manager_.reset();
    groups_.reset();
    table_.reset();
    ServiceClientTest::TearDown();
  }

  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<testservice::GroupService> groups_;
  std::unique_ptr<CGroupBoxManager> manager_;
};

TEST_F(MemberPositionRequest, AsksForTheGroupsOwnPositionObjects) {
  CMemberPosList list;
  const std::size_t sent = service_.RequestCount();
  EXPECT_EQ(list.RequestPositions(*manager_, nullptr), 0);
  EXPECT_EQ(service_.RequestCount(), sent);

  groups_->SetAnswer("SrchObject", std::nullopt);
  ASSERT_EQ(list.RequestPositions(*manager_, "000000000000000042"), 1);
  // The wait makes sure the request has reached the service before the last recorded one is read.
  ASSERT_TRUE(WaitFor(VornNetForPC_SearchObject, 1));
  const testservice::RecordedRequest request = service_.Requests().back();
  EXPECT_EQ(request.path, testservice::GroupService::PathOf("SrchObject"));
  EXPECT_EQ(request.body, "cid=00010&sid=00010&aid=A1&gid=000000000000000042&ownflg=1&gnrcd=A1000&sort=1");
}

}  // namespace
}  // namespace servicetest
