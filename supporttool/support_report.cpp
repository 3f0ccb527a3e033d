// The sections of the support report.
#include "supporttool/support_report.h"

#include <sys/stat.h>

#include <cmath>
#include <optional>

#include "app/common/registry_key.h"
#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "supporttool/report_lines.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace debrix {
namespace {

// Counts bytes and not characters, so 260 holds at most 130 double-byte characters. It applies to
// what Text260 reads; the per-user values go through RegistryLine and are not cut here.
constexpr std::size_t kTextLimit = 260;

// The installer's product code of the uninstall entry.
constexpr char kUninstallKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6F3A2C71-94B8-4D15-A2E0-7C5B19D4E863}";

// A row of kUserValues. The kind alone decides how the data is written, so a new value that holds
// a password must take SecretText or SecretBinary, or its content would be printed in the report.
struct Named {
  const char* name;
  ValueKind kind;
};

// The per-user values, in report order.
constexpr Named kUserValues[] = {
    {"ApInfo", ValueKind::Binary},
    {"AppData", ValueKind::Text},
    {"BandIndex", ValueKind::Dword},
    {"CachePath", ValueKind::Text},
    {"CacheSize", ValueKind::Text},
    {"CenterFlag", ValueKind::Dword},
    {"ClientVersion", ValueKind::Dword},
    {"ContentsBarX", ValueKind::Dword},
    {"ContentsBarY", ValueKind::Dword},
    {"DLP_ID", ValueKind::Text},
    {"DLP_PassSaveFlag", ValueKind::Dword},
    {"DLP_Password", ValueKind::SecretBinary},
    {"ExecFlag", ValueKind::Dword},
    {"FirstBoot", ValueKind::Dword},
    {"GroupBoxDlgPos", ValueKind::Dword},
    {"Height", ValueKind::Dword},
    {"HomeLat", ValueKind::Dword},
    {"HomeLon", ValueKind::Dword},
    {"HomeName", ValueKind::Text},
    {"HTMLDetailPosX", ValueKind::Dword},
    {"HTMLDetailPosY", ValueKind::Dword},
    {"HTMLDetailSizeX", ValueKind::Dword},
    {"HTMLDetailSizeY", ValueKind::Dword},
    {"IconDlgX", ValueKind::Dword},
    {"IconDlgY", ValueKind::Dword},
    {"Latitude", ValueKind::Dword},
    {"LayerIndex", ValueKind::Dword},
    {"Left", ValueKind::Dword},
    {"Longitude", ValueKind::Dword},
    {"MapScale", ValueKind::Dword},
    {"MaxGroupBox", ValueKind::Dword},
    {"MaxGroupBoxMember", ValueKind::Dword},
    {"MaxGroupBoxObject", ValueKind::Dword},
    {"Maximized", ValueKind::Dword},
    {"MaxMyBox", ValueKind::Dword},
    {"MaxMyFolder", ValueKind::Dword},
    {"MeasureFlag", ValueKind::Dword},
    {"MeasureSpeed", ValueKind::Dword},
    {"PassSaveFlag", ValueKind::Dword},
    {"Password", ValueKind::SecretBinary},
    {"PosFlag", ValueKind::Dword},
    {"ProxyUserName", ValueKind::Text},
    {"ProxyUserPasswd", ValueKind::SecretText},
    {"ReadNewsTime", ValueKind::Text},
    {"RouteDLDir", ValueKind::Text},
    {"RouteDLFlag", ValueKind::Dword},
    {"ScaleFlag", ValueKind::Dword},
    {"SearchRouteCrossMeter", ValueKind::Dword},
    {"SearchRouteFlag", ValueKind::Dword},
    {"SearchRouteJCTMeter", ValueKind::Dword},
    {"SearchRouteSpeed", ValueKind::Dword},
    {"ServiceInfo", ValueKind::Binary},
    {"SettingFlag", ValueKind::Dword},
    {"SkinName", ValueKind::Text},
    {"SpaDlgX", ValueKind::Dword},
    {"SpaDlgY", ValueKind::Dword},
    {"ToolBarFlag", ValueKind::Dword},
    {"ToolBarX", ValueKind::Dword},
    {"ToolBarY", ValueKind::Dword},
    {"Top", ValueKind::Dword},
    {"UniqueID", ValueKind::Text},
    {"UserName", ValueKind::Text},
    {"Width", ValueKind::Dword},
};

