/*
 * Checks the program's registered window messages: the table of names and numbers has to agree
 * with the variables that hold the same numbers. An expected list pairs each name with the address
 * of its variable, and the first test walks it beside the table from RegisteredMessages() to
 * compare names, order and numbers. The other tests check that the numbers lie in the registered
 * range and rise down the table, and that registering a name again gives the number already held.
 * One lookup runs as a static initialiser, before main, and the last test compares its result with
 * the variable.
 */
#include "app/common/registered_messages.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

#include "platform/messages/registered_message.h"

namespace {

// Read by a static initialiser of this unit, which may run before the
// table's own unit has been initialised.
const unsigned kChangeSkinAtStaticInit = [] {
  // The lookup goes through the function because the variable VornNetForPC_ChangeSkin could still
  // be zero at this point. The call itself has to make sure that the table is filled before it
  // returns.
  for (const RegisteredMessageEntry& e : RegisteredMessages())
    if (std::string_view(e.name) == "VornNetForPC_ChangeSkin") return e.number;
  // Zero stands for a name that was not found. The numbers tested below start at 0xC000, so zero
  // cannot be mistaken for one of them.
  return 0u;
}();

// Ties a name to the variable that should carry its number. The variable is held by address,
// because its value may not be set yet while static initialisers run; the tests read through the
// pointer later, when main is running.
struct Expected {
  std::string_view name;
  const unsigned* variable;
};

// The names in registration order, short group (five) first.
const Expected kExpected[] = {
    {"IconTree_EndDrag", &IconTree_EndDrag},
    {"VornNetForPC_CreateMapList", &VornNetForPC_CreateMapList},
    {"VornNetForPC_MapDownloading", &VornNetForPC_MapDownloading},
    {"VornNetForPC_MapDownloadDone", &VornNetForPC_MapDownloadDone},
    {"MenuDialog_MenuButton", &MenuDialog_MenuButton},
    {"VornNetForPC_SelectMenu", &VornNetForPC_SelectMenu},
    {"VornNetForPC_ChildMenu", &VornNetForPC_ChildMenu},
    {"VornNetForPC_SliderValue", &VornNetForPC_SliderValue},
    {"VornNetForPC_GetZipInfo", &VornNetForPC_GetZipInfo},
    {"VornNetForPC_GetFreeWordPilotGenre", &VornNetForPC_GetFreeWordPilotGenre},
    {"VornNetForPC_GetUnderAddress", &VornNetForPC_GetUnderAddress},
    {"VornNetForPC_GetFreeWordAddress", &VornNetForPC_GetFreeWordAddress},
    {"VornNetForPC_StopWaitForDlg", &VornNetForPC_StopWaitForDlg},
    {"VornNetForPC_GetFreePilot", &VornNetForPC_GetFreePilot},
    {"VornNetForPC_GetNearPilot", &VornNetForPC_GetNearPilot},
    {"VornNetForPC_GetFreeStation", &VornNetForPC_GetFreeStation},
    {"VornNetForPC_GetNearStation", &VornNetForPC_GetNearStation},
    {"VornNetForPC_GetFreeWordOneAddress", &VornNetForPC_GetFreeWordOneAddress},
    {"VornNetForPC_GetFreeAddressString", &VornNetForPC_GetFreeAddressString},
    {"VornNetForPC_GetFreeWordDodeZezeGenre", &VornNetForPC_GetFreeWordDodeZezeGenre},
    {"VornNetForPC_GetDodeZeze", &VornNetForPC_GetDodeZeze},
    {"VornNetForPC_GetTPNearPilot", &VornNetForPC_GetTPNearPilot},
    {"VornNetForPC_GetTPTel", &VornNetForPC_GetTPTel},
    {"VornNetForPC_GetFreeAddressStringforGUI", &VornNetForPC_GetFreeAddressStringforGUI},
    {"VornNetForPC_SearchError", &VornNetForPC_SearchError},
    {"VornNetForPC_LineConnect", &VornNetForPC_LineConnect},
    {"VornNetForPC_SelChangeCheckBtn", &VornNetForPC_SelChangeCheckBtn},
    {"VornNetForPC_GetServerStatus", &VornNetForPC_GetServerStatus},
    {"VornNetForPC_GetRouteInfo", &VornNetForPC_GetRouteInfo},
    {"VornNetForPC_GetPRouteInfo", &VornNetForPC_GetPRouteInfo},
    {"VornNetForPC_GetVICSInfo", &VornNetForPC_GetVICSInfo},
    {"VornNetForPC_AddMyBox", &VornNetForPC_AddMyBox},
    {"VornNetForPC_DeleteMyBox", &VornNetForPC_DeleteMyBox},
    {"VornNetForPC_UpdateMyBox", &VornNetForPC_UpdateMyBox},
    {"VornNetForPC_SearchMyBox", &VornNetForPC_SearchMyBox},
    {"VornNetForPC_SearchMyFolder", &VornNetForPC_SearchMyFolder},
    {"VornNetForPC_AddMyFolder", &VornNetForPC_AddMyFolder},
    {"VornNetForPC_UpdateMyFolder", &VornNetForPC_UpdateMyFolder},
    {"VornNetForPC_DeleteMyFolder", &VornNetForPC_DeleteMyFolder},
    {"VornNetForPC_SearchImage", &VornNetForPC_SearchImage},
    {"VornNetForPC_UploadImage", &VornNetForPC_UploadImage},
    {"VornNetForPC_DownloadImage", &VornNetForPC_DownloadImage},
    {"VornNetForPC_DeleteImage", &VornNetForPC_DeleteImage},
    {"VornNetForPC_CheckMyBox", &VornNetForPC_CheckMyBox},
    {"VornNetForPC_CheckMyFolder", &VornNetForPC_CheckMyFolder},
    {"VornNetForPC_CheckImage", &VornNetForPC_CheckImage},
    {"VornNetForPC_SearchMyBoxGenre", &VornNetForPC_SearchMyBoxGenre},
    {"VornNetForPC_UpdateImageInfo", &VornNetForPC_UpdateImageInfo},
    {"VornNetForPC_FlexibleDefSearch", &VornNetForPC_FlexibleDefSearch},
    {"VornNetForPC_UpdateDateInfo", &VornNetForPC_UpdateDateInfo},
    {"VornNetForPC_ExecuteBrowser", &VornNetForPC_ExecuteBrowser},
    {"VornNetForPC_BootupBrowser", &VornNetForPC_BootupBrowser},
    {"VornNetForPC_BootupDialog", &VornNetForPC_BootupDialog},
    {"VornNetForPC_BootupBrowserAddonURL", &VornNetForPC_BootupBrowserAddonURL},
    {"VornNetForPC_Login", &VornNetForPC_Login},
    {"VornNetForPC_LoginCheck", &VornNetForPC_LoginCheck},
    {"VornNetForPC_Logout", &VornNetForPC_Logout},
    {"VornNetForPC_PasswordChange", &VornNetForPC_PasswordChange},
    {"VornNetForPC_ExecuteBrowserPointList", &VornNetForPC_ExecuteBrowserPointList},
    {"VornNetForPC_GetSpaInfo", &VornNetForPC_GetSpaInfo},
    {"VornNetForPC_WeatherInfo", &VornNetForPC_WeatherInfo},
    {"VornNetForPC_AreaAddress", &VornNetForPC_AreaAddress},
    {"VornNetForPC_CheckEnv", &VornNetForPC_CheckEnv},
    {"VornNetForPC_GetEnv", &VornNetForPC_GetEnv},
    {"VornNetForPC_SearchGroupBox", &VornNetForPC_SearchGroupBox},
    {"VornNetForPC_AddGroupBox", &VornNetForPC_AddGroupBox},
    {"VornNetForPC_UpdateGroupBox", &VornNetForPC_UpdateGroupBox},
    {"VornNetForPC_DeleteGroupBox", &VornNetForPC_DeleteGroupBox},
    {"VornNetForPC_CheckGroupBox", &VornNetForPC_CheckGroupBox},
    {"VornNetForPC_SearchUser", &VornNetForPC_SearchUser},
    {"VornNetForPC_CheckUser", &VornNetForPC_CheckUser},
    {"VornNetForPC_AddUser", &VornNetForPC_AddUser},
    {"VornNetForPC_DeleteUser", &VornNetForPC_DeleteUser},
    {"VornNetForPC_SearchObject", &VornNetForPC_SearchObject},
    {"VornNetForPC_SearchObjectGenre", &VornNetForPC_SearchObjectGenre},
    {"VornNetForPC_SearchGroupBoxImage", &VornNetForPC_SearchGroupBoxImage},
    {"VornNetForPC_DownloadGroupBoxImage", &VornNetForPC_DownloadGroupBoxImage},
    {"VornNetForPC_CheckObject", &VornNetForPC_CheckObject},
    {"VornNetForPC_AddObject", &VornNetForPC_AddObject},
    {"VornNetForPC_CancelAddObject", &VornNetForPC_CancelAddObject},
    {"VornNetForPC_CopyObject", &VornNetForPC_CopyObject},
    {"VornNetForPC_GroupBoxInfo", &VornNetForPC_GroupBoxInfo},
    {"VornNetForPC_SelfLocation", &VornNetForPC_SelfLocation},
    {"VornNetForPC_SearchUniqueID", &VornNetForPC_SearchUniqueID},
    {"VornNetForPC_SearchMaxValue", &VornNetForPC_SearchMaxValue},
    {"VornNetForPC_DLPReferencePos", &VornNetForPC_DLPReferencePos},
    {"VornNetForPC_DLPGetPos", &VornNetForPC_DLPGetPos},
    {"VornNetForPC_SyncData", &VornNetForPC_SyncData},
    {"VornNetForPC_CloseWindow", &VornNetForPC_CloseWindow},
    {"VornNetForPC_CommandLineParam", &VornNetForPC_CommandLineParam},
    {"VornNetForPC_ImportFolderToIniFile", &VornNetForPC_ImportFolderToIniFile},
    {"VornNetForPC_ChangeSkin", &VornNetForPC_ChangeSkin},
};

// The comparison is by position, so a name that is moved, added or dropped in the table fails here
// until kExpected is changed in the same place.
TEST(RegisteredMessages, NamesAndOrderAsListed) {
  auto table = RegisteredMessages();
  // Both sizes are asserted, which ends the test on a mismatch: the loop runs to the table's
  // length but also indexes kExpected, and a longer table would read past its end. A new message
  // needs a new row and both counts raised.
  ASSERT_EQ(table.size(), 92u);
  ASSERT_EQ(std::size(kExpected), 92u);
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Positions are reported counting from 1, so a mismatch at index 0 reads as entry 1.
    EXPECT_EQ(std::string_view(table[i].name), kExpected[i].name) << "entry " << i + 1;
    // Catches a variable tied to the wrong row, where the name matches but the variable holds the
    // number of another message.
    EXPECT_EQ(table[i].number, *kExpected[i].variable) << kExpected[i].name;
  }
}

