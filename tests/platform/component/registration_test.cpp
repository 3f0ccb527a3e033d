// Registration of the test component: the entries written, their removal,
// the per-user entry winning over the machine's, and unwritable hives.
#include <sys/stat.h>

#include "tests/platform/component/hosting_fixture.h"

using namespace plat::component;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace pntest::component {
namespace {

// The paths given to Read and KeyExists start below this key, so the tables and checks name only
// the part after it.
const std::string kClasses = "Software\\Classes\\";

// The string value of a key below Software\Classes; "<missing>" when absent.
std::string Read(Hive hive, const std::string& key, std::string_view name = "") {
  // A key that cannot be opened and a value that is not there both give "<missing>". A value that
  // exists but is empty gives "", so the two cases stay apart in a failure message.
  std::string v;
  auto k = RegKey::Open(hive, kClasses + key);
  return k && k->QueryString(name, v) ? v : "<missing>";
}

// A key counts as present even if it holds no value at all; only the opening matters.
bool KeyExists(Hive hive, const std::string& key) { return RegKey::Open(hive, kClasses + key).has_value(); }

const std::string kCls = "CLSID\\" + std::string(kClassId);
const std::string kLib = "TypeLib\\" + std::string(kLibraryId);

using Registration = HostingTest;

// RegisterServer is called without a hive and the entries are then read from the machine hive, so
// this test also fixes the default hive.
TEST_F(Registration, WritesClassTypeDescriptionAndPropertyPage) {
  ComponentResult r = RegisterServer(kLibrary);
  ASSERT_TRUE(r.ok()) << r.message;
  const Hive m = Hive::LocalMachine;
  struct Expect {
    std::string key, name, value;
  };
  // Each row is key, value name and expected data; an empty name stands for the key's default
  // value.
  const Expect expected[] = {
      {kCls, "", "Test Component"},
      {kCls + "\\InprocServer32", "", kLibrary},
      {kCls + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {kCls + "\\ProgID", "", kProgId},
      {kCls + "\\ToolboxBitmap32", "", kLibrary + ", 1"},
      {kCls + "\\MiscStatus", "", "0"},
      {kCls + "\\MiscStatus\\1", "", "655761"},  // 0xA0191
      {kCls + "\\TypeLib", "", kLibraryId},
      {kCls + "\\Version", "", "1.0"},
      {kProgId, "", "Test Component"},
      {std::string(kProgId) + "\\CLSID", "", kClassId},
      {"CLSID\\" + std::string(kPageClassId), "", "Test Property Page"},
      {"CLSID\\" + std::string(kPageClassId) + "\\InprocServer32", "", kLibrary},
      {kLib + "\\1.0", "", "Test component library"},
      {kLib + "\\1.0\\0\\linux", "", kLibrary},
      {kLib + "\\1.0\\FLAGS", "", "2"},
      {"Interface\\" + std::string(kDispatchId), "", "_DTestComponent"},
      {"Interface\\" + std::string(kDispatchId) + "\\TypeLib", "", kLibraryId},
      {"Interface\\" + std::string(kEventsId) + "\\TypeLib", "Version", "1.0"},
  };
  // EXPECT and not ASSERT, so one wrong entry does not hide the state of the rows after it.
  for (const Expect& e : expected) EXPECT_EQ(Read(m, e.key, e.name), e.value) << e.key << " " << e.name;
  EXPECT_TRUE(KeyExists(m, kCls + "\\Control"));
  EXPECT_FALSE(KeyExists(Hive::CurrentUser, kCls));
}

TEST_F(Registration, UnregisterLeavesNoEntry) {
  // A foreign class planted beforehand shows later that removal takes out the component's own keys
  // and not the whole CLSID branch.
  ASSERT_TRUE(RegKey::Create(Hive::LocalMachine, kClasses + "CLSID\\{00000000-0000-0000-0000-000000000001}"));
  ASSERT_TRUE(RegisterServer(kLibrary).ok());
  // The class can be created at this point, so the ClassNotRegistered further down is the effect
  // of UnregisterServer and not of a registration that never worked.
  ASSERT_TRUE(CreateComponent(kClassId).result.ok());
  ComponentResult r = UnregisterServer(kLibrary);
  ASSERT_TRUE(r.ok()) << r.message;
  for (const std::string& key : {kCls, std::string(kProgId), "CLSID\\" + std::string(kPageClassId), kLib,
                                 "Interface\\" + std::string(kDispatchId), "Interface\\" + std::string(kEventsId)})
    EXPECT_FALSE(KeyExists(Hive::LocalMachine, key)) << key;
  EXPECT_TRUE(KeyExists(Hive::LocalMachine, "CLSID\\{00000000-0000-0000-0000-000000000001}"));  // others stay
  EXPECT_EQ(CreateComponent(kClassId).result.status, ComponentStatus::ClassNotRegistered);
  // Nothing left to remove is not a failure.
  EXPECT_TRUE(UnregisterServer(kLibrary).ok());
}

TEST_F(Registration, PerUserEntryWinsOverMachineEntry) {
  ASSERT_TRUE(RegisterServer(kLibrary, Hive::LocalMachine).ok());
  // RegisterPath writes to the user hive, and nothing creates the file it names. LibraryNotFound
  // therefore shows that the user entry was chosen and that there is no falling back to the intact
  // machine entry.
  RegisterPath(kClassId, sandbox_.Path("gone/lib.so"));
  EXPECT_EQ(CreateComponent(kClassId).result.status, ComponentStatus::LibraryNotFound);
  // The user entry names another path than kLibrary, yet it has to go: the creation that follows
  // succeeds only once the machine entry is seen again.
  ASSERT_TRUE(UnregisterServer(kLibrary, Hive::CurrentUser).ok());
  EXPECT_TRUE(CreateComponent(kClassId).result.ok());
}

TEST_F(Registration, UnwritableHiveGivesSelfRegistrationCodes) {
  ASSERT_TRUE(RegisterServer(kLibrary).ok());
  const std::string hive = sandbox_.Path("ro-machine.reg");
  ASSERT_TRUE(sandbox_.WriteFile("ro-machine.reg", "[Software\\Other]\n"));
  chmod(hive.c_str(), 0444);
  // Sends the machine hive to the read-only file, so that RegisterServer meets a hive it can read
  // but not write.
  setenv("PELMARO_MACHINE_HIVE", hive.c_str(), 1);
  EXPECT_EQ(RegisterServer(kLibrary).status, ComponentStatus::TypeLibraryRegistration);
  unsetenv("PELMARO_MACHINE_HIVE");
  // Registered in a writable hive, then the hive turns read-only.
  const std::string machine = plat::reg::HiveFile(Hive::LocalMachine);
  chmod(machine.c_str(), 0444);
  EXPECT_EQ(UnregisterServer(kLibrary).status, ComponentStatus::TypeLibraryRegistration);
  // The failed removal must leave the class usable, with its entries still in place.
  EXPECT_TRUE(CreateComponent(kClassId).result.ok());
  chmod(machine.c_str(), 0644);
}

TEST_F(Registration, LibrariesThatAreNotComponentsAreNotRegistered) {
  // This file exists but exports no PnGetComponentFactory, which gives another status than a file
  // that is absent.
  EXPECT_EQ(RegisterServer(kNotComponent).status, ComponentStatus::NoFactory);
  EXPECT_EQ(RegisterServer(sandbox_.Path("none.so")).status, ComponentStatus::LibraryNotFound);
  // Both refusals come before anything is written: not even the common parent key has been
  // created.
  EXPECT_TRUE(RegKey::Open(Hive::LocalMachine, "Software\\Classes") == std::nullopt);
}

}  // namespace
}  // namespace pntest::component