// The system libraries the program runs on, in the system folder.
constexpr const char* kSystemFiles[] = {
    "libc.so.6",        "libm.so.6",         "libstdc++.so.6", "libgcc_s.so.1",  "libQt6Core.so.6",
    "libQt6Gui.so.6",   "libQt6Widgets.so.6", "libcurl.so.4",  "libssl.so.3",    "libcrypto.so.3",
    "libxml2.so.2",     "libxslt.so.1",      "libjpeg.so.62",  "libpng16.so.16", "libz.so.1",
};

// Looked up in the folder that the uninstall entry's LogFile value names, not in the program's own
// folders.
constexpr const char* kInstallerFiles[] = {"_setup.dll", "data1.cab", "data1.hdr", "layout.bin", "setup.boot",
                                           "Setup.exe",  "setup.ilg", "Setup.ini", "setup.inx"};

// The result of the query is not passed on, so a caller cannot tell a missing value from an empty
// text. The cut length comes from SafeCutLength and not straight from the limit because a cut
// between the two bytes of a CP932 character would leave half of it at the end.
std::string Text260(const RegKey& key, const char* name) {
  std::string value;
  key.QueryString(name, value);
  value.resize(plat::text::SafeCutLength(value, kTextLimit));
  return value;
}

// A missing value and a stored 0 both come back as 0.
std::uint32_t Dword(const RegKey& key, const char* name) {
  std::uint32_t value = 0;
  return key.QueryDword(name, value) ? value : 0;
}

// Collects the whole text in out_ while counter_ holds the number of the next section. Each
// section method appends its own part, so the order of the calls in Build is the order of the
// report. Both members carry over from call to call, so a writer is good for one Build;
// BuildReport makes a new one each time.
class ReportWriter {
 public:
  ReportWriter(const InstallValues& install, const MachineFacts& facts, const std::function<void()>& step)
      : install_(install), facts_(facts), step_(step) {}

  // The progress count is spread over several methods: ten of the 16 calls of Step stand here, one
  // in Installer and five in ProgramFiles. Adding or removing one means changing kReportSteps,
  // which counts these 16 and the one after the file is closed.
  std::string Build() {
    Machine();
    Step();
    Header("\n【%d．時間情報】\n"_sj);
    // Format takes the numbers and the label of the next line; the time zone's name is appended
    // outside it, as texts do not go through Format.
    out_ += Format(" システムタイマー：%d/%d/%d\n タイムゾーン    ："_sj, facts_.year, facts_.month, facts_.day) +
            std::string(facts_.japanTime ? "日本"_sj : "日本以外"_sj) + "\n";
    Step();
    Header("\n【%d．カラー情報】\n"_sj);
    // The number of colours is computed as a double and printed without decimals, since it can
    // pass the range of a 32-bit integer: one plane with 24 bits gives 2^24 = 16777216, with 32
    // bits 4294967296.
    out_ += Format(" デスクトップ領域：%d×%dピクセル\n カラーパレット  ：%.0f色\n"_sj, facts_.screenWidth,
                   facts_.screenHeight, std::pow(2.0 * facts_.colorPlanes, facts_.bitsPerPixel));
    Step();
    Memory();
    Step();
    Header("\n【%d．システムフォルダ】\n システムフォルダ："_sj);
    out_ += facts_.systemFolder + "\n";
    Step();
    Web();
    Step();
    Header("\n【%d．システムファイル情報】\n"_sj);
    FileTable(facts_.systemFolder, kSystemFiles);
    Step();
    Drives();
    Step();
    Installer();
    Step();
    Registry();
    Step();
    ProgramFiles();
    Printers();
    // The last section, so the number needs no advance after it.
    HeaderNoAdvance("\n【%d．ImportData 出力フォルダ情報】\n"_sj);
    out_ += ImportFolderCheck(AppDataFolder());
    return out_;
  }

 private:
  // The callback may be empty. Calling an empty std::function would throw, so it is tested first.
  void Step() {
    if (step_) step_();
  }
  // The format must hold exactly one %d, for the section number, and no other conversion, because
  // counter_ is the single argument passed.
  void HeaderNoAdvance(const std::string& format) { out_ += Format(format.c_str(), counter_); }
  void Header(const std::string& format) {
    HeaderNoAdvance(format);
    ++counter_;
  }

  template <std::size_t N>
  void FileTable(std::string_view folder, const char* const (&names)[N]) {
    out_ += FileTableHead();
    for (const char* name : names) out_ += FileLine(ReadFileFacts(folder, name));
  }

