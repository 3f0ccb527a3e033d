// CNewsListDlg and CNewsContentDlg: templates, answers, buttons and the
// content page.
#include "app/frame/news_list_dlg.h"

#include <cstdio>
#include <mutex>

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog_template.h"
#include "platform/dialog/resources.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// Runs the news list window and the modal window that shows one item's text. A fetch empties the
// rows and sends a request; the answer comes back through CNewsLinks to OnInfoAnswer, which reads
// the records from the group facade, adds them to items_ and rebuilds the list view. A list row
// and the record in items_ share one index, so both have to be emptied and refilled together. The
// caption of the latest button doubles as the state of the request. Closing goes through a message
// posted to the main frame.
constexpr int kCloseNewsCode = 35;
constexpr int kStopWaitMs = 1000;
// The main frame's notice settings in SettingFlag: news already read are
// listed as well; the announcements are fetched after the news.
constexpr int kShowReadNewsBit = 0x1000, kAnnouncementsAfterNewsBit = 0x800;

// The notice settings as they stand: the general settings page's two boxes
// while the page exists (a change counts at once, before the close writes
// it), else SettingFlag.
int NoticeFlags(CMainFrame& frame) {
  int flags = frame.App().Settings().Registry().Values().settingFlag;
  frame.Links().CollectClosingSettings(&flags, nullptr);
  return flags;
}

// Both dialog constructors call this; the first call registers both templates and later ones do
// nothing. It has to run before either window is created.
void RegisterNewsTemplates() {
  static std::once_flag once;
  std::call_once(once, [] {
    using plat::dlg::Item;
    constexpr std::uint32_t kPush = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;
    plat::dlg::DialogTemplate list;
    list.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    list.cx = 260;
    list.cy = 170;
    list.fontFace = "ＭＳ Ｐゴシック"_sj;
    list.items = {
        Item("Static", kNewsStrip, "", SS_LEFT | SS_NOPREFIX | WS_VISIBLE, 6, 6, 248, 14),
        Item("SysListView32", kNewsList, "",
             WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 6, 24, 248, 120),
        Item("Button", kNewsLatest, "最新"_sj, kPush, 6, 150, 56, 14),
        Item("Button", kNewsRead, "内容"_sj, kPush, 66, 150, 56, 14),
        Item("Button", kNewsWeb, "WEBｻｲﾄへ"_sj, kPush, 126, 150, 64, 14),
        Item("Button", kNewsClose, "閉じる"_sj, kPush, 198, 150, 56, 14),
    };
    plat::dlg::RegisterDialogTemplate(kNewsListTemplate, list);

    plat::dlg::DialogTemplate content;
    content.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    content.cx = 240;
    content.cy = 160;
    content.caption = "お知らせ内容"_sj;
    content.fontFace = "ＭＳ Ｐゴシック"_sj;
    // Where the text goes: the browser control takes this place at opening.
    content.items = {
        Item("Static", kNewsContentText, "", SS_LEFT | SS_NOPREFIX, 6, 6, 228, 126),
        Item("Button", IDOK, "閉じる"_sj, kPush | BS_DEFPUSHBUTTON, 92, 140, 56, 14),
    };
    plat::dlg::RegisterDialogTemplate(kNewsContentTemplate, content);
  });
}

bool IsButtonClick(WPARAM wParam, int id) { return HiWord(wParam) == BN_CLICKED && LoWord(wParam) == id; }

}  // namespace

// --- CNewsContentDlg ---

CNewsContentDlg::CNewsContentDlg(HWND parent) : CSkinDlg(kNewsContentTemplate, parent) {
  RegisterNewsTemplates();
  BindControl(IDOK, &ok_);
}

CNewsContentDlg::~CNewsContentDlg() {
  // The browser control is released while its parent window still exists.
  view_.reset();
  Destroy();
}

// Call it before the dialog runs: OnInitDialog reads the text and caption once.
void CNewsContentDlg::SetContent(const char* text, const char* caption) {
  const std::string_view t = text != nullptr ? std::string_view(text) : std::string_view();
  text_ = std::string(t.substr(0, plat::text::SafeCutLength(t, kMaxText)));
  // Null is tested first because a string_view can't be built from it. A caption of 32 bytes is
  // still accepted, one of 33 is not.
  if (caption == nullptr) caption_ = "OK";
  else if (std::string_view(caption).size() > kMaxCaption) caption_ = "LONG!";
  else caption_ = caption;
}

