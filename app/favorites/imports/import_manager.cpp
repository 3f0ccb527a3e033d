// The import manager's life, the import of one file, the export list and
// the operations on single points. The searches are in import_searches.cpp.
#include "app/favorites/imports/import_manager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>

#include "app/favorites/rules/favorite_text.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using fav::CopyTextBytes;
using fav::FieldView;
using fav::SetField;

namespace {

constexpr int kRoutePoints = 12;  // start, via points and goal of a route record

// Only the text is folded to lower case, and only for A to Z, so the tail must be given in lower
// case: "A.JPG" ends with ".jpg".
bool EndsWithNoCase(std::string_view text, std::string_view tail) {
  if (text.size() < tail.size()) return false;
  text.remove_prefix(text.size() - tail.size());
  for (std::size_t i = 0; i < tail.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != tail[i]) return false;
  }
  return true;
}

}  // namespace

std::string importmgr::DeleteFailedText(long code) {
  using namespace plat::literals;
  char text[160];
  std::snprintf(text, sizeof text, "インポートデータの削除に失敗しました。\r\n[%lx]"_sj, code);
  return text;
}

// The result has one text for each path, in the same order, and is empty when nothing was kept.
std::vector<std::string> importmgr::KeptFilesTexts(const std::vector<std::string>& kept) {
  using namespace plat::literals;
  // One text to each copy, in three lines (what was damaged, that the
  // original stays, its copy's path), so that every path is a whole line
  // of its own however many copies there are.
  std::vector<std::string> texts;
  for (const std::string& path : kept) {
    // rfind with position 0 tests only the start of the name, so a copy with something added after
    // "import.idx" is still told as the index. Any name that starts with neither of the two is
    // told as a data file.
    const std::string name(plat::fs::BaseName(path));
    std::string text(name.rfind("import.idx", 0) == 0
                           ? "インポートデータの索引ファイルが壊れていたため、読み込めた内容とデータから作り直しました。\r\n"_sj
                       : name.rfind("import.tim", 0) == 0
                           ? "インポートデータのファイル時刻の記録が壊れていたため、読み込めた内容で作り直しました。\r\n"_sj
                           : "インポートデータのデータファイルが壊れていたため、読み込めた内容で作り直しました。\r\n"_sj);
    text += "元のファイルは次の名前で残しました。\r\n"_sj + path;
    texts.push_back(std::move(text));
  }
  return texts;
}

std::string importmgr::StoreOpenText(long code) {
  using namespace plat::literals;
  char text[320];
  // The three formats share one argument, so each text must hold exactly one %lx.
  std::snprintf(text, sizeof text,
                code == stowen::kErrSaveFolder
                    ? "インポートデータの保存フォルダを作成できませんでした。\r\nデータのインポートはできません。[%lx]"_sj
                : code == stowen::kErrInUse
                    ? "他のプログラムがインポートデータを使用中です。\r\nそのプログラムが使用を終えるまで、インポートしたデータの表示や変更ができないことがあります。[%lx]"_sj
                    : "インポートデータを開けませんでした。\r\nデータのインポートや変更ができないことがあります。[%lx]"_sj,
                code);
  return text;
}

// A store that does not open does not stop the construction; its code is kept in storeOpenCode_.
// The parser gets the default file limit here, so the two agree even before SetUp.
CImportManager::CImportManager() {
  parser_.Initialize();
  parser_.SetPointKeepLimit(fileMaxCount_);
  storeOpenCode_ = store_.Initialize();
}

std::vector<std::string> CImportManager::TakeKeptFiles() {
  std::vector<std::string> kept;
  // Asks the store for one path at a time until it reports an error or hands out an empty path.
  for (char path[4096] = {}; store_.TakeKeptIndex(path, sizeof path) == 0 && path[0] != '\0';) kept.emplace_back(path);
  return kept;
}

bool CImportManager::StoreInUse() {
  // A look-up of no file reads the index under the store's lock and hands
  // nothing out: it fails only when the index cannot be read.
  tagSHEADERINFO header{};
  return store_.GetFileInfo("", &header) == stowen::kErrInUse;
}

