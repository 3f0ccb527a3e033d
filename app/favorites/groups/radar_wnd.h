// The radar of the group window: a dark square child window that shows the
// published positions of one group's members around a centre (the user's
// own published position or the map's centre), with a grid, three range
// rings, a scale legend and one figure per member. A click selects a member
// (it blinks), a double click centres the map on it, and hovering shows the
// member's name, distance, time and message as the window's tool tip.
//
// Positions are longitude and latitude in milliseconds of arc; -1, -1 marks
// an unknown position. The radar draws positions as the map would at its
// scale (a map scale denominator): at scale 25000, 450000 ms of longitude
// span 1500 pixels and 300000 ms of latitude span 1200 pixels.
//
// The geometry is free functions (radar namespace) so it can be checked
// without a window. GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "app/favorites/groups/member_pos_list.h"
#include "app/service/group_records.h"
#include "platform/controls/control.h"

class CGroupBoxManager;

// Picture resource of the radar's member figures: eight 16 x 16 cells,
// 0 the user's own (red), 1-7 the others (yellow).
inline constexpr int kRadarMemberSheet = 281;
inline constexpr int kRadarWindowId = 158;
inline constexpr UINT_PTR kRadarBlinkTimer = 1;

namespace radar {

struct Geo {
  std::int32_t lon = 0, lat = 0;
};
struct Box {
  std::int32_t west = 0, east = 0, north = 0, south = 0;
};

// Window point of a position around the centre pixel (cx, cy).
POINT ToWindow(const Geo& position, const Geo& centre, double scale, int cx, int cy);
// Position of a window point (the inverse, truncated toward zero).
Geo ToPosition(POINT p, const Geo& centre, double scale, int cx, int cy);
// The square inside a client rectangle (the longer side shrunk equally on
// both sides), inset by 30 pixels on every side when automatic.
RECT RangeSquare(const RECT& client, bool automatic);
// The scale at which the box fills the square: the current scale times the
// larger of the box's spans over the square's spans (the square's corners
// taken as positions around mapCentre at the current scale); never below 1000.
double ScaleForBox(const Box& box, const RECT& square, double current, const Geo& mapCentre, int cx, int cy);
// The box centred on the centre that holds every known member (the largest
// absolute offset in each axis, taken separately).
Box AutomaticBox(const Geo& centre, const CMemberPosList& members);
// The box centred on the centre that reaches radius metres in each axis
// (1000 m when radius is 0).
Box RadiusBox(const Geo& centre, double radius);
// "%dm" up to limit metres, else "%0.1lfkm" (locale-independent).
std::string DistanceText(double metres, int limit);
// The time stamp "%4d-%2d-%2d-%2d-%2d-%2d" as "%d年%d月%d日%d時%d分%d秒" (CP932);
// the fields that cannot be read are 0.
std::string TimeText(const char* stamp);
// The tool tip of a member: "%s (%s)\r\n%s\r\n%s" with the name, the
// distance from the centre, the time and the message.
std::string TipText(const tagSGROUPOBJECT& member, const Geo& centre);

inline bool Known(const tagSGROUPOBJECT& r) { return !(r.lon == -1 && r.lat == -1); }

}  // namespace radar

// What the radar needs of the program: the logged-in user, the map control
// and the page it sits on.
class CRadarHost {
 public:
  virtual ~CRadarHost() = default;
  virtual std::string LoggedInUserId() = 0;
  // The map control's centre (CVistrel::GetLongitude, GetLatitude).
  virtual radar::Geo MapCentre() = 0;
  // CVistrel::UpdateMap with the position, keeping scale and angle.
  virtual void CentreMap(const radar::Geo& position) = 0;
  virtual CGroupBoxManager& Groups() = 0;
  // The page's "地図" button follows the selection.
  virtual void EnableMapButton(bool on) = 0;
  // A double click on a member (after the map was centred on it).
  virtual void MemberDoubleClicked() = 0;
};

class CRadarWnd : public plat::ctl::Control {
 public:
  static constexpr int kLegendWidth = 60, kLegendHeight = 25;
  static constexpr double kInitialScale = 750.0;

  explicit CRadarWnd(CRadarHost& host);
  ~CRadarWnd() override;

  // A visible child "RadarWindow" at rect; sets the legend "500m" and the
  // start centre.
  bool CreateRadar(HWND parent, const RECT& rect, int id);

  // No centre (nothing drawn), blink stopped, selection emptied; repainted.
  void Clear();
  // Keeps the id (at most 18 bytes); the member list takes it and frees its records.
  void SetGroupId(const char* id);
  int RequestPositions(const char* groupId);
  void SetCentreAndRange(bool ownCentre, bool automatic, double radius);
  void StartBlink();
  bool GetSelectedPosition(int* lon, int* lat) const;
  // The index of the member whose 16 x 16 box holds the client point, last
  // first; -1 for none. *out gets the record when given.
  int HitTest(POINT client, tagSGROUPOBJECT* out) const;

  CMemberPosList& Members() { return members_; }
  radar::Geo Centre() const { return centre_; }
  void SetCentre(const radar::Geo& centre) { centre_ = centre; }
  double Scale() const { return scale_; }
  void SetScale(double scale) { scale_ = scale; }
  const radar::Box& Range() const { return box_; }
  const std::string& LegendText() const { return legend_; }
  const char* GroupId() const { return groupId_; }
  bool HasSelection() const { return selected_.attr3 != 0; }
  const tagSGROUPOBJECT& Selected() const { return selected_; }
  int BlinkPhase() const { return blinkHidden_; }
  UINT_PTR BlinkTimer() const { return blinkTimer_; }
  const std::string& TipShown() const { return tip_; }
  // Window point of a position (the radar's transform).
  POINT PointOf(const radar::Geo& position) const;

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint(plat::PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnTimer(UINT_PTR id) override;

 private:
  void CentreOf(int* cx, int* cy) const;
  void ClearSelection();
  void RepaintSelected();
  void UpdateTip(POINT client);
  void DrawLegend(plat::draw::DC& dc, const RECT& client);

  CRadarHost& host_;
  CMemberPosList members_;
  radar::Geo centre_{};
  double scale_ = kInitialScale;
  UINT_PTR blinkTimer_ = 0;
  int blinkHidden_ = 0;
  int tipIndex_ = -1;
  std::string tip_;
  std::string legend_;
  char groupId_[19] = {};
  tagSGROUPOBJECT selected_{};
  radar::Box box_{};
};
