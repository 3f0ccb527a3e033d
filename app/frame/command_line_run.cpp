#include "app/frame/command_line_run.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/common/folder_util.h"
#include "app/common/open_failure_text.h"
#include "app/common/setting_texts.h"
#include "app/common/mobile_link.h"
#include "app/frame/command_fetch.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"

using namespace plat::literals;

namespace {

constexpr std::string_view kFailureText =
    "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sjv;

bool EndsWithIco(std::string_view name) {
  return name.size() >= 4 && plat::text::EqualsNoCase(name.substr(name.size() - 4), ".ico");
}

// Digits after key (up to the first non-digit), in 64 bits and range-checked.
bool DigitsAfter(std::string_view text, std::string_view key, std::int32_t* out) {
  const std::size_t at = text.find(key);
  if (at == std::string_view::npos) return false;
  std::int64_t v = 0;
  std::size_t i = at + key.size(), n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++n) {
    v = v * 10 + (text[i] - '0');
    if (v > INT32_MAX) return false;
  }
  if (n == 0) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

class CommandRun {
 public:
  CommandRun(CMainFrame& frame) : frame_(frame), param_(frame.App().CommandLineParam()) {}
  int Run(std::string_view text);

 private:
  // A palette command of the map view: 10 the favourites palette, else a
  // page of the search palette.
  int RunPalette(int number, int kind, std::string_view text);
  int Step();
  int ImportOne();
  int ImportFolder();
  bool NeedsServer() const {
    return param_.type == 3 || param_.type == 4 || (param_.palette >= 1 && param_.palette <= 5) ||
           param_.palette == 9;
  }
  bool LayerSet() const { return !param_.layerName.empty() && param_.layerName != "0"; }

  CMainFrame& frame_;
  CCommandLineParam& param_;
  bool imported_ = false;
};

int CommandRun::RunPalette(int number, int kind, std::string_view text) {
  if (number < 0 || number > 10) return kCommandBadPaletteNumber;
  CMapView& view = frame_.MapView();
  if (number == 10) {
    const int r = view.ExecMyBoxCommand(10);
    if (r == 0 && kind != 0) return view.ExecSearchCommand(0, kind, text) < 0 ? kCommandBadPaletteNumber : 0;
    return r;
  }
  return view.ExecSearchCommand(number, kind, text) < 0 ? kCommandBadPaletteNumber : 0;
}

int CommandRun::ImportOne() {
  if (param_.text.empty()) return kCommandNoText;
  std::string folder, path;
  if (FetchCommandFile(param_.text, &folder, "", false, &path) != kFetchDone) return kCommandFetchFailed;
  // The file's companion icon, when there is one.
  const std::string_view source(param_.text);
  const std::size_t slash = source.find_last_of("/\\");
  const std::size_t dot = source.rfind('.');
  if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
    const std::string icon = std::string(source.substr(0, dot)) + ".ico";
    FetchCommandFile(icon, nullptr, "", false);
    if (!param_.iconFile.empty()) {
      const std::string_view iconName = plat::fs::BaseName(icon);
      if (FetchCommandFile(param_.iconFile, nullptr, iconName, false) != kFetchDone) return kCommandFetchFailed;
    }
  }
  if (plat::fs::IsDirectory(path)) return kCommandBadCombination;
  int points = 0, routes = 0;
  // The import information has told what a file's code means. A file that
  // gave nothing is a failure; one that gave points or routes (cut to the
  // limit of a file, or to the room left in the store) is the command's
  // success, and its palette opens.
  const long code = frame_.ImportFiles({path}, false, &points, &routes);
  CFolderUtil::DeleteFolder(folder);
  imported_ = points > 0 || routes > 0;
  return code != 0 && !imported_ ? kCommandImportFailed : 0;
}

int CommandRun::ImportFolder() {
  if (param_.text.empty()) return kCommandNoText;
  std::vector<plat::fs::DirEntry> entries;
  std::vector<std::string> files, unusable;
  if (plat::fs::ListDirectory(param_.text, entries))
    for (const plat::fs::DirEntry& e : entries) {
      if (e.isDirectory) continue;
      // A file whose name the system cannot hold is refused by name, as
      // the file dialogs refuse it: no path is built from its lossy name.
      if (!e.held)
        unusable.push_back(e.native);
      else if (!EndsWithIco(e.name))
        files.push_back(plat::fs::Join(param_.text, e.name));
    }
  std::sort(unusable.begin(), unusable.end());
  plat::dlg::TellUnusableFileNames(frame_.Handle(), unusable, kProductCaption);
  if (files.empty()) return kCommandNoFiles;
  int points = 0, routes = 0;
  frame_.ImportFiles(files, false, &points, &routes);
  imported_ = points > 0 || routes > 0;
  return 0;
}