  void Machine() {
    const OsFacts& os = facts_.os;
    Header("【%d．マシン情報】\n"_sj);
    out_ += " システム製造元  ："_sj + os.manufacturer + "\n";
    out_ += " システムモデル  ："_sj + os.model + "\n";
    out_ += " OS              ："_sj + os.name + "\n";
    out_ += Format(" Version         ：%d.%d\n BuildNumber     ：%d\n PlatformId      ：%d\n"_sj, os.major,
                   os.minor, os.build, os.platformId);
    // Reserved1 shows the suite mask and Reserved2 the product type, each as eight hex digits: a
    // mask of 0x100 is written as 0x00000100.
    out_ += Format(" Service Pack    ：%d.%d\n Reserved1       ：0x%08X\n Reserved2       ：0x%08X\n"_sj,
                   os.servicePackMajor, os.servicePackMinor, os.suiteMask, os.productType);
    // Three outcomes: without the processor key a blank line; with both an identifier and a clock
    // rate the full line; with either of them missing just the label of the processor type. An
    // identifier with a rate of 0 therefore ends in the third case and is not shown.
    if (!os.processorKeyFound) {
      out_ += "\n";
    } else if (!os.processorIdentifier.empty() && os.processorMhz != 0) {
      out_ += " プロセッサ      ："_sj + os.processorIdentifier + " " + os.processorVendor +
              Format(" ~%d Mhz\n", os.processorMhz);
    } else {
      // The processor type of the older systems has no counterpart here.
      out_ += " プロセッサタイプ：\n"_sj;
    }
  }

  void Memory() {
    Header("\n【%d．メモリ情報】\n"_sj);
    // The casts make each argument the long that %ld expects. Numbers of up to 12 digits line up
    // on the right; a longer one is written whole and pushes its line out.
    out_ += Format(
        " 物理メモリサイズ                ：%12ld\n 未使用物理メモリサイズ          ：%12ld\n"_sj
        " ページングファイルサイズ        ：%12ld\n 未使用ページングファイルサイズ  ：%12ld\n"_sj
        " ユーザーアドレス空間サイズ      ：%12ld\n 未使用ユーザーアドレス空間サイズ：%12ld\n"_sj,
        static_cast<long>(facts_.physicalTotal), static_cast<long>(facts_.physicalFree),
        static_cast<long>(facts_.pagingTotal), static_cast<long>(facts_.pagingFree),
        static_cast<long>(facts_.addressSpaceTotal), static_cast<long>(facts_.addressSpaceFree));
  }

  void Web() {
    // The section number is used up only when a browser version is known. With it the system files
    // are section 7, without it section 6, and the later sections move in the same way. Nothing
    // should refer to a section by a fixed number.
    if (!facts_.browserVersion.empty()) {
      Header("\n【%d．WEB情報】\n"_sj);
      out_ += " IEバージョン               ："_sj + facts_.browserVersion + "\n";
    }
    if (!facts_.browserUpdateVersion.empty()) out_ += " IE更新バージョン           ："_sj + facts_.browserUpdateVersion + "\n";
    if (facts_.proxySettingsFound) {
      out_ += " 自動設定スクリプトアドレス ："_sj + facts_.autoConfigUrl + "\n";
      out_ += Format(" プロキシサーバを使用する   ：%d\n"_sj, facts_.proxyEnable);
      out_ += " プロキシアドレス           ："_sj + facts_.proxyServer + "\n";
    }
  }

  void Drives() {
    Header("\n【%d．ドライブ情報】\n"_sj);
    out_ += std::string(" Drive  Type    ラベル  FileSys   全容量          空き容量        クラスタサイズ\n"_sj) +
            " ------ ------- ------- --------- --------------- --------------- ---------------\n";
    for (const DriveFacts& d : facts_.drives) {
      // A CD-ROM line ends after the label; file system, sizes and cluster size are left out.
      if (d.cdRom) {
        out_ += " " + Column(d.root, 7) + Column("CD-ROM", 8) + d.label + "\n";
        continue;
      }
      // The widths follow the rule line above: each left-aligned column is its dashes plus one
      // space (6+1, 7+1, 7+1, 9+1), and the right-aligned numbers take 15 with a separate space
      // between them. Change the head, the rule and these widths together. A cluster size of 0
      // counts as unknown and gets a text instead of a number.
      out_ += " " + Column(d.root, 7) + Column("HD", 8) + Column("-", 8) + Column(d.fileSystem, 10) +
              RightColumn(std::to_string(d.total), 15) + " " + RightColumn(std::to_string(d.free), 15) + " " +
              (d.clusterSize == 0 ? "要調査"_sj : RightColumn(std::to_string(d.clusterSize), 15)) + "\n";
    }
  }