// Zero or less selects the default. The parser must be told the same number, because ImportFile
// cuts at fileMaxCount_ what the parser has kept.
void CImportManager::SetFileMaxCount(int count) {
  fileMaxCount_ = count > 0 ? count : importmgr::kDefaultLimit;
  parser_.SetPointKeepLimit(fileMaxCount_);
}

CImportManager::~CImportManager() {
  ClearRoutes();
  parser_.Terminate();
  store_.Terminate();
}

// maxCount goes to the store, while fileMaxCount limits the points of one file; zero or less
// selects kDefaultLimit for either. The return codes are not passed on, so a caller who needs them
// must call the setters one by one.
void CImportManager::SetUp(int logOutput, int maxCount, int fileMaxCount) {
  const std::string program = plat::fs::RootFolder(plat::fs::Root::Program);
  SetAnalysisStyleFlag(logOutput > 0 ? 1 : 0);
  SetQpoExportInfo(plat::fs::WithSlash(plat::fs::Join(program, "Image")).c_str(), plat::fs::ProgramFile("Templates\\Template.html").c_str());
  SetGeodeticConvertTable(program.c_str());
  SetLimitNum(maxCount > 0 ? maxCount : importmgr::kDefaultLimit);
  SetFileMaxCount(fileMaxCount);
  SetMSPoixExportInfo(plat::fs::ProgramFile("style.xsl").c_str());
}

long CImportManager::SetAnalysisStyleFlag(unsigned long flag) {
  return parser_.SetAnalysisStyleFlag(static_cast<std::uint32_t>(flag));
}
long CImportManager::SetQpoExportInfo(const char* imageFolder, const char* templateFile) {
  return parser_.SetQpoExportInfo(imageFolder, templateFile);
}
long CImportManager::SetGeodeticConvertTable(const char* folder) { return parser_.SetGeodeticConvertTable(folder); }
long CImportManager::SetMSPoixExportInfo(const char* styleSheet) { return parser_.SetMSPoixExportInfo(styleSheet); }
namespace {

// Tells the manager's notice when a change of the store ends, however it ends.
class KeptFilesNotice {
 public:
  // Holds a reference to the manager's function, not a copy, so it must not outlive the manager.
  // The function runs in a destructor and therefore must not throw: an exception leaving it would
  // end the program.
  explicit KeptFilesNotice(const std::function<void()>& notice) : notice_(notice) {}
  ~KeptFilesNotice() {
    if (notice_) notice_();
  }
  KeptFilesNotice(const KeptFilesNotice&) = delete;
  KeptFilesNotice& operator=(const KeptFilesNotice&) = delete;

 private:
  const std::function<void()>& notice_;
};

}  // namespace

long CImportManager::SetLimitNum(int limit) { return store_.SetLimitNum(limit); }
long CImportManager::DeleteExpired() {
  // Declared before the store call, so that the notice runs after it, on each way out and whatever
  // the result.
  const KeptFilesNotice told(keptNotice_);
  return store_.DeleteDate(static_cast<long>(std::time(nullptr)));
}

void CImportManager::ZeroCounts() { pointRecords_ = registered_ = routeRecords_ = routesRead_ = 0; }

