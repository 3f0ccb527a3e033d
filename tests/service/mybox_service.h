// The favourites and folders CGIs of the local test service, with a
// per-user store of favourites, folders and genres that lives as long as
// the service.
//
// Routes (POST, paths as the service table of AccountService names them):
//   /cgi-bin/SrchMB.cgi       v4mybox    list by genre, words, dates, folder; sort, paging
//   /cgi-bin/GetDetailInfo.cgi v4detail  full favourites by "dtno" (also GET with the
//                                         form as query: the client's session probe)
//   /cgi-bin/AddIcon.cgi      v4madd     add; answers the new data number
//   /cgi-bin/UpdateIcon.cgi   v4mupd     update; lstupdt must match; an empty value clears
//   /cgi-bin/DeleteIcon.cgi   v4mdel     delete by "dtno"
//   /cgi-bin/SrchMF.cgi       v4mfsrch   child folders of "pfid"
//   /cgi-bin/AddMF.cgi        v4mfadd    add a folder; answers the new folder id
//   /cgi-bin/UpdateMF.cgi     v4mfupd    rename or move; lstupdt must match; a move
//                                         into the folder's own sub-tree is refused
//   /cgi-bin/DeleteMF.cgi     v4mfdel    delete a folder with what it holds
//   /cgi-bin/CheckMF.cgi      v4mmaxfld  whether one more folder may be made
//   /cgi-bin/BoxAllGenre.cgi  v4gnrsrch  the genres with their sub-genres
//   /cgi-bin/synchrochk.cgi   synchrochk update dates of favourites and folders, then
//                                         the date of the genre list
// Form values are percent-decoded ("+" is a space), as the client encodes
// every value. The user is the one whose session the form's aid is; an
// unknown aid is answered with kMyBoxSessionGone. Dates are
// "yyyy-mm-dd-hh-mm-ss" from a fixed clock that starts at 2024-04-01 09:00
// and moves one second per change, or (UseRealClock, the demo's) from the
// local time, never ahead of it (a record changed twice within a second
// waits for the next second, so that its stamp changes), or ahead of it or
// behind by a given offset, as a service whose clock is not this
// computer's.
// With KeepIn the users' favourites and folders outlive the service in a
// file (tests/service/kept_data.h).
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "tests/service/kept_data.h"
#include "tests/service/test_service.h"

namespace testservice {

// The service's result codes, as the client's result table names them.
inline constexpr char kMyBoxOk[] = "03000000";
inline constexpr char kMyBoxAuthFailed[] = "03010001";      // the login is refused: the program ends
inline constexpr char kMyBoxSessionGone[] = "03030001";
inline constexpr char kMyBoxBadRequest[] = "03020001";      // a required value missing or malformed
inline constexpr char kMyBoxBadGenre[] = "03020010";        // a genre the service does not know
inline constexpr char kMyBoxIntoOwnTree[] = "03020014";     // a folder moved into its own sub-tree
inline constexpr char kMyBoxNotFound[] = "03040001";        // no such favourite
inline constexpr char kMyBoxFolderNotFound[] = "03040003";  // no such folder
inline constexpr char kMyBoxFull[] = "03050001";            // the favourites limit is reached
inline constexpr char kMyBoxFolderLimit[] = "03050002";
inline constexpr char kMyBoxStale[] = "03070001";        // a favourite's lstupdt is not the stored one
inline constexpr char kMyBoxFolderStale[] = "03070002";  // a folder's lstupdt is not the stored one
inline constexpr const char* kMyBoxMoveRefused = kMyBoxIntoOwnTree;  // RefuseMoves

class MyBoxService {
 public:
  // The user a session id belongs to; nullopt for a session not (or no
  // longer) valid.
  using UserOf = std::function<std::optional<std::string>(const std::string& aid)>;
  // Every non-empty aid is a user of its own.
  static UserOf EachAidItsOwnUser();

  // Installs the routes on service.
  MyBoxService(TestService& service, UserOf userOf, int folderLimit = 10);

  struct Favourite {
    int dtno = 0;
    std::map<std::string, std::string> fields;  // gnrcd, subgnr, lon, lat, mkid, fid, cmt, title, adr, ...
    std::string regdt, lstupdt;
  };
  struct Folder {
    std::string fid, title, pfid, lstupdt;
  };

  std::optional<Favourite> FindFavourite(const std::string& user, int dtno) const;
  std::optional<Folder> FindFolder(const std::string& user, const std::string& fid) const;
  std::size_t FavouriteCount(const std::string& user) const;
  std::size_t FolderCount(const std::string& user) const;
  void SetFolderLimit(int limit);
  // While set, every move (a folder update with "pfid", a favourite update
  // with "fid") is answered kMyBoxMoveRefused and changes nothing.
  void RefuseMoves(bool refuse);
  // The most favourites a user may hold: an add beyond it is answered
  // kMyBoxFull (0: no limit).
  void SetFavouriteLimit(int limit);
  // Changes the user's genre list: its last genre goes.
  void DropLastGenre(const std::string& user);
  // Takes the users' data from the file (when it exists) and writes it
  // there after every change from now on.
  void KeepIn(std::string path);
  // The dates from the local time (the demo's service) instead of the
  // tests' fixed clock; offsetSeconds puts the service's clock ahead (> 0)
  // or behind (< 0) of this computer's.
  void UseRealClock(long offsetSeconds = 0);
  // The user's own position published in his groups: his favourite of
  // genre "A1000" (made when he has none) takes it; its data number.
  int PublishOwnPosition(const std::string& user, int lon, int lat, const std::string& title,
                         const std::string& comment);

  struct Store;  // one user's favourites and folders

 private:
  Reply Handle(const RecordedRequest& request, const std::string& form, const std::string& path);
  // A new stamp for a record whose last one was `previous`: the fixed
  // clock moves one second per call; the real one differs from previous.
  std::string Now(const std::string& previous = {});
  // Writes the kept file when one is set; passes the reply on.
  Reply Kept(Reply reply);
  // The kept file's records of the users' data, and the data from them.
  // Under mutex_.
  std::vector<KeptRecord> KeptRecordsLocked() const;
  void LoadLocked(const std::vector<KeptRecord>& records);

  UserOf userOf_;
  mutable std::mutex mutex_;  // guards the values below
  std::map<std::string, std::shared_ptr<Store>> users_;
  int folderLimit_;
  int favouriteLimit_ = 0;
  bool refuseMoves_ = false;
  long clock_ = 0;  // the fixed clock: changes so far
  bool realClock_ = false;
  long clockOffset_ = 0;  // seconds the real clock's stamps run ahead
  KeptFile kept_;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice
