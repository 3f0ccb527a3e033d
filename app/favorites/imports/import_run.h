// One import run: a list of files read into the imported-point store one
// after another, with one result line per file for the import count
// dialog. Once a file has filled the store, the files after it are not
// read; each gets a line with counts 0 and the store-full code.
//
// GUI thread only (the manager's thread).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CImportManager;

struct ImportRunLine {
  std::string path;
  int read = 0;        // point and route records read
  int registered = 0;  // points registered and routes read
  std::uint32_t code = 0;
};

struct ImportRunOutcome {
  std::vector<ImportRunLine> lines;
  // Where the map is to go: the first position of the files up to the first
  // one that registered points (the last of them that had one).
  bool moveMap = false;
  int lon = 0, lat = 0;
  // Files that registered points, in order (without folder), for the
  // imported-data file page; the first of them is opened there.
  std::vector<std::string> filesWithPoints;
  bool routesRead = false;
  // Points registered and routes kept, over all files.
  int points = 0, routes = 0;
  // The count dialog is shown when a file failed or registered fewer
  // records than it read.
  bool ShowCounts() const;
};

// Imports the files in order. onFile is told the index of each file before
// it is read; stop is asked after each file, and true ends the run there
// (the window is closing).
ImportRunOutcome RunImport(CImportManager& manager, const std::vector<std::string>& paths,
                           const std::function<bool()>& stop = {}, const std::function<void(int)>& onFile = {});