// Analyses the file, stores its header, registers its points and then collects its routes. Points
// go to the store, but routes only into routes_, which is not emptied here: the routes of several
// imports add up until ClearRoutes, while routesRead_ counts those of this file.
long CImportManager::ImportFile(const char* path) {
  if (path == nullptr) return importmgr::kNullPath;
  // Whatever happens, the parser holds nothing of this file afterwards.
  struct ClearOnExit {
    CParsora& p;
    ~ClearOnExit() { p.Clear(); }
  } clearOnExit{parser_};
  parser_.Clear();
  // The header cached by MakeListItem may belong to the file now being imported and would be
  // outdated afterwards.
  cachedFile_.clear();
  cachedHeader_ = {};
  // A non-zero result does not stop the import: whatever the parser could still read is
  // registered, and the code is returned at the end.
  const long analysis = parser_.AnalysisFile(path);
  firstLon_ = firstLat_ = 0;
  // Every failure that goes through here leaves zero counts, so GetImportCount cannot show those
  // of an earlier file.
  auto fail = [this](long rc) {
    ZeroCounts();
    return rc;
  };

  int n = 0, seen = 0, r = 0, routeSeen = 0;
  // n is the number of points the parser can hand out, seen the number reported as read; the
  // routes have the same pair in r and routeSeen.
  if (long rc = parser_.GetPointInfoNum(&n, &seen); rc != 0) return fail(rc);
  if (long rc = parser_.GetRouteInfoNum(&r, &routeSeen); rc != 0) return fail(rc);
  // With nothing to register, the store is not touched and the records read are still reported.
  if (n == 0 && r == 0) {
    pointRecords_ = seen;
    routeRecords_ = routeSeen;
    registered_ = routesRead_ = 0;
    return analysis;
  }
  long result = analysis;
  // With a limit of 500 and 600 points, the first 500 are registered and kCutToFileLimit is
  // returned. An analysis code that is already set takes precedence over it.
  if (n > fileMaxCount_) {
    n = fileMaxCount_;
    if (analysis == 0) result = importmgr::kCutToFileLimit;
  }

  tagSHEADERINFO header{};
  if (long rc = parser_.GetHeaderInfo(&header); rc != 0) return fail(rc);
  // The expiry is checked before the first write to the store, so an expired file leaves no trace
  // there.
  if (header.keepMode == 2 && static_cast<long>(std::time(nullptr)) > header.expiry) return fail(parsora::kErrExpired);
  if (long rc = store_.SetFileInfo(&header); rc != 0) return fail(rc);
  const std::string_view fileName = FieldView(header.fileName);
  const bool photo = EndsWithNoCase(fileName, ".jpg") || EndsWithNoCase(fileName, ".jpeg");

  std::vector<tagSREGPOINTDATA> points;
  try {
    // The count comes from the file, so running out of memory is turned into an error code instead
    // of an exception to the caller.
    points.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    return fail(importmgr::kNoMemory);
  }
  for (int i = 0; i < n; ++i) {
    points[i] = {};
    if (long rc = parser_.GetPointInfo(i, &points[i]); rc != 0) return fail(rc);
    // The points of a photo get the photo icon, whatever icon the parser delivered.
    if (photo) points[i].iconId = importmgr::kPhotoIcon;
  }
  // Only the first point is considered, and only when both coordinates are non-zero; otherwise
  // GetFirstPosition keeps giving 0, 0.
  if (n > 0 && points[0].lon != 0 && points[0].lat != 0) {
    firstLon_ = points[0].lon;
    firstLat_ = points[0].lat;
  }

  int registered = 0;
  if (n > 0) {
    const long rc = store_.RegistData(points.data(), n, &registered);
    // Reaching the store's limit differs from other errors: some points may have been registered.
    // The counts are therefore kept, the first position is dropped only if none went in, and the
    // routes are not read.
    if (rc == stowen::kErrLimit) {
      if (registered <= 0) firstLon_ = firstLat_ = 0;
      pointRecords_ = seen;
      registered_ = registered;
      routeRecords_ = routeSeen;
      routesRead_ = 0;
      return rc;
    }
    if (rc != 0) {
      firstLon_ = firstLat_ = 0;
      return fail(rc);
    }
  }

  try {
    for (int i = 0; i < r; ++i) {
      // A new record is made for each route and moved into routes_, so running out of memory here
      // leaves the routes added before in the list.
      auto route = std::make_unique<tagSREGROUTEDATA>();
      *route = {};
      parser_.GetRouteInfo(i, route.get());
      routes_.push_back(std::move(route));
    }
  } catch (const std::bad_alloc&) {
    return fail(importmgr::kNoMemory);
  }
  pointRecords_ = seen;
  registered_ = registered;
  routeRecords_ = routeSeen;
  routesRead_ = r;
  return result;
}

