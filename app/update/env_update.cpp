/*
 * Fetches newer layer, scale, icon and symbol packages plus at most one skin, checks them against
 * announced digests and installs them into the user's folders. UpdateSilently turns the service
 * table's entries into jobs, downloads them one after another on a worker thread, waits for it,
 * and then installs on the calling thread. A failed data package ends the run before anything is
 * installed. The registry keeps the installed versions and a refusal record per data package, so
 * an offer refused for its content is not fetched again. A skin goes its own way through
 * InstallSkin, which also needs the approval callback's consent.
 */
#include "app/update/env_update.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "app/common/app_ini_info.h"
#include "app/common/map_service_table.h"
#include "app/common/registry_info.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "app/update/package_install.h"
#include "app/update/skin_archive.h"
#include "platform/fs/fs.h"
#include "platform/fs/sha256.h"
#include "platform/net/form_encode.h"
#include "platform/net/request.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr char kAgent[] = "VORN_ENVDOWNLOAD";
// The buffer of this size lies on the stack of FetchPackage, which runs on the worker thread, so
// that stack has to hold it.
constexpr std::size_t kReadPiece = 102400;

// The folder of the per-user overlay that a package kind installs into.
std::string InstallFolder(PackageKind kind) {
  const std::string overlay = plat::fs::RootFolder(plat::fs::Root::Overlay);
  return (kind == PackageKind::Icon || kind == PackageKind::Symbol) ? plat::fs::Join(overlay, "Image") : overlay;
}

// Compares without regard to ASCII case. The equal-length test keeps the index within both names,
// and the casts are needed because tolower must not be given the negative values that a signed
// char yields for double-byte text.
bool HasFileNamed(const std::vector<PackageFile>& files, std::string_view name) {
  for (const PackageFile& f : files)
    if (f.name.size() == name.size()) {
      bool same = true;
      for (std::size_t i = 0; i < name.size() && same; ++i)
        same = std::tolower(static_cast<unsigned char>(f.name[i])) == std::tolower(static_cast<unsigned char>(name[i]));
      if (same) return true;
    }
  return false;
}

// Why a download failed, for the runtime log.
std::string FetchFailure(int code) {
  switch (code) {
    case kFetchNoConnection: return "サーバに接続できませんでした"_sj;
    case kFetchBadStatus: return "サーバがエラーを返しました"_sj;
    case kFetchShort: return "応答が途中で切れていました"_sj;
    case kFetchRejected: return "応答の形式が不正でした"_sj;
    case kFetchUnverified: return "応答が通知されたダイジェストと一致しませんでした"_sj;
    default: return "コード "_sj + std::to_string(code);
  }
}

// A refusal for the answer's content: the same version and digest give the
// same answer again.
bool RefusedForContent(int code) { return code == kFetchRejected || code == kFetchUnverified; }

// The code of a refusal record, -1 when it has none.
int RecordCode(std::string_view record) {
  // A record reads version/code/digest, so "12/5/ab" gives 5. Fewer than two slashes, or a
  // character other than a digit in the middle part, gives -1.
  const std::size_t a = record.find('/'), b = a == std::string_view::npos ? a : record.find('/', a + 1);
  if (b == std::string_view::npos) return -1;
  int code = 0;
  for (char c : record.substr(a + 1, b - a - 1)) {
    if (c < '0' || c > '9') return -1;
    code = code * 10 + (c - '0');
  }
  return code;
}

// Two records of the same version and digest (whatever their codes).
bool SameOffer(std::string_view a, std::string_view b) {
  // Cuts out the middle part: "12/5/ab" and "12/6/ab" both become "12/ab" and count as the same
  // offer. A text with fewer than two slashes is compared whole. An empty first record matches
  // nothing, so a first refusal counts as new.
  const auto cut = [](std::string_view r) {
    const std::size_t first = r.find('/'), second = first == std::string_view::npos ? first : r.find('/', first + 1);
    return second == std::string_view::npos ? std::string(r)
                                            : std::string(r.substr(0, first)) + std::string(r.substr(second));
  };
  return !a.empty() && cut(a) == cut(b);
}

}  // namespace

