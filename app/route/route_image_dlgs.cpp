/*
 * Turns the route on the map into a series of phone-sized JPEG images, asking the user for the
 * choices first. The settings dialog's OnOK reads its controls, tests the output folder and has
 * the map control write a cut list file; RunCut then shows the estimate, clears old images and
 * runs the progress dialog. That dialog polls a writer thread by timer, and the thread reaches the
 * map and the message box through MapImageHost. The map control is shared state: OnOK notes its
 * view and mode beforehand and hands them back after RunCut. The choices are kept in the registry
 * between runs.
 */
#include "app/route/route_image_dlgs.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "app/common/setting_info.h"
#include "app/mapif/route_map.h"
#include "app/ui/dialogs/folder_browse_dlg.h"
#include "platform/controls/input_method.h"
#include "platform/controls/up_down.h"
#include "platform/dialog/dialog_template.h"
#include "platform/fs/drive_kind.h"
#include "platform/fs/fs.h"
#include "platform/handles/handles.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// Control ids.
constexpr int kImageBar = 1739, kProgressText = 1759, kCounter = 1580;
constexpr int kCount = 1746, kScaleName = 1747, kDataSize = 1748;
constexpr int kName = 1273, kListSize = 1749, kSizeList = 1444, kFreeSize = 1750, kWidth = 1752, kHeight = 1753;
constexpr int kWidthSpin = 1754, kHeightSpin = 1755;
constexpr int kImageFolder = 1751, kImageBrowse = 1304, kAllImages = 1407, kPerCrossing = 1406, kScaleList = 1472;
constexpr UINT_PTR kTickTimer = 1;
// Both length tests compare with >=, so the longest path accepted has 259 bytes.
constexpr int kMaxPath = 260;
// The drawing mode of the map on screen: the background and the
// administrative boundaries, in colour.
constexpr CRouteMap::L kScreenDrawingMode = 3;

std::string InvalidFolder() { return "出力先は無効です。\n出力先のパスを確認してください。"_sj; }
std::string AnalysisFailedText() {
  return "ルート画像の解析に失敗しました。\nルートを選択し直すか、切り出しモードを変更してください。"_sj;
}