int CImportManager::ReadProgress() {
  int permille = 0;
  parser_.GetAnalysisProgress(&permille);
  return permille;
}

// Writes nothing if any pointer is null. The third value is the number of routes taken over, the
// fourth the number of route records seen in the file.
void CImportManager::GetImportCount(int* registered, int* pointsRead, int* routes, int* routesRead) const {
  if (!registered || !pointsRead || !routes || !routesRead) return;
  *registered = registered_;
  *pointsRead = pointRecords_;
  *routes = routesRead_;
  *routesRead = routeRecords_;
}

// Needs room for two numbers, longitude first. Both are 0 when the last import gave no usable
// first position.
long CImportManager::GetFirstPosition(int* lonLat) const {
  if (lonLat == nullptr) return parsora::kErrBadArg;
  lonLat[0] = firstLon_;
  lonLat[1] = firstLat_;
  return 0;
}

long CImportManager::GetRouteCount(int* count) const {
  if (count == nullptr) return parsora::kErrBadArg;
  *count = static_cast<int>(routes_.size());
  return 0;
}

// The index counts from 0. A bad index leaves the output as it was; an empty slot gives a zeroed
// record.
long CImportManager::GetRoute(int index, tagSREGROUTEDATA* out) const {
  if (out == nullptr || index < 0 || index >= static_cast<int>(routes_.size())) return parsora::kErrBadArg;
  if (routes_[index])
    *out = *routes_[index];
  else
    *out = {};
  return 0;
}

void CImportManager::ClearRoutes() {
  routes_.clear();
  routeRecords_ = routesRead_ = 0;
}

// ---- export ----

long CImportManager::ClearExport() { return parser_.ClearInfo(); }

long CImportManager::SetExportMyBox(const tagSMYBOXDETAIL* favourite) {
  if (favourite == nullptr) return parsora::kErrBadArg;
  tagSREGPOINTDATA p{};
  p.lon = favourite->lon;
  p.lat = favourite->lat;
  // The buffers start zeroed because GetGenreNames leaves them alone for an unknown genre, which
  // is then exported with empty names.
  char genre[41] = {}, sub[41] = {};
  GetGenreNames(favourite->gnrcd, favourite->subgnr, genre, sub);
  SetField(p.genre, FieldView(genre));
  SetField(p.subGenre, FieldView(sub));
  SetField(p.name, FieldView(favourite->title));
  SetField(p.comment, FieldView(favourite->cmt));
  SetField(p.postalCode, FieldView(favourite->postno));
  SetField(p.phone, FieldView(favourite->tel));
  SetField(p.address, FieldView(favourite->adr));
  SetField(p.url, FieldView(favourite->url));
  SetField(p.businessHours, FieldView(favourite->ptm));
  SetField(p.holidays, FieldView(favourite->cl));
  SetField(p.parking, FieldView(favourite->pkg));
  SetField(p.access, FieldView(favourite->acs));
  SetField(p.budget, FieldView(favourite->price));
  SetField(p.seats, FieldView(favourite->snum));
  SetField(p.customers, FieldView(favourite->cstm));
  // For a favourite, iconId carries dtno, and mkid travels as text in attachFolder. For imported
  // points MakeListItem goes the other way and fills mkid from iconId.
  p.iconId = favourite->dtno;
  SetField(p.attachFolder, FieldView(favourite->mkid));
  return parser_.SetPointInfo(&p);
}

// Adds the points to the parser's export list in the order of the ids. It stops at the first error
// with the earlier points still in that list, so a caller giving up must call ClearExport.
long CImportManager::SetExportPoints(const char* ids) {
  if (ids == nullptr) return parsora::kErrBadArg;
  std::string_view rest(ids);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    // Without a further comma, substr takes the whole rest and the loop ends. Empty parts are
    // skipped, so ",a,b," gives a and b.
    const std::string id(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (id.empty()) continue;
    tagSREGPOINTDATA p{};
    if (long rc = store_.GetPointDetails(id.c_str(), &p); rc != 0) return rc;
    if (long rc = parser_.SetPointInfo(&p); rc != 0) return rc;
  }
  return 0;
}

