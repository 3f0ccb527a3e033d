// The records of the favourites service: a favourite as a list item and in
// full, the favourite handed to an add or an update, the search conditions,
// the folder with its add and update forms, and the genre with its
// sub-genres.
//
// Texts are CP932, fixed-width and NUL-terminated; each width includes the
// terminator. Numbers are signed 32-bit; positions are milliseconds of arc
// (Tokyo datum). Date-times have the shape "0000-00-00-00-00-00". The
// records are plain data, copied freely; only a genre's sub-genre array is
// owned elsewhere (by the favourites client that read it).
//
// The readers fill a record from one answer record (fields separated by
// BEL, the v4 framing): a field missing at the end of the record
// reads like an empty one, a text longer than its field is cut before the
// first character that does not fit, and an empty number field reads the
// record's default. They are pure functions; thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A favourite as the list answer gives it (15 answer fields, in this order).
struct tagSMYBOXDATA {
  char head[36];       // kept as received
  std::int32_t dtno;   // data number; empty reads 0
  char gnrcd[6];       // genre code
  char subgnr[6];      // sub-genre code
  std::int32_t lat;    // empty reads 0
  std::int32_t lon;    // empty reads 0
  char mkid[5];        // icon id
  char fid[19];        // folder id
  std::int32_t number1;  // kept as received; empty reads 0
  std::int32_t number2;  // kept as received; empty reads 2
  char firstdt[20];    // kept as received
  char lstupdt[20];    // last update; an update must send it back
  char regdt[20];      // registration date-time
  char title[201];
  char cmt[1001];      // the last field of the record
};

// A favourite in full (27 answer fields): fields 1 to 13 as tagSMYBOXDATA.
struct tagSMYBOXDETAIL {
  char head[36];
  std::int32_t dtno;
  char gnrcd[6];
  char subgnr[6];
  std::int32_t lat;
  std::int32_t lon;
  char mkid[5];
  char fid[19];
  std::int32_t number1;
  std::int32_t number2;
  char firstdt[20];
  char lstupdt[20];
  char regdt[20];
  char cmt[1001];
  char adr[101];
  char acs[121];
  char title[201];
  char postno[21];
  char tel[121];
  char url[1025];
  char ptm[201];
  char cl[61];
  char pkg[61];
  char snum[61];      // genre "A0100"
  char price[61];     // genres "A0100" and "A0900"
  char cstm[121];     // genre "A0300"
  char rtsearch[501]; // genre "A1100"; the last field of the record
};

// The favourite handed by value to AddMyBox.
struct tagSMYBOXADD {
  char gnrcd[6];     // required
  char subgnr[6];    // required
  std::int32_t lon;  // must be greater than 0
  std::int32_t lat;  // must be greater than 0
  char mkid[5];      // required
  char fid[19];      // optional
  std::int32_t number2;  // carried, not sent
  char cmt[1001];    // required for genre "A0400"
  char adr[101];
  char acs[121];
  char title[201];   // required
  char postno[21];
  char tel[121];
  char url[1025];
  char ptm[201];
  char cl[61];
  char pkg[61];
  char snum[61];
  char price[61];
  char cstm[121];
  char rtsearch[501];  // required for genre "A1100"
};

// The favourite handed by value to UpdateMyBox.
struct tagSMYBOXUPD {
  std::int32_t dtno;  // required, not 0
  char gnrcd[6];
  char subgnr[6];
  std::int32_t lon;
  std::int32_t lat;
  char fid[19];
  std::int32_t number2;  // carried, not sent
  char mkid[5];
  char lstupdt[20];  // required
  char cmt[1001];
  char adr[101];
  char acs[121];
  char title[201];
  char postno[21];
  char tel[121];
  char url[1025];
  char ptm[201];
  char cl[61];
  char pkg[61];
  char snum[61];
  char price[61];
  char cstm[121];
  char rtsearch[501];
};

// The conditions handed by value to SearchMyBox.
struct tagSMYBOXCOND {
  char gnrcd[6];
  char subgnr[3];
  char kwd[201];      // search words
  char begregdt[11];  // registration date range, "yyyy-mm-dd"
  char endregdt[11];
  char fid[20];
  std::int32_t sort;  // 1 or 2
  std::int32_t lcnt;  // records per page
  std::int32_t pgno;  // page number
  std::int32_t cmtsnum;
};

// A folder as the folder answer gives it (5 fields).
struct tagSMYFOLDER {
  char fid[19];
  char title[201];  // the folder name
  char lstupdt[40];
  std::int32_t number;      // kept as received; empty reads 0
  std::int32_t childCount;  // child folders; empty reads 0
};

struct tagSMYFOLDERADD {
  char title[201];
  char pfid[19];  // parent folder id
};

struct tagSMYFOLDERUPD {
  char fid[19];
  char title[201];
  char pfid[19];
  char lstupdt[20];
};

// One sub-genre (5 fields).
struct tagSMYBOXSUBGENRE {
  char gnrcd[6];
  char subgnr[3];
  char name[41];
  char mkid[5];
  char text[25];  // kept as received
};

// One genre (5 fields, the last the number of sub-genres), then the array of
// its sub-genres, which belongs to whoever read the genre.
struct tagSMYBOXGENRE {
  char gnrcd[6];
  char name[41];
  char mkid[5];
  char text[20];  // kept as received
  std::int32_t subCount;
  const tagSMYBOXSUBGENRE* subgenres;  // subCount entries; none when subCount <= 0
};

// The folder id of the top folder.
inline constexpr char kTopFolderId[] = "000000000000000000";

// A fixed text field up to its terminator (never past the field).
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// Readers of one answer record into a zeroed record.
void ReadMyBoxData(std::string_view record, tagSMYBOXDATA& out);
void ReadMyBoxDetail(std::string_view record, tagSMYBOXDETAIL& out);
void ReadMyFolder(std::string_view record, tagSMYFOLDER& out);
void ReadMyBoxGenre(std::string_view record, tagSMYBOXGENRE& out);  // subgenres left null
void ReadMyBoxSubGenre(std::string_view record, tagSMYBOXSUBGENRE& out);
