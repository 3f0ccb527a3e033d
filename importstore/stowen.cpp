// The exported front object: every method forwards to the process's engine.
#include "importstore/stowen.h"

#include "importstore/stowen_engine.h"

namespace {

// Built when the library is loaded; its destructor runs Terminate when the
// library is unloaded.
CStowenEngine g_engine;

}  // namespace

CStowen::CStowen() = default;
CStowen::CStowen(const CStowen&) {}
// Destroying one front object leaves the store open, since the other objects share its engine.
CStowen::~CStowen() = default;
CStowen& CStowen::operator=(const CStowen&) { return *this; }

// May return kErrInUse with the store open: the repair of what a dead writer left then waits for
// the first change.
long CStowen::Initialize() { return g_engine.Initialize(); }
long CStowen::Terminate() { return g_engine.Terminate(); }
long CStowen::SetSavePath() { return g_engine.SetSavePath(); }
long CStowen::GetSavePath() { return 0; }
long CStowen::SetLimitNum(int limit) { return g_engine.SetLimitNum(limit); }

// The header is kept before the duplicate check, so it stays announced even when name and time
// match an imported file.
long CStowen::SetFileInfo(tagSHEADERINFO* header) { return g_engine.SetFileInfo(header); }
long CStowen::RegistData(tagSREGPOINTDATA* points, int n, int* registered) {
  return g_engine.RegistData(points, n, registered);
}
long CStowen::UpdateData(const char* id, tagSREGPOINTDATA* point) { return g_engine.UpdateData(id, point); }
// kErrDelete can mean the point is already gone from the index and only its attachment folder
// could not be deleted.
long CStowen::DeleteData(const char* id) { return g_engine.DeleteData(id); }
// With n = 2, ids are read at offsets 0 and 33; a text that ends early just shortens the list.
long CStowen::DeleteDatas(const char* ids, int n) { return g_engine.DeleteDatas(ids, n); }
long CStowen::DeleteDatas(const char* fileName) { return g_engine.DeleteDatas(fileName); }
long CStowen::DeleteDate(long now) { return g_engine.DeleteExpiredFiles(now, true); }
// With now 0, keep mode 1 files still go, while mode 2 files go only if their expiry is below 0.
long CStowen::DeleteQuitFlag(long now) { return g_engine.DeleteExpiredFiles(now, false); }
long CStowen::GetPointDetails(const char* id, tagSREGPOINTDATA* out) { return g_engine.GetPointDetails(id, out); }
// Also sets the record's date to the current time.
long CStowen::ChangeIcon(const char* id, int icon) { return g_engine.ChangeIcon(id, icon); }
long CStowen::GetFileInfo(const char* fileName, tagSHEADERINFO* out) { return g_engine.GetFileInfo(fileName, out); }
long CStowen::GetOrigFileList(char*** names, int* n) { return g_engine.GetOrigFileList(names, n); }
long CStowen::ClearInfo() { return g_engine.ClearInfo(); }

long CStowen::SearchByDate(long from, long to, int* n) { return g_engine.SearchByDate(from, to, n); }
long CStowen::SearchByDate(long time, int before, int* n) { return g_engine.SearchByDate(time, before, n); }
long CStowen::SearchByOrigFileName(const char* fileName, int* n) { return g_engine.SearchByOrigFileName(fileName, n); }
long CStowen::GetSearchResult(int index, tagSREGPOINTDATA* out) { return g_engine.GetSearchResult(index, out); }
long CStowen::SearchGenreByKeyword(const char* keywords, int* n, tagSREGGENREDATA** out) {
  return g_engine.SearchGenreByKeyword(keywords, n, out);
}
long CStowen::SearchByRect(POINT corner1, POINT corner2, tagSREGRECTDATA** out, int* n) {
  return g_engine.SearchByRect(corner1, corner2, out, n);
}
long CStowen::SearchByComment(const char*, int*) { return 0; }
// A path of 20 characters needs size 21, for the final NUL.
long CStowen::TakeKeptIndex(char* path, int size) { return g_engine.TakeKeptIndex(path, size); }
