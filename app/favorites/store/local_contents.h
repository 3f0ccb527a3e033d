// The local contents store: the signed-in user's favourites (objects),
// favourite genres, folder tree (three levels) and group member positions,
// held in memory, changed and searched here, kept in the local contents
// file with its backup folders (local_contents_file.cpp) and brought into
// line with the favourites service by SyncMyBox (local_contents_sync.cpp).
//
// The store answers its searches and changes the way the favourites client
// answers its requests: it posts the client's registered messages with
// wParam 3000000 (the success code "03000000") to its notify window.
//
// Data numbers below 1,000,000,000 are the service's; a favourite made here
// carries the smallest free number from 1,000,000,000 up until the service
// accepts it. Deleted favourites stay in the table, flagged, until their
// deletion reached the service; every search, count and lookup skips them.
//
// Threading and ownership: the store has no lock. It runs on the GUI
// thread, except that SyncMyBox may run on the sync worker while the GUI
// thread is held in the modal progress dialog (BeginWorkerSync to
// EndWorkerSync): a change asked for on the GUI thread meanwhile waits for
// the end of the sync, and the windows that could ask for one are
// disabled; the GUI thread's searches, lookups and counts meanwhile read
// the tables as they were when the sync began (an answer posted before it
// may be taken while it runs). Search results are copies. The owner must
// outlive the store.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/service/group_records.h"
#include "app/service/mybox_records.h"
#include "platform/window/win_types.h"

class CMyBoxFacility;

// One favourite: the service's detail record and four local flags.
struct tagSLOCALOBJDATA {
  tagSMYBOXDETAIL detail;
  char deleted;  // removed by the user
  char updated;  // changed here since it came from the service
  char added;    // made here, not yet known to the service
  char sent;     // the last change or deletion has reached the service
};

// One folder with its child folders (none below the third level).
struct tagSLOCALFOLDER {
  tagSMYFOLDER folder{};
  char pfid[20]{};  // the parent's id
  std::vector<tagSLOCALFOLDER> children;
};

// A genre with its own sub-genres. genre.subgenres is left null here; use
// Record() for a record that points at subs.
struct LocalGenre {
  tagSMYBOXGENRE genre{};
  std::vector<tagSMYBOXSUBGENRE> subs;
  tagSMYBOXGENRE Record() const;
};

// The genre codes with a fixed meaning.
inline constexpr char kOwnPositionGenre[] = "A1000";
inline constexpr char kSavedRouteGenre[] = "A1100";
inline constexpr std::int32_t kFirstLocalDtno = 1'000'000'000;
inline constexpr std::int32_t kLastLocalDtno = 1'999'999'999;
// ReadFile's result for a file that exists but cannot be read.
inline constexpr int kReadFileUnreadable = 4;
// ReadFile's result for a file that did not read whole: it was kept aside
// (KeptFile) and the store holds what it read whole.
inline constexpr int kReadFileDamaged = 3;
// WriteFile's result when the file could not be written (a full disk, a
// folder without room or rights): the file on disk is the old one.
inline constexpr int kWriteFileFailed = -3;
// SyncMyBox's result while the store's file could not be read.
inline constexpr int kSyncUnreadFile = -2;
// The wParam of the store's answers: the service's success code.
inline constexpr WPARAM kLocalAnswerCode = 3000000;
// The service's code for a favourite whose lstupdt is no longer the stored
// one: it was changed elsewhere since (the sync asks which copy stays).
inline constexpr int kStaleStampCode = 3070001;
// The service's code for a folder it does not hold (deleted elsewhere): a
// favourite filed in it goes to the top folder.
inline constexpr int kNoFolderCode = 3040003;
// The code a sync reports for a favourite that the client would not send
// (a required value is missing), as the service answers such a request.
inline constexpr int kMissingValueCode = 3020001;

