// Fetching the file an outside command names into the program's private
// work folders: "pelmaro_importfile" (files to import) or "pelmaro_icon"
// (position-mark icons) under the private temporary folder.
//
// An http URL is downloaded: the answer must have status 200 and at most
// kMaxCommandFileBytes bytes and must not hold the text "<HTML>" (a
// server's page in place of the file), and is written under a temporary
// name and renamed, so a refused or failed download leaves no file. A
// local path is copied.
// The file's name (the URL's or path's last part, or the rename name's)
// must be a plain name: not empty, ".", "..", and holding no "/", "\",
// ":" or control character; a name from outside never leaves the folder.
//
// Blocks the calling thread for the download (bounded by the session's
// connect and low-speed time-outs).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::int64_t kMaxCommandFileBytes = 64LL * 1024 * 1024;

// Result codes of FetchCommandFile.
enum FetchResult {
  kFetchDone = 0,
  kFetchNetError = -2,    // no answer, a status other than 200, or a cut answer
  kFetchBadName = -3,     // no acceptable file name
  kFetchNoFile = -4,      // the file could not be written (or the source read)
  kFetchTooLarge = -5,    // more than kMaxCommandFileBytes
  kFetchHtmlAnswer = -5,  // the answer holds "<HTML>"
};

// The work folder ("<temporary folder>/pelmaro_icon/" or ".../pelmaro_importfile/"),
// created when missing.
std::string CommandWorkFolder(bool icon);

// source: "http://..." or a local path. folder (may be null) receives the
// work folder. renameTo (may be empty): the name to keep the file under
// (its last part). The fetched file's path goes to *path when given.
// maxBytes: the size cap (smaller in tests).
int FetchCommandFile(std::string_view source, std::string* folder, std::string_view renameTo, bool icon,
                     std::string* path = nullptr, std::int64_t maxBytes = kMaxCommandFileBytes);

// A name taken from outside that may name a file in a folder of ours.
bool IsPlainFileName(std::string_view name);