bool CNewsContentDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  if (!caption_.empty()) ok_.SetWindowText(caption_);
  // The browser control over the placeholder static.
  if (plat::ctl::Control* place = GetDlgItemControl(kNewsContentText)) {
    const RECT at = place->WindowRect();
    const POINT topLeft = ScreenToClient(POINT{at.left, at.top});
    // Moves the screen rectangle into client coordinates and keeps its size: with the client
    // origin at x 100, a placeholder from 110 to 338 becomes 10 to 238.
    const RECT rect{topLeft.x, topLeft.y, topLeft.x + (at.right - at.left), topLeft.y + (at.bottom - at.top)};
    view_ = plat::ctl::CreateBrowserView(plat::ctl::BrowserEngine::Simple);
    // The id is one above the placeholder's, so the two children of this window stay distinct. The
    // value 1544 is also the list window's latest button, but that is a child of another window.
    if (view_ && view_->Create(WS_VISIBLE | WS_BORDER, rect, Handle(), kNewsContentText + 1)) {
      if (!text_.empty()) view_->LoadHtml(NewsContentHtml(text_), "");
    } else {
      // Without a browser control the window still opens with its button, and View() returns null.
      view_.reset();
    }
  }
  return true;
}

bool CNewsContentDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (IsButtonClick(wParam, IDOK)) {
    EndDialog(IDOK);
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

int RunNewsContent(HWND parent, const std::string& title, const std::string& text, const char* buttonCaption) {
  CNewsContentDlg dialog(parent);
  dialog.SetContent(text.c_str(), buttonCaption);
  dialog.SetSkinStyle(GetAppSkin().dialogBG, title.c_str(), plat::dlg::LoadResourceIcon(kProgramIconId), 1, nullptr);
  return dialog.DoModal();
}

// --- CNewsListDlg ---

CNewsListDlg::CNewsListDlg(CMainFrame& frame) : CSkinDlg(kNewsListTemplate, frame.Handle()), frame_(frame) {
  RegisterNewsTemplates();
  BindControl(kNewsStrip, &strip_);
  BindControl(kNewsList, &list_);
  BindControl(kNewsLatest, &latest_);
  BindControl(kNewsRead, &read_);
  BindControl(kNewsWeb, &web_);
  BindControl(kNewsClose, &close_);
}

// Destroying the window here, while the members are alive and the object is still a CNewsListDlg,
// lets this class's OnDestroy run. From the base destructor the override would no longer be
// reached.
CNewsListDlg::~CNewsListDlg() { Destroy(); }

// An id that is none of the first three gives the close button.
CSkinButton& CNewsListDlg::Button(int id) {
  switch (id) {
    case kNewsLatest: return latest_;
    case kNewsRead: return read_;
    case kNewsWeb: return web_;
    default: return close_;
  }
}

int CNewsListDlg::Message(const char* text) { return frame_.ShowMessageBox(text, MB_OK, Handle()); }

bool CNewsListDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  black_ = plat::draw::Brush::Solid(RGB(0, 0, 0));
  const RECT strip = strip_.WindowRect();
  const POINT topLeft = ScreenToClient(POINT{strip.left, strip.top});
  const int stripWidth = strip.right - strip.left;
  ticker_.SetTelopKind(0);
  if (!ticker_.Create(Handle(), RECT{topLeft.x, topLeft.y, topLeft.x + stripWidth, topLeft.y + (strip.bottom - strip.top)},
                      kNewsTickerId)) {
    // A failed ticker is only reported; the rest of the window is set up all the same.
    Message("テロップウィンドウの作成に失敗しました。"_sj);
  }
  list_.InsertColumn(0, "", LVCFMT_LEFT, 20);
  list_.InsertColumn(1, "区分"_sj, LVCFMT_LEFT, stripWidth - 15);
  // Nothing is selected yet. UpdateButtons enables the two buttons once a row is.
  read_.Enable(false);
  web_.Enable(false);
  return true;
}

void CNewsListDlg::AddRow(int at, const tagSNEWSITEM& item, int number) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", number);
  // The row returned by the insertion is used for column 1, since FillRows passes -1 as the
  // position.
  const int row = list_.InsertItem(at, text);
  list_.SetItemText(row, 1, NewsRowText(item));
}

// The list shows the rows in their order, numbered from 1.
void CNewsListDlg::FillRows() {
  // Rebuilt from nothing each time because news items can be inserted ahead of existing rows,
  // which shifts the numbers of those behind them.
  list_.DeleteAllItems();
  int number = 0;
  for (const tagSNEWSITEM& item : items_.Rows()) {
    AddRow(-1, item, number + 1);
    ++number;
  }
}

void CNewsListDlg::SelectFirst() {
  if (list_.GetItemCount() == 0) return;
  list_.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  UpdateButtons();
}