// What the store needs of the program around it (the main frame).
class CLocalContentsOwner {
 public:
  virtual ~CLocalContentsOwner() = default;
  virtual std::string UserId() const = 0;       // the signed-in user
  virtual std::string CacheFolder() const = 0;  // where the file lies
  virtual int MaxMyBox() const = 0;             // the user's favourites limit
  // The favourites client and the identities it sends; null: no service.
  virtual CMyBoxFacility* MyBox() = 0;
  virtual void MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const = 0;
  // The main frame is closing (a sync then only sends pending changes).
  virtual bool IsClosing() const = 0;
  // The favourites palette's refresh after a change.
  virtual void RefreshFavourites() = 0;
  // The detail-view marker: returns it and clears it.
  virtual bool TakeDetailViewMarker() = 0;
  // A progress text of the sync (any thread).
  virtual void ShowSyncProgress(std::string_view) = 0;
  // A sync's waits for the service end early when this turns true (the
  // program is closing); the request under way then counts as failed.
  virtual bool SyncStopRequested() const = 0;
  // A change was refused because the file on disk was never read: tells
  // the user that the favourites cannot be changed (GUI thread).
  virtual void TellChangeRefused() = 0;
  // The store's file could not be written (any thread): tells the user
  // that the favourites were not saved, naming the file. Called once until
  // a save succeeds again.
  virtual void TellSaveFailed(const std::string& path) = 0;
  // The sync found the favourite of this title changed on the service
  // since this copy was taken (another computer of the account): true to
  // send this copy over that change, false to keep the service's (any
  // thread; the sync waits for the answer).
  virtual bool AskOverwrite(std::string_view title) = 0;
  // The sync found the favourite of this title, changed here, deleted on
  // the service (another computer of the account deleted it or its
  // folder): true to keep this copy and send it as a new favourite, false
  // to let it go (any thread; the sync waits for the answer).
  virtual bool AskKeepDeletedElsewhere(std::string_view title) = 0;
};

class CLocalContents {
 public:
  CLocalContents();
  ~CLocalContents();
  CLocalContents(const CLocalContents&) = delete;
  CLocalContents& operator=(const CLocalContents&) = delete;

  void SetOwner(CLocalContentsOwner* owner) { owner_ = owner; }
  int SetNotifyWindow(HWND window);
  HWND NotifyWindow() const { return notify_; }

  // Files (local_contents_file.cpp). ReadFile: 0 read, 1 out of memory (the
  // store is then "not loaded"), 2 no such file, 3 the file did not read
  // whole (kReadFileDamaged: a line the writer never writes, a section
  // whose count is not what it holds, a cut last line, or an empty file,
  // which the writer never leaves): the file is renamed to KeptFile(), never
  // over an earlier one, and what read whole is saved in its place, 4 the
  // file exists but cannot be read, or was damaged and could not be kept
  // aside (the store is then "not loaded" and refuses to save over it
  // until a later read succeeds), -1 an unsafe user id.
  int ReadFile(const std::string& userId, const std::string& folder);
  // Where the last ReadFile kept a damaged file ("" when it kept none).
  const std::string& KeptFile() const { return keptFile_; }
  // 0 written (or refused silently as the file format allows), -1 no user
  // id, -2 refused: the file on disk was never read, kWriteFileFailed the
  // write failed (the owner is told once, until a save succeeds again).
  // While a worker sync runs, a save asked for on the GUI thread waits for
  // EndWorkerSync. A store without anything to keep leaves no file.
  int SaveFile(int backup);
  // The path of a user's file in a folder ("" for an unsafe user id).
  static std::string FilePath(const std::string& userId, const std::string& folder);

  // GUI thread, around a sync run by the worker (which alone then changes
  // the tables and writes the file): meanwhile the member changes made on
  // the GUI thread are kept aside, its favourite and folder changes wait
  // (they are accepted and made, with their answers, at the end) and its
  // saves are put off. EndWorkerSync takes the members kept aside, makes
  // the changes that waited and the save put off; true when it wrote the
  // file.
  void BeginWorkerSync();
  bool EndWorkerSync();
  bool InWorkerSync() const { return workerSync_; }
  bool IsLoaded() const { return loaded_; }
  // The backup folder of the current minute, made (after pruning) when
  // missing; "" when it cannot be named.
  std::string MakeBackupFolder();
  void PruneBackups();

  // Changes. AddObject: 1, 0 when the table cannot grow or no number is
  // free (then nothing changes and a failure is posted). While the file on
  // disk was never read every change is refused: nothing changes, nothing
  // is posted, the owner tells the user, and the result is 0 (the
  // deletions: 1).
  int AddObject(tagSMYBOXADD add);
  int UpdateObject(tagSMYBOXUPD upd, int unused = 0);
  int ChangeObjectIcon(tagSMYBOXUPD upd);
  int DeleteObjects(std::string_view dtnoList);
  int DeleteObjectsByDtno(int count, const std::int32_t* dtnos);

