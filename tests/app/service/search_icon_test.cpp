// The genre icon list download against the local test service: the exact
// bytes of IconMng.dat, image names from the server, checked images, and
// an image answer without a Content-Length.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "app/common/folder_util.h"
#include "app/common/icon_list.h"
#include "app/common/registered_messages.h"
#include "tests/app/service/search_fixture.h"

using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

// A one-shot HTTP server on 127.0.0.1 that sends a fixed answer (without
// a Content-Length, closing the connection at its end).
class RawServer {
 public:
  explicit RawServer(std::string answer) : answer_(std::move(answer)) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(socket_, 1) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      return;
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      pollfd p{socket_, POLLIN, 0};
      if (poll(&p, 1, 5000) != 1) return;
      const int peer = accept(socket_, nullptr, nullptr);
      std::string request;
      char buffer[1024];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      send(peer, answer_.data(), answer_.size(), MSG_NOSIGNAL);
      close(peer);
    });
  }
  ~RawServer() {
    if (thread_.joinable()) thread_.join();
    close(socket_);
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  std::string answer_;
  int socket_ = -1;
  int port_ = 0;
  std::thread thread_;
};

class SearchIconTest : public SearchClientTest {
 protected:
  std::string Folder() const { return sandbox_->root() + "/Temp/pelmaroIcon"; }
  std::string ListBytes() const { return sandbox_->ReadFile("Temp/pelmaroIcon/IconMng.dat"); }
  std::size_t ImageRequests(const std::string& name) const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == "/icons/" + name;
    return n;
  }
};

