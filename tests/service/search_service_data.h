// The fixed data set of the search CGIs (search_service.h describes it).
// Internal to the test service. Built once; read-only afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testservice::searchdata {

struct Place {
  std::int32_t lon = 0, lat = 0;
};
// The centre moved by whole metres east and north.
Place At(int eastMetres, int northMetres);
// Metres between two places, rounded, on the service's flat measure.
int DistanceMetres(Place a, Place b);
// Whether both offsets are within rad metres (the square the nearby CGIs search).
bool InSquare(Place a, Place centre, long rad);

struct AddressNode {
  std::vector<std::string> codes;  // prefecture first; 2 codes for a city ... 7 for a branch
  std::string name, second, number;
  Place at;
  std::string flags;
};

struct FreeAddress {
  std::string marker, pref, city, district, sub;
  Place at;
  std::string flags, text;
};

struct Genre {
  std::string largeCode, largeName, code, name;
};

struct Facility {
  std::string id, name, address, zip, phone, pref, city, genre, text;
  Place at;
};

struct ZipEntry {
  std::string code, address;
  Place at;
};

struct Station {
  std::string id, name, address, zip, phone, pref, last;
  Place at;
};

struct Kind {
  std::string largeCode, largeName, middleCode, middleName, smallCode, smallName;
};

struct Listing {
  std::string id, name, address, zip, phone, pref;
  Kind kind;
  Place at;
};

const std::vector<AddressNode>& AddressNodes();
const std::vector<FreeAddress>& FreeAddresses();
const std::vector<Genre>& Genres();
const std::vector<Facility>& Facilities();
const std::vector<ZipEntry>& Zips();
const std::vector<Station>& Stations();
const std::vector<Kind>& Kinds();
const std::vector<Listing>& Listings();

// Whether text holds word, compared character by character (CP932), so a
// trail byte never starts a match. An empty word is in every text.
bool HasText(std::string_view text, std::string_view word);

}  // namespace testservice::searchdata
