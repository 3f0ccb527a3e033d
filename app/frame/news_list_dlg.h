// The news list window and the news content window.
//
// CNewsListDlg: a modeless window of the main frame with a ticker running
// the news headlines, a numbered list of the announcements and news items,
// and buttons to fetch the news again, read an item, open its web page and
// close. The main frame hands it each answer of the information client
// (1 announcements, 2 news); it reads the items from the group facade.
//
// CNewsContentDlg: one text with one button. The text is shown as a page of
// the simple browser control, every character of it escaped, so markup in
// a server's text shows as text.
//
// GUI thread only.
#pragma once

#include <memory>
#include <string>

#include "app/frame/news_items.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/telop_wnd.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/browser_view.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_control.h"
#include "platform/draw/objects.h"

class CMainFrame;

inline constexpr unsigned kNewsListTemplate = 282;
inline constexpr unsigned kNewsContentTemplate = 294;
inline constexpr int kNewsStrip = 1490, kNewsList = 1492, kNewsLatest = 1544, kNewsRead = 1397, kNewsWeb = 1304,
                     kNewsClose = 1546, kNewsTickerId = 10003;
inline constexpr int kNewsContentText = 1543;
// The information client's answer kinds.
inline constexpr int kNewsAnswerAnnounce = 1, kNewsAnswerNews = 2;

class CNewsContentDlg : public CSkinDlg {
 public:
  static constexpr std::size_t kMaxCaption = 32;
  static constexpr std::size_t kMaxText = 2047;

  explicit CNewsContentDlg(HWND parent);
  ~CNewsContentDlg() override;

  // The text (cut at kMaxText bytes, at a character boundary) and the
  // button's caption: null gives "OK", one longer than kMaxCaption bytes
  // "LONG!".
  void SetContent(const char* text, const char* caption);
  const std::string& Text() const { return text_; }
  const std::string& Caption() const { return caption_; }
  // The control that shows the text; null before the window exists.
  plat::ctl::BrowserView* View() { return view_.get(); }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::string text_;
  std::string caption_ = "OK";
  CSkinButton ok_;
  std::unique_ptr<plat::ctl::BrowserView> view_;
};

// Runs the content window modally over `parent`, captioned `title`.
int RunNewsContent(HWND parent, const std::string& title, const std::string& text, const char* buttonCaption);

class CNewsListDlg : public CSkinDlg {
 public:
  explicit CNewsListDlg(CMainFrame& frame);
  ~CNewsListDlg() override;

  // The information client's answer of a kind (1 announcements, 2 news).
  void OnInfoAnswer(int kind);
  // Starts a news request, as the "最新" button does.
  void FetchNews();
  // "閉じる": rows, list and ticker emptied, the window hidden.
  void ClearAndHide();

  // The rows, the ticker and the controls, for the frame and tests.
  const CNewsItems& Items() const { return items_; }
  CTelopWnd& Ticker() { return ticker_; }
  plat::ctl::ListView& List() { return list_; }
  CSkinButton& Button(int id);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  // The list view that reports a double click to the window.
  class NewsListView : public plat::ctl::ListView {
   public:
    explicit NewsListView(CNewsListDlg& owner) : owner_(owner) {}

   protected:
    void OnLButtonDblClk(UINT flags, POINT pt) override;

   private:
    CNewsListDlg& owner_;
  };

  void AddRow(int at, const tagSNEWSITEM& item, int number);
  void FillRows();
  void SelectFirst();
  void UpdateButtons();
  void ShowSelected();
  void OpenSelectedPage();
  void Latest();
  void StopTicker();
  int Selected() const;
  int Message(const char* text);

  CMainFrame& frame_;
  CNewsItems items_;
  CTelopWnd ticker_;
  plat::ctl::Static strip_;
  NewsListView list_{*this};
  CSkinButton latest_, read_, web_, close_;
  plat::draw::Brush black_;
};

// The news list as the main frame's links use it: made at start-up and
// fetching when online, answers handed over, emptied, hidden, closed and
// destroyed.
class CNewsLinks {
 public:
  // Makes the window (captioned "お知らせ", centred over the frame); when
  // online it fetches the news.
  void Create(CMainFrame& frame, bool online);
  // The frame's close of the news (window code 35): the window destroyed.
  void Destroy();
  // Going offline: a window that exists is hidden and the frame is asked to
  // close it (window code 35).
  void Close(CMainFrame& frame);
  // The re-login: rows, list and ticker emptied.
  void Clear();
  void Deliver(int kind);
  CNewsListDlg* Window() { return list_.get(); }

 private:
  std::unique_ptr<CNewsListDlg> list_;
};