  void Installer() {
    Header("\n【%d．InstallShieldレジストリ情報】\n"_sj);
    // Declared outside the block because the file section below needs it too. It stays empty when
    // the uninstall key does not exist.
    std::string logFile;
    if (std::optional<RegKey> key = RegKey::Open(Hive::LocalMachine, kUninstallKey)) {
      logFile = Text260(*key, "LogFile");
      out_ += " DisplayName    ："_sj + Text260(*key, "DisplayName") + "\n";
      out_ += " LogFile        ："_sj + logFile + "\n";
      out_ += " UninstallString："_sj + Text260(*key, "UninstallString") + "\n";
    }
    Step();
    Header("\n【%d．InstallShieldファイル情報】\n"_sj);
    out_ += FileTableHead();
    // The folder of the log file: its text up to the last separator.
    const std::size_t separator = logFile.find_last_of("\\/");
    // With an empty log file text, or one without a separator, no folder is known and the table
    // consists of its head alone.
    if (separator != std::string::npos) {
      const std::string folder = logFile.substr(0, separator);
      for (const char* name : kInstallerFiles) out_ += FileLine(ReadFileFacts(folder, name));
    }
  }

  void Registry() {
    // The section counter advances after the per-user block, not after the header.
    HeaderNoAdvance("\n【%d．ペルマロNAVI(PC)レジストリ情報】\n"_sj);
    out_ += RegistryBlockHead("HKEY_CURRENT_USER\\SOFTWARE\\QUELMA\\XeltNet\\PC");
    // When the key cannot be opened, RegistryLine gets a null pointer and treats the value as
    // missing, so each name in kUserValues still has its line and the block keeps its shape.
    const std::optional<RegKey> user = RegKey::Open(Hive::CurrentUser, kProgramRegistryKey);
    for (const Named& value : kUserValues)
      out_ += RegistryLine(user ? &*user : nullptr, value.name, value.kind);
    // A settings file that did not read whole: the values above are those
    // that could be read, and the file is named.
    for (const plat::reg::HiveNotice& notice : plat::reg::TakeHiveNotices())
      if (notice.kind == plat::reg::HiveNotice::Kind::Damaged)
        out_ += std::string(" ") + "設定ファイルが破損しています（読み取れた値のみ）："_sj + plat::fs::FromNative(notice.file) + "\n";
    out_ += " \n";
    // The block head below prints no number, so both registry blocks belong to one section and the
    // advance affects the program files next.
    ++counter_;
    out_ += RegistryBlockHead("HKEY_LOCAL_MACHINE\\SOFTWARE\\QUELMA\\XeltNet\\PC");
    // The machine-wide values come from the struct filled earlier by ReadInstallValues; the key is
    // not opened again. A value that was missing there shows here as 0 or as an empty text, unlike
    // in the per-user block, where RegistryLine can tell.
    const InstallValues& v = install_;
    // Pads the name to 22 bytes, so "Auth_SecureServer" with its 17 gets five spaces before the
    // colon. No line break is added here; it has to come from TextData, and from DwordData in the
    // lambda below.
    const auto text = [this](const char* name, const std::string& data) {
      out_ += " " + Column(name, 22) + "："_sj + TextData(data);
    };
    const auto dword = [this](const char* name, std::uint32_t data) {
      out_ += " " + Column(name, 22) + "："_sj + DwordData(data);
    };
    // Written in alphabetical order, which differs from the order of the struct. A new install
    // value needs a field in InstallValues, a read in ReadInstallValues and a line here.
    text("Auth_SecureServer", v.authSecureServer);
    text("Auth_Server", v.authServer);
    dword("BandIndex", v.bandIndex);
    text("Custom", v.custom);
    text("Env_Server", v.envServer);
    dword("IconVer", v.iconVer);
    text("InstallPath", v.installPath);
    text("Revision", v.revision);
    dword("SecureFlag", v.secureFlag);
    text("ServicePack", v.servicePack);
    dword("SymbolVer", v.symbolVer);
    dword("SysLayerVer", v.sysLayerVer);
    dword("SysScaleVer", v.sysScaleVer);
    text("TestServer", v.testServer);
    text("Version", v.version);
    text("XeltApp", v.xeltApp);
    text("XeltNetApp", v.xeltNetApp);
    text("XeltNetName", v.xeltNetName);
  }

