// The records of the search client's answers and requests.
//
// Texts are CP932 bytes in fixed, NUL-terminated fields whose sizes include
// the terminator; a longer value is cut before the character that would not
// fit. Numbers are signed 32-bit; positions are milliseconds of arc (Tokyo
// datum). The answers give the latitude before the longitude; the records
// keep the longitude first, except the phone-directory records.
// Plain data: copy freely between threads.
#pragma once

#include <cstdint>

// The caller's address node; the client reads the level and the codes
// from the prefecture down to the parcel.
struct tagSADDRESSNODE {
  std::int32_t level;  // 0 region, 1 prefecture ... 7 branch number
  char prefCode[3], cityCode[4], districtCode[4], subDistrictCode[4];
  char blockCode[6], parcelCode[6], branchCode[6];
  std::int32_t longitude, latitude;
  char childFlags[6];
};

// One hit of the free-word address search. hitMarker "***": the district
// and sub-district codes are valid; any other text: the hit is a city.
struct tagSADDRESSDATA {
  char hitMarker[4], prefCode[3], cityCode[4], districtCode[4], subDistrictCode[5];
  std::int32_t longitude, latitude;
  char levelFlags[6];  // '0'/'1' per level below, from level 2 on
  char address[258];
};

// Children of an address node, by the drill-down level that names them:
// 1 cities, 2 districts, 3 sub-districts, 4 blocks, 5 parcels, 6 branches.
struct tagSUNDERADDRESS1 {
  char prefCode[3], cityCode[4], name[41], secondText[84];
  std::int32_t number, longitude, latitude;
  char levelFlags[8];
};
struct tagSUNDERADDRESS2 {
  char prefCode[3], cityCode[4], districtCode[4], name[41], secondText[84];
  std::int32_t number, longitude, latitude;
  char levelFlags[8];
};
struct tagSUNDERADDRESS3 {
  char prefCode[3], cityCode[4], districtCode[4], subDistrictCode[4], name[41], secondText[84];
  std::int32_t number, longitude, latitude;
  char levelFlags[8];
};
struct tagSUNDERADDRESS4 {
  char prefCode[3], cityCode[4], districtCode[4], subDistrictCode[4], blockCode[6], name[43];
  std::int32_t longitude, latitude;
  char levelFlags[8];
};
struct tagSUNDERADDRESS5 {
  char prefCode[3], cityCode[4], districtCode[4], subDistrictCode[4], blockCode[6], parcelCode[6], name[41];
  std::int32_t longitude, latitude;
  char levelFlags[8];
};
struct tagSUNDERADDRESS6 {
  char prefCode[3], cityCode[4], districtCode[4], subDistrictCode[4], blockCode[6], parcelCode[6], branchCode[6];
  char name[43];
  std::int32_t longitude, latitude;
};

// One hit of the address-string search; its code begins with the prefecture.
struct tagSADDRESSSTR {
  char levelText[4], addressCode[24];
  std::int32_t longitude, latitude;
  char address[260];
};

// One facility genre.
struct tagSPOIGENRE {
  char firstText[33], secondText[33], largeGenreCode[6], largeGenreName[41], genreCode[6], genreName[45];
};
// One genre of the icon list: the genre with a shorter name and its icon
// id (20000 and up; 0 when the genre has no icon).
struct tagSICONGENRE {
  char firstText[33], secondText[33], largeGenreCode[6], largeGenreName[41], genreCode[6], genreName[41];
  std::int32_t iconId;
};

struct tagSPOIDATA {
  char facilityId[24];
  std::int32_t longitude, latitude;
  char name[101], address[257], phone[16], postalCode[9], prefCode[3], cityCode[4];
  char genreCode1[6], genreCode2[6], genreCode3[6], additionalText[516];
};

struct tagSNEARPOIDATA {
  char facilityId[24];
  std::int32_t longitude, latitude;
  char name[101], address[257], phone[16], postalCode[9];
  std::int32_t distance;  // metres from the search centre
  char genreCode1[6], genreCode2[6], genreCode3[6], additionalText[514];
};

struct tagSZIPDATA {
  std::int32_t longitude, latitude;
  char address[260];
};

// A phone-directory listing, or one business kind of the kind lists.
struct tagSTPDATA {
  char listingId[24];
  std::int32_t latitude, longitude;
  char name[101], address[257], postalCode[9], phone[16], prefCode[3];
  char largeCode[6], largeName[51], middleCode[6], middleName[51], smallCode[6], smallName[54];
};

struct tagSTPNEARDATA {
  char listingId[24];
  std::int32_t latitude, longitude;
  char name[101], address[257], postalCode[9], phone[17];
  std::int32_t distance;  // metres from the search centre
  char largeCode[6], middleCode[6], smallCode[8];
};

struct tagSTPTELDATA {
  char listingId[24];
  std::int32_t latitude, longitude;
  char name[101], address[257], postalCode[9], phone[17];
};

struct tagSSTATIONDATA {
  char stationId[24];
  std::int32_t longitude, latitude;
  char name[101], address[257], postalCode[9], phone[16], prefCode[3], lastCode[10];
};

struct tagSNEARSTATIONDATA {
  char stationId[24];
  std::int32_t longitude, latitude;
  char name[101], address[257], postalCode[9], phone[17];
  std::int32_t distance;  // metres from the search centre
};

// A nearby search waiting in the queue. The caller picks requestId (never
// 0); a facility search reads genre, a phone-directory search reads tp.
struct tagSNEARSEARCHREQ {
  std::uint32_t requestId;
  tagSPOIGENRE genre;
  tagSTPDATA tp;
};