// Each dialog constructor calls this, so whichever dialog is built first registers all three
// templates; the once flag turns later calls into no-ops.
void RegisterImageTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    const std::uint32_t v = WS_VISIBLE, tab = WS_VISIBLE | WS_TABSTOP;
    const std::uint32_t edit = tab | WS_BORDER | ES_AUTOHSCROLL, button = tab | BS_OWNERDRAW;
    const std::uint32_t radio = tab | BS_AUTORADIOBUTTON, list = tab | CBS_DROPDOWNLIST | WS_VSCROLL;
    // UDS_AUTOBUDDY ties a spin to the control just before it, so each spin item must directly
    // follow its edit in the item list. UDS_SETBUDDYINT writes the number into that edit, and
    // UDS_NOTHOUSANDS keeps it free of separators: CheckNumber would refuse the comma in "1,024".
    const std::uint32_t spin = v | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
    plat::dlg::DialogTemplate p;
    p.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    p.cx = 180;
    p.cy = 62;
    p.items = {
        Item("msctls_progress32", kImageBar, "", v | WS_BORDER, 8, 8, 164, 10),
        Item("Static", kProgressText, "画像作成中・・・"_sj, v, 8, 24, 100, 9),
        Item("Static", kCounter, "", v, 110, 24, 62, 9),
        Item("Button", IDCANCEL, "中止"_sj, button, 65, 40, 50, 14),
    };
    plat::dlg::RegisterDialogTemplate(kRouteMapProgressTemplate, p);

    plat::dlg::DialogTemplate c;
    c.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    c.cx = 160;
    c.cy = 80;
    c.caption = "携帯端末用のルート画像作成確認"_sj;
    // SS_NOPREFIX on the scale name shows an "&" in it as it stands instead of underlining the
    // next letter.
    c.items = {
        Item("Static", 1740, "画像枚数"_sj, v, 10, 8, 60, 9),
        Item("Static", kCount, "", v, 80, 8, 70, 9),
        Item("Static", 1741, "画像縮尺"_sj, v, 10, 22, 60, 9),
        Item("Static", kScaleName, "", v | SS_NOPREFIX, 80, 22, 70, 9),
        Item("Static", 1742, "画像データ容量"_sj, v, 10, 36, 60, 9),
        Item("Static", kDataSize, "", v, 80, 36, 70, 9),
        Item("Button", IDOK, "OK", button, 24, 58, 50, 14),
        Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, button, 86, 58, 50, 14),
    };
    plat::dlg::RegisterDialogTemplate(kRouteMapConfirmTemplate, c);

    plat::dlg::DialogTemplate s;
    s.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    s.cx = 240;
    s.cy = 206;
    s.caption = "携帯端末用のルート画像作成"_sj;
    // WS_GROUP splits the automatic radio buttons into two independent sets: size (list or free)
    // ends at the width edit, method (all images or per crossing) ends at the OK button. Without
    // these marks, or with items moved across them, checking a method would clear the chosen size.
    s.items = {
        Item("Button", 1756, "名称"_sj, v | BS_GROUPBOX, 4, 4, 232, 28),
        Item("Edit", kName, "", edit, 10, 14, 220, 12),
        Item("Button", 1757, "画像サイズ"_sj, v | BS_GROUPBOX, 4, 36, 232, 46),
        Item("Button", kListSize, "指定サイズ"_sj, radio | WS_GROUP, 10, 48, 60, 10),
        Item("ComboBox", kSizeList, "", list, 74, 46, 156, 80),
        Item("Button", kFreeSize, "任意"_sj, radio, 10, 64, 40, 10),
        Item("Static", 1760, "幅"_sj, v, 74, 65, 12, 9),
        Item("Edit", kWidth, "", edit | WS_GROUP, 88, 63, 40, 12),
        Item("msctls_updown32", kWidthSpin, "", spin, 128, 63, 10, 12),
        Item("Static", 1761, "× 高"_sj, v, 132, 65, 22, 9),
        Item("Edit", kHeight, "", edit, 156, 63, 40, 12),
        Item("msctls_updown32", kHeightSpin, "", spin, 196, 63, 10, 12),
        Item("Button", 1763, "出力先"_sj, v | BS_GROUPBOX, 4, 86, 232, 30),
        Item("Edit", kImageFolder, "", edit, 10, 98, 170, 12),
        Item("Button", kImageBrowse, "参照..."_sj, button, 184, 97, 46, 14),
        Item("Button", 1758, "画像作成方法"_sj, v | BS_GROUPBOX, 4, 120, 232, 58),
        Item("Button", kAllImages, "すべて作成"_sj, radio | WS_GROUP, 10, 132, 80, 10),
        Item("Static", 1769, "縮尺"_sj, v, 100, 133, 20, 9),
        Item("ComboBox", kScaleList, "", list, 124, 130, 106, 80),
        Item("Button", kPerCrossing, "交差点単位で作成"_sj, radio, 10, 150, 100, 10),
        Item("Button", IDOK, "画像作成"_sj, button | WS_GROUP, 122, 186, 54, 14),
        Item("Button", IDCANCEL, "ｷｬﾝｾﾙ"_sj, button, 182, 186, 54, 14),
    };
    plat::dlg::RegisterDialogTemplate(kRouteMapSettingTemplate, s);
  });
}

// An id without a control is passed over quietly, as in EnableItem.
void SetImageItemText(plat::dlg::Dialog& dlg, int id, std::string_view text) {
  if (plat::ctl::Control* c = dlg.GetDlgItemControl(id)) c->SetWindowText(text);
}

void EnableItem(plat::dlg::Dialog& dlg, int id, bool enable) {
  if (plat::ctl::Control* c = dlg.GetDlgItemControl(id)) c->Enable(enable);
}

