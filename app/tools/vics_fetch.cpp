/*
 * Turns the corners of the visible map into one area request or a list of mesh requests and
 * carries the run to its end. RequestVicsInfo checks the map, fills the list and sends the first
 * request; from then on OnGetVICSInfo drives the run, since each answer advances index_ and either
 * asks for the next mesh or finishes. running_ spans the whole run, not a single request, so a
 * second start and late answers are turned away. The display and the dialogs change only once the
 * last answer is in or one has failed.
 */
#include "app/tools/vics_fetch.h"

#include <cstdio>

#include "app/tools/vics_store.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr std::int64_t kDegree = 3600000;

// Division in C++ rounds toward zero, which would merge the cells on both sides of zero. Rounding
// down keeps them apart: FloorDiv(-1, 8) gives -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

}  // namespace

VicsMesh VicsMesh::Of(std::int32_t lonMs, std::int32_t latMs) {
  // Whole milliseconds keep the borders exact: a first-level row is 2/3
  // of a degree (2,400,000 ms), a second-level row 1/12 of a degree, a
  // second-level column 1/8 of a degree.
  VicsMesh m;
  // The 64-bit copies keep lat * 3 from overflowing for any 32-bit input. Traced: latitude
  // 128,448,000 gives p 53 with 1,248,000 left, so q 4; longitude 503,172,000 gives u 39 with
  // 2,772,000 left, so v 6; Text() is "533946".
  const std::int64_t lat = latMs, lon = lonMs;
  m.p = static_cast<int>(FloorDiv(lat * 3, 2 * kDegree));
  m.q = static_cast<int>(FloorDiv(lat - m.p * (2 * kDegree / 3), kDegree / 12));
  m.u = static_cast<int>(FloorDiv(lon, kDegree)) - 100;
  m.v = static_cast<int>(FloorDiv(lon - (m.u + 100) * kDegree, kDegree / 8));
  return m;
}

std::string VicsMesh::Text() const {
  char text[48];
  std::snprintf(text, sizeof text, "%02d%02d%d%d", p, u, q, v);
  return text;
}

bool ListVicsMeshes(const VicsMesh& ll, const VicsMesh& ur, std::size_t limit, std::vector<std::string>* meshes) {
  meshes->clear();
  if (ur.Row() < ll.Row() || ur.Column() < ll.Column()) return false;
  // Counted before the first push, so a refused area leaves the list empty. Corners 533946 and
  // 533957 span 2 rows and 2 columns, 4 meshes; equal corners give 1.
  const std::int64_t count = static_cast<std::int64_t>(ur.Row() - ll.Row() + 1) * (ur.Column() - ll.Column() + 1);
  if (count > static_cast<std::int64_t>(limit)) return false;
  for (int p = ll.p; p <= ur.p; ++p) {
    for (int u = ll.u; u <= ur.u; ++u) {
      // Only the first and last first-level meshes are cut by the corners; those between take all
      // of 0 to 7. From row 53/6 to row 54/1 the rows are 53/6, 53/7, 54/0 and 54/1.
      const int q0 = p == ll.p ? ll.q : 0, q1 = p == ur.p ? ur.q : 7;
      const int v0 = u == ll.u ? ll.v : 0, v1 = u == ur.u ? ur.v : 7;
      for (int q = q0; q <= q1; ++q)
        for (int v = v0; v <= v1; ++v) meshes->push_back(VicsMesh{p, u, q, v}.Text());
    }
  }
  return true;
}

// The patterns are combined by OR, so the flags are independent: 0x11100 gives 0x33333. With none
// of these flags set the result is 0, which CVicsRequest::Request refuses.
std::int32_t VicsContentBits(std::int32_t flags) {
  std::int32_t bits = 0;
  if (flags & 0x1000) bits |= 0x11110;
  if (flags & 0x100) bits |= 0x22220;
  if (flags & 0x10) bits |= 0x44440;
  if (flags & 0x01) bits |= 0x88880;
  if (flags & 0x10000) bits |= 3;
  return bits;
}

bool IsVicsSuccess(int code) { return code == 0 || code == 0x40200C0 || code == 0x40200E0; }

std::string VicsFailureText(int code) {
  switch (code) {
    case 0x4020001: return "渋滞情報取得に失敗しました。メモリ確保失敗です。"_sj;
    case 0x4020002: return "取得する日時は現在時刻より30分以降を指定してください。"_sj;
    case 0x4020003: return "サービス未提供です。"_sj;
    case 0x40200BF: return "渋滞情報取得領域未指定です。"_sj;
    case kVicsNetFailure: return "ネットワーク接続エラー"_sj;
    // kVicsLocalFailure and codes without a text of their own end here.
    default: return "渋滞情報取得に失敗しました。"_sj;
  }
}

std::string_view VicsOutOfRangeText() { return "渋滞情報の提供範囲外です"_sjv; }

VicsStatusTexts MakeVicsStatusTexts(int mode, std::string_view dataTimeText) {
  VicsStatusTexts t;
  t.closeCaption = "閉じる"_sj;
  t.dataTime = dataTimeText;
  if (mode == 0) {
    t.heading = "渋滞情報提供時間"_sj;
    t.fetchCaption = "更新"_sj;
    // The suffix belongs to a time only, so the out-of-range text is shown without it.
    if (dataTimeText != VicsOutOfRangeText()) t.dataTime += " 現在"_sj;
    t.source = "（情報提供：VICS/JARTIC）"_sj;
  } else {
    t.heading = "渋滞統計提供時間"_sj;
    t.fetchCaption = "取得"_sj;
  }
  return t;
}