CEnvUpdateDlg::CEnvUpdateDlg(CSettingInfo& settings, const CMapServiceTable& table)
    : settings_(settings), table_(table) {}

std::string CEnvUpdateDlg::PackageUrl(const std::string& host, const std::string& cgi, PackageKind kind,
                                      unsigned number, unsigned lver) const {
  using plat::net::FormEncode;
  // The fixed text takes 23 bytes, the three numbers at most 31 and the terminator 1, which leaves
  // 57 for the type word. Recount when adding a parameter, since snprintf would cut the end off.
  char numbers[112];
  std::snprintf(numbers, sizeof numbers, "&clver=%d&type=%s&no=%u&lver=%u", settings_.Server().GetClientVersion(),
                PackageTypeWord(kind), number, lver);
  return std::string(settings_.UseSecureRequests() ? "https://" : "http://") + host + cgi +
         "?cid=" + FormEncode(settings_.GetEnvCID()) +
         "&sid=" + FormEncode(settings_.GetEnvSID()) + "&aid=" + FormEncode(settings_.GetAID()) + numbers;
}

// Returns 0 or a kFetch code. Both outputs are emptied first, so a failure before the body has
// been read leaves them empty.
int CEnvUpdateDlg::FetchPackage(const std::string& url, PackageKind kind, int recordCount,
                                std::vector<PackageFile>& files, std::string& answerDigest) {
  files.clear();
  answerDigest.clear();
  plat::net::SessionOptions options;
  options.userAgent = kAgent;
  plat::net::Session session(options);
  plat::net::Request request(session, plat::net::Method::Get, url);
  request.SetNoCache();
  // A status other than 200 is reported as no connection too, and UpdateSilently therefore writes
  // no refusal record for it.
  if (!request.Send() || request.Status() != 200) return kFetchNoConnection;
  // The head first, then exactly the announced length (capped).
  std::string answer;
  char piece[kReadPiece];
  // First the head's length, then raised to head plus body once the head is known. The min below
  // keeps a read from going past it: a body of 250000 bytes takes at least three reads, of 102400,
  // 102400 and 45200.
  std::size_t wanted = kPackageHeadBytes;
  bool headRead = false;
  while (answer.size() < wanted) {
    const std::ptrdiff_t n = request.Read(piece, std::min(sizeof piece, wanted - answer.size()));
    if (n <= 0) break;
    answer.append(piece, static_cast<std::size_t>(n));
    if (!headRead && answer.size() >= kPackageHeadBytes) {
      headRead = true;
      PackageHead head;
      ReadPackageHead(answer, head);
      if (head.status != 0 || head.length == 0) return kFetchBadStatus;
      // Must come before the cast below, where a negative length would turn into a huge unsigned
      // one.
      if (head.length < 0 || head.length > kMaxPackageBytes) return kFetchRejected;
      wanted = kPackageHeadBytes + static_cast<std::size_t>(head.length);
    }
  }
  if (!headRead) return answer.size() < kPackageHeadBytes ? kFetchShort : kFetchBadStatus;
  // The digest covers the whole answer, head included, and not just the files inside it.
  answerDigest = plat::fs::Sha256Hex(answer);
  return ReadPackageAnswer(answer, kind, recordCount, files);
}

// Puts the files in place first and sets the version afterwards, so a failed install keeps the old
// version number. The name files are read again so that the running program takes up the new
// names. UpdateSilently saves the registry after its loop.
bool CEnvUpdateDlg::Install(const Job& job) {
  const std::string folder = InstallFolder(job.kind);
  if (!InstallPackageFiles(folder, job.files)) return false;
  CRegistryInfo& registry = settings_.Registry();
  switch (job.kind) {
    case PackageKind::SysLayer:
      if (HasFileNamed(job.files, "LayerName.inf"))
        settings_.AppIni().ReadLayerNameFile(plat::fs::Join(folder, "LayerName.inf"));
      registry.SetSysLayerVer(job.version);
      break;
    case PackageKind::SysScale:
      if (HasFileNamed(job.files, "ScaleName.inf"))
        settings_.AppIni().ReadScaleNameFile(plat::fs::Join(folder, "ScaleName.inf"));
      registry.SetSysScaleVer(job.version);
      break;
    case PackageKind::Icon: registry.SetIconVer(job.version); break;
    case PackageKind::Symbol: registry.SetSymbolVer(job.version); break;
    default: break;
  }
  return true;
}