// The person's documents folder, as the desktop names it.
std::string DocumentsFolder() {
  std::string folder = plat::fs::RootFolder(plat::fs::Root::Documents);
  // The size test keeps a bare "/" whole; a longer folder loses its trailing slash.
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Gives the text limit for a number box: a maximum of 640 allows 3 characters. A negative value
// counts as 0 and gives 1.
int Digits(int value) { return static_cast<int>(std::to_string(value < 0 ? 0 : value).size()); }

// The writer's reach: the map control and the message box, run on the GUI
// thread. The map's draw waits for the map service on the writer's thread,
// so that the progress window goes on taking the user's input meanwhile.
//
// A map drawn from the cache only because a request failed during the run
// (the control went offline) is not whole: the run fails, as it does when
// the draw itself finds the map service gone. A run started offline draws
// from the cache as the screen does.
class MapImageHost final : public CRouteImageHost {
 public:
  // Holds the map by reference, so the map must outlive the host. startedOnline is the state when
  // the run was ordered and stays fixed, to be compared with the state after each draw.
  MapImageHost(CRouteMap& map, std::function<int(std::string_view, unsigned)> message, bool startedOnline)
      : map_(map), message_(std::move(message)), startedOnline_(startedOnline) {}
  bool DrawMap(int32_t dc, int32_t lon, int32_t lat, double scale, const RECT& r, int32_t distance) override {
    // The map reports a successful draw with 0. The online test comes after the draw because the
    // draw itself may be what takes the control offline.
    const bool drawn = map_.DrawMapToDC3(dc, lon, lat, scale, 0.0, r.left, r.top, r.right, r.bottom, distance) == 0;
    return drawn && (!startedOnline_ || map_.GetNetMode() == 1);
  }
  void Message(std::string_view text) override {
    const std::string copy(text);
    // The lambda captures by reference, which holds because this call comes back only after the
    // GUI thread has run it. The GUI thread must therefore keep handling messages while a writer
    // is running.
    plat::RunOnGuiThreadAndWait([&] {
      if (message_) message_(copy, 0);
    });
  }

 private:
  CRouteMap& map_;
  std::function<int(std::string_view, unsigned)> message_;
  const bool startedOnline_;
};

}  // namespace

// ------------------------------------------------------------------ progress

CRouteMapProgressDlg::CRouteMapProgressDlg(HWND parent, CRouteImageHost& host, RouteImageJob job)
    : CRouteOutputDlg(kRouteMapProgressTemplate, parent), writer_(host), job_(std::move(job)) {
  RegisterImageTemplates();
  BindControl(kImageBar, &bar_);
  BindControl(IDCANCEL, &stop_);
}

// The writer is cancelled and joined before the window goes, since its thread uses the host and
// the members of this object.
CRouteMapProgressDlg::~CRouteMapProgressDlg() {
  writer_.Cancel();
  writer_.Join();
  Destroy();
}

// Starts the writer once the controls show their starting state. From here on OnTimer is what
// moves the dialog forward and ends it.
bool CRouteMapProgressDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  SetWindowText("携帯端末用のルート画面作成"_sj);
  // The bar counts in percent, whatever the number of images.
  bar_.SetRange(0, 100);
  bar_.SetPos(0);
  SetImageItemText(*this, kCounter, "(0/0)");
  SetTimer(kTickTimer, 200);
  // If the writer can't start there is no run to wait for, so the timer is stopped and the dialog
  // ends as cancelled; the caller then sees the same result as for a stopped run.
  if (!writer_.Start(job_)) {
    KillTimer(kTickTimer);
    done_ = true;
    EndDialog(IDCANCEL);
  }
  return true;
}

