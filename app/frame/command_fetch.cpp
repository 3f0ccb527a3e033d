/*
 * Turns a source named by a command into a file in one of two work folders. FetchCommandFile
 * settles the folder and the final name first, and refuses a bad name before anything is read or
 * downloaded. An http URL then goes through Download and any other source is read as a local file;
 * both keep the whole content in memory and write it to the target in a single step at the end.
 * The outcome is a FetchResult code, and the caller gets the file's path only on success.
 */
#include "app/frame/command_fetch.h"

#include "platform/fs/fs.h"
#include "platform/net/request.h"
#include "platform/net/session.h"

namespace {

constexpr char kHttp[] = "http://";
constexpr char kFileAgent[] = "PelmaroNavi";
// A server that cannot give the file answers with a page; the file is then
// not kept.
constexpr std::string_view kHtmlTag = "<HTML>";

// The part after the last "/" (urlOnly) or after the last "/" or "\"; empty
// when there is no separator.
std::string_view LastPart(std::string_view text, bool urlOnly) {
  const std::size_t at = urlOnly ? text.rfind('/') : text.find_last_of("/\\");
  return at == std::string_view::npos ? std::string_view{} : text.substr(at + 1);
}

int Download(std::string_view url, const std::string& target, std::int64_t maxBytes) {
  plat::net::Session session(plat::net::SessionOptions{.userAgent = kFileAgent});
  plat::net::Request request(session, plat::net::Method::Get, std::string(url));
  if (!request.Send() || request.Status() != 200) return kFetchNetError;
  // Refuses early by the announced length; the cap given to ReadAll covers an answer whose real
  // length differs.
  if (request.ContentLength() > maxBytes) return kFetchTooLarge;
  std::string body;
  if (!request.ReadAll(body, static_cast<std::size_t>(maxBytes)))
    return request.LastError().reason == plat::net::Reason::Other ? kFetchTooLarge : kFetchNetError;
  if (body.find(kHtmlTag) != std::string::npos) return kFetchHtmlAnswer;
  return plat::fs::WriteFileAtomic(target, body, 0600) ? kFetchDone : kFetchNoFile;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Compared as unsigned so that bytes from 0x80 up, as in Japanese names, are not taken for
    // control characters where char is signed.
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || c == ':' || u < 0x20 || u == 0x7F) return false;
  }
  return true;
}

std::string CommandWorkFolder(bool icon) {
  const std::string folder =
      plat::fs::WithSlash(plat::fs::RootFolder(plat::fs::Root::Temp) + (icon ? "pelmaro_icon" : "pelmaro_importfile"));
  // Mode 0700 keeps the folder to its owner.
  plat::fs::MakeDirectories(folder, 0700);
  return folder;
}

int FetchCommandFile(std::string_view source, std::string* folderOut, std::string_view renameTo, bool icon,
                     std::string* pathOut, std::int64_t maxBytes) {
  const std::string folder = CommandWorkFolder(icon);
  // Set before any check, so the caller has the folder even when the fetch fails.
  if (folderOut != nullptr) *folderOut = folder;
  // The comparison covers the 7 characters without the terminator and is case-sensitive.
  const bool url = source.compare(0, sizeof kHttp - 1, kHttp) == 0;
  const std::string_view sourceName = LastPart(source, url);
  // A rename name keeps its last part (the whole name when it has no folder).
  const std::string_view name = renameTo.empty()                                          ? sourceName
                                : renameTo.find_first_of("/\\") == std::string_view::npos ? renameTo
                                                                                          : LastPart(renameTo, false);
  if (!IsPlainFileName(name) || (url && !IsPlainFileName(sourceName))) return kFetchBadName;
  const std::string target = folder + std::string(name);
  int result = kFetchDone;
  if (url) {
    result = Download(source, target, maxBytes);
  } else {
    // A local source without any separator has an empty sourceName and is refused as a bad name,
    // even with a rename name.
    if (sourceName.empty() || !plat::fs::IsFile(source)) return sourceName.empty() ? kFetchBadName : kFetchNoFile;
    std::string bytes;
    if (plat::fs::FileSize(source) > maxBytes) return kFetchTooLarge;
    if (!plat::fs::ReadFile(source, bytes)) return kFetchNoFile;
    result = plat::fs::WriteFileAtomic(target, bytes, 0600) ? kFetchDone : kFetchNoFile;
  }
  if (result == kFetchDone && pathOut != nullptr) *pathOut = target;
  return result;
}