  // One table head serves all the groups that follow; the extra line breaks set the groups apart.
  void ProgramFiles() {
    Header("\n【%d．ペルマロNAVI(PC)ファイル情報】\n"_sj);
    out_ += FileTableHead();
    const std::string install = InstallFolder();
    const std::string bin = plat::fs::Join(install, "Bin");
    static const char* const kPrograms[] = {"PelmaroNavi", "pn_register_component"};
    for (const char* name : kPrograms) out_ += FileLine(ReadFileFacts(bin, name));
    Step();
    out_ += FileLine(ReadFileFacts(plat::fs::Join(install, "Tool"), "Debrix")) + "\n";
    Step();
    static const char* const kLibraries[] = {"libpn_platform_core.so", "libpn_platform_gui.so",
                                             "libpn_platform_web.so", "libVistrel.so", "libParsora.so",
                                             "libStowen.so"};
    for (const char* name : kLibraries) out_ += FileLine(ReadFileFacts(bin, name));
    out_ += "\n";
    Step();
    // The names are built from fixed ranges, Layer00.inf to Layer08.inf and Scale00.inf to
    // Scale05.inf, and do not depend on what is installed. A file that is not there is still
    // passed to FileLine.
    for (int i = 0; i <= 8; ++i) out_ += FileLine(ReadFileFacts(bin, Format("Layer%02d.inf", i)));
    for (int i = 0; i <= 5; ++i) out_ += FileLine(ReadFileFacts(bin, Format("Scale%02d.inf", i)));
    static const char* const kDataFiles[] = {"PelmaroNavi.ini", "PelmaroAddOn.ini", "MyBox.ini", "Template1.html",
                                             "Title.bmp"};
    for (const char* name : kDataFiles) out_ += FileLine(ReadFileFacts(bin, name));
    out_ += "\n";
    // Two steps in a row, with no work between them, bring the total to the 16 that the progress
    // bar expects before the file is closed.
    Step();
    Step();
  }

  // One line per installed printer: its driver's name and the driver file
  // with the version that file states; the default printer's line is marked.
  void Printers() {
    Header("\n【%d．プリンター情報】\n"_sj);
    out_ += std::string(" プリンター名                                     ドライバで使用されるファイル\n"_sj) +
            " ------------------------------------------------ ------------------------------------------------\n";
    for (const plat::print::InstalledPrinter& printer : plat::print::InstalledPrinters()) {
      // The path is followed by the version in brackets. DriverFileVersion may return an empty
      // text, and the line then shows "()". An empty path or one that is no file gets the fixed
      // message instead.
      const std::string file =
          !printer.driverFile.empty() && plat::fs::IsFile(printer.driverFile)
              ? printer.driverFile + "(" + DriverFileVersion(printer.driverFile) + ")"
              : std::string("ファイルは存在しません。"_sj);
      // The mark takes 6 bytes in CP932, one for each bracket and two for each character, so 42 +
      // 6 keeps the default printer's line at the 48 bytes of the other lines.
      out_ += " " + (printer.isDefault ? Column(printer.driverName, 42) + "(標準)"_sj : Column(printer.driverName, 48)) +
              " " + file + "\n";
    }
  }

  // ImportFolderCheck wants a path without a trailing separator. The loop stops at one character
  // so that a bare "/" is not emptied.
  static std::string AppDataFolder() {
    std::string folder = plat::fs::RootFolder(plat::fs::Root::AppData);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
  }

  // The two inputs and the callback are held by reference and not copied, so they must live until
  // Build returns.
  const InstallValues& install_;
  const MachineFacts& facts_;
  const std::function<void()>& step_;
  std::string out_;
  int counter_ = 1;
};

}  // namespace

// On false, out is left as it was. On true all its fields are overwritten, and single missing
// values show up as 0 or empty texts without changing the result.
bool ReadInstallValues(InstallValues& out) {
  const std::optional<RegKey> key = RegKey::Open(Hive::LocalMachine, kProgramRegistryKey);
  if (!key) return false;
  out.bandIndex = Dword(*key, "BandIndex");
  out.version = Text260(*key, "Version");
  out.revision = Text260(*key, "Revision");
  out.servicePack = Text260(*key, "ServicePack");
  out.custom = Text260(*key, "Custom");
  out.installPath = Text260(*key, "InstallPath");
  out.xeltNetName = Text260(*key, "XeltNetName");
  out.xeltNetApp = Text260(*key, "XeltNetApp");
  out.xeltApp = Text260(*key, "XeltApp");
  out.authServer = Text260(*key, "Auth_Server");
  out.authSecureServer = Text260(*key, "Auth_SecureServer");
  out.envServer = Text260(*key, "Env_Server");
  out.secureFlag = Dword(*key, "SecureFlag");
  out.symbolVer = Dword(*key, "SymbolVer");
  out.sysLayerVer = Dword(*key, "SysLayerVer");
  out.sysScaleVer = Dword(*key, "SysScaleVer");
  out.testServer = Text260(*key, "TestServer");
  out.iconVer = Dword(*key, "IconVer");
  return true;
}