TEST_F(SearchIconTest, TheListOf250GenresWritesIconMngDatByteForByte) {
  std::string expected;
  int id = 20000;
  for (int n = 1; n <= 250; ++n)
    if (n % 25 != 0) expected += std::to_string(id++) + "," + std::to_string(n) + "," + Folder() + "/i" + std::to_string(n) + ".bmp\r\n";

  ASSERT_TRUE(client_->DownloadIconList());
  EXPECT_EQ(ListBytes(), expected);
  const auto pages = RequestsTo("GnrGet");
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Value(pages[1], "pos"), "201");
  EXPECT_EQ(Value(pages[1], "cnt"), "50");
  EXPECT_EQ(pages[0].body, "cid=30001&sid=30002&aid=AID+1&pos=1&cnt=200&enc=SJIS");
  EXPECT_EQ(client_->GetResultCode(), 2260000);
  EXPECT_EQ(client_->GetResultKind(), 14);

  tagSICONGENRE genre{};
  ASSERT_EQ(client_->GetPoiGenreData(248, &genre), 1);
  EXPECT_EQ(genre.iconId, 20000 + 248 - 9);  // 249th genre; nine genres before it have no image
  ASSERT_EQ(client_->GetPoiGenreData(249, &genre), 1);
  EXPECT_EQ(genre.iconId, 0);
  tagSPOIGENRE plain{};
  ASSERT_EQ(client_->GetPoiGenreData(0, &plain), 1);
  EXPECT_STREQ(plain.genreCode, "50001");

  IconListMap map;
  ASSERT_TRUE(ReadIconList(GetIconListFile(), map));
  EXPECT_EQ(map.size(), 240u);
  struct stat st {};
  ASSERT_EQ(stat((Folder() + "/IconMng.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat((sandbox_->root() + "/Temp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the list lives in the private folder
}

TEST_F(SearchIconTest, UnsafeImageNamesAreRefusedAndOnlyCheckedBitmapsAreWritten) {
  search_->SetImage("a.bmp", SearchService::Bitmap(7));
  search_->SetImage("..%2Fevil.bmp", SearchService::Bitmap(9));
  search_->SetImage("IconMng.dat", SearchService::Bitmap(11));
  search_->SetImage("b.bmp", SearchService::Bitmap(13));
  search_->SetImage("x\\y.bmp", SearchService::Bitmap(15));
  search_->SetImage("icon(1).bmp", SearchService::Bitmap(17));
  search_->SetImage("png.bmp", "\x89PNG\r\n\x1a\n" + std::string(100, 'x'));
  search_->SetImage("big.bmp", SearchService::Bitmap(400000));
  const char* const images[] = {"a.bmp", "a.bmp", "..%2Fevil.bmp", "IconMng.dat", "png.bmp", "missing.bmp",
                                "big.bmp", "", "b.bmp", "x\\y.bmp", "icon(1).bmp"};
  std::vector<SearchService::IconGenre> genres;
  for (const char* image : images) genres.push_back({"60000", "L", "6000" + std::to_string(genres.size()), "G", image});
  search_->SetIconGenres(genres);

  for (int round = 0; round < 2; ++round) {  // a second download starts again at 20000 with an empty file
    ASSERT_TRUE(client_->DownloadIconList());
    EXPECT_EQ(ListBytes(), "20000,7," + Folder() + "/a.bmp\r\n" + "20001,7," + Folder() + "/a.bmp\r\n" + "20002,13," +
                               Folder() + "/b.bmp\r\n" + "20003,17," + Folder() + "/icon(1).bmp\r\n");
  }
  EXPECT_EQ(ImageRequests("a.bmp"), 2u);  // the same image is fetched once per download
  // A name that could leave the folder or replace the list file is refused
  // before anything is fetched or written: that genre has no icon.
  EXPECT_EQ(ImageRequests("..%2Fevil.bmp"), 0u);
  EXPECT_EQ(ImageRequests("IconMng.dat"), 0u);
  EXPECT_EQ(ImageRequests("x\\y.bmp"), 0u);
  const int ids[] = {20000, 20001, 0, 0, 0, 0, 0, 0, 20002, 0, 20003};
  for (int i = 0; i < 11; ++i) {
    tagSICONGENRE genre{};
    ASSERT_EQ(client_->GetPoiGenreData(i, &genre), 1);
    EXPECT_EQ(genre.iconId, ids[i]) << i;
  }
  EXPECT_TRUE(sandbox_->ReadFile("Temp/pelmaroIcon/png.bmp").empty());
  EXPECT_TRUE(sandbox_->ReadFile("Temp/pelmaroIcon/big.bmp").empty());
  EXPECT_TRUE(sandbox_->ReadFile("Temp/evil.bmp").empty());
  EXPECT_TRUE(sandbox_->ReadFile("Temp/pelmaroIcon/icon20002.bmp").empty());
}

TEST_F(SearchIconTest, AnImageWithoutContentLengthIsNotWritten) {
  RawServer raw("HTTP/1.1 200 OK\r\nContent-Type: image/bmp\r\nConnection: close\r\n\r\n" + SearchService::Bitmap(5));
  ASSERT_EQ(CreateFolderPath(GetIconListFolder(), false), 1);
  const std::string path = Folder() + "/nolength.bmp";
  EXPECT_EQ(client_->DownloadIconImage(raw.Url("/icons/nolength.bmp"), path), 0);
  EXPECT_TRUE(sandbox_->ReadFile("Temp/pelmaroIcon/nolength.bmp").empty());
  // The same bytes with their length are written.
  search_->SetImage("withlength.bmp", SearchService::Bitmap(5));
  EXPECT_EQ(client_->DownloadIconImage(search_->ImageUrl("withlength.bmp"), Folder() + "/withlength.bmp"), 1);
  EXPECT_EQ(sandbox_->ReadFile("Temp/pelmaroIcon/withlength.bmp"), SearchService::Bitmap(5));
}

TEST_F(SearchIconTest, ASecondPageThatWouldAskForNothingIsNotSent) {
  service_.Route("POST", SearchService::PathOf("GnrGet"),
                 [](const RecordedRequest&) { return Reply(200, "2260001\t0\t150\r\n"); });
  EXPECT_FALSE(client_->DownloadIconList());
  EXPECT_EQ(RequestsTo("GnrGet").size(), 1u);
  EXPECT_EQ(client_->GetResultCode(), 2260001);
}

// The list answer trickles in too slowly to finish: the download runs on a
// worker and ends at its deadline as a communication failure instead of
// holding the caller for the whole answer; the list file stays empty.
TEST_F(SearchIconTest, ATricklingListAnswerEndsAtTheDeadline) {
  service_.SetFault(SearchService::PathOf("GnrGet"), testservice::Fault{.trickle = std::chrono::milliseconds(50)});
  client_->syncWaitLimitMs = 300;
  EXPECT_FALSE(client_->DownloadIconList());
  EXPECT_EQ(client_->GetResultCode(), 2000000);
  EXPECT_EQ(ListBytes(), "");
}

}  // namespace
}  // namespace servicetest