long CImportManager::SetExportRoute(const char* name, const tagSROUTECOND* cond) {
  if (cond == nullptr) return parsora::kErrBadArg;
  // A route that does not fit the record is refused whole: a shortened
  // route would lead somewhere the user did not plan.
  if (cond->viaCount < 0 || cond->viaCount > kRoutePoints - 2) return parsora::kErrBadArg;
  tagSREGROUTEDATA route{};
  if (name != nullptr) CopyTextBytes(route.name, 100, name);
  // With 3 via points pointCount is 5: the start is at 0, the via points are at 1 to 3 and the
  // goal is at 4.
  route.pointCount = cond->viaCount + 2;
  route.points[0] = {cond->stx, cond->sty};
  for (int i = 0; i < cond->viaCount; ++i) route.points[i + 1] = {cond->via[i].lon, cond->via[i].lat};
  route.points[cond->viaCount + 1] = {cond->edx, cond->edy};
  // Both conditions are stored inverted: 1 becomes 0, and any other value becomes 1.
  route.conditionA = cond->chg != 1 ? 1 : 0;
  route.conditionB = cond->str != 1 ? 1 : 0;
  return parser_.SetRouteInfo(&route);
}

long CImportManager::ExportFile(const char* path, EFILETYPE kind, int points, int routes) {
  const long rc = parser_.ExportFile(path, kind, points, routes);
  // A failed attempt leaves nothing behind for the next list.
  if (rc != 0) parser_.ClearInfo();
  return rc;
}

// ---- single points ----

long CImportManager::GetPointDetails(const char* id, tagSREGPOINTDATA* out) {
  if (id == nullptr || out == nullptr) return -1;
  // The store fills a local record, so the caller's one stays unchanged on an error.
  tagSREGPOINTDATA p{};
  const long rc = store_.GetPointDetails(id, &p);
  if (rc == 0) *out = p;
  return rc;
}

long CImportManager::GetListItem(const char* id, tagSIMPORTLISTDATA* out) {
  if (id == nullptr || *id == '\0' || out == nullptr) return stowen::kErrBadArg;
  tagSREGPOINTDATA p{};
  if (long rc = store_.GetPointDetails(id, &p); rc != 0) return rc;
  return MakeListItem(&p, out);
}

