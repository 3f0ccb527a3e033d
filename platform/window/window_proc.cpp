// Window: message decoding, default handling and painting.
#include <QBuffer>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/fs/fs.h"
#include "platform/window/cursor.h"
#include "platform/window/qt_window.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "platform/window/window_impl.h"
#include "platform/window/window_paint_dc.h"

namespace plat {

namespace {

RECT ToRect(const QRect& q) { return RECT{q.x(), q.y(), q.x() + q.width(), q.y() + q.height()}; }

}  // namespace

LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  const UINT flags = LoWord(wParam);
  const POINT pt = PointFromLParam(lParam);
  switch (msg) {
    case WM_CREATE:
      if (lParam == 0) break;
      return OnCreate(*reinterpret_cast<const CreateStruct*>(lParam));
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_PAINT: {
      Impl& d = *impl_;
      if (d.widget == nullptr || d.dirty.isEmpty()) return DefWindowProc(msg, wParam, lParam);
      const HWND hwnd = d.hwnd;
      d.painting = d.dirty;
      PaintContext pc{nullptr, ToRect(d.painting.boundingRect()), d.erasePending};
      d.dirty = QRegion();
      d.erasePending = false;
      if (pc.erase) WindowProc(WM_ERASEBKGND, 0, reinterpret_cast<LPARAM>(&pc));
      if (d.hwnd != hwnd) return 0;
      const QRegion client = d.painting.intersected(d.ClientArea());
      const QRegion room = d.painting.subtracted(d.ClientArea());
      if (!client.isEmpty()) {
        PaintDC dc(d.backing, client);
        pc.dc = dc.get();
        OnPaint(pc);
      }
      if (d.hwnd != hwnd) return 0;
      if (!room.isEmpty()) {
        PaintDC dc(d.backing, room);
        if (dc.get() != nullptr) OnPaintNonClient(*dc.get());
        if (d.hwnd != hwnd) return 0;
      }
      // Show the new pixels; inside Qt's own paint the area it paints is shown anyway.
      const QRegion show = d.qtPaint != nullptr ? d.painting.subtracted(*d.qtPaint) : d.painting;
      if (!show.isEmpty()) d.widget->update(show);
      d.painting = QRegion();
      return 0;
    }
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LoWord(lParam), HiWord(lParam)); return 0;
    case WM_TIMER: OnTimer(wParam); return 0;
    case WM_MOUSEMOVE: OnMouseMove(flags, pt); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, pt); return 0;
    case WM_LBUTTONUP: OnLButtonUp(flags, pt); return 0;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, pt); return 0;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, pt); return 0;
    case WM_RBUTTONUP: OnRButtonUp(flags, pt); return 0;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, pt); return 0;
    case WM_MBUTTONDOWN: OnMButtonDown(flags, pt); return 0;
    case WM_MBUTTONUP: OnMButtonUp(flags, pt); return 0;
    case WM_MBUTTONDBLCLK: OnMButtonDblClk(flags, pt); return 0;
    case WM_MOUSEWHEEL: OnMouseWheel(flags, GetWheelDelta(wParam), pt); return 0;
    case WM_KEYDOWN: OnKeyDown(static_cast<UINT>(wParam), LoWord(lParam), HiWord(lParam)); return 0;
    case WM_KEYUP: OnKeyUp(static_cast<UINT>(wParam), LoWord(lParam), HiWord(lParam)); return 0;
    case WM_SYSKEYDOWN: OnSysKeyDown(static_cast<UINT>(wParam), LoWord(lParam), HiWord(lParam)); return 0;
    case WM_SYSKEYUP: OnSysKeyUp(static_cast<UINT>(wParam), LoWord(lParam), HiWord(lParam)); return 0;
    case WM_SETCURSOR:
      if (OnSetCursor(static_cast<HWND>(wParam), LoWord(lParam), HiWord(lParam))) return 1;
      break;
    case WM_DROPFILES:
      if (wParam == 0) return 0;
      OnDropFiles(*reinterpret_cast<const std::vector<std::string>*>(wParam),
                  lParam == 0 ? std::vector<std::string>() : *reinterpret_cast<const std::vector<std::string>*>(lParam));
      return 0;
    case WM_COPYDATA:
      if (lParam == 0) return 0;
      return OnCopyData(static_cast<HWND>(wParam), *reinterpret_cast<const COPYDATASTRUCT*>(lParam)) ? 1 : 0;
    case WM_CAPTURECHANGED: OnCaptureChanged(static_cast<HWND>(lParam)); return 0;
    default: break;
  }
  return DefWindowProc(msg, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  Impl& d = *impl_;
  switch (msg) {
    case WM_PAINT:  // validates the window
      d.dirty = QRegion();
      d.erasePending = false;
      return 0;
    case WM_ERASEBKGND: {
      if (d.backing.isNull()) return 1;
      QPainter p(&d.backing);
      const QRegion area = d.painting.isEmpty() ? QRegion(d.backing.rect()) : d.painting;
      for (const QRect& r : area) p.fillRect(r, ToQColor(d.background));
      return 1;
    }
    case WM_SETCURSOR: {
      // The parent may decide first; then the window under the mouse shows its class cursor.
      if (Window* parent = FromHandle(d.parent)) {
        if (parent->WindowProc(WM_SETCURSOR, wParam, lParam) != 0) return 1;
      }
      if (LoWord(lParam) != HTCLIENT || static_cast<HWND>(wParam) != d.hwnd) return 0;
      plat::SetCursor(d.classCursor != 0 ? d.classCursor : LoadStandardCursor(IDC_ARROW));
      return 1;
    }
    case WM_CLOSE: Destroy(); return 0;
    default: return 0;
  }
}