int CommandRun::Step() {
  if (frame_.onlineFlag == 0 && NeedsServer()) {
    CSettingInfo& settings = frame_.App().Settings();
    // Online as from the communication button: the favourites sync follows.
    if (settings.GetPassSaveFlag() == 1 && !settings.GetPassword().empty()) {
      frame_.GoOnline();
      if (frame_.onlineFlag == 1) frame_.SyncFavourites();
    }
    const int p = param_.palette;
    if (frame_.onlineFlag == 0 &&
        (param_.type == 3 || param_.type == 4 || !(p == 0 || p == 6 || p == 7 || p == 8 || p == 10)))
      return kCommandOffline;
  }
  if (param_.type == 6 && param_.palette == 9) return kCommandBadCombination;
  if ((param_.type == 7 || param_.type == 8) && param_.palette == 9) return kCommandBadImportPalette;
  if (param_.type >= 6 && param_.type <= 8 && LayerSet() && frame_.FindLayerByName(param_.layerName) < 0)
    return kCommandBadCombination;
  switch (param_.type) {
    case 1:
      return frame_.ShowPosition(param_.lon1, param_.lat1, param_.mapKind, 0, param_.iconText.c_str());
    case 2:
      return frame_.ShowArea(param_.lon1, param_.lat1, param_.lon2, param_.lat2, 0, 0, param_.iconText.c_str());
    case 3:
    case 4:
    case 5: {
      param_.commandPending = 1;
      const int kind = param_.type == 3 ? 1 : param_.type == 4 ? 2 : 6;
      const int r = RunPalette(param_.palette, kind, param_.text);
      if (r != 0 && param_.type == 4) param_.commandPending = 0;
      return r;
    }
    case 6: {
      std::int32_t lon = 0, lat = 0;
      if (const int r = ParseMobileLink(param_.text, &lon, &lat); r != 0) return r;
      return frame_.ShowPosition(lon, lat, param_.mapKind, 0, param_.iconText.c_str());
    }
    case 7: return ImportOne();
    case 8: return ImportFolder();
    case 9: return 0;
    case 1000: {
      // A name that is no file (missing, or a folder) is told as a
      // missing file; the files go on.
      for (const std::string& name : param_.notFiles)
        frame_.ShowMessageBox(OpenFailureText(OpenFailure::Missing, name), MB_OK, 0);
      int points = 0;
      frame_.ImportFiles(param_.files, false, &points, nullptr);
      if (points > 0) frame_.MapView().ExecMyBoxCommand(11);
      return 0;
    }
    default: return kCommandBadType;
  }
}

int CommandRun::Run(std::string_view text) {
  frame_.MapView().Vistrel().SetTempIcon2(0, 0, 0, "");
  if (text.empty()) return 0;
  const HCURSOR previousCursor = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  // A command that cannot be read ends nothing: the mark of a running
  // command (which ends the tool in use) comes once it is read.
  int result = param_.Parse(std::string(text).c_str(), frame_.GetCommandLineFolder());
  if (result == 0) {
    frame_.MapView().SetCurrentPalette(palette_code::kOutsideCommand);
    CFolderUtil::DeleteFolder(CommandWorkFolder(false));
    CFolderUtil::DeleteFolder(CommandWorkFolder(true));
    result = Step();
  }
  if (result == 0) {
    if (LayerSet()) result = frame_.SelectLayerByName(param_.layerName.c_str(), 1);
    const bool paletteStep = param_.palette != 0 && (param_.type < 3 || param_.type > 5) &&
                             ((param_.type != 7 && param_.type != 8) || imported_);
    if (result == 0 && paletteStep)
      result = param_.palette == 9 ? RunPalette(5, 5, param_.text) : RunPalette(param_.palette, 0, "");
  }
  // The mark of the running command goes; a palette the command opened
  // stays the current one, with its button.
  CMapView& view = frame_.MapView();
  const auto endMark = [&view] {
    if (view.GetCurrentPalette() == palette_code::kOutsideCommand) view.SetCurrentPalette(palette_code::kNone);
  };
  if (result != 0) {
    ReportOutsideCommandFailure(frame_);
    endMark();
    param_.commandPending = 0;
  } else {
    if (param_.type != 3 && param_.type != 4 && param_.palette != 9) endMark();
    if (imported_) param_.commandPending = 0;
  }
  plat::SetCursor(previousCursor);
  return result;
}

}  // namespace

int ParseMobileLink(std::string_view link, std::int32_t* lon, std::int32_t* lat) {
  const std::string prefix = std::string("http://") + kMobileMapHost + "/MapToLink";
  if (link.compare(0, prefix.size(), prefix) != 0) return -2;
  if (!DigitsAfter(link, "an=", lat)) return -3;
  if (!DigitsAfter(link, "ae=", lon)) return -4;
  return 0;
}

int RunOutsideCommand(CMainFrame& frame, std::string_view text) { return CommandRun(frame).Run(text); }

bool OutsideCommandReadable(CMainFrame& frame, std::string_view text) {
  CCommandLineParam probe;
  if (probe.Parse(std::string(text).c_str(), frame.GetCommandLineFolder()) != 0) return false;
  // A kind the program carries out, not combined with a palette it refuses.
  const int type = probe.type;
  if (!((type >= 1 && type <= 9) || type == 1000)) return false;
  return !(type >= 6 && type <= 8 && probe.palette == 9);
}

void ReportOutsideCommandFailure(CMainFrame& frame) { frame.ShowMessageBox(kFailureText, MB_OK, 0); }
