// The phone route images' writer: turns the cut list of the route on the
// map ("RouteCutInfo.dat", written by the map control) into JPEG files in a
// target folder: "Pelmaro0000.jpg", the overview with the route's summary,
// then one map image per cut, "Pelmaro0001.jpg" onwards.
//
// Threading: Start runs the work on a thread of its own; the owner (the
// progress dialog, on the GUI thread) polls Progress and Finished, may
// call Cancel at any time, and calls Join once Finished is true (Join also
// waits when it is not, and the destructor joins). The worker never waits
// for the owner: it reaches the map and the person only through the host,
// whose members run on the GUI thread while the worker waits, so the owner
// must keep serving the GUI thread until Finished.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/route/route_summary.h"
#include "platform/draw/geometry_types.h"

// What the writer needs of the map control and the person.
class CRouteImageHost {
 public:
  virtual ~CRouteImageHost() = default;
  // Draws map and route into the device context (a handle-table id), as
  // the control's DrawMapToDC3 (called from the worker). False when the
  // map could not be drawn whole (its data could not be fetched): the
  // image is not written and the run fails.
  virtual bool DrawMap(int32_t dc, int32_t lon, int32_t lat, double scale, const RECT& rect, int32_t distance) = 0;
  // Shows a message to the person and returns when it was answered
  // (called from the worker).
  virtual void Message(std::string_view text) = 0;
};

struct RouteImageJob {
  int width = 0, height = 0;
  std::string folder;        // the target folder, created when missing
  std::string cutList;       // the control's "RouteCutInfo.dat"
  std::vector<int32_t> scales;  // the chosen scale table (1 or 16 denominators)
  std::string scaleName, routeName;
  tagSROUTESUMMARY summary{};
  std::string binFolder;     // the program folder: "Image/..." pictures
};

struct RouteImageProgress {
  int current = 0, total = 0, result = 0;  // result 1: every image written
};

// Output file number n of a target folder.
std::string RouteImagePath(const std::string& folder, int n);
// "縮尺:1/25,000" and its kin.
std::string RouteImageScaleText(int32_t denominator);
// The confirmation's size text "約%d.%dM" of an estimate in thousandths of
// a megabyte, and the estimate of n cuts at a size factor.
std::string RouteImageSizeText(int thousandths);
int RouteImageEstimate(int sizeFactor, int cuts, int width, int height);
// The scale array handed to the control's GetRouteCutInfo: the control
// reads one scale per road class (19 for a car route, 17 for a walking
// route), so the table (1 or 16 values) is padded with its last value.
// Rows of a class past the table are refused by the writer.
inline constexpr std::size_t kCutScaleEntries = 19;
std::vector<int32_t> CutScaleArgument(const std::vector<int32_t>& table);

class CRouteImageWriter {
 public:
  explicit CRouteImageWriter(CRouteImageHost& host) : host_(host) {}
  ~CRouteImageWriter();
  CRouteImageWriter(const CRouteImageWriter&) = delete;
  CRouteImageWriter& operator=(const CRouteImageWriter&) = delete;

  // False when a run is still under way or no thread could be made.
  bool Start(RouteImageJob job);
  void Cancel() { cancel_ = true; }
  bool Finished() const { return finished_.load(); }
  void Join();
  RouteImageProgress Progress() const;

 private:
  void Run();
  int WriteImages();  // the result
  void SetProgress(int current, int total, int result);

  CRouteImageHost& host_;
  RouteImageJob job_;
  std::thread thread_;
  std::atomic<bool> cancel_{false}, finished_{false};
  std::atomic<int> current_{0}, total_{0}, result_{0};
};
