// One guide point of a car route: a crossing (with its names, turns,
// crossing drawing and pictures), or a toll section or service area. The
// route reader creates one per guide record of the route result file and
// the route object asks it for its texts, toll and service-area data.
//
// A guide point owns the picture files it wrote: destroying it deletes the
// pictures of its folders (every "CROSS_IMAGE*.png", "GUIDE_IMAGE*.png",
// "ETC_IMAGE*.png" of the cache's picture folders, and "JCT*.png" beside
// its first junction picture), so it is neither copied nor moved.
//
// Threading: GUI thread (owned by a route object).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/overlays/route/route_guide_parts.h"

class RouteBytes;

inline constexpr int kGuideTollRecord = 2;  // guide kind of a toll and service-area record
inline constexpr int kGuideCrossing = 1;    // guide kind of a crossing with an enlarged drawing
inline constexpr uint16_t kNoToll = 0xFFFF;

class CRouteGuidePoint {
 public:
  // cacheFolder: the control's cache folder (crossing, board and toll-gate
  // pictures go under its "RouteResult" folder); routeFolder: the folder of
  // the route file (junction pictures go there).
  CRouteGuidePoint(std::string cacheFolder, std::string routeFolder)
      : cacheFolder_(std::move(cacheFolder)), routeFolder_(std::move(routeFolder)) {}
  virtual ~CRouteGuidePoint() = default;
  CRouteGuidePoint(const CRouteGuidePoint&) = delete;
  CRouteGuidePoint& operator=(const CRouteGuidePoint&) = delete;

  // Reads one guide record (the reader covers exactly the record). kRouteOk,
  // kRouteUnreadable when the record does not hold what its heads announce
  // (the guide point is then reset), or the junction pictures' status.
  int Load(RouteBytes& record, int kind, int linkIndex, int32_t lon, int32_t lat);
  void Reset();
  // Whether the last Load met a record that does not hold what it announces.
  bool Damaged() const { return damaged_; }

  int Kind() const { return kind_; }
  int LinkIndex() const { return linkIndex_; }
  int32_t Lon() const { return lon_; }
  int32_t Lat() const { return lat_; }

  // Crossing records.
  const std::string& CrossName() const { return crossName_; }
  // The name as shown: "交差点" appended unless the name already says what
  // it is or a road at the crossing is an expressway or toll road class.
  std::string GetCrossingName() const;
  // The turn word and its code (-1 none, 0 straight on or "道なり", 1-6 the
  // six directions).
  std::string GetTurn(int* turnCode) const;
  // The crossing name (with the suffix when withSuffix) and the direction
  // name of the leaving road with "方面".
  std::string GetGuideText(bool withSuffix) const;
  const CGuideNameTable& Names() const { return names_; }
  const CGuideTurnList& Turns() const { return turns_; }
  const CGuideLandmarkList& Landmarks() const { return landmarks_; }
  const CGuideRoadTable& Roads() const { return roads_; }
  const CJctImageSet& JctImages() const { return jct_; }
  const CGuideImageSet& Images() const { return images_; }

  // Toll and service-area records.
  const std::string& PointName() const { return pointName_; }
  const std::string& ExitName() const { return exitName_; }
  uint8_t FacilityFlags() const { return tollHead_[5]; }  // 0x08 service area, 0x04 parking area
  uint32_t Toll() const { return toll_; }                 // units of 10 yen
  const std::string& SaPaText() const { return saPaText_; }
  uint16_t SaPaTextWords() const { return saPaWords_; }
  const std::vector<uint16_t>& ServiceCodes() const { return serviceCodes_; }

 private:
  bool LoadCrossing(RouteBytes& record, int& jctStatus);
  bool LoadToll(RouteBytes& record);

  std::string cacheFolder_, routeFolder_;
  bool damaged_ = false;
  int kind_ = 0;
  int linkIndex_ = 0;
  int32_t lon_ = 0, lat_ = 0;

  uint16_t crossWord0_ = 0, crossMask_ = 0, crossWords_[9] = {};
  uint32_t imageFlag_ = 0, crossUnread_ = 0;
  std::string crossName_, crossName2_, secondPair_[2];
  CGuideNameTable names_;
  CJctImageSet jct_;
  CGuideTurnList turns_;
  CGuideLandmarkList landmarks_;
  CGuideRoadTable roads_;
  CGuideImageSet images_;

  uint8_t tollHead_[14] = {};
  uint16_t tollWords_[6] = {};
  uint32_t tollUnread_ = 0;
  std::string pointName_, exitName_;
  uint32_t toll_ = 0;
  uint16_t saPaWords_ = 0;
  std::string saPaText_;
  std::vector<uint16_t> serviceCodes_;
};