// Uses the announced digest, not that of the received data. When the service announces another
// digest for the same version, the old record no longer matches and the package is fetched again.
std::string CEnvUpdateDlg::RefusalRecord(const Job& job, int code) const {
  return std::to_string(job.version) + "/" + std::to_string(code) + "/" + digests_.Find(job.name);
}

void CEnvUpdateDlg::LogPackage(const Job& job, std::string_view what) const {
  const std::string line = LogLinePrefix() + "パッケージ更新: "_sj + job.name + " (version " +
                           std::to_string(job.version) + ") " + std::string(what) + "\n";
  settings_.WriteRuntimeLog(line.c_str(), 0);
}

// Blocks the caller until the downloads have ended.
PackageUpdateResult CEnvUpdateDlg::UpdateSilently() {
  PackageUpdateResult result;
  const ApResourceInfo& ap = table_.GetApInfo();
  std::vector<Job> jobs;
  const auto add = [&](PackageKind kind, const std::string& host, const std::string& cgi, unsigned number,
                       int recordCount, unsigned version) {
    Job job{kind, PackageUrl(host, cgi, kind, number), recordCount, static_cast<int>(version), {}};
    job.number = number;
    // The type word with the number is the key for the digest list, the refusal records and the
    // log alike.
    job.name = PackageTypeWord(kind) + std::to_string(number);
    // Refused before for its content: the same offer gives the same answer.
    const std::string refused = settings_.Registry().ReadRefusedPackage(job.name);
    // The record is rebuilt with its own stored code, so just the version and the digest can make
    // it differ. Refusals for other reasons, such as a cut-off answer, do not stop a new attempt.
    if (RefusedForContent(RecordCode(refused)) && refused == RefusalRecord(job, RecordCode(refused))) {
      LogPackage(job, "は以前に拒否したため取得しません"_sj);
      return;
    }
    jobs.push_back(std::move(job));
  };
  const auto first = [](const ApListPackage& list) { return list.numbers.empty() ? 0u : list.numbers[0]; };
  if (ap.sysLayerNewer != 0)
    add(PackageKind::SysLayer, ap.syslay.host, ap.syslay.cgi, first(ap.syslay), static_cast<int>(ap.syslay.count),
        ap.syslay.version);
  if (ap.sysScaleNewer != 0)
    add(PackageKind::SysScale, ap.sysscale.host, ap.sysscale.cgi, first(ap.sysscale),
        static_cast<int>(ap.sysscale.count), ap.sysscale.version);
  if (ap.iconNewer != 0) add(PackageKind::Icon, ap.icon.host, ap.icon.cgi, ap.icon.number, 1, ap.icon.version);
  if (ap.symbolNewer != 0)
    add(PackageKind::Symbol, ap.symbol.host, ap.symbol.cgi, ap.symbol.number, 1, ap.symbol.version);
  // The last skin still marked as not installed.
  const ApSkinPackage& skins = ap.skin;
  if (ap.skinNotInstalled != 0) {
    // Counts down with an unsigned index: three entries are visited as 2, 1, 0, and an empty list
    // is not entered. versions is read at the same index and must be at least as long as numbers;
    // names may be shorter.
    for (std::size_t i = skins.numbers.size(); i-- > 0;) {
      if (skins.numbers[i] == 0 && skins.versions[i] == 0) continue;
      Job job{PackageKind::Skin, PackageUrl(skins.host, skins.cgi, PackageKind::Skin, skins.numbers[i], skins.versions[i]),
              1, static_cast<int>(skins.versions[i]), {}};
      job.number = skins.numbers[i];
      job.skinTitle = i < skins.names.size() ? skins.names[i] : std::string();
      jobs.push_back(std::move(job));
      break;
    }
  }
  if (jobs.empty()) return result;

  // Every download first, on a worker; the first failure among the data
  // packages, or one whose digest is not the announced one, ends the run.
  // A failed skin download only leaves the skin out.
  int code = 0;
  // Points into jobs, which must not grow or shrink once the worker has started.
  const Job* failed = nullptr;
  // code, failed and the jobs are shared by reference without a lock; this holds because the
  // calling thread reads them after the join.
  std::thread worker([this, &jobs, &code, &failed] {
    for (Job& job : jobs) {
      std::string digest;
      const int fetched = FetchPackage(job.url, job.kind, job.recordCount, job.files, digest);
      if (job.kind == PackageKind::Skin) {
        // An empty file list is the sign for the install loop to pass over the skin.
        if (fetched != 0) job.files.clear();
        continue;
      }
      code = fetched;
      if (code == 0 && !plat::fs::DigestsMatch(digest, digests_.Find(job.name))) code = kFetchUnverified;
      if (code != 0) {
        job.files.clear();
        failed = &job;
        // Later jobs are left unfetched. The skin was queued last, so it is left out too.
        return;
      }
    }
  });
  worker.join();
  result.fetchCode = code;
  if (failed != nullptr) {
    LogPackage(*failed, "を拒否しました: "_sj + FetchFailure(code));
    result.failedPackage = failed->name;
    if (code != kFetchNoConnection) {
      const std::string record = RefusalRecord(*failed, code);
      // Has to be worked out before the next line overwrites the earlier record. The codes are
      // ignored, so the same offer failing in another way is not a new refusal.
      result.newRefusal = !SameOffer(settings_.Registry().ReadRefusedPackage(failed->name), record);
      settings_.Registry().SaveRefusedPackage(failed->name, record);
    }
  }
  if (code != 0) return result;

  bool any = false;
  for (const Job& job : jobs) {
    if (job.kind == PackageKind::Skin) {
      if (!job.files.empty()) InstallSkin(job, result);
      continue;
    }
    // A package that cannot be installed does not stop the others; its refusal record and its
    // result flag stay as they were.
    if (!Install(job)) continue;
    settings_.Registry().SaveRefusedPackage(job.name, {});
    any = true;
    if (job.kind == PackageKind::SysLayer) result.layers = true;
    if (job.kind == PackageKind::SysScale) result.scales = true;
    if (job.kind == PackageKind::Icon) result.icons = true;
    if (job.kind == PackageKind::Symbol) result.symbols = true;
  }
  if (any) settings_.Registry().Save();
  return result;
}

