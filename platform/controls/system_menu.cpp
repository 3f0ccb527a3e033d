// The window menu over QMenu, or answered by the installed responder.
#include "platform/controls/system_menu.h"

#include <QAction>
#include <QMenu>

#include "platform/controls/control_messages.h"
#include "platform/text/text.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// Builds the list of window commands with their states, and lets one be chosen from such a list.
// ShowSystemMenu asks the responder if one is installed, and otherwise runs a modal QMenu; both
// ways end in a command value, or 0. The responder is shared by all windows.
SystemMenuResponder g_responder;  // GUI thread only

// A u8 literal is made of char8_t, which does not convert to const char* without the cast.
std::string Cp932(const char8_t* utf8) { return text::FromUtf8(reinterpret_cast<const char*>(utf8)); }

}  // namespace

void SetSystemMenuResponder(SystemMenuResponder responder) { g_responder = std::move(responder); }

// A maximized window with a sizing frame and both boxes gets restore, minimise and close enabled,
// and move, size and maximise greyed.
std::vector<SystemMenuItem> DefaultSystemMenu(std::uint32_t style, bool maximized, bool minimized) {
  // The labels as the Japanese window system writes them.
  return {
      {SC_RESTORE, Cp932(u8"元のサイズに戻す(&R)"), maximized || minimized},
      {SC_MOVE, Cp932(u8"移動(&M)"), !maximized && !minimized},
      {SC_SIZE, Cp932(u8"サイズ変更(&S)"), (style & WS_THICKFRAME) != 0 && !maximized && !minimized},
      {SC_MINIMIZE, Cp932(u8"最小化(&N)"), (style & WS_MINIMIZEBOX) != 0 && !minimized},
      {SC_MAXIMIZE, Cp932(u8"最大化(&X)"), (style & WS_MAXIMIZEBOX) != 0 && !maximized},
      {0, std::string(), false},
      {SC_CLOSE, Cp932(u8"閉じる(&C)\tAlt+F4"), true},
  };
}

WPARAM ShowSystemMenu(HWND window, POINT at, const std::vector<SystemMenuItem>& items) {
  if (g_responder) {
    const WPARAM chosen = g_responder(SystemMenuRequest{window, at, &items});
    // The answer counts only if it names an enabled item of this list, so a responder can choose
    // no more than a person could.
    for (const SystemMenuItem& item : items)
      if (item.command != 0 && item.command == chosen) return item.enabled ? chosen : 0;
    return 0;
  }
  QMenu menu(WidgetOf(window));
  for (const SystemMenuItem& item : items) {
    if (item.command == 0) {
      menu.addSeparator();
      continue;
    }
    const std::string utf8 = text::ToUtf8(item.text);
    // A tab parts the label from its shortcut: the close item gives the label before it and
    // "Alt+F4" after it. Without a tab, substr takes the whole text.
    const std::size_t tab = utf8.find('\t');
    QAction* action = menu.addAction(QString::fromStdString(utf8.substr(0, tab)));
    if (tab != std::string::npos) action->setShortcut(QKeySequence(QString::fromStdString(utf8.substr(tab + 1))));
    action->setData(static_cast<qulonglong>(item.command));
    action->setEnabled(item.enabled);
  }
  // Blocks until the menu closes; null means that it was dismissed.
  QAction* chosen = menu.exec(QPoint(at.x, at.y));
  return chosen != nullptr ? static_cast<WPARAM>(chosen->data().toULongLong()) : 0;
}

}  // namespace plat::ctl
