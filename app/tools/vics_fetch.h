// The main frame's traffic fetch: works out the second-level meshes of the
// visible map, asks the traffic request for current traffic over the whole
// area or for traffic at a chosen time mesh by mesh (taking meshes already
// in the traffic store without a download), and, when every answer has
// come, hands the stored files to the map control and updates the ticker
// and the traffic dialogs. The frame, the view and the control are reached
// through CVicsFetchHost. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/tools/vics_request.h"

class CVicsStore;

// The second-level mesh (first-level row p and column u, second-level row
// q and column v) of a position in milliseconds of a degree.
struct VicsMesh {
  int p = 0, u = 0, q = 0, v = 0;
  static VicsMesh Of(std::int32_t lonMs, std::int32_t latMs);
  std::string Text() const;  // "%02d%02d%d%d"
  int Number() const { return p * 10000 + u * 100 + q * 10 + v; }
  int Row() const { return p * 8 + q; }     // second-level rows counted from 0
  int Column() const { return u * 8 + v; }  // second-level columns from longitude 100
};

// The meshes from the lower-left corner's to the upper-right corner's:
// first-level rows south to north, their columns west to east, and inside
// each first-level mesh the second-level rows and columns ascending. False
// (list empty) when the corners are reversed or the area holds more than
// `limit` meshes.
bool ListVicsMeshes(const VicsMesh& lowerLeft, const VicsMesh& upperRight, std::size_t limit,
                    std::vector<std::string>* meshes);

// The request's content bits from the control's line-style display flags.
std::int32_t VicsContentBits(std::int32_t lineFlags);

// The message of a failed fetch's result code.
std::string VicsFailureText(int code);
// Result codes that end a mesh as done.
bool IsVicsSuccess(int code);

// The texts of the statistics dialog for an answer in mode 0 (current) or
// 1 (at a time) with the store's data time text.
struct VicsStatusTexts {
  std::string heading, fetchCaption, closeCaption, dataTime, source;
};
VicsStatusTexts MakeVicsStatusTexts(int mode, std::string_view dataTimeText);
// "渋滞情報の提供範囲外です"
std::string_view VicsOutOfRangeText();

class CVicsFetchHost {
 public:
  virtual ~CVicsFetchHost() = default;
  // The map's scale denominator.
  virtual double MapScale() = 0;
  // The control's line-style display flags and edt value.
  virtual void CgiParam(std::int32_t* lineFlags, std::int32_t* edt) = 0;
  // Positions (milliseconds) of the map's lower-left and upper-right corners.
  virtual void MapCorners(std::int32_t* llLon, std::int32_t* llLat, std::int32_t* urLon, std::int32_t* urLat) = 0;
  // The connection record (host, identifiers) and the control's cache folder.
  virtual tagSVICSCONNINFO ConnInfo() = 0;
  virtual std::string CacheFolder() = 0;
  virtual void ShowMessage(std::string_view text, bool exclamation) = 0;
  virtual void FocusMap() = 0;
  virtual void EnableDialogs(bool) = 0;
  virtual void Pause(int ms) = 0;
  virtual void ClearControlFiles() = 0;
  virtual void AddControlFile(const std::string& path) = 0;
  virtual bool TickerShown() = 0;
  virtual void ToggleTicker() = 0;
  virtual void HideTimeDialog() = 0;
  virtual void CloseStatusDialog() = 0;
  virtual void ShowStatus(int mode, std::string_view dataTimeText) = 0;
  virtual void RefreshTimeRange() = 0;
};

class CVicsFetch {
 public:
  static constexpr double kMaxScale = 120000;
  static constexpr std::size_t kMaxMeshes = 128;

  CVicsFetch(CVicsFetchHost& host, CVicsRequest& request, CVicsStore& store)
      : host_(host), request_(request), store_(store) {}
  CVicsFetch(const CVicsFetch&) = delete;
  CVicsFetch& operator=(const CVicsFetch&) = delete;

  // -1 nothing shown, 0 current traffic, 1 traffic at the chosen time.
  int mode = -1;
  // The chosen time of mode 1.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;

  // Starts a fetch of the visible map; 0 when nothing was started. A new
  // fetch is refused while one runs.
  int RequestVicsInfo();
  // The answer of a mesh (source -1: taken from the store).
  void OnGetVICSInfo(int code, int source);
  bool Running() const { return running_; }
  const std::vector<std::string>& Meshes() const { return meshes_; }
  std::string TimeText() const;

 private:
  bool RequestNextMesh();
  void ClearMeshList();
  tagSVICSREQPARAM Param() const;

  CVicsFetchHost& host_;
  CVicsRequest& request_;
  CVicsStore& store_;
  std::int32_t lineFlags_ = 0x11100;
  std::int32_t edt_ = 0;
  std::vector<std::string> meshes_;
  std::size_t index_ = 0;
  int fetchMode_ = 0;
  bool running_ = false;
};
