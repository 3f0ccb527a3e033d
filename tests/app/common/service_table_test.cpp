// The service half of the endpoint table, in the program's and the map
// control's revisions.
#include "app/common/service_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "app/common/registry_key.h"
#include "platform/registry/registry.h"
#include "tests/support/sandbox.h"

namespace {

class ServiceTableTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  static CServiceEndpoints Program(std::string_view text) {
    CServiceEndpoints table(ServiceTableRevision::Program);
    EXPECT_EQ(table.Load(std::string(text).c_str(), text.size()), 1);
    return table;
  }
  static vistrel::CMapServiceTable Control(std::string_view text) {
    vistrel::CMapServiceTable table;
    EXPECT_EQ(table.Load(std::string(text).c_str(), text.size()), 1);
    return table;
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

TEST_F(ServiceTableTest, ServiceDatResolvesEveryService) {
  CServiceEndpoints table(ServiceTableRevision::Program);
  ASSERT_EQ(table.Load(nullptr, 0), 1);
  ASSERT_EQ(table.ServiceCount(), 103);
  std::set<std::string> paths;
  for (int n = 1; n <= 103; ++n) {
    EXPECT_EQ(table.GetServiceHost(n), "svc.test.example") << n;
    const std::string cgi = table.GetServiceCgi(n);
    EXPECT_EQ(cgi.rfind("cgi-bin/", 0), 0u) << n << " " << cgi;  // the "/" after "cgi=" is dropped
    EXPECT_EQ(table.GetServiceURL(n), "svc.test.example/" + cgi) << n;
    paths.insert(cgi);
  }
  EXPECT_EQ(paths.size(), 103u);
  const struct {
    int n;
    const char* cgi;
  } known[] = {{1, "cgi-bin/SrchRoute.cgi"},     {4, "cgi-bin/GetMap.cgi"},       {75, "cgi-bin/Login.cgi"},
               {80, "cgi-bin/GetRectMapSize.cgi"}, {89, "cgi-bin/GetArea_Shkid.cgi"}, {91, "cgi-bin/DlpService.cgi"},
               {92, "cgi-bin/ChkAid.cgi"},         {96, "cgi-bin/FreeAddrStr.cgi"},   {97, "cgi-bin/synchrochk.cgi"},
               {101, "cgi-bin/SrchVICS.cgi"},      {102, "cgi-bin/SrchPRoute.cgi"},   {103, "cgi-bin/SrchAddr7.cgi"}};
  for (const auto& k : known) EXPECT_EQ(table.GetServiceCgi(k.n), k.cgi) << k.n;

  // The same through an empty text of length 0, and through the file's path.
  CServiceEndpoints byEmpty(ServiceTableRevision::Program);
  ASSERT_EQ(byEmpty.Load("", 0), 1);
  EXPECT_EQ(byEmpty.GetServiceURL(4), "svc.test.example/cgi-bin/GetMap.cgi");
  CServiceEndpoints byPath(ServiceTableRevision::Program);
  ASSERT_EQ(byPath.Load(sandbox_->Path("Bin/Service.dat").c_str(), 0), 1);
  EXPECT_EQ(byPath.GetServiceURL(103), "svc.test.example/cgi-bin/SrchAddr7.cgi");
}

TEST_F(ServiceTableTest, RegistryTextResolvesEveryServiceOfEachRevision) {
  std::string text;
  ASSERT_TRUE(plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey)->QueryBinary("ServiceInfo", text));
  CServiceEndpoints program = Program(text);
  for (int n = 1; n <= 103; ++n) EXPECT_EQ(program.GetServiceHost(n), "reg.test.example") << n;
  // The control knows the tags of 1 to 96 only; its entries 97 to 100 stay empty.
  vistrel::CMapServiceTable control = Control(text);
  ASSERT_EQ(control.ServiceCount(), 100);
  for (int n = 1; n <= 96; ++n) EXPECT_EQ(control.GetServiceURL(n), program.GetServiceURL(n)) << n;
  for (int n = 97; n <= 100; ++n) EXPECT_EQ(control.GetServiceHost(n), "") << n;
  EXPECT_EQ(control.GetServiceURL(101), "");
}

TEST_F(ServiceTableTest, EntriesAndURLs) {
  CServiceEndpoints t = Program("<GetMap>\r\nhost=h\r\ncgi=/p/map.cgi\r\n</GetMap>\r\n");
  EXPECT_EQ(t.GetServiceHost(4), "h");
  EXPECT_EQ(t.GetServiceCgi(4), "p/map.cgi");
  EXPECT_EQ(t.GetServiceURL(4), "h/p/map.cgi");
  EXPECT_EQ(Program("<GetMap>\nhost=h\ncgi=xp/map.cgi\n").GetServiceCgi(4), "p/map.cgi");
  EXPECT_EQ(Program("<GetMap>\nhost=h\ncgi=x/p\n").GetServiceURL(4), "h/p");  // no second "/"
  EXPECT_EQ(Program("<GetMap>\nhost=h\ncgi=\n").GetServiceURL(4), "");
  EXPECT_EQ(Program("<GetMap>\nhost=h\ncgi=x\n").GetServiceURL(4), "");
  EXPECT_EQ(Program("<GetMap>\ncgi=/p\n").GetServiceURL(4), "");  // no host
  for (int n : {0, -1, 104}) {
    EXPECT_EQ(t.GetServiceURL(n), "");
    EXPECT_EQ(t.GetServiceHost(n), "");
    EXPECT_EQ(t.GetServiceCgi(n), "");
  }
  // Lines outside a service, and after its closing line, are ignored.
  CServiceEndpoints closed = Program("host=a\n<Zip>\n</Zip>\nhost=b\ncgi=/c\n<Unknown>\nhost=d\n");
  EXPECT_EQ(closed.GetServiceHost(39), "");
  // A second load replaces only what its text names.
  ASSERT_EQ(t.Load("<Zip>\nhost=z\n", 12), 1);
  EXPECT_EQ(t.GetServiceHost(39), "z");
  EXPECT_EQ(t.GetServiceHost(4), "h");
}

TEST_F(ServiceTableTest, TokenRulesOfTheProgramRevision) {
  // After an ordinary line a ";" ends the value; the rest is a token of its own.
  EXPECT_EQ(Program("<GetMap>\nhost=a;b\n").GetServiceHost(4), "a");
  EXPECT_EQ(Program("<GetMap>\nhost=a;<Zip>\nhost=z\n").GetServiceHost(39), "z");
  // After a comment the next token runs to the line end, so this host line
  // (outside any service) swallows the tag after its ";".
  EXPECT_EQ(Program(";comment\nhost=x;<GetMap>\nhost=h\n").GetServiceHost(4), "");
  // A comment after an ordinary line loses its ";" and is read as a token.
  CServiceEndpoints t = Program("<Login>\n;see <Logout>\nhost=h\n");
  EXPECT_EQ(t.GetServiceHost(77), "h");
  EXPECT_EQ(t.GetServiceHost(75), "");
  // The first tag in the test order wins; tags count anywhere in a token.
  EXPECT_EQ(Program("<Logout><Login>\nhost=h\n").GetServiceHost(75), "h");
  EXPECT_EQ(Program("x<Weather>y\nhost=w\n").GetServiceHost(82), "w");
  EXPECT_EQ(Program("<SrchAddr7><GetMap>\nhost=h\n").GetServiceHost(4), "h");  // 4 is tested before 103
  EXPECT_EQ(Program("<NearPOI2>\nhost=n\n").GetServiceHost(93), "n");
  // Only length bytes of a text are read.
  CServiceEndpoints cut(ServiceTableRevision::Program);
  ASSERT_EQ(cut.Load("<GetMap>\nhost=abcdef", 16), 1);
  EXPECT_EQ(cut.GetServiceHost(4), "ab");
}

TEST_F(ServiceTableTest, TokenRulesOfTheControlRevision) {
  EXPECT_EQ(Control("<GetMap>\nhost=a;b\n").GetServiceHost(4), "a;b");
  vistrel::CMapServiceTable t = Control("<Login>\n;see <Logout>\nhost=h\n");
  EXPECT_EQ(t.GetServiceHost(75), "h");  // the comment is skipped
  // Tags above 96 are ordinary lines: the open service takes their hosts.
  EXPECT_EQ(Control("<GetMap>\nhost=a\n<synchrochk>\nhost=b\n").GetServiceHost(4), "b");
  EXPECT_EQ(Control("<GetMap>\n</GetMap>\n<synchrochk>\nhost=b\n").GetServiceHost(4), "");
  EXPECT_EQ(Program("<GetMap>\nhost=a\n<synchrochk>\nhost=b\n").GetServiceHost(97), "b");
}

TEST_F(ServiceTableTest, FailuresLeaveTheTableAsItWas) {
  CServiceEndpoints t = Program("<GetMap>\nhost=h\n");
  EXPECT_EQ(t.Load(sandbox_->Path("Bin/None.dat").c_str(), 0), 0);
  std::remove(sandbox_->Path("Bin/Service.dat").c_str());
  EXPECT_EQ(t.Load(nullptr, 0), 0);
  EXPECT_EQ(t.GetServiceHost(4), "h");
  sandbox_->WriteFile("Bin/Service.dat", "");
  CServiceEndpoints empty(ServiceTableRevision::Program);
  EXPECT_EQ(empty.Load(nullptr, 0), 1);  // an empty table is read fine
  EXPECT_EQ(empty.GetServiceHost(1), "");
}

TEST_F(ServiceTableTest, ModuleFolderIsTheProgramFolder) {
  char buffer[261];
  ASSERT_EQ(GetModuleFolder(kProgramModuleName, buffer, sizeof buffer), 1);
  EXPECT_EQ(std::string(buffer), sandbox_->root() + "/Bin/");
  EXPECT_EQ(GetModuleFolder(nullptr, buffer, sizeof buffer), 1);
  EXPECT_EQ(GetModuleFolder(kProgramModuleName, nullptr, 10), 0);
  EXPECT_EQ(GetModuleFolder(kProgramModuleName, buffer, 0), 0);
  char small[4] = "abc";
  EXPECT_EQ(GetModuleFolder(kProgramModuleName, small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

}  // namespace
