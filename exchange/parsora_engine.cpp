#include "exchange/parsora_engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "exchange/csv_reader.h"
#include "exchange/csv_writer.h"
#include "exchange/import_helpers.h"
#include "exchange/jpeg_reader.h"
#include "exchange/link_list.h"
#include "exchange/poix_reader.h"
#include "exchange/poix_writer.h"
#include "exchange/qpo_reader.h"
#include "exchange/qpo_writer.h"
#include "exchange/xml_export.h"
#include "exchange/xml_point_reader.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

using namespace parsora;

namespace {

// A text argument: null or longer than the library's path limit is refused.
bool PathArgument(const char* path) { return path != nullptr && std::strlen(path) <= kMaxPath; }

// The largest file an import reads: the readers count its lines and
// records in 32-bit numbers, so a larger file holds more than they (and
// any store) can take.
constexpr std::int64_t kMaxImportBytes = 0x7FFFFFFF;

// The extension of a path's file name, from its last "."; empty when none.
std::string_view ExtensionOf(std::string_view path) {
  std::string_view name = plat::fs::BaseName(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

// The reader for an extension (from the last "." of the file name),
// compared without case; null when the library reads no such file.
std::unique_ptr<ImportReader> MakeReader(std::string_view extension, CParsoraEngine& engine) {
  auto is = [&](std::string_view e) { return plat::text::EqualsNoCase(extension, e); };
  if (is(".csv") || is(".pnv")) return std::make_unique<CsvReader>(engine);
  if (is(".jpg") || is(".jpeg")) return std::make_unique<JpegReader>(engine);
  if (is(".poi") || is(".poix")) return std::make_unique<PoixReader>(engine);
  if (is(".qpo")) return std::make_unique<QpoReader>(engine);
  if (is(".xml")) return std::make_unique<XmlPointReader>(engine);
  return nullptr;  // ".gxml" and anything else
}

// Opens a file for an import: 1 missing, 2 cannot be opened (also anything
// that is not a regular file: a folder, a FIFO, a device, a socket, refused
// at once without waiting for a writer), 3 empty or its size or time cannot
// be read. The file is read by the reader, a piece at a time or whole as it
// needs.
long OpenImportFile(std::string_view path, int* fd, std::uint64_t* size, std::int64_t* fileTime) {
  std::string native = plat::fs::ToNative(path);
  *fd = plat::fs::OpenRegularForRead(native);
  if (*fd < 0) return errno == ENOENT || errno == ENOTDIR ? kErrNoFile : kErrOpen;
  struct stat st;
  if (fstat(*fd, &st) != 0 || st.st_size <= 0) {
    close(*fd);
    *fd = -1;
    return kErrRead;
  }
  *size = static_cast<std::uint64_t>(st.st_size);
  *fileTime = st.st_mtime;
  return kOk;
}

void SetCutText(std::string& target, std::string_view text) {
  target.assign(text.substr(0, plat::text::SafeCutLength(text, kMaxPath)));
}

}  // namespace

CParsoraEngine::CParsoraEngine() = default;

CParsoraEngine::~CParsoraEngine() {
  ClearInfo();
  attachments_.RemoveAtUnload();
  qpoIconFolder_.clear();
  qpoTemplate_.clear();
  styleSheet_.clear();
}

long CParsoraEngine::Initialize() {
  Clear();
  initialised_ = true;
  return kOk;
}

long CParsoraEngine::Terminate() {
  Clear();
  attachments_.WaitForRemoval();
  initialised_ = false;
  return kOk;
}

long CParsoraEngine::ClearInfo() {
  points_.Reset();
  routes_.Reset();
  pointsSeen_ = routesSeen_ = pointsDropped_ = 0;
  return kOk;
}

long CParsoraEngine::Clear() {
  ClearInfo();
  attachments_.Remove();
  std::memset(&header_, 0, sizeof header_);
  header_.kind = header_.datum = header_.notation = header_.keepMode = header_.lineWidth = -1;
  styleFlag_ = 0;
  return kOk;
}

long CParsoraEngine::AnalysisFile(const char* path) {
  Clear();
  lastMessage_.clear();
  lastLine_ = 0;
  if (!initialised_) return kErrNotInit;
  if (!PathArgument(path)) return kErrBadArg;
  std::int64_t fileTime = 0;
  if (!plat::fs::Exists(path)) return kErrNoFile;
  SetField(header_.fileName, plat::fs::BaseName(path));
  header_.fileTime = static_cast<std::int32_t>(std::time(nullptr));
  progress_.store(0, std::memory_order_relaxed);
  // A file that no reader takes, or too large for the readers, is not read
  // at all (an empty one still answers as empty).
  const std::int64_t size = plat::fs::FileSize(path);
  bool readable = false;
  try {
    readable = MakeReader(ExtensionOf(path), *this) != nullptr;
  } catch (const std::bad_alloc&) {
    return kErrMemory;
  }
  if (size > 0 && !readable) {
    lastMessage_ = "no reader for this kind of file";
    return kErrData;
  }
  if (size > kMaxImportBytes) {
    lastMessage_ = "the file is larger than an import reads";
    return kErrRead;
  }
  int fd = -1;
  std::uint64_t fileSize = 0;
  if (long r = OpenImportFile(path, &fd, &fileSize, &fileTime); r != kOk) return r;
  FileSource source(fd, fileSize);
  const long result = AnalyseSource(path, source, fileTime);
  progress_.store(1000, std::memory_order_relaxed);
  return result;
}

long CParsoraEngine::AnalyseContent(std::string_view path, std::string_view content, std::int64_t fileTime) {
  MemorySource source(content);
  return AnalyseSource(path, source, fileTime);
}

long CParsoraEngine::AnalyseSource(std::string_view path, ImportSource& source, std::int64_t fileTime) {
  long result;
  try {
    std::unique_ptr<ImportReader> reader = MakeReader(ExtensionOf(path), *this);
    if (!reader) {
      lastMessage_ = "no reader for this kind of file";
      return kErrData;  // nothing was read: the header keeps the import time
    }
    result = reader->Read(path, source);
    lastMessage_ = reader->Message();
    lastLine_ = reader->Line();
  } catch (const std::bad_alloc&) {
    result = kErrMemory;
  }
  if (source.Failed()) {
    // A file that cannot be read to its end gives nothing: what was read of
    // it is dropped with its attachments; the header keeps the file's name
    // and the import time.
    const tagSHEADERINFO kept = header_;
    Clear();
    std::memcpy(header_.fileName, kept.fileName, sizeof header_.fileName);
    header_.fileTime = kept.fileTime;
    lastMessage_ = source.NoMemory() ? "no memory for the file" : "the file cannot be read";
    lastLine_ = 0;
    return source.NoMemory() ? kErrMemory : kErrRead;
  }
  FileTimeToTime(fileTime, &header_.fileTime);
  if (header_.kind == 1) MakeUniqueRouteNames(routes_.Data(), routes_.Count());
  return result;
}

long CParsoraEngine::GetPointInfoNum(int* valid, int* seen) const {
  if (!initialised_) return kErrNotInit;
  if (valid == nullptr || seen == nullptr) return kErrBadArg;
  *valid = points_.Count() + pointsDropped_;
  *seen = pointsSeen_;
  return kOk;
}

long CParsoraEngine::GetRouteInfoNum(int* valid, int* seen) const {
  if (!initialised_) return kErrNotInit;
  if (valid == nullptr || seen == nullptr) return kErrBadArg;
  *valid = routes_.Count();
  *seen = routesSeen_;
  return kOk;
}

long CParsoraEngine::GetHeaderInfo(tagSHEADERINFO* header) const {
  if (!initialised_) return kErrNotInit;
  if (header == nullptr) return kErrBadArg;
  *header = header_;
  return kOk;
}

long CParsoraEngine::GetPointInfo(int index, tagSREGPOINTDATA* point) const {
  if (!initialised_) return kErrNotInit;
  if (point == nullptr) return kErrBadArg;
  if (index < 0 || index >= points_.Count()) return kErrIndex;
  points_.Get(index, point);
  return kOk;
}

long CParsoraEngine::GetRouteInfo(int index, tagSREGROUTEDATA* route) const {
  if (!initialised_) return kErrNotInit;
  if (route == nullptr) return kErrBadArg;
  if (index < 0 || index >= routes_.Count()) return kErrIndex;
  *route = routes_[index];
  return kOk;
}

long CParsoraEngine::KeepPoint(const tagSREGPOINTDATA* point) {
  if (!initialised_) return kErrNotInit;
  if (point == nullptr) return kErrBadArg;
  if (!KeepsPoint()) {
    CountPointDropped();
    return kOk;
  }
  return points_.Append(*point) ? kOk : kErrMemory;
}

void CParsoraEngine::NoteProgress(std::size_t done, std::size_t total) {
  if (total > 0) progress_.store(static_cast<int>(done * 1000 / total), std::memory_order_relaxed);
}

long CParsoraEngine::SetPointKeepLimit(int limit) {
  pointKeep_ = limit > 0 ? limit : 0;
  return kOk;
}

long CParsoraEngine::SetPointInfo(const tagSREGPOINTDATA* point) {
  if (!initialised_) return kErrNotInit;
  if (point == nullptr) return kErrBadArg;
  return points_.Append(*point) ? kOk : kErrMemory;
}

long CParsoraEngine::SetRouteInfo(const tagSREGROUTEDATA* route) {
  if (!initialised_) return kErrNotInit;
  if (route == nullptr) return kErrBadArg;
  return routes_.Append(*route) ? kOk : kErrMemory;
}

long CParsoraEngine::ExportFile(const char* path, EFILETYPE kind, int pointsFlag, int routesFlag) {
  if (!initialised_) return kErrNotInit;
  if (!PathArgument(path)) return kErrBadArg;
  try {
    return Export(path, kind, pointsFlag, routesFlag);
  } catch (const std::bad_alloc&) {
    return kErrMemory;
  }
}

long CParsoraEngine::Export(const char* path, EFILETYPE kind, int pointsFlag, int routesFlag) {
  // The writers take the points as whole records, and the CSV writer
  // changes them (it empties the default genres): the points are made
  // whole for the export and packed again from what the writer left.
  RecordArray<tagSREGPOINTDATA> whole;
  auto expand = [&] { return points_.ExpandTo(whole); };
  switch (kind) {
    case FILETYPE_CSV: {
      // A file of routes reads no point: the points stay as they are held.
      if (pointsFlag == 0)
        return WriteCsvFile(path, pointsFlag, routesFlag, nullptr, 0, routes_.Data(), routes_.Count());
      if (!expand()) return kErrMemory;
      const long r = WriteCsvFile(path, pointsFlag, routesFlag, whole.Data(), whole.Count(), routes_.Data(),
                                  routes_.Count());
      if (whole.Count() > 0 && !points_.Assign(whole.Data(), whole.Count())) return kErrMemory;
      return r;
    }
    case FILETYPE_QPO:
      if (!expand()) return kErrMemory;
      return WriteQpoFile(path, pointsFlag, routesFlag, whole.Data(), whole.Count(), qpoIconFolder_, qpoTemplate_);
    case FILETYPE_POIX: return ExportPoix(*this, path, pointsFlag, routesFlag);
    case FILETYPE_MOBILELINK:
      if (!expand()) return kErrMemory;
      return ExportLinkList(path, pointsFlag, routesFlag, whole.Data(), whole.Count());
    case FILETYPE_XML:
      if (!expand()) return kErrMemory;
      return ExportXmlFile(styleSheet_, path, whole.Data(), whole.Count());
    case FILETYPE_UNKNOWN: return kErrBadArg;
    case FILETYPE_GXML:
    case FILETYPE_JPEG:
    default: return kErrCannotExport;
  }
}

long CParsoraEngine::SetQpoExportInfo(const char* iconFolder, const char* templateFile) {
  if (!initialised_) return kErrNotInit;
  if (iconFolder != nullptr) SetCutText(qpoIconFolder_, iconFolder);
  if (templateFile != nullptr) SetCutText(qpoTemplate_, templateFile);
  return kOk;
}

long CParsoraEngine::SetMSPoixExportInfo(const char* styleSheetPath) {
  if (styleSheetPath == nullptr) return kErrBadArg;
  SetCutText(styleSheet_, styleSheetPath);
  return kOk;
}

long CParsoraEngine::SetAnalysisStyleFlag(std::uint32_t flag) {
  styleFlag_ = flag;
  return kOk;
}

long CParsoraEngine::SetGeodeticConvertTable(const char* folder) {
  if (folder == nullptr || *folder == '\0') return kErrBadArg;
  if (!plat::fs::IsDirectory(folder)) return kErrRead;
  SetCutText(datumTable_, plat::fs::Join(folder, "par\\mesh\\2mesh"));
  return kOk;
}