std::string CVicsFetch::TimeText() const {
  char text[64];
  std::snprintf(text, sizeof text, "%d%02d%02d%02d%02d", year, month, day, hour, minute);
  return text;
}

// index_ points into meshes_, so both are reset together.
void CVicsFetch::ClearMeshList() {
  meshes_.clear();
  index_ = 0;
}

tagSVICSREQPARAM CVicsFetch::Param() const {
  tagSVICSREQPARAM p;
  p.odt = VicsContentBits(lineFlags_);
  // edt_ is the control's value times 4, which leaves the two low bits free for the 3: a value of
  // 5 becomes 20, then 23.
  p.edt = edt_ | 3;
  return p;
}

int CVicsFetch::RequestVicsInfo() {
  if (running_) return 0;
  if (host_.MapScale() > kMaxScale) {
    host_.ShowMessage(std::string("縮尺1/"_sj) + std::to_string(static_cast<int>(kMaxScale)) +
                          "より地図を拡大しなければ渋滞情報の表示は出来ません。"_sj,
                      false);
    host_.FocusMap();
    return 0;
  }
  std::int32_t flags = 0, edt = 0;
  host_.CgiParam(&flags, &edt);
  lineFlags_ = flags;
  edt_ = edt * 4;
  ClearMeshList();
  // The run keeps its own copy, because mode is public and may change before the last answer. A
  // mode of -1 fetches current traffic.
  fetchMode_ = mode == 1 ? 1 : 0;

  std::int32_t llLon = 0, llLat = 0, urLon = 0, urLat = 0;
  host_.MapCorners(&llLon, &llLat, &urLon, &urLat);
  const VicsMesh ll = VicsMesh::Of(llLon, llLat), ur = VicsMesh::Of(urLon, urLat);
  // The time fetch asks mesh by mesh: an area of more meshes than the list
  // holds is refused before anything is touched.
  if (fetchMode_ == 1 && !ListVicsMeshes(ll, ur, kMaxMeshes, &meshes_)) {
    host_.ShowMessage("表示範囲が広すぎるため渋滞統計情報を取得できません。地図を拡大してください。"_sj, true);
    host_.FocusMap();
    return 0;
  }

  host_.EnableDialogs(false);
  request_.SetConnInfo(host_.ConnInfo());
  store_.SetCacheFolder(host_.CacheFolder());
  store_.SetMode(fetchMode_);
  store_.SetDataTime("");
  store_.ClearDataFileList();
  // Must be set before the first request: a mesh found in the store calls OnGetVICSInfo directly,
  // which ignores answers while running_ is false.
  running_ = true;

  int result = 0;
  if (fetchMode_ == 0) {
    tagSVICSREQPARAM p = Param();
    p.ld2 = std::to_string(ll.Number());
    p.ru2 = std::to_string(ur.Number());
    // The whole area counts as a single list entry, so the first answer brings index_ to the end
    // and finishes the run.
    meshes_.push_back(p.ld2 + "-" + p.ru2);
    result = request_.Request(p) ? 1 : 0;
  } else {
    result = RequestNextMesh() ? 1 : 0;
  }
  // Nothing was started, so no answer will come to enable the dialogs again. A run served wholly
  // from the store has already finished by now and still returns 1.
  if (result == 0) {
    running_ = false;
    ClearMeshList();
    host_.EnableDialogs(true);
  }
  return result;
}

bool CVicsFetch::RequestNextMesh() {
  if (index_ >= meshes_.size()) return false;
  tagSVICSREQPARAM p = Param();
  p.tma = TimeText();
  p.ld2 = meshes_[index_];
  // A stored mesh is answered on the spot, and OnGetVICSInfo calls back here for the next one. The
  // nesting is no deeper than the list, at most kMaxMeshes.
  if (store_.AddDataFile(p.ld2, p.tma)) {
    OnGetVICSInfo(0, -1);
    return true;
  }
  return request_.Request(p);
}

void CVicsFetch::OnGetVICSInfo(int code, int source) {
  if (!running_) return;  // a late answer of a fetch that ended
  ++index_;
  if (IsVicsSuccess(code)) {
    if (index_ < meshes_.size()) {
      // Only an answer that came by download is followed by the pause; stored meshes go on without
      // delay.
      if (source != -1) host_.Pause(300);
      if (RequestNextMesh()) return;
    }
    if (!running_) return;  // ended inside a stored mesh's answer
    // The control's old files are dropped only now, so the earlier traffic stays on the map during
    // the run and after a failed one.
    host_.ClearControlFiles();
    if (fetchMode_ == 0) {
      if (!host_.TickerShown()) host_.ToggleTicker();
      host_.HideTimeDialog();
    } else if (host_.TickerShown()) {
      host_.ToggleTicker();
    }
    for (const std::string& file : store_.DataFiles()) host_.AddControlFile(file);
    // When the run has left the data time empty, the chosen time stands in for it.
    if (fetchMode_ == 1 && store_.DataTime().empty()) store_.SetDataTime(TimeText());
    std::string text;
    if (store_.DataFiles().empty() || !store_.GetDataTimeText(&text)) text = VicsOutOfRangeText();
    host_.ShowStatus(fetchMode_, text);
  } else {
    // One failed mesh ends the whole run, and the files listed for the meshes before it are
    // dropped from the list as well.
    host_.ShowMessage(VicsFailureText(code), true);
    ClearMeshList();
    store_.ClearDataFileList();
    host_.CloseStatusDialog();
  }
  // Cleared after the host calls above, so a fetch started from inside one of them is still
  // refused.
  running_ = false;
  host_.EnableDialogs(true);
  host_.RefreshTimeRange();
}