// Takes it that a newly registered name gets a higher number than those before it. Rising numbers
// down the table then show that registration ran in table order.
TEST(RegisteredMessages, NumbersAreDistinctAndFollowRegistrationOrder) {
  auto table = RegisteredMessages();
  std::set<unsigned> seen;
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Windows hands out registered messages from 0xC000 to 0xFFFF, above the WM_USER and WM_APP
    // ranges.
    EXPECT_GE(table[i].number, 0xC000u) << table[i].name;
    EXPECT_LE(table[i].number, 0xFFFFu) << table[i].name;
    // The first entry has no predecessor, and with i at 0 the unsigned i - 1 would wrap round to
    // the largest size_t.
    if (i > 0) {
      EXPECT_GT(table[i].number, table[i - 1].number) << table[i].name;
    }
    seen.insert(table[i].number);
  }
  // A set drops repeats, so 92 entries with one number used twice would leave 91 in it. This names
  // the duplicate problem even when the order check has already failed.
  EXPECT_EQ(seen.size(), table.size());
}

// A registered message is identified by its text: whoever registers the same name gets the same
// number. Code that registers a name for itself can therefore exchange messages with code that
// uses the variables.
TEST(RegisteredMessages, RegisteringAgainYieldsTheSameNumbers) {
  for (const RegisteredMessageEntry& e : RegisteredMessages())
    EXPECT_EQ(plat::RegisterWindowMessage(e.name), e.number) << e.name;
  // The map control registers the three map download names by itself.
  EXPECT_EQ(plat::RegisterWindowMessage("VornNetForPC_CreateMapList"), VornNetForPC_CreateMapList);
  EXPECT_EQ(plat::RegisterWindowMessage("VornNetForPC_MapDownloading"), VornNetForPC_MapDownloading);
  EXPECT_EQ(plat::RegisterWindowMessage("VornNetForPC_MapDownloadDone"), VornNetForPC_MapDownloadDone);
  // The number found during static initialisation must be the one in use now. A table that was
  // filled too late, or filled again with other numbers, would differ here.
  EXPECT_EQ(kChangeSkinAtStaticInit, VornNetForPC_ChangeSkin);
  // Needed beside the comparison above, which would also hold if the early lookup had found
  // nothing and the variable were still zero.
  EXPECT_NE(VornNetForPC_ChangeSkin, 0u);
}

}  // namespace
