// The pop-up window: its text lookup and the one window of the process.
#include "mapctrl/engine/marks/simple_overlays_popup.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/search/dlp_history.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "platform/window/window.h"

namespace {

// Finds the text for the point under the mouse and keeps one small window showing it.
// FindPopupText asks the sources in a fixed order, comparing positions in window pixels, and
// UpdatePopupWindow rebuilds the window only when the answer differs from the text shown. Text and
// window live together in State(): both are set or both are empty between calls. The window reads
// the shared text by reference and takes its final size while painting.
constexpr std::string_view kPopupNoPhone = "99999999999";

POINT ToWindow(const OverlayView& view, int32_t lon, int32_t lat) {
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(lon, lat, view.lon, view.lat, view.client, view.scale, &x, &y);
  return {x, y};
}

// Less than `reach` pixels apart in both x and y.
bool Near(POINT a, POINT b, int reach) { return std::abs(a.x - b.x) < reach && std::abs(a.y - b.y) < reach; }

std::string PhoneText(const PopupSources& s, POINT client) {
  if (s.phoneHistory == nullptr || s.phone.empty() || s.phone == kPopupNoPhone) return {};
  const std::string phone(s.phone);
  const int count = s.phoneHistory->GetPositionCount(phone.c_str());
  for (int i = 0; i < count; ++i) {
    const tagSDLPPOINT* pos = s.phoneHistory->GetPosition(phone.c_str(), i);
    if (pos == nullptr || !Near(ToWindow(s.view, pos->lon, pos->lat), client, 8)) continue;
    // The time field may fill its array without a terminating zero, so the length is bounded by
    // the array size.
    return MakePhonePopupText(phone, std::string_view(pos->time, strnlen(pos->time, sizeof pos->time)));
  }
  return {};
}

std::string IconInfoText(const PopupSources& s, POINT client) {
  const auto block = ParseIconInfoBlock(s.iconInfo);
  if (!block) return {};
  const IconInfoItem* hit = nullptr;
  for (const IconInfoItem& rec : block->records) {
    int reach = 8;
    if (rec.iconNumber >= kFirstDownloadedIconId && s.iconList != nullptr) {
      // A downloaded icon is hit within half its width, so a 32-pixel icon reaches 16 pixels. An
      // unknown number keeps the built-in reach of 8.
      if (const auto it = s.iconList->find(rec.iconNumber); it != s.iconList->end()) reach = it->second.width / 2;
    }
    // Icons are drawn in record order, so the last hit is the one lying on top.
    if (Near(ToWindow(s.view, rec.lon, rec.lat), client, reach)) hit = &rec;  // the last one wins
  }
  return hit != nullptr ? MakeIconPopupText(hit->text) : std::string();
}

std::string PointListText(const PopupSources& s, POINT client) {
  if (s.pictures == nullptr) return {};
  const auto points = ParsePointListBlock(s.pointList);
  if (!points) return {};
  for (const PointListItem& rec : *points) {
    // The first match ends the search, even if its name is empty.
    if (Near(ToWindow(s.view, rec.lon, rec.lat), client, 16) && s.pictures->HasPointListImage(rec.imageId))
      return std::string(rec.name);
  }
  return {};
}

// The pop-up window. It sizes itself to its text when it paints: created
// 1 x 1, it grows on its first paint and is painted again whole.
class CPopupWindow final : public plat::Window {
 public:
  // Keeps a reference, not a copy: the string must outlive the window.
  explicit CPopupWindow(const std::string& text) : text_(text) {}

 protected:
  void OnPaint(plat::PaintContext& pc) override {
    const plat::draw::Size size = PaintPopupText(*pc.dc, text_);
    const RECT client = GetClientRect();
    const int cx = size.cx > 0 ? size.cx : 1, cy = size.cy > 0 ? size.cy : 1;
    // Resizes only on a difference, so the repaint after Move finds matching sizes and the cycle
    // ends. The minimum of 1 keeps an empty text from giving a window without area.
    if (client.right != cx || client.bottom != cy) {
      const RECT at = GetWindowRect();
      Move(RECT{at.left, at.top, at.left + cx, at.top + cy});
    }
  }

 private:
  const std::string& text_;  // the process's shown text
};

struct PopupState {
  std::unique_ptr<CPopupWindow> window;
  std::string text;
};

PopupState& State() {
  static auto* state = new PopupState;  // kept to the end: windows must not be destroyed after the application
  return *state;
}

// Also used after a failed Create, to bring text and window back to empty together.
void DestroyPopup(PopupState& st) {
  st.text.clear();
  if (st.window) st.window->Destroy();
  st.window.reset();
}

}  // namespace

std::string FindPopupText(const PopupSources& sources, POINT client) {
  if (std::string text = PhoneText(sources, client); !text.empty()) return text;
  // The member text does not depend on the mouse position; while it is set, icons and point-list
  // points are not searched.
  if (!sources.memberText.empty()) return std::string(sources.memberText);
  if (std::string text = IconInfoText(sources, client); !text.empty()) return text;
  return PointListText(sources, client);
}

int UpdatePopupWindow(HWND control, POINT client, const PopupSources& sources) {
  if (sources.previewMul != 1.0) return 0;
  PopupState& st = State();
  const std::string text = FindPopupText(sources, client);
  // An unchanged text leaves the window where it first appeared, even when the mouse has moved.
  // This also covers no text following no text.
  if (text == st.text) return 0;
  DestroyPopup(st);
  if (text.empty()) return 0;
  plat::Window* owner = plat::Window::FromHandle(control);
  // The shown text is already empty here, so the next call with the same text tries again.
  if (owner == nullptr) return 0;
  const POINT screen = owner->ClientToScreen(client);
  // Must be set before the window is made, which binds to st.text and not to the local copy.
  st.text = text;
  st.window = std::make_unique<CPopupWindow>(st.text);
  const RECT rect{screen.x + 10, screen.y + 10, screen.x + 11, screen.y + 11};
  // The pop-up only shows text: the keys stay where they were.
  if (!st.window->Create(control, rect, WS_POPUP)) {
    DestroyPopup(st);
    return 0;
  }
  st.window->SetNeverActive(true);
  st.window->Show(true);
  return 0;
}

int DeletePopupWindow() {
  PopupState& st = State();
  // A text that is not empty stands for an existing window.
  if (!st.text.empty()) DestroyPopup(st);
  return 0;
}

HWND PopupWindowHandle() {
  const PopupState& st = State();
  return st.window ? st.window->Handle() : 0;
}

// Refers to the live text, which the next update or delete may change; copy it to keep it.
const std::string& PopupWindowText() { return State().text; }