// Every tick shows the progress; once the writer has ended it is joined
// and the dialog ends with its result.
void CRouteMapProgressDlg::OnTimer(UINT_PTR id) {
  if (id != kTickTimer) return;
  const RouteImageProgress p = writer_.Progress();
  // After a cancel the counter stays blank and the bar stands still, so that progress still coming
  // in doesn't overwrite the text OnCancel has put up.
  if (!cancelling_) {
    char counter[32];
    std::snprintf(counter, sizeof counter, "(%d/%d)", p.current, p.total);
    SetImageItemText(*this, kCounter, counter);
    // The total is 0 until the writer has read the cut list, hence the test before dividing. Image
    // 3 of 8 gives 3 * 100 / 8 = 37.
    if (p.total != 0) bar_.SetPos(p.current * 100 / p.total);
  }
  if (!writer_.Finished()) return;
  KillTimer(kTickTimer);
  // Finished() is already true here, so the join waits only for the thread's last steps and
  // doesn't hold up the GUI thread.
  writer_.Join();
  done_ = true;
  // A cancel wins over a writer that still managed to complete: IDOK needs both no cancel and the
  // result 1.
  EndDialog(!cancelling_ && writer_.Progress().result == 1 ? IDOK : IDCANCEL);
}

// "中止": the writer stops before its next image; the tick ends the dialog
// once it has ended. The GUI thread never waits for the writer here, since
// the writer may be waiting for the GUI thread.
void CRouteMapProgressDlg::OnCancel() {
  // A second press changes nothing; the first has already asked the writer to stop.
  if (cancelling_) return;
  cancelling_ = true;
  SetImageItemText(*this, kProgressText, "中止処理中・・・"_sj);
  SetImageItemText(*this, kCounter, "");
  writer_.Cancel();
}

// -------------------------------------------------------------- confirmation

CRouteMapConfirmDlg::CRouteMapConfirmDlg(HWND parent, int count, std::string scaleName, int estimate)
    : CRouteOutputDlg(kRouteMapConfirmTemplate, parent), count_(count), estimate_(estimate), scaleName_(std::move(scaleName)) {
  RegisterImageTemplates();
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

CRouteMapConfirmDlg::~CRouteMapConfirmDlg() { Destroy(); }

// Shows the cut count as given; the overview image, which the writer adds as number 0, is not in
// this figure, although RouteImageEstimate allows for it.
bool CRouteMapConfirmDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  char count[32];
  std::snprintf(count, sizeof count, "%d枚"_sj, count_);
  SetImageItemText(*this, kCount, count);
  SetImageItemText(*this, kScaleName, scaleName_);
  SetImageItemText(*this, kDataSize, RouteImageSizeText(estimate_));
  return true;
}

// ------------------------------------------------------------------ settings