void CNewsListDlg::OnInfoAnswer(int kind) {
  // An answer can arrive after the window was destroyed while CNewsLinks still holds the object.
  if (!plat::IsWindow(Handle())) return;
  CGroupBoxManager& groups = frame_.Groups();
  const int total = groups.GetTotalCount(kInfoKind);
  if (kind == kNewsAnswerAnnounce) {
    latest_.SetWindowText("最新"_sj);
    std::vector<tagSANNOUNCE> items;
    for (int i = 0; i < total; ++i) {
      tagSANNOUNCE a;
      // The first record that can't be read ends the loop; the ones read before it are kept.
      if (groups.GetAnnounceData(i, &a) != 1) break;
      items.push_back(a);
    }
    // The rows aren't emptied first, so announcements fetched after the news end up behind them.
    // FetchNews did the emptying when the round began.
    items_.AddAnnouncements(items);
    FillRows();
    if (!items.empty() || list_.GetItemCount() > 0) ShowWindow(true);
  } else if (kind == kNewsAnswerNews) {
    std::vector<tagSNEWSDATA> items;
    for (int i = 0; i < total; ++i) {
      tagSNEWSDATA n;
      if (groups.GetNewsData(i, &n) != 1) break;
      items.push_back(n);
    }
    const std::string readTime = frame_.App().Settings().Registry().Values().readNewsTime;
    const int notices = NoticeFlags(frame_);
    items_.AddNews(items, readTime, (notices & kShowReadNewsBit) != 0);
    FillRows();
    // The old text is stopped and removed before the new headlines are set and started.
    StopTicker();
    ticker_.SetText(items_.Ticker().c_str());
    ticker_.Start();
    // With this bit the round isn't over: the announcement answer decides about showing the
    // window, and until then the button keeps its stop caption. Flags of 0x1800 have both this bit
    // and the one that lists read news.
    if ((notices & kAnnouncementsAfterNewsBit) != 0) {
      groups.SearchAnnounce();
    } else if (list_.GetItemCount() > 0) {
      latest_.SetWindowText("最新"_sj);
      ShowWindow(true);
    } else {
      ShowWindow(false);
    }
  } else {
    // An unknown kind leaves the rows, the selection and the buttons untouched.
    return;
  }
  SelectFirst();
}

void CNewsListDlg::FetchNews() {
  // From here on a click on the button means stop, because Latest goes by this caption.
  latest_.SetWindowText("取得中止"_sj);
  items_.Clear();
  list_.DeleteAllItems();
  StopTicker();
  frame_.Groups().SearchNews();
  read_.Enable(false);
}

// The caption decides: "最新" starts a fetch, any other text stops the running one. A change of that
// literal has to be made in every place that sets or compares it.
void CNewsListDlg::Latest() {
  if (latest_.GetWindowText() == "最新"_sj) {
    FetchNews();
    return;
  }
  // The button is disabled during the stop call, then goes back to the caption that starts a
  // fetch.
  latest_.Enable(false);
  frame_.Groups().StopRequest(kInfoKind, -1);
  latest_.Enable(true);
  latest_.SetWindowText("最新"_sj);
}

int CNewsListDlg::Selected() const {
  const int row = list_.GetSelectionMark();
  // The mark is checked against the current count, so a row that no longer exists gives -1, as
  // does no selection.
  return row >= 0 && row < list_.GetItemCount() ? row : -1;
}

void CNewsListDlg::UpdateButtons() {
  const int row = Selected();
  read_.Enable(row >= 0);
  // The row is tested first, so -1 is never cast to an unsigned index.
  web_.Enable(row >= 0 && !items_.WebAddress(static_cast<std::size_t>(row)).empty());
  read_.Invalidate();
  web_.Invalidate();
}

void CNewsListDlg::ShowSelected() {
  if (list_.GetItemCount() == 0) return;
  const int row = Selected();
  if (row < 0) {
    Message("情報を取得したいアイテムを選択してください。"_sj);
    return;
  }
  if (static_cast<std::size_t>(row) >= items_.Rows().size()) {
    Message("選択された項目には詳細な情報はありません。"_sj);
    return;
  }
  // A copy, not a reference: the modal window runs its own message loop, in which an answer or a
  // clear can change the rows before the time is saved below.
  const tagSNEWSITEM item = items_.Rows()[static_cast<std::size_t>(row)];
  // Returns when the window is closed, so the read time is saved only after that. The body field
  // holds at most 2000 bytes, which is under kMaxText, so SetContent doesn't shorten it.
  RunNewsContent(Handle(), "お知らせの内容"_sj, item.body, "閉じる"_sj);
  // Only news items have a read time.
  if (item.extra[0] == '\0') frame_.App().Settings().Registry().SaveReadNewsTime(item.time);
}

void CNewsListDlg::OpenSelectedPage() {
  const int row = Selected();
  if (row < 0) {
    web_.Enable(false);
    return;
  }
  // Only http and https pages are opened.
  const std::string url = items_.WebAddress(static_cast<std::size_t>(row));
  // A missing address and a failed start of the browser give the same message.
  if (url.empty() || !plat::shell::OpenUrl(url)) Message("ブラウザの起動に失敗しました。"_sj);
}

