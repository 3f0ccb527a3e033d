/*
 * Registers a fixed list of window messages by name and gives each one a global variable holding
 * its number. PN_MESSAGE_TABLE is expanded twice, first into the array of names and then into the
 * variables. RegisteredMessages registers the names on its first call, and each variable looks up
 * its own number there during static initialisation. A new message therefore needs just one new
 * line in the table, plus the adjusted count below.
 */
#include "app/common/registered_messages.h"

#include <array>
#include <cstring>

#include "platform/messages/registered_message.h"

// The table in registration order, as an X-macro so that the names, the
// order and the variables come from one list.
#define PN_MESSAGE_TABLE(X) \
  /* short group */ \
  X(IconTree_EndDrag) \
  X(VornNetForPC_CreateMapList) \
  X(VornNetForPC_MapDownloading) \
  X(VornNetForPC_MapDownloadDone) \
  X(MenuDialog_MenuButton) \
  /* main group */ \
  X(VornNetForPC_SelectMenu) \
  X(VornNetForPC_ChildMenu) \
  X(VornNetForPC_SliderValue) \
  X(VornNetForPC_GetZipInfo) \
  X(VornNetForPC_GetFreeWordPilotGenre) \
  X(VornNetForPC_GetUnderAddress) \
  X(VornNetForPC_GetFreeWordAddress) \
  X(VornNetForPC_StopWaitForDlg) \
  X(VornNetForPC_GetFreePilot) \
  X(VornNetForPC_GetNearPilot) \
  X(VornNetForPC_GetFreeStation) \
  X(VornNetForPC_GetNearStation) \
  X(VornNetForPC_GetFreeWordOneAddress) \
  X(VornNetForPC_GetFreeAddressString) \
  X(VornNetForPC_GetFreeWordDodeZezeGenre) \
  X(VornNetForPC_GetDodeZeze) \
  X(VornNetForPC_GetTPNearPilot) \
  X(VornNetForPC_GetTPTel) \
  X(VornNetForPC_GetFreeAddressStringforGUI) \
  X(VornNetForPC_SearchError) \
  X(VornNetForPC_LineConnect) \
  X(VornNetForPC_SelChangeCheckBtn) \
  X(VornNetForPC_GetServerStatus) \
  X(VornNetForPC_GetRouteInfo) \
  X(VornNetForPC_GetPRouteInfo) \
  X(VornNetForPC_GetVICSInfo) \
  X(VornNetForPC_AddMyBox) \
  X(VornNetForPC_DeleteMyBox) \
  X(VornNetForPC_UpdateMyBox) \
  X(VornNetForPC_SearchMyBox) \
  X(VornNetForPC_SearchMyFolder) \
  X(VornNetForPC_AddMyFolder) \
  X(VornNetForPC_UpdateMyFolder) \
  X(VornNetForPC_DeleteMyFolder) \
  X(VornNetForPC_SearchImage) \
  X(VornNetForPC_UploadImage) \
  X(VornNetForPC_DownloadImage) \
  X(VornNetForPC_DeleteImage) \
  X(VornNetForPC_CheckMyBox) \
  X(VornNetForPC_CheckMyFolder) \
  X(VornNetForPC_CheckImage) \
  X(VornNetForPC_SearchMyBoxGenre) \
  X(VornNetForPC_UpdateImageInfo) \
  X(VornNetForPC_FlexibleDefSearch) \
  X(VornNetForPC_UpdateDateInfo) \
  X(VornNetForPC_ExecuteBrowser) \
  X(VornNetForPC_BootupBrowser) \
  X(VornNetForPC_BootupDialog) \
  X(VornNetForPC_BootupBrowserAddonURL) \
  X(VornNetForPC_Login) \
  X(VornNetForPC_LoginCheck) \
  X(VornNetForPC_Logout) \
  X(VornNetForPC_PasswordChange) \
  X(VornNetForPC_ExecuteBrowserPointList) \
  X(VornNetForPC_GetSpaInfo) \
  X(VornNetForPC_WeatherInfo) \
  X(VornNetForPC_AreaAddress) \
  X(VornNetForPC_CheckEnv) \
  X(VornNetForPC_GetEnv) \
  X(VornNetForPC_SearchGroupBox) \
  X(VornNetForPC_AddGroupBox) \
  X(VornNetForPC_UpdateGroupBox) \
  X(VornNetForPC_DeleteGroupBox) \
  X(VornNetForPC_CheckGroupBox) \
  X(VornNetForPC_SearchUser) \
  X(VornNetForPC_CheckUser) \
  X(VornNetForPC_AddUser) \
  X(VornNetForPC_DeleteUser) \
  X(VornNetForPC_SearchObject) \
  X(VornNetForPC_SearchObjectGenre) \
  X(VornNetForPC_SearchGroupBoxImage) \
  X(VornNetForPC_DownloadGroupBoxImage) \
  X(VornNetForPC_CheckObject) \
  X(VornNetForPC_AddObject) \
  X(VornNetForPC_CancelAddObject) \
  X(VornNetForPC_CopyObject) \
  X(VornNetForPC_GroupBoxInfo) \
  X(VornNetForPC_SelfLocation) \
  X(VornNetForPC_SearchUniqueID) \
  X(VornNetForPC_SearchMaxValue) \
  X(VornNetForPC_DLPReferencePos) \
  X(VornNetForPC_DLPGetPos) \
  X(VornNetForPC_SyncData) \
  X(VornNetForPC_CloseWindow) \
  X(VornNetForPC_CommandLineParam) \
  X(VornNetForPC_ImportFolderToIniFile) \
  X(VornNetForPC_ChangeSkin)

