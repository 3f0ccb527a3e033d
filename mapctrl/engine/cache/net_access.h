// The map control's client of the map servers. It keeps the access
// identities (cid, sid, aid), the online flag of the whole control and the
// usable-map list (the kinds the user may load, kept as "Usable.dat" in the
// map data folder), and sends each request as an HTTP GET with the
// identities in its query, to the host and CGI path of a service of the
// control's endpoint table: usable-map list (2), rectangle list of block
// versions (3), map and administrative blocks (4), written as frame files
// into the cache. Answer layouts and their length checks: net_answer.h.
//
// Status codes: 0 success; 1 memory lacking (an answer over 64 MiB); 2 a
// file could not be created or written; 3 a short answer (its counts do
// not fit its length); 5 missing argument; 8 usable-map answer's status not
// 0; 9 kind not in the usable-map list; 12 HTML error page; 13 network
// failure or cancelled request; 18 block or rectangle-list answer's status
// not 0; other values: the HTTP status of an answer other than 200.
//
// Scheme: https unless SetSecure(false); every request carries the
// identities, so the host chooses plain http only where its settings say.
//
// Online flag: 1 at construction; while 0 nothing is sent and the list
// comes from "Usable.dat". A network failure, an HTML error page, or a
// block or usable-map answer with a status other than 0 sets it to 0 and
// posts VORN_CHANGENETMODE (0, 0) once, however many requests fail
// together; a cancelled request leaves it alone. Failed requests are
// written to the runtime log with cid, sid and aid masked.
//
// Threading: the GUI thread, the loading thread and the area download's
// thread call the client at once. One lock inside guards its texts, lists
// and memo; it is never held while a request runs. The notify target has a
// lock of its own, held while posting: after SetNotifyWindow(nullptr)
// returns the old target is never called. The endpoint table is read, not
// copied: it must outlive the client and not change while requests run.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "mapctrl/engine/cache/net_answer.h"

class MessagePoster;
namespace vistrel {
class CMapServiceTable;
}
namespace plat::net {
class Session;
}

struct NetAccessHooks {
  std::function<void(std::string_view text)> log;  // masked text; empty: the control's runtime log
};

class CNetAccess {
 public:
  explicit CNetAccess(const vistrel::CMapServiceTable& services, NetAccessHooks hooks = {});
  ~CNetAccess();
  CNetAccess(const CNetAccess&) = delete;
  CNetAccess& operator=(const CNetAccess&) = delete;

  // The control's window; null: nothing is posted.
  void SetNotifyWindow(MessagePoster* target);

  // Copy the texts: 0, or 5 for a null argument.
  int SetMapServerInfo(const char* host, const char* cid, const char* sid);
  int SetBoxServerInfo(const char* host, const char* cid, const char* sid);
  int SetAID(const char* aid);
  int SetUID(const char* uid);
  // Sets the cache folder (a final separator is added); when the map server
  // host is set, loads the usable-map list. 0, or 5 for null.
  int SetCacheDir(const char* path);

  // true (the default): requests go over https; false: plain http.
  void SetSecure(bool secure) { secure_.store(secure); }
  // "https://" or "http://", as SetSecure chose.
  const char* Scheme() const { return secure_.load() ? "https://" : "http://"; }

  // Sets the online flag and posts VORN_CHANGENETMODE (online, 0). 0.
  int PostNetMode(int online);
  bool IsOnline() const { return online_.load() != 0; }

  std::string GetAID() const;
  std::string GetUID() const;
  // "cid=...&sid=...&aid=..." with each value form-encoded, the start of
  // every request's query.
  std::string IdentityQuery() const;

  // When set, SetCacheDir calls it in place of loading the usable-map list
  // itself: the owner loads the list on a thread of its own, so that a
  // silent server holds up no window. Set on the owner's thread before the
  // client is shared.
  void SetUsableReload(std::function<void()> reload) { usableReload_ = std::move(reload); }

  // Loads the usable-map list from the server (and writes "Usable.dat"),
  // or from "Usable.dat" when offline. A damaged file gives 3 and leaves
  // the list as it was; no file leaves it as it was.
  int GetUseableMap();
  // The map number of the kind in the list in use; 0 when none.
  int32_t GetMapNo(char kind) const;
  // Whether a usable-map list is in use.
  bool HasUsableList() const;