CRouteMapSettingDlg::CRouteMapSettingDlg(HWND parent, RouteImageContext context)
    : CRouteOutputDlg(kRouteMapSettingTemplate, parent), context_(std::move(context)) {
  RegisterImageTemplates();
  BindControl(kName, &name_);
  BindControl(kListSize, &listSize_);
  BindControl(kSizeList, &sizes_);
  BindControl(kFreeSize, &freeSize_);
  BindControl(kWidth, &width_);
  BindControl(kHeight, &height_);
  BindControl(kImageFolder, &folder_);
  BindControl(kImageBrowse, &browse_);
  BindControl(kAllImages, &allImages_);
  BindControl(kPerCrossing, &perCrossing_);
  BindControl(kScaleList, &scales_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

CRouteMapSettingDlg::~CRouteMapSettingDlg() { Destroy(); }

// Without a message function the answer is 0. For the yes/no question in RunCut that is not IDYES,
// so old images are then kept and the run stops.
int CRouteMapSettingDlg::Message(std::string_view text, unsigned type) {
  return context_.message ? context_.message(text, type) : 0;
}

bool CRouteMapSettingDlg::OkEnabled() const { return ok_.IsEnabled(); }

// Fills the controls in a fixed order: the limits and stored values first, then the lists, then
// the radio buttons, and last the enabling that depends on all of them.
bool CRouteMapSettingDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus(name_.Handle(), true);
  // Paths and numbers are typed directly, so the input method is switched off for these boxes,
  // while the name box gets it on.
  plat::ctl::SetInputMethodOnFocus({folder_.Handle(), width_.Handle(), height_.Handle()}, false);
  const CContentsInfo& contents = context_.settings->Contents();
  contents.GetMapSizeRange(&minW_, &minH_, &maxW_, &maxH_);
  // The smallest allowed size is the default, which is why the range is read before this. The kind
  // is set before reading because it tells car (0) and pedestrian (1) settings apart.
  RouteMapSetting stored;
  stored.kind = Walk() ? 1 : 0;
  stored.width = minW_;
  stored.height = minH_;
  // Each value that is not stored keeps its default; the values car and
  // pedestrian routes share stay as the other kind's dialog left them.
  context_.settings->Registry().ReadRouteMapSetting(stored);
  if (stored.path.empty()) stored.path = DocumentsFolder();
  // The default name: the first "ルート%d" that names nothing in the folder.
  std::string name;
  // With "ルート1" and "ルート2" present this stops at "ルート3". The name is worked out once, for the
  // folder shown at opening; choosing another folder later leaves it as it is.
  for (int n = 1;; ++n) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "ルート%d"_sj, n);
    name = buffer;
    if (!plat::fs::Exists(plat::fs::Join(stored.path, name))) break;
  }
  name_.SetLimitText(255);
  name_.SetWindowText(name);
  folder_.SetLimitText(255);
  folder_.SetWindowText(stored.path);
  width_.SetLimitText(Digits(maxW_));
  height_.SetLimitText(Digits(maxH_));
  if (auto* spin = dynamic_cast<plat::ctl::UpDown*>(GetDlgItemControl(kWidthSpin))) spin->SetRange32(minW_, maxW_);
  if (auto* spin = dynamic_cast<plat::ctl::UpDown*>(GetDlgItemControl(kHeightSpin))) spin->SetRange32(minH_, maxH_);
  // The members are set before the boxes because a text change raises EN_CHANGE, and CheckNumber
  // falls back on the member when it refuses a text.
  w_ = stored.width;
  h_ = stored.height;
  width_.SetWindowText(std::to_string(w_));
  height_.SetWindowText(std::to_string(h_));
  // Rows are added in the order of the contents, with no sorting style on the list, so a list row
  // number serves directly as the index for GetMapSize in OnOK.
  for (int i = 0; i < contents.GetMapSizeCount(); ++i) {
    std::string rowName;
    contents.GetMapSize(i, &rowName, nullptr, nullptr);
    sizes_.AddString(rowName);
  }
  // A stored row that the installed Contents.ini no longer offers shows
  // (and is) the list's first row; without rows the size is a free size.
  const auto row = [](int stored, int count) { return stored >= 0 && stored < count ? stored : 0; };
  sizes_.SetCurSel(row(stored.size, sizes_.GetCount()));
  if (sizes_.GetCount() == 0) {
    stored.type = 1;
    listSize_.Enable(false);
  }
  // Scale rows carry a kind: 0 and 1 belong to car routes, 2 and 3 to pedestrian ones. The even
  // kind is the fixed row for cutting per crossing, the odd kind fills the list.
  const int crossingKind = Walk() ? 2 : 0, choiceKind = Walk() ? 3 : 1;
  for (int i = 0; i < contents.GetScaleCount(); ++i) {
    const tagSROUTEMAPSCALE* row = contents.GetScaleInfo(i);
    // Keeps a pointer into the contents, not a copy, so the contents must stay unchanged while the
    // dialog lives. If several rows have this kind, the last one counts.
    if (row->kind == crossingKind) crossingRow_ = row;
    if (row->kind == choiceKind) {
      const int at = scales_.AddString(row->name);
      // The list skips rows of other kinds, so its row numbers differ from the contents' indexes
      // and the index travels as item data. With kinds 0, 1, 1 a car route's list rows 0 and 1
      // carry the indexes 1 and 2.
      scales_.SetItemData(at, static_cast<std::uintptr_t>(i));
    }
  }
  scales_.SetCurSel(row(stored.detailCutMode, scales_.GetCount()));
  // Cutting per crossing is offered for car routes only; the stored cut mode is likewise ignored
  // below for a pedestrian route.
  if (Walk()) perCrossing_.Enable(false);
  (stored.type == 1 ? freeSize_ : listSize_).SetCheck(1);
  const bool crossing = !Walk() && stored.cutMode == 1;
  (crossing ? perCrossing_ : allImages_).SetCheck(1);
  scales_.Enable(!crossing);
  // Setting a check from code sends no BN_CLICKED, so the enabling has to be brought in line by
  // hand.
  UpdateSizeControls();
  return true;
}