// Gives local time. The numbers and hyphens take 19 characters for a four-digit year, which with
// the closing zero fills the 20 bytes exactly. A failed conversion gives year 1900, month 1, day
// 0.
void importmgr::DateText(std::int32_t when, char (&out)[20]) {
  const std::time_t t = when;
  std::tm tm{};
  if (::localtime_r(&t, &tm) == nullptr) tm = {};
  std::snprintf(out, sizeof out, "%d-%02d-%02d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
}

namespace {

// The icon file a point brought along: its folder, the base name of its
// file and ".ico".
void OwnIconPath(std::string_view folder, std::string_view file, char (&out)[261]) {
  // Only the last extension is replaced: "shop.v2.xml" gives "shop.v2.ico", and a name without a
  // dot is used whole. The folder is joined as it is, so it has to bring its own closing
  // separator.
  const std::size_t dot = file.rfind('.');
  std::string path(folder);
  path += file.substr(0, dot);
  path += ".ico";
  // A path that does not fit is no icon path at all.
  if (path.size() < sizeof out) SetField(out, path);
}

}  // namespace

long CImportManager::MakeListItem(const tagSREGPOINTDATA* point, tagSIMPORTLISTDATA* out) {
  if (point == nullptr || out == nullptr) return -1;
  // The entry is built in a zeroed local, so the genre codes of an unknown genre stay empty and
  // the caller sees only a finished entry.
  tagSIMPORTLISTDATA e{};
  SetField(e.item.title, FieldView(point->name));
  SetField(e.item.cmt, FieldView(point->comment));
  GetGenreCodes(point->genre, point->subGenre, e.item.gnrcd, e.item.subgnr);
  std::snprintf(e.item.mkid, sizeof e.item.mkid, "%d", point->iconId);
  e.item.lon = point->lon;
  e.item.lat = point->lat;
  importmgr::DateText(point->date, e.item.lstupdt);
  SetField(e.pointId, FieldView(point->pointId));
  e.noEdit = point->keepMode;
  SetField(e.srcFile, FieldView(point->origFileName));
  if (point->attachFlag == 1) OwnIconPath(FieldView(point->attachFolder), FieldView(point->origFileName), e.iconFile);
  const std::string_view file = FieldView(point->origFileName);
  // Points of one file usually follow each other, so the last header is kept to save a look-up for
  // each of them. A failed look-up is remembered too, as a zeroed header that gives kind2 = 0.
  // Name and header must be changed together, as ImportFile does when it clears both.
  if (file != cachedFile_) {
    cachedHeader_ = {};
    store_.GetFileInfo(std::string(file).c_str(), &cachedHeader_);
    cachedFile_ = std::string(file);
  }
  e.kind2 = cachedHeader_.kind == 2 ? 1 : 0;
  *out = e;
  return 0;
}

// The point is taken by value because it is replaced by the stored record before the list entry is
// made; if reading that back fails, the caller's values are shown instead.
long CImportManager::UpdatePoint(tagSREGPOINTDATA point) {
  const KeptFilesNotice told(keptNotice_);
  const long rc = store_.UpdateData(point.pointId, &point);
  if (rc != 0) return rc;
  tagSIMPORTLISTDATA entry{};
  // The list entries show the store's record, with its new registration time.
  tagSREGPOINTDATA stored{};
  if (store_.GetPointDetails(point.pointId, &stored) == 0) point = stored;
  MakeListItem(&point, &entry);
  // A point can stand in several of the lists at once. Each is searched by id, and one that does
  // not hold the point is left alone.
  for (CImportPointArray* list : {&dateList_, &fileList_, &keywordList_}) {
    int index = -1;
    if (list->Find(point.pointId, &index)) list->SetAt(index, &entry);
  }
  return rc;
}

// Icon 0 is refused. Only the icon text of the list entries is replaced, so the rest of each entry
// stays without a new read from the store.
long CImportManager::ChangeIcon(const char* id, int icon) {
  const KeptFilesNotice told(keptNotice_);
  if (id == nullptr || icon == 0) return stowen::kErrBadArg;
  const long rc = store_.ChangeIcon(id, icon);
  if (rc != 0) return rc;
  for (CImportPointArray* list : {&dateList_, &fileList_, &keywordList_}) {
    int index = -1;
    tagSIMPORTLISTDATA entry{};
    if (list->Find(id, &index) && list->GetAt(index, &entry)) {
      std::snprintf(entry.item.mkid, sizeof entry.item.mkid, "%d", icon);
      list->SetAt(index, &entry);
    }
  }
  return rc;
}

// ids is a comma-separated list and n is handed to the store with it. The store comes first, and
// the lists follow only when it succeeded.
long CImportManager::DeletePoints(int n, const char* ids, int* fromDate, int* fromFile) {
  const KeptFilesNotice told(keptNotice_);
  if (ids == nullptr || *ids == '\0') return stowen::kErrBadArg;
  const long rc = store_.DeleteDatas(ids, n);
  // Zeroed before the result is looked at, so after a refusal by the store the caller reads 0 and
  // not an old value. A null or empty id list returns earlier and leaves both untouched.
  if (fromDate) *fromDate = 0;
  if (fromFile) *fromFile = 0;
  // A store that refused the deletion deleted nothing (its changes are all
  // or nothing): the lists keep their points.
  if (rc != 0) return rc;
  // The views point into the caller's text, which must stay unchanged until the lists have been
  // gone through.
  std::vector<std::string_view> list;
  std::string_view rest(ids);
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view id = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    if (!id.empty()) list.push_back(id);
  }
  // Each list in one pass, whatever the number of points deleted.
  const int date = dateList_.TakeIds(list);
  const int file = fileList_.TakeIds(list);
  // The keyword pages keep their positions: the entry becomes a blank one.
  const tagSIMPORTLISTDATA blank{};
  keywordList_.TakeIds(list, &blank);
  // The entries blanked in the keyword list are not reported; the two counts cover only the date
  // and file lists.
  if (fromDate) *fromDate = date;
  if (fromFile) *fromFile = file;
  return rc;
}

