#include "platform/window/painting_wait.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

namespace plat {

bool WaitPainting(const std::function<bool()>& done, unsigned timeoutMs) {
  if (done()) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  if (!Application::IsGuiThread()) {
    while (!done() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
  }
  // Handlers run inside: what they would destroy waits for the wait's end.
  const ModalWork counted;
  const HCURSOR previous = SetCursor(LoadStandardCursor(IDC_WAIT));
  // Input waits for the wait's end, so no window learns that the pointer
  // came to it: the wait cursor shows over every window meanwhile.
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  QEventLoop loop;
  QTimer poll;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (done() || std::chrono::steady_clock::now() >= deadline) loop.quit();
  });
  poll.start();
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  QGuiApplication::restoreOverrideCursor();
  SetCursor(previous);
  return done();
}

}  // namespace plat