  // Searches; each empties its results first.
  int SearchObject(const char* genre, const char* subGenre, const char* beginDate, const char* endDate,
                   const char* keywords, const char* folderId, int includeSpecial);
  int GetListResult(int index, tagSMYBOXDATA* out) const;
  int GetObjectListItem(std::int32_t dtno, tagSMYBOXDATA* out) const;
  int SearchObjectByDtno(int count, const std::int32_t* dtnos);
  int GetDetailResult(int index, tagSMYBOXDETAIL* out) const;
  int SearchFolder(std::string_view folderId);
  int GetFolderResult(int index, tagSMYFOLDER* out) const;
  int SearchGenre(const char* keywords);
  // The copy's sub-genre array stays the store's until the next genre search.
  int GetGenreResult(int index, tagSMYBOXGENRE* out) const;
  int CountUsedGenres() const;
  std::optional<LocalGenre> GetUsedGenre(int index) const;
  int CountFolderObjects(const char* folderId) const;
  bool CanAdd() const;
  int CountRoutesAndPositions(int* routes, int* ownPositions) const;
  int ResultCount() const { return resultCount_; }

  // Folders and members.
  int AddFolder(std::string_view name, std::string_view parentId, std::string_view folderId);
  int SetMember(const tagSGROUPOBJECT& member);
  int SetOwnPosition(std::int32_t lon, std::int32_t lat);
  void ClearMembers(int all);

  // The sync with the favourites service (local_contents_sync.cpp).
  // 0 done or nothing to do, 1 out of memory, 3 a request failed, a stop
  // came or the service refused a favourite, 100 check mode found a
  // difference, 101 over the limit (ExcessCount), -1 no user,
  // kSyncUnreadFile (nothing done) while the file on disk was never read.
  // A favourite whose upload the service refuses stays pending (RefusalOf
  // says why) and holds up nothing else; the run goes on and returns 3.
  // One filed in a folder the service no longer holds goes to the top
  // folder and is sent again (MovedToTop names it). Whether the service's
  // copy changed since the last sync is told by its stamp alone (it is not
  // the one the store took then), never by comparing this computer's
  // clock with the service's. One changed on both sides (or refused for a
  // stale stamp) is sent over the other change only when the owner says so
  // (AskOverwrite); else the service's copy replaces it. A change made
  // elsewhere is never overwritten unasked.
  // One changed here and deleted on the service is sent again as a new
  // favourite when the owner says so (AskKeepDeletedElsewhere); else it
  // goes. A change made here is never dropped unasked either.
  int SyncMyBox(int checkOnly, int refreshGenres, int = 1, int = 1);
  int ExcessCount() const { return excess_; }
  // The service's code of the request that failed, or of the first
  // refusal, in the last run (0 when none).
  int SyncFailureCode() const { return failureCode_; }
  // The code with which the last run's service refused this favourite (0
  // when it did not).
  int RefusalOf(std::int32_t dtno) const;
  // The titles of the favourites the last run moved to the top folder
  // (theirs was gone on the service), and of those the service refused.
  const std::vector<std::string>& MovedToTop() const { return movedToTop_; }
  std::vector<std::string> RefusedTitles() const;
  // The same as the user is told them ("" when there are none).
  std::string MovedToTopText() const;
  std::string RefusedText() const;
  // Whether an add of this favourite was sent without its answer coming
  // back: the next run looks for it on the service before sending it.
  bool AddInDoubt(std::int32_t dtno) const { return sentAdds_.count(dtno) != 0; }

  // Read access for the GUI thread (during a worker sync: the tables as
  // they were when it began) and for tests.
  const std::vector<tagSLOCALOBJDATA>& Objects() const { return ObjectTable(); }
  bool HasObjectTable() const { return hasObjectTable_; }
  const std::vector<LocalGenre>& Genres() const { return GenreTable(); }
  const std::vector<tagSLOCALFOLDER>& Folders() const { return FolderTable(); }
  const std::vector<tagSGROUPOBJECT>& Members() const { return members_; }
  std::string_view GenreDate() const { return FieldText(genreDate_); }

  // Test hook: while set, the favourite table cannot grow (as when memory
  // runs out).
  static void SetTableFullForTest(bool full);