long CImportManager::DeleteFilePoints(const char* fileName, int* fromDate) {
  const KeptFilesNotice told(keptNotice_);
  if (fileName == nullptr) return stowen::kErrBadArg;
  const long rc = store_.DeleteDatas(fileName);
  if (rc != 0) return rc;
  // The file list is emptied whole, without a look at the name, while the date list loses only the
  // entries of this file. On an error both lists and fromDate stay as they were.
  fileList_.RemoveAll();
  int removed = 0;
  dateList_.RemoveFile(fileName, &removed);
  if (fromDate) *fromDate = removed;
  return rc;
}

// ---- genres ----

long CImportManager::GetGenreCodes(const char* genreName, const char* subName, char* genreCode,
                                   char* subCode) const {
  // genreCode needs room for 6 bytes and subCode for 3, the closing zero included. Names that are
  // not found leave the buffers as they were and still return 0, so callers pass in cleared ones,
  // as MakeListItem does.
  if (!genreName || !subName || !genreCode || !subCode) return -1;
  if (genres_ == nullptr) return 0;
  for (int i = 0; i < genres_->GenreCount(); ++i) {
    const tagSMYBOXGENRE* g = genres_->Genre(i);
    if (g == nullptr || FieldView(g->name) != genreName) continue;
    std::memcpy(genreCode, g->gnrcd, 5);
    genreCode[5] = '\0';
    // The subgenre is searched only within the genre that matched, so the same subgenre name under
    // another genre is not mistaken for it.
    for (int k = 0; k < g->subCount && g->subgenres; ++k) {
      if (FieldView(g->subgenres[k].name) != subName) continue;
      std::memcpy(subCode, g->subgenres[k].subgnr, 2);
      subCode[2] = '\0';
      break;
    }
    break;
  }
  return 0;
}

// Returns 1 whether or not the genre is known and -1 only for bad arguments, so a caller tells by
// the buffers, which must be cleared beforehand.
long CImportManager::GetGenreNames(const char* genreCode, const char* subCode, char* genreName,
                                   char* subName) const {
  if (!genreCode || !subCode || !genreName || !subName || *genreCode == '\0') return -1;
  if (genres_ == nullptr) return 1;
  for (int i = 0; i < genres_->GenreCount(); ++i) {
    const tagSMYBOXGENRE* g = genres_->Genre(i);
    if (g == nullptr || FieldView(g->gnrcd) != genreCode) continue;
    // The whole name field is copied, not just its text, so the caller's buffer must be at least
    // as large as the field.
    std::memcpy(genreName, g->name, sizeof g->name);
    for (int k = 0; k < g->subCount && g->subgenres; ++k) {
      if (FieldView(g->subgenres[k].subgnr) != subCode) continue;
      std::memcpy(subName, g->subgenres[k].name, sizeof g->subgenres[k].name);
      break;
    }
    break;
  }
  return 1;
}

// Unlike the two look-ups above, this one reports an unknown genre, with -1 and the icon left
// untouched.
long CImportManager::GetGenreIconNoByName(const char* genreName, int* icon) const {
  if (genreName == nullptr || *genreName == '\0' || icon == nullptr || genres_ == nullptr) return -1;
  for (int i = 0; i < genres_->GenreCount(); ++i) {
    const tagSMYBOXGENRE* g = genres_->Genre(i);
    if (g == nullptr || FieldView(g->name) != genreName) continue;
    *icon = std::atoi(std::string(FieldView(g->mkid)).c_str());
    return 0;
  }
  return -1;
}
