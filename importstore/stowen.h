// Stowen: the store of imported points, as the program and the map control
// use it. The library's whole interface is the class CStowen.
//
// CStowen is an empty front object: every method forwards to the one store
// engine of the process, so all objects share the same index, point limit,
// announced file header and result blocks. Any number of objects may exist;
// copying or assigning one copies nothing.
//
// Threads: the engine takes one lock per call, so the methods may be called
// from the GUI thread and from drawing and image threads. The keyword result
// and the file-name table are the engine's and stay valid only until the next
// call that drops result blocks (every search but SearchByRect,
// GetOrigFileList, ClearInfo, Terminate, Initialize); read them before
// giving control back. SearchByRect's block belongs to the caller, who
// releases it with std::free.
//
// Every method returns 0 or a result code of stowen_records.h. Strings are
// NUL-terminated CP932.
#pragma once

#include "importstore/stowen_records.h"
#include "platform/draw/geometry_types.h"

#define STOWEN_API __attribute__((visibility("default")))

class STOWEN_API CStowen {
 public:
  CStowen();
  CStowen(const CStowen& other);
  ~CStowen();
  CStowen& operator=(const CStowen& other);

  long Initialize();  // also resets the point limit to 10000
  long Terminate();
  long SetSavePath();
  long GetSavePath();
  long SetLimitNum(int limit);

  long SetFileInfo(tagSHEADERINFO* header);  // before RegistData
  long RegistData(tagSREGPOINTDATA* points, int n, int* registered);
  long UpdateData(const char* id, tagSREGPOINTDATA* point);
  long DeleteData(const char* id);
  long DeleteDatas(const char* ids, int n);  // n ids of 32 characters, each followed by a separator
  long DeleteDatas(const char* fileName);
  long DeleteDate(long now);      // retention pass; now 0 is refused
  long DeleteQuitFlag(long now);  // retention pass without that check
  long GetPointDetails(const char* id, tagSREGPOINTDATA* out);
  long ChangeIcon(const char* id, int icon);
  long GetFileInfo(const char* fileName, tagSHEADERINFO* out);
  long GetOrigFileList(char*** names, int* n);
  long ClearInfo();

  long SearchByDate(long from, long to, int* n);
  long SearchByDate(long time, int before, int* n);
  long SearchByOrigFileName(const char* fileName, int* n);
  long GetSearchResult(int index, tagSREGPOINTDATA* out);
  long SearchGenreByKeyword(const char* keywords, int* n, tagSREGGENREDATA** out);
  long SearchByRect(POINT corner1, POINT corner2, tagSREGRECTDATA** out, int* n);
  long SearchByComment(const char* text, int* n);

  // An index that did not read whole is kept under a name of its own
  // ("import.idx.damaged", then "import.idx.damaged2" and on) before the
  // store rebuilds it, and so is a data file that does not read whole (a
  // part record at its end, a record that is no point's) before the store
  // writes it again with the records that read ("523503.dat.damaged"): the
  // path of one copy kept since the last call, the index's first, each
  // given once ("" when none left), for the user to hear of. 0x2000002 when
  // path is null or size bytes cannot hold it (it is kept for a later call).
  long TakeKeptIndex(char* path, int size);
};