// Called after each change of the size choice or of an accepted number. It relies on w_ and h_
// matching the boxes, which CheckNumber sees to.
void CRouteMapSettingDlg::UpdateSizeControls() {
  const bool free = freeSize_.GetCheck() == 1;
  width_.Enable(free);
  height_.Enable(free);
  EnableItem(*this, kWidthSpin, free);
  EnableItem(*this, kHeightSpin, free);
  sizes_.Enable(!free);
  // A listed size needs no range check; a free size must have both numbers within the limits, ends
  // included. With a minimum width of 100, typing 90 greys OK until the number is changed.
  ok_.Enable(!free || (w_ >= minW_ && w_ <= maxW_ && h_ >= minH_ && h_ <= maxH_));
}

// A width or height edit keeps digits only: another character puts back the
// last accepted value.
void CRouteMapSettingDlg::CheckNumber(plat::ctl::Edit& edit, int& value) {
  const std::string text = edit.GetWindowText();
  for (char c : text)
    if (c < '0' || c > '9') {
      // The text put back raises EN_CHANGE and so leads here again. As long as value is not
      // negative its text has digits only, and the nested call accepts it instead of putting it
      // back once more.
      edit.SetWindowText(std::to_string(value));
      return;
    }
  // An empty box counts as 0 rather than being refused, so the user can clear it and type anew;
  // with a minimum above 0, OK is grey meanwhile.
  value = text.empty() ? 0 : std::atoi(text.c_str());
  UpdateSizeControls();
}