// The last byte, taken to be the trailing separator, is cut first so that DirName removes the
// folder itself: "/opt/navi/Tool/" becomes "/opt/navi/Tool" and then "/opt/navi".
std::string InstallFolder() {
  std::string program = plat::fs::RootFolder(plat::fs::Root::Program);
  return std::string(plat::fs::DirName(program.substr(0, program.size() - 1)));
}

std::string BuildReport(const InstallValues& install, const MachineFacts& facts, const std::function<void()>& step) {
  return ReportWriter(install, facts, step).Build();
}

// Works on the real disk: it makes the folder levels that are missing, creates and deletes a test
// file in the deepest one, then removes the levels it made. The first failure is kept in failure
// and ends the test, since each later stage runs only while that text is empty. The index file is
// examined in either case.
std::string ImportFolderCheck(std::string_view appData) {
  std::string out = "出力フォルダパス："_sj + std::string(appData) + "\n";
  // Parents come before children: the first loop creates in this order, and the clean-up goes
  // backwards because a folder must be empty before it can be removed.
  const std::string folders[] = {plat::fs::Join(appData, "QUELMA"),
                                 plat::fs::Join(plat::fs::Join(appData, "QUELMA"), "XELT"),
                                 plat::fs::Join(plat::fs::Join(plat::fs::Join(appData, "QUELMA"), "XELT"), "IMPORT")};
  const std::string testFile = plat::fs::Join(folders[2], "pelmaroNaviImportTextFile.txt");
  std::string failure;
  // Marks the levels made by this call, so that folders which were there before are left in place.
  bool created[3] = {false, false, false};
  for (int i = 0; i < 3 && failure.empty(); ++i) {
    if (plat::fs::IsDirectory(folders[i])) continue;
    if (!plat::fs::MakeDirectory(folders[i])) failure = folders[i] + " フォルダ作成失敗"_sj;
    created[i] = failure.empty();
  }
  if (failure.empty()) {
    plat::fs::OpenFile file;
    if (!file.OpenAppend(testFile)) {
      failure = testFile + " ファイル（テスト用ファイル）作成失敗"_sj;
    } else {
      file.Close();
      if (!plat::fs::RemoveFile(testFile)) failure = testFile + " ファイル（テスト用ファイル）削除失敗"_sj;
    }
  }
  // If QUELMA existed and the other two were made here, IMPORT is removed first, then XELT, and
  // QUELMA stays.
  for (int i = 2; i >= 0 && failure.empty(); --i) {
    if (created[i] && !plat::fs::RemoveDirectory(folders[i])) failure = folders[i] + " フォルダ削除（後処理）失敗"_sj;
  }
  out += failure.empty() ? "テストファイル出力チェック：成功\n"_sj : "テストファイル出力チェック：失敗（"_sj + failure + "）\n"_sj;

  const std::string index = plat::fs::Join(folders[2], "import.idx");
  struct stat st {};
  // stat takes the native form of the path, hence ToNative; the fs functions take the system path.
  if (!plat::fs::IsFile(index) || stat(plat::fs::ToNative(index).c_str(), &st) != 0) {
    out += "インデックスファイル属性：存在しない"_sj;
  } else {
    // The mask drops the file type and keeps the permission and special bits: mode 0100644 becomes
    // 0644, printed in hex as 0x1a4.
    const unsigned bits = st.st_mode & 07777;
    // The wording depends on CanReplace and not on the bits, which are shown for information. No
    // line break follows, so the report ends with this text.
    out += plat::fs::CanReplace(index) ? Format("インデックスファイル属性：読み取り専用ではない(FileInfo：0x%x)"_sj, bits)
                                       : Format("インデックスファイル属性：読み取り専用(FileInfo：0x%x)"_sj, bits);
  }
  return out;
}

}  // namespace debrix
