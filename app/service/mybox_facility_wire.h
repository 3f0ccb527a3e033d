// What the favourites client sends and reads: the request bodies after the
// common prefix, and the readers of the v4 answers (head, record lists,
// genres with their sub-genres, the update-date sections).
//
// Every form value is form-encoded, the identities and the numbers
// included (numbers and ids encode to themselves; a comma in a data number
// list travels as "%2C"). A builder returns nullopt when the request must
// be refused: a required value is missing or out of range.
//
// Pure functions of their input; thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/mybox_records.h"

// "cid=..&sid=..&aid=..", each value encoded.
std::string MyBoxFormPrefix(std::string_view cid, std::string_view sid, std::string_view aid);

// The pairs that follow the prefix, each beginning with "&".
std::optional<std::string> SearchMyBoxPairs(const tagSMYBOXCOND& cond);
std::optional<std::string> AddMyBoxPairs(const tagSMYBOXADD& add);
// omitEmpty 0: an empty optional text is sent empty (clearing it on the
// service); otherwise it is left out.
std::optional<std::string> UpdateMyBoxPairs(const tagSMYBOXUPD& upd, int omitEmpty);
std::optional<std::string> AddMyFolderPairs(const tagSMYFOLDERADD& add);
std::optional<std::string> UpdateMyFolderPairs(const tagSMYFOLDERUPD& upd);
// "&<key>=<encoded value>", nullopt for an empty value.
std::optional<std::string> RequiredPair(std::string_view key, std::string_view value);

// The head of a v4 answer as ReadV4Head of answer_framing.h reads it: a
// head that is not the service's (a page of another server, a head cut
// short) reads "00000001". A missing total or count of another code reads
// 0. With a non-empty expectedCgi, a success code with another CGI name
// becomes "00000001". rest is the answer behind the ESC that ends the
// count (empty when there is none).
struct MyBoxHead {
  std::string code;
  int total = 0;
  int count = 0;
  std::string_view rest;
};
MyBoxHead ReadMyBoxHead(std::string_view answer, std::string_view expectedCgi);

// Exactly count records, each the next token up to its ESC
// (ReadV4Records); nullopt when fewer arrived or the last was cut short:
// the list of a failed exchange, never the service's list.
std::optional<std::vector<tagSMYBOXDATA>> ReadMyBoxDataList(std::string_view rest, int count);
std::optional<std::vector<tagSMYBOXDETAIL>> ReadMyBoxDetailList(std::string_view rest, int count);
std::optional<std::vector<tagSMYFOLDER>> ReadMyFolderList(std::string_view rest, int count);

// A genre with the sub-genres that followed it. genre.subCount is the number
// of sub-genres read; genre.subgenres is set by whoever keeps the entry (it
// must point at that entry's own vector).
struct MyBoxGenreEntry {
  tagSMYBOXGENRE genre{};
  std::vector<tagSMYBOXSUBGENRE> subgenres;
};
// count genres, each followed by as many sub-genre records as its last
// field says (none when that is 0 or less); at most kMaxV4Records records
// in all, sub-genres included. nullopt when a genre or a sub-genre is
// missing or cut short.
std::optional<std::vector<MyBoxGenreEntry>> ReadMyBoxGenreList(std::string_view rest, int count);

// The first token, ended by its ESC; nullopt when there is none or it was
// cut short (a number cut to its first digits is another record's).
std::optional<std::string> ReadMyBoxToken(std::string_view rest);

struct MyBoxUpdateEntry {
  std::string id;    // at most 18 bytes: a data number or a folder id
  std::string date;  // at most 19 bytes
};
struct MyBoxUpdateSections {
  std::vector<MyBoxUpdateEntry> favourites;
  std::vector<MyBoxUpdateEntry> folders;
  std::string stamp;  // at most 19 bytes
  // Both counted sections ended by their ESC, each with as many pairs as
  // its count says, and a stamp behind them ended by its ESC: an answer
  // cut before that is not the service's state.
  bool whole = false;
};
// The session probe's answer (its bytes up to the first NUL of each piece
// read): the code of its head as ReadV4Head reads it (the CGI name is not
// checked), "00000001" when the head is not the service's. Returns 1
// while the session is valid, 0 for the codes 1 and 3030001 to 3030006.
int ReadMyBoxProbeAnswer(std::string_view answer, std::string& code);

// The three ESC-ended sections of the update-date answer: favourites,
// folders ("n,id,date,id,date,...") and the overall stamp. Each section
// starts behind the ESC that ends the one before; a missing section ends
// the reading there (and the sections are not whole).
MyBoxUpdateSections ReadMyBoxUpdateSections(std::string_view rest);