void CNewsListDlg::StopTicker() {
  ticker_.StopAnimation();
  ticker_.ClearText();
}

// Only hides the window and sends the frame nothing, so a later answer can fill the list and show
// it again.
void CNewsListDlg::ClearAndHide() {
  items_.Clear();
  list_.DeleteAllItems();
  StopTicker();
  ShowWindow(false);
}

bool CNewsListDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (IsButtonClick(wParam, kNewsLatest)) {
    Latest();
    return true;
  }
  if (IsButtonClick(wParam, kNewsRead)) {
    ShowSelected();
    return true;
  }
  if (IsButtonClick(wParam, kNewsWeb)) {
    OpenSelectedPage();
    return true;
  }
  if (IsButtonClick(wParam, kNewsClose)) {
    ClearAndHide();
    return true;
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

// Unlike OnCancel, this also empties the rows and stops the running request before it asks the
// frame to close.
void CNewsListDlg::OnOK() {
  StopTicker();
  items_.Clear();
  list_.DeleteAllItems();
  frame_.Groups().StopRequest(kInfoKind, kStopWaitMs);
  ShowWindow(false);
  // Posted rather than called directly, because the frame's close destroys this window and its
  // handler is still running here.
  plat::PostMessage(frame_.Handle(), VornNetForPC_CloseWindow, kCloseNewsCode, 0);
}

void CNewsListDlg::OnCancel() {
  StopTicker();
  ShowWindow(false);
  plat::PostMessage(frame_.Handle(), VornNetForPC_CloseWindow, kCloseNewsCode, 0);
}

// The contents and the ticker window are taken down before the base class handles the destruction.
// This also empties the rows that OnCancel leaves in place.
void CNewsListDlg::OnDestroy() {
  StopTicker();
  list_.DeleteAllItems();
  items_.Clear();
  ticker_.Destroy();
  CSkinDlg::OnDestroy();
}

HBRUSH CNewsListDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // The brush is made in OnInitDialog; a colour request that comes earlier goes to the base class.
  if (ctlColor == CTLCOLOR_STATIC && control == strip_.Handle() && black_) return &black_;
  return CSkinDlg::OnCtlColor(dc, control, ctlColor);
}

LRESULT CNewsListDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, so UpdateButtons sees the list after that handling.
  const LRESULT r = CSkinDlg::WindowProc(msg, wParam, lParam);
  if (msg == WM_NOTIFY && LoWord(wParam) == kNewsList) UpdateButtons();
  return r;
}

void CNewsListDlg::NewsListView::OnLButtonDblClk(UINT flags, POINT pt) {
  plat::ctl::ListView::OnLButtonDblClk(flags, pt);
  if (owner_.web_.IsEnabled()) owner_.ShowSelected();
}

// --- CNewsLinks ---

void CNewsLinks::Create(CMainFrame& frame, bool online) {
  list_ = std::make_unique<CNewsListDlg>(frame);
  list_->SetSkinStyle(GetAppSkin().dialogBG, "お知らせ"_sj, plat::dlg::LoadResourceIcon(kProgramIconId), 1,
                      nullptr);
  if (!list_->Create()) {
    // Dropping the object lets the null checks of the other methods cover a window that was never
    // made.
    list_.reset();
    return;
  }
  const RECT outer = frame.WindowRect(), own = list_->WindowRect();
  const int w = own.right - own.left, h = own.bottom - own.top;
  // Centring example: a frame from 100 to 900 and a window 400 wide give x = 100 + (800 - 400) / 2
  // = 300. A window wider than the frame starts left of it.
  const int x = outer.left + ((outer.right - outer.left) - w) / 2, y = outer.top + ((outer.bottom - outer.top) - h) / 2;
  list_->MoveWindow(RECT{x, y, x + w, y + h});
  if (online) list_->FetchNews();
}

void CNewsLinks::Destroy() {
  // The object stays in list_ after its window is gone, which is why Close and Clear test the
  // handle as well as the pointer.
  if (list_ && plat::IsWindow(list_->Handle())) list_->DestroyWindow();
}

void CNewsLinks::Close(CMainFrame& frame) {
  if (!list_ || !plat::IsWindow(list_->Handle())) return;
  list_->ShowWindow(false);
  plat::PostMessage(frame.Handle(), VornNetForPC_CloseWindow, kCloseNewsCode, 0);
}

void CNewsLinks::Clear() {
  if (list_ && plat::IsWindow(list_->Handle())) list_->ClearAndHide();
}

void CNewsLinks::Deliver(int kind) {
  // No handle test is needed here, since OnInfoAnswer makes it.
  if (list_) list_->OnInfoAnswer(kind);
}