void Window::Impl::ResizeBacking() {
  const QSize size = widget->size();
  if (backing.size() == size) return;
  if (size.isEmpty()) {
    backing = QImage();
    return;
  }
  QImage image(size, QImage::Format_RGB32);
  image.fill(ToQColor(background));
  if (!backing.isNull()) {
    QPainter p(&image);
    p.drawImage(0, 0, backing);
  }
  backing = std::move(image);
}

void Window::Impl::SyncSize() {
  if (widget == nullptr) return;
  const QSize size = ClientArea().size();
  if (size == notifiedSize && widget->size() == backingFor) return;
  if (widget->size() != backingFor) {
    backingFor = widget->size();
    ResizeBacking();
    dirty = QRegion(widget->rect());
    erasePending = true;
    widget->update();
  }
  if (size == notifiedSize) return;
  notifiedSize = size;
  Deliver(WM_SIZE, sizeType, MakeLParam(size.width(), size.height()));
}

void Window::Impl::PaintNow() {
  if (widget != nullptr && !dirty.isEmpty()) Deliver(WM_PAINT, 0, 0);
}

namespace {

void CollectOwned(const Window::Impl& d, std::vector<HWND>& out) {
  out.insert(out.end(), d.owned.begin(), d.owned.end());
  for (HWND child : d.children) {
    if (Window* w = Window::FromHandle(child)) CollectOwned(w->impl(), out);
  }
}

}  // namespace

void Window::Impl::RaiseOwnedWindows() {
  std::vector<HWND> owned;
  CollectOwned(*this, owned);
  for (HWND h : owned) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr || w->impl().widget == nullptr || !w->impl().widget->isVisible()) continue;
    // The window manager keeps an owned window above the native window its
    // owner had when it was shown; one made anew since needs telling, once
    // the toolkit has shown it (the manager must know it first).
    if (Window* o = Window::FromHandle(w->impl().owner); o != nullptr && o->impl().widget != nullptr) {
      QPointer<QWidget> owned = w->impl().widget, ownerTop = o->impl().widget->window();
      QTimer::singleShot(0, owned, [owned, ownerTop] {
        if (owned && ownerTop && owned->isVisible()) PointTransientAt(owned, ownerTop);
      });
    }
    w->impl().widget->raise();
    w->impl().RaiseOwnedWindows();
  }
}

QWidget* WidgetOf(HWND hwnd) {
  Window* w = Window::FromHandle(hwnd);
  return w != nullptr ? w->impl().widget : nullptr;
}

void RaiseOwnedWindows(HWND hwnd) {
  if (Window* w = Window::FromHandle(hwnd)) w->impl().RaiseOwnedWindows();
}

QImage* BackingImage(HWND hwnd) {
  Window* w = Window::FromHandle(hwnd);
  return w != nullptr ? &w->impl().backing : nullptr;
}

QImage RenderWindowImage(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr) return QImage();
  // Rendering runs the paint events, which paint what is invalid first.
  return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

namespace {

void CopyImage(const QImage& image, WindowImage* out) {
  out->width = image.width();
  out->height = image.height();
  out->pixels.resize(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      out->pixels[static_cast<std::size_t>(y) * image.width() + x] = RGB(qRed(line[x]), qGreen(line[x]), qBlue(line[x]));
    }
  }
}

}  // namespace

bool RenderWindow(HWND hwnd, WindowImage* out) {
  const QImage image = RenderWindowImage(hwnd);
  if (image.isNull() || out == nullptr) return !image.isNull();
  CopyImage(image, out);
  return true;
}

bool GrabShownWindow(HWND hwnd, WindowImage* out) {
  QWidget* widget = WidgetOf(hwnd);
  if (widget == nullptr || out == nullptr) return false;
  QWidget* top = widget->window();
  QWindow* handle = top->windowHandle();
  if (handle == nullptr || handle->screen() == nullptr) return false;
  const QPoint at = widget->mapTo(top, QPoint(0, 0));
  const QImage image =
      handle->screen()->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage()
          .convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) return false;
  CopyImage(image, out);
  return true;
}

bool SaveWindowImage(HWND hwnd, std::string_view pngPath) {
  const QImage image = RenderWindowImage(hwnd);
  if (image.isNull()) return false;
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return false;
  return fs::WriteFileAtomic(pngPath, std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
}

}  // namespace plat