bool CRouteMapSettingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The low word of wParam is the control id, the high word its notification code.
  const int id = static_cast<int>(wParam & 0xFFFF), code = static_cast<int>(wParam >> 16);
  switch (id) {
    case kListSize:
    case kFreeSize:
      if (code == BN_CLICKED) UpdateSizeControls();
      break;
    case kAllImages:
    case kPerCrossing:
      // The scale list applies to the all-images method; per crossing uses the fixed crossingRow_.
      if (code == BN_CLICKED) scales_.Enable(perCrossing_.GetCheck() != 1);
      break;
    case kWidth:
      if (code == EN_CHANGE) CheckNumber(width_, w_);
      break;
    case kHeight:
      if (code == EN_CHANGE) CheckNumber(height_, h_);
      break;
    case kImageBrowse:
      if (code == BN_CLICKED) {
        // An empty result means no folder was chosen and the box keeps its text. Network and CD
        // drives are turned down at this point, so a path typed by hand doesn't pass this test and
        // meets only the write test in OnOK.
        if (const auto chosen = BrowseForFolder(folder_.GetWindowText(), this)) {
          if (chosen->drive == plat::fs::DriveKind::Remote)
            Message("ネットワークドライブを設定することはできません。"_sj);
          else if (chosen->drive == plat::fs::DriveKind::CdRom)
            Message("CDドライブを選択することはできません。"_sj);
          else
            folder_.SetWindowText(chosen->path);
        }
      }
      // The browse button is dealt with completely here; the other ids go on to the base class as
      // well, which must see IDOK and IDCANCEL.
      return true;
    default:
      break;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

void CRouteMapSettingDlg::SaveSettings() {
  RouteMapSetting s;
  s.kind = Walk() ? 1 : 0;
  context_.settings->Registry().ReadRouteMapSetting(s);  // keeps the values not shown here
  s.type = freeSize_.GetCheck() == 1 ? 1 : 0;
  // With an empty list this is -1; the next OnInitDialog turns it into row 0.
  s.size = sizes_.GetCurSel();
  s.width = std::atoi(width_.GetWindowText().c_str());
  s.height = std::atoi(height_.GetWindowText().c_str());
  s.path = folder_.GetWindowText();
  s.detailCutMode = scales_.GetCurSel();
  // A pedestrian route can't choose the cut mode, so the value read above is written back
  // unchanged for the car dialog.
  if (!Walk()) s.cutMode = perCrossing_.GetCheck() == 1 ? 1 : 0;
  context_.settings->Registry().SaveRouteMapSetting(s);
}

// A cancelled dialog changes no setting.
void CRouteMapSettingDlg::OnCancel() { EndDialog(IDCANCEL); }

void CRouteMapSettingDlg::OnOK() {
  CRouteMap& map = *context_.map;
  const CContentsInfo& contents = context_.settings->Contents();
  // The view, mode and connection state are read before anything below uses the map control, since
  // cutting and drawing work on that same control. The view and mode are handed back after RunCut.
  const int32_t lon = map.GetLongitude(), lat = map.GetLatitude();
  const double scale = map.GetScale();
  const int32_t execMode = map.GetExecMode();
  const bool online = map.GetNetMode() == 1;
  int width = w_, height = h_;
  // A free size uses w_ and h_ as they are; with a listed size GetMapSize overwrites both, and a
  // row it doesn't know stops the run.
  if (listSize_.GetCheck() == 1 && !contents.GetMapSize(sizes_.GetCurSel(), nullptr, &width, &height)) {
    Message(InvalidFolder());
    return;
  }
  const bool crossing = perCrossing_.GetCheck() == 1;
  const tagSROUTEMAPSCALE* row = nullptr;
  if (crossing)
    row = crossingRow_;
  else if (const int sel = scales_.GetCurSel(); sel >= 0)
    row = contents.GetScaleInfo(static_cast<int>(scales_.GetItemData(sel)));
  if (row == nullptr) {  // Contents.ini offers no scale for this route kind
    Message(AnalysisFailedText());
    return;
  }
  // The mode combines both choices: all images gives 0 with one scale or -1 with sixteen, per
  // crossing gives -2 or -3. It must agree with the table built from the same row below.
  const int32_t mode = crossing ? (row->is16 ? -3 : -2) : (row->is16 ? -1 : 0);
  const std::string folder = folder_.GetWindowText(), name = name_.GetWindowText();
  // The 16 leaves room for a separator and the 15 characters of an image name such as
  // "Pelmaro0000.jpg". RunCut measures the finished path again.
  if (folder.empty() || folder.size() + name.size() + 16 >= kMaxPath) {
    Message(InvalidFolder());
    return;
  }
  // The name becomes one folder inside the output folder.
  const std::string target = plat::fs::SafeChild(folder, name);
  // Must be asked before the folder is made for the test. It decides both whether the test folder
  // is removed again and whether RunCut asks about replacing old images.
  const bool existed = plat::fs::IsDirectory(target);
  bool writable = !target.empty() && plat::fs::MakeDirectories(target);
  if (writable) {
    // Creating a file is the real test of write access. It is closed before removal, as Windows
    // normally refuses to delete an open file.
    const std::string probe = plat::fs::Join(target, "~Test");
    std::ofstream test(plat::fs::ToNative(probe));
    writable = static_cast<bool>(test);
    test.close();
    plat::fs::RemoveFile(probe);
    // A folder made just for the test goes again, so declining the confirmation leaves no empty
    // folder behind. The writer makes it anew.
    if (!existed) plat::fs::RemoveDirectory(target);
  }
  if (!writable) {
    Message(InvalidFolder());
    return;
  }
  const std::string cutFolder = plat::fs::Join(map.GetCacheDir(), "RouteCutResult");
  plat::fs::MakeDirectories(cutFolder);
  const std::string cutList = plat::fs::Join(cutFolder, "RouteCutInfo.dat");
  // The table has 16 scales or 1, as the row says, and CutScaleArgument lengthens a short one. The
  // map gets a copy, so the row in the contents can't be altered through the pointer.
  std::vector<int32_t> table =
      CutScaleArgument(std::vector<int32_t>(row->scales.begin(), row->scales.begin() + (row->is16 ? 16 : 1)));
  if (map.GetRouteCutInfo(mode, table.data(), width, height, cutList) == 0 || !plat::fs::IsFile(cutList)) {
    Message(AnalysisFailedText());
    return;
  }
  // RunCut's result decides only whether the dialog closes. The map is restored and the choices
  // are saved in either case, so after a declined or failed run the user can adjust them and press
  // the button again.
  const bool done = RunCut(target, existed, cutList, width, height, *row, online);
  map.UpdateMap(lon, lat, scale, 0.0);
  map.SetExecMode(execMode);
  SaveSettings();
  if (done) EndDialog(IDOK);
}

// Nothing on disk is changed until the confirmation and, for an existing folder, the replace
// question have both been accepted.
bool CRouteMapSettingDlg::RunCut(const std::string& target, bool existed, const std::string& cutList, int width,
                                 int height, const tagSROUTEMAPSCALE& row, bool online) {
  std::ifstream cuts(plat::fs::ToNative(cutList), std::ios::binary);
  std::string first;
  if (!cuts || !std::getline(cuts, first)) {
    Message(AnalysisFailedText());
    return false;
  }
  // The first line of the cut list is the number of cuts; the writer opens the file again and
  // reads the same line for itself.
  const int n = std::atoi(first.c_str());
  if (RouteImagePath(target, 0).size() >= kMaxPath) {
    Message(InvalidFolder());
    return false;
  }
  CRouteMapConfirmDlg confirm(Handle(), n, row.name, RouteImageEstimate(row.sizeFactor, n, width, height));
  confirm.SetSkinStyle(0, "携帯端末用のルート画像作成確認"_sj, 0, 1, nullptr);
  if (confirm.DoModal() != IDOK) return false;
  if (existed) {
    if (Message("出力先に同じ名前のルート名が存在します。\n古い画像を削除して新しい画像を保存しますか？"_sj,
                MB_YESNO) != IDYES)
      return false;
    // Old images go before the new run because it may have fewer cuts: after 10 cuts, a run of 6
    // would leave numbers 7 to 10 of the old route among the new ones. Files not named
    // "Pelmaro...jpg" stay.
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::ListDirectory(target, entries);
    for (const plat::fs::DirEntry& e : entries)
      if (e.held && !e.isDirectory && e.name.starts_with("Pelmaro") && e.name.ends_with(".jpg"))
        plat::fs::RemoveFile(plat::fs::Join(target, e.name));
  }
  CRouteMap& map = *context_.map;
  // Of the current mode just the bits 0x40 and 0x100 are kept: 0x141 becomes 0x80540. OnOK puts
  // the whole former mode back.
  map.SetExecMode(0x80400 | (map.GetExecMode() & (0x40 | 0x100)));
  // The images are drawn in colour as the map shows on screen, whatever a
  // print (a monochrome one, say) left as the print mode; it comes back after.
  const CRouteMap::L printMode = map.PrintMode();
  map.SetPrintMode(kScreenDrawingMode);
  RouteImageJob job;
  job.width = width;
  job.height = height;
  job.folder = target;
  job.cutList = cutList;
  // The job gets the row's own 1 or 16 scales, not the lengthened table, so the writer can tell an
  // index outside the row.
  job.scales.assign(row.scales.begin(), row.scales.begin() + (row.is16 ? 16 : 1));
  job.scaleName = row.name;
  job.routeName = name_.GetWindowText();
  job.summary = context_.summary;
  job.binFolder = context_.settings->GetBinPath();
  MapImageHost host(map, context_.message, online);
  // Declared after the host and so destroyed before it: the dialog's destructor joins the writer
  // while the host still exists.
  CRouteMapProgressDlg progress(Handle(), host, std::move(job));
  progress.SetSkinStyle(0, nullptr, 0, 1, nullptr);
  const bool done = progress.DoModal() == IDOK;
  // DoModal has come back, so the writer is finished and no image can still be drawn in the
  // restored mode.
  map.SetPrintMode(printMode);
  return done;
}

int RunRouteImages(HWND parent, RouteImageContext context) {
  CRouteMapSettingDlg dlg(parent, std::move(context));
  dlg.SetSkinStyle(0, "携帯端末用のルート画像作成"_sj, 0, 1, nullptr);
  return dlg.DoModal();
}