// The order matters: the digest is checked before the user is asked, and nothing is unpacked
// before consent. The caller passes a job with at least one file, which front() relies on. The
// skin's version is recorded after unpacking has succeeded.
bool CEnvUpdateDlg::InstallSkin(const Job& job, PackageUpdateResult& result) {
  const auto refuse = [this] {
    if (approval_.refuse) approval_.refuse(kPackageRefused);
    return false;
  };
  // Downloaded data is used only when it is exactly what the service announced.
  const std::string& archive = job.files.front().content;
  // For a skin the announced digest is that of the archive inside the answer, so it is computed
  // here and the one from FetchPackage is not used.
  const std::string expected = digests_.Find("skin" + std::to_string(job.number));
  if (job.files.size() != 1 || !plat::fs::DigestsMatch(plat::fs::Sha256Hex(archive), expected)) return refuse();
  // Without a confirm callback no skin is installed. A user's no is not reported through the
  // refuse callback.
  if (!approval_.confirm || !approval_.confirm(job.skinTitle)) return false;
  std::string folder;
  if (!UnpackSkinArchive(archive, settings_.GetUserSkinFolder(), folder)) return refuse();
  settings_.Registry().SaveSkinInstalled(static_cast<unsigned>(job.version));
  settings_.AppIni().ReadSkinList();
  result.skin = true;
  result.skinName = folder;
  return true;
}
