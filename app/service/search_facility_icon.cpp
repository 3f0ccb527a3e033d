// The genre icon list of the search client: the genres with their image
// URLs, the images downloaded into the icon folder, and "IconMng.dat".
#include <algorithm>
#include <set>

#include "app/common/folder_util.h"
#include "app/common/icon_list.h"
#include "app/service/search_facility.h"
#include "app/service/search_facility_paging.h"
#include "platform/fs/fs.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "platform/text/text.h"

namespace {

constexpr int kIconService = 40;
constexpr char kFileAgent[] = "VORN_FILEDOWNLOAD";
constexpr int kIconDone = 2260000, kIconMore = 2260001;
constexpr std::size_t kBitmapHeadersBytes = 54;  // file header and information header

}  // namespace

// The file name of an image: the URL's text after its last "/". A name
// that could leave the icon folder (a separator, ".."), replace the list
// file, break a line of the list (control characters) or is empty or
// longer than kMaxIconNameBytes is refused: empty.
std::string IconFileName(std::string_view url) {
  const std::size_t slash = url.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? url : url.substr(slash + 1);
  const bool refused = name.empty() || name.size() > kMaxIconNameBytes || name == "." ||
                       name.find("..") != std::string_view::npos || name.find('\\') != std::string_view::npos ||
                       std::any_of(name.begin(), name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }) ||
                       plat::text::EqualsNoCase(name, "IconMng.dat");
  return refused ? std::string() : std::string(name);
}

bool LooksLikeBitmap(std::string_view bytes) {
  return bytes.size() >= kBitmapHeadersBytes && bytes[0] == 'B' && bytes[1] == 'M';
}

struct CSearchFacility::IconRun {
  std::string folder, listFile;
  std::int32_t nextId = kFirstDownloadedIconId;
  std::set<std::string> downloaded;  // image paths written during this call
  std::vector<tagSICONGENRE> records;
  bool listWritten = true;  // false when the list file could not be written
};

bool CSearchFacility::DownloadIconList() {
  IconRun run;
  run.folder = GetIconListFolder();
  run.listFile = GetIconListFile();
  CreateFolderPath(run.folder, false);
  plat::fs::RemoveFile(run.listFile);
  results_.Clear();

  Job job = NewJob();  // token 0: a synchronous call with a session of its own
  job.session = std::make_shared<plat::net::Session>(plat::net::SessionOptions{.userAgent = kServiceAgent});
  SearchPage page;
  RunSynchronous(job, [&] {
    page = IconPage(job, 1, kSearchPageSize, run);
    const int rest = page.total - kSearchPageSize;
    if (page.code == kIconMore && rest > 0) page = IconPage(job, kSearchPageSize + 1, rest, run);
  });

  // The count is what the client holds: the records of both pages.
  const int held = static_cast<int>(run.records.size());
  SearchResult result{job.id, page.code, held, page.total, kResultIconList, std::move(run.records)};
  iconListWritten_ = run.listWritten;
  results_.Commit(std::move(result));
  EndLine(job, page.code);
  return page.code == kIconDone;
}

SearchPage CSearchFacility::IconPage(const Job& job, int pos, int cnt, IconRun& run) {
  SearchPage page =
      Exchange(job, kIconService, FormHead(job, pos, std::to_string(cnt)), LineEnd::CrLf, {kIconDone, kIconMore});
  // The list file is created when missing. When it cannot be written (its
  // folder cannot be made) the genres are kept without their icons.
  if (run.listWritten && !AppendIconList(run.listFile, "")) run.listWritten = false;

  std::string lines;
  for (const AnswerFields& fields : page.lines) {
    tagSICONGENRE record;
    FillRecord(fields, record);
    const std::string url = fields.size() >= 7 ? fields[6] : std::string();
    // A refused image name is taken as a failed download: no icon, no line.
    const std::string name = run.listWritten ? IconFileName(url) : std::string();
    if (!name.empty()) {
      const std::string path = plat::fs::Join(run.folder, name);
      bool ready = run.downloaded.count(path) != 0;
      if (!ready && DownloadIconImage(url, path, *job.session) == 1) {
        run.downloaded.insert(path);
        ready = true;
      }
      std::int32_t width = 0;
      if (ready && ReadBitmapWidth(path, width)) {
        lines += FormatIconListLine(run.nextId, width, path);
        record.iconId = run.nextId++;
      }
    }
    run.records.push_back(record);
  }
  if (run.listWritten) AppendIconList(run.listFile, lines);
  return page;
}

int CSearchFacility::DownloadIconImage(const std::string& url, const std::string& path) {
  return DownloadIconImage(url, path, plat::net::Session(plat::net::SessionOptions{.userAgent = kFileAgent}));
}

int CSearchFacility::DownloadIconImage(const std::string& url, const std::string& path,
                                       const plat::net::Session& session) {
  const auto parts = SplitUrl(url);
  if (!parts) return 0;
  plat::net::Request request(session, plat::net::Method::Get, url);
  request.SetUserAgent(kFileAgent);
  request.SetNoCache();
  if (!request.Send() || request.Status() != 200) return 0;
  const std::int64_t length = request.ContentLength();
  if (length <= 0 || length > kMaxIconImageBytes) return 0;  // no length, or more than an icon can be
  std::string bytes;
  if (!request.ReadAll(bytes, static_cast<std::size_t>(length)) || bytes.size() != static_cast<std::size_t>(length))
    return 0;
  if (!LooksLikeBitmap(bytes)) return 0;
  return plat::fs::WriteFileAtomic(path, bytes, 0600) ? 1 : 0;
}