  // Date texts "y-m-d-h-m-s": 1 when a is earlier, -1 later, 0 equal.
  static int CompareDateText(const char* a, const char* b);
  // The now text of the local clock.
  static std::string NowText();

 private:
  struct SyncRun;
  friend struct SyncRun;
  struct FileTables;

  void Post(UINT msg, LPARAM lParam) const;
  // While the file was never read: the owner tells the user; true.
  bool RefusedUnread();
  void ChangeTail(UINT msg, LPARAM lParam);
  std::int32_t NextLocalDtno() const;
  tagSLOCALOBJDATA* FindAny(std::int32_t dtno);
  const tagSLOCALOBJDATA* FindLive(std::int32_t dtno) const;
  void ClearTables();
  // The members a change works on: kept aside while a worker sync runs.
  std::vector<tagSGROUPOBJECT>& MembersToChange();
  // While a worker sync runs the change waits for its end: true.
  bool HeldForSync(std::function<void()> change);
  // The tables the GUI thread reads: during a worker sync, those kept when
  // it began; else the store's own.
  const std::vector<tagSLOCALOBJDATA>& ObjectTable() const { return heldTables_ ? heldTables_->objects : objects_; }
  const std::vector<LocalGenre>& GenreTable() const { return heldTables_ ? heldTables_->genres : genres_; }
  const std::vector<tagSLOCALFOLDER>& FolderTable() const { return heldTables_ ? heldTables_->folders : folders_; }
  // The store's own save, as the sync makes it.
  int WriteOwnFile(int backup);
  int WriteFile(const std::string& userId, const std::string& folder, const std::vector<LocalGenre>& genres,
                const std::vector<tagSLOCALFOLDER>& folders, const std::vector<tagSLOCALOBJDATA>* objects, int backup);
  int SaveSucceeded();
  // The tables from the file's text; false when it does not read whole.
  bool ParseFile(std::string_view text);
  int FetchGenres(std::vector<LocalGenre>& out);
  int FetchFolders(std::vector<tagSLOCALFOLDER>& out);

  CLocalContentsOwner* owner_ = nullptr;
  int excess_ = 0;
  std::vector<tagSLOCALOBJDATA> objects_;
  bool hasObjectTable_ = false;
  std::vector<LocalGenre> genres_;
  char genreDate_[20]{};
  std::vector<tagSLOCALFOLDER> folders_;
  std::vector<tagSGROUPOBJECT> members_;
  std::vector<tagSMYBOXDETAIL> detailResults_;
  std::vector<tagSMYBOXDATA> listResults_;
  std::vector<tagSMYFOLDER> folderResults_;
  std::vector<LocalGenre> genreResults_;
  int resultCount_ = 0;
  HWND notify_ = 0;
  // False after a read found the file but could not read it: saving would
  // overwrite favourites that were never loaded.
  bool loaded_ = true;
  std::string keptFile_;
  // A failed save was told; cleared by the next save that succeeds.
  std::atomic<bool> saveFailTold_{false};
  // GUI thread: a worker sync runs; the members changed meanwhile; a save
  // was asked for meanwhile.
  bool workerSync_ = false;
  std::optional<std::vector<tagSGROUPOBJECT>> heldMembers_;
  std::vector<std::function<void()>> heldChanges_;
  struct HeldTables {
    std::vector<tagSLOCALOBJDATA> objects;
    std::vector<LocalGenre> genres;
    std::vector<tagSLOCALFOLDER> folders;
  };
  std::unique_ptr<HeldTables> heldTables_;
  bool saveHeld_ = false;
  // Adds sent whose answer never came, by the favourite's local number:
  // the favourite as it was sent. Kept in the file with the favourite.
  std::map<std::int32_t, tagSMYBOXDETAIL> sentAdds_;
  // The last run's refusals by data number, and its failure's code.
  std::map<std::int32_t, int> refusals_;
  std::vector<std::string> movedToTop_;
  int failureCode_ = 0;
};

// Keywords: the text split at half-width blanks; runs of blanks make no
// empty keyword.
std::vector<std::string_view> SplitKeywords(std::string_view text);
// Whether any keyword occurs (at a character start) in any of the texts.
bool AnyKeywordIn(const std::vector<std::string_view>& keywords, std::initializer_list<std::string_view> texts);