namespace {

// The # operator turns each identifier into the exact string that is registered, so renaming an
// entry also changes the message name that any other program would have to register to share it.
#define PN_MESSAGE_NAME(name) #name,
constexpr const char* kNames[] = {PN_MESSAGE_TABLE(PN_MESSAGE_NAME)};
#undef PN_MESSAGE_NAME

constexpr std::size_t kCount = sizeof(kNames) / sizeof(kNames[0]);
// Stops the build when an entry is added or lost by accident; change the number together with the
// table.
static_assert(kCount == 92);

// Linear search by text. The 0 at the end is not reached for names from the table, since both
// expansions use the same list; an entry can still carry 0 when its registration failed.
unsigned NumberOf(const char* name) {
  for (const RegisteredMessageEntry& e : RegisteredMessages())
    if (std::strcmp(e.name, name) == 0) return e.number;
  return 0;
}

}  // namespace

std::span<const RegisteredMessageEntry> RegisteredMessages() {
  // Built on first use (thread-safe), whichever static initialiser comes
  // first, so the names are always registered in table order. A failed
  // registration (0) is not checked: no message ever carries number 0.
  static const std::array<RegisteredMessageEntry, kCount> table = [] {
    std::array<RegisteredMessageEntry, kCount> t{};
    // The names are string literals, so the pointers stored in the entries stay valid for the
    // whole run.
    for (std::size_t i = 0; i < kCount; ++i) t[i] = {kNames[i], plat::RegisterWindowMessage(kNames[i])};
    return t;
  }();
  // The span refers to the static array, so callers may keep it without copying.
  return table;
}

// Each variable is set at run time, and the order of initialisers between source files is not
// fixed. Another file's static initialiser may therefore still read 0 here, while a call to
// RegisteredMessages gives the finished table at any time. A const at namespace scope is visible
// to other files only if it was declared extern beforehand.
#define PN_DEFINE_MESSAGE(name) const unsigned name = NumberOf(#name);
PN_MESSAGE_TABLE(PN_DEFINE_MESSAGE)
#undef PN_DEFINE_MESSAGE