  // One GET. 0 with the whole answer; 0 with an empty answer when offline
  // (nothing sent); else a status code and an empty answer.
  int GetServerData(const std::string& url, std::string& answer);

  // The server's versions of the frames from (z1x, z1y) to (z2x, z2y). The
  // last answer is kept: the same key again costs no request. Offline: 0
  // and no items.
  int GetRectList(char kind, uint16_t z1x, uint16_t z1y, uint16_t z2x, uint16_t z2y,
                  std::vector<RectListItem>& items);
  // Request the sub-blocks of mask (bit 0x8000 >> (n - 1) for sub-block n)
  // or the administrative block of a frame and write the frame file image
  // into the cache (under "Temp" when toTemp is set), replacing the file
  // whole. 0 without a request when the mask is 0, offline or no cache
  // folder is set. outSize receives the answer's size value, outPath the
  // file's path (both may be null).
  int DownloadMapBlock(char kind, uint16_t zx, uint16_t zy, uint16_t mask, uint32_t* outSize, int toTemp,
                       std::string* outPath);
  int DownloadAdminBlock(char kind, uint16_t zx, uint16_t zy, uint32_t* outSize, int toTemp, std::string* outPath);
  // The folder that DownloadMapBlock's temporary files lie under ("Temp"
  // in the map data folder); "" while no cache folder is set.
  std::string MapTempFolder() const;

  // Makes every request under way return 13 promptly, from any thread.
  // Requests started afterwards run normally.
  void CancelRequests();
  // The same for the requests that the given threads have under way; the
  // other threads' requests (a print's drawing on the GUI thread) go on.
  void CancelRequestsOf(const std::vector<std::thread::id>& threads);

  // Takes the map server, the identities, the usable-map list, the cache
  // folder, the scheme and the online flag of another client, so that a worker with a
  // client of its own (whose requests it may cancel) asks as that client
  // would. Any thread; the two clients' locks are never held together.
  void CopySettingsFrom(const CNetAccess& from);

  // The address of a request to a service of the endpoint table: the
  // scheme of the map servers, the service's host and path, the
  // identities, then params (which begins with "&"). Every map request of
  // the control is built here.
  std::string ServiceUrl(int service, std::string_view params) const;

 private:
  using AnswerCheck = bool (*)(std::string_view);
  int Fetch(const std::string& url, AnswerCheck check, std::string& answer);
  std::string MapDataFolder() const;
  void SwitchOffline();
  void Post(unsigned msg, std::uintptr_t wParam);
  void WriteLog(const std::string& text) const;
  int ReadUsableFile(int result);
  int WriteUsableFile(const std::string& answer);
  int DownloadBlock(bool admin, char kind, uint16_t zx, uint16_t zy, uint16_t mask, uint32_t* outSize, int toTemp,
                    std::string* outPath);

  struct RectListKey {
    char kind;
    uint16_t z1x, z1y, z2x, z2y;
    bool operator==(const RectListKey&) const = default;
  };

  const vistrel::CMapServiceTable& services_;
  NetAccessHooks hooks_;
  std::atomic<int> online_{1};
  std::atomic<bool> secure_{true};

  std::function<void()> usableReload_;  // see SetUsableReload
  mutable std::mutex mutex_;  // guards the members below
  std::optional<RectListKey> lastRectKey_;
  std::vector<RectListItem> lastRectItems_;
  std::string host_, cid_, sid_;
  std::string boxHost_, boxCid_, boxSid_, uid_;
  std::string aid_;
  std::string usable_;  // the usable-map list in use (valid), or empty
  std::string cacheDir_;

  std::mutex postMutex_;  // guards target_ and is held while posting
  MessagePoster* target_ = nullptr;

  struct Underway {
    std::shared_ptr<plat::net::Session> session;
    std::thread::id thread;  // the thread that sent the request
  };
  std::mutex sessionsMutex_;  // guards sessions_
  std::vector<Underway> sessions_;  // the requests under way
};
