// The simple back end of the browser control: Qt's rich-text browser over a
// local page. Pages are read and decoded here (CP932 unless they declare
// UTF-8); every resource the page names goes through LoadResource, which
// hands out local files only.
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <dlfcn.h>

#include <string>
#include <utility>

#include "platform/controls/browser_view.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/web_view_entry.h"
#include "platform/dialog/file_dialog.h"
#include "platform/fs/fs.h"
#include "platform/messages/registered_message.h"
#include "platform/print/qt_printer.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

PrintPreviewResponder& PreviewResponder() {
  static PrintPreviewResponder responder;  // GUI thread only
  return responder;
}

UINT NavigateFinishedMessage() {
  static const UINT id = RegisterWindowMessage("PelmaroBrowserNavigateFinished");
  return id;
}

QString Utf(std::string_view cp932) { return QString::fromStdString(text::ToUtf8(cp932)); }

// The local file a URL names, as a native path; empty for anything that is
// not a local file (another scheme, a host, nothing).
QString LocalFileOf(const QUrl& url) {
  if (!url.isValid() || !url.isLocalFile()) return {};
  if (!url.host().isEmpty() && url.host() != QStringLiteral("localhost")) return {};
  return url.toLocalFile();
}

// A location given to Navigate as a URL of a local file; invalid for
// anything else. Plain paths (either separator, CP932) are local files.
QUrl LocationUrl(std::string_view location) {
  const std::string utf8 = text::ToUtf8(location);
  const QString q = QString::fromStdString(utf8);
  const qsizetype colon = q.indexOf(QLatin1Char(':'));
  const bool hasScheme = colon > 1 && q.left(colon).contains(QRegularExpression(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*$")));
  if (hasScheme) {
    const QUrl url(q);
    return LocalFileOf(url).isEmpty() ? QUrl() : url;
  }
  if (location.empty()) return {};
  return QUrl::fromLocalFile(QString::fromStdString(fs::ToNative(location)));
}

// Page bytes as text: UTF-8 when the page says so (a byte-order mark, or
// "charset=utf-8" near its start), else CP932.
QString DecodePage(const std::string& bytes) {
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
    return QString::fromUtf8(bytes.data() + 3, static_cast<qsizetype>(bytes.size() - 3));
  const QByteArray head = QByteArray::fromStdString(bytes.substr(0, 2048)).toLower();
  static const QRegularExpression utf8Charset(QStringLiteral("charset\\s*=\\s*[\"']?utf-?8"));
  if (QString::fromLatin1(head).contains(utf8Charset))
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  return Utf(bytes);
}

// The browser widget: local resources only, links reported, no menu.
class LocalBrowser : public QTextBrowser {
 public:
  explicit LocalBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setFrameShape(QFrame::NoFrame);
    setUndoRedoEnabled(false);
  }

  QVariant loadResource(int type, const QUrl& name) override {
    const QUrl url = document()->baseUrl().resolved(name);
    const QString file = LocalFileOf(url);
    if (file.isEmpty()) return {};  // remote or unknown: refused
    std::string bytes, path;
    if (!fs::HeldName(file.toStdString(), &path) || !fs::ReadFile(path, bytes)) return {};
    if (type == QTextDocument::HtmlResource) return DecodePage(bytes);
    return QByteArray::fromStdString(bytes);
  }
};

class HtmlViewer final : public BrowserView {
 public:
  ~HtmlViewer() override { Destroy(); }

  bool Navigate(std::string_view location) override {
    const QUrl url = LocationUrl(location);
    const QString file = LocalFileOf(url);
    if (file.isEmpty() || !browser_) return false;
    std::string path, bytes;
    if (!fs::HeldName(file.toStdString(), &path) || !fs::IsFile(path) || !fs::ReadFile(path, bytes)) return false;
    Show(DecodePage(bytes), QUrl::fromLocalFile(file), path);
    return true;
  }

  bool LoadHtml(std::string_view html, std::string_view baseFolder) override {
    if (!browser_) return false;
    QUrl base;
    if (!baseFolder.empty()) base = QUrl::fromLocalFile(QString::fromStdString(fs::ToNative(fs::WithSlash(baseFolder))));
    Show(Utf(html), base, std::string());
    return true;
  }

  std::string Location() const override { return location_; }

  std::string PlainText() const override {
    return browser_ ? text::FromUtf8(browser_->toPlainText().toStdString()) : std::string();
  }

  bool Print() override { return browser_ && PrintPage([this](QPrinter* p) { return PaintOn(p); }); }

  bool PrintPreview() override {
    return browser_ && PreviewPage(WidgetOf(Handle()), [this](QPrinter* p) { return PaintOn(p); });
  }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == NavigateFinishedMessage()) {
      finished_.Deliver(navigateFinished_);
      return 0;
    }
    switch (msg) {
      case WM_CREATE: {
        const LRESULT r = Control::WindowProc(msg, wParam, lParam);
        QWidget* outer = WidgetOf(Handle());
        if (r == -1 || outer == nullptr) return -1;
        browser_ = new LocalBrowser(outer);
        browser_->setGeometry(0, 0, outer->width(), outer->height());
        QObject::connect(browser_, &QTextBrowser::anchorClicked, browser_, [this](const QUrl& url) {
          // Relative links are reported resolved against the page's place.
          const QUrl full = browser_->document()->baseUrl().resolved(url);
          if (linkClicked_) linkClicked_(text::FromUtf8(full.toString().toStdString()));
        });
        outer->setFocusProxy(browser_);
        InstallFocusHooks(Handle(), browser_);
        browser_->show();
        return r;
      }
      case WM_DESTROY:
        delete browser_;
        return Control::WindowProc(msg, wParam, lParam);
      case WM_SIZE:
        if (browser_) browser_->setGeometry(0, 0, GetXLParam(lParam), GetYLParam(lParam));
        return Control::WindowProc(msg, wParam, lParam);
      case WM_RBUTTONDOWN:
      case WM_RBUTTONUP:
      case WM_RBUTTONDBLCLK: return 0;  // no menu
      default: return Control::WindowProc(msg, wParam, lParam);
    }
  }

 private:
  void Show(const QString& html, const QUrl& base, std::string location) {
    browser_->document()->setBaseUrl(base);
    browser_->setHtml(html);
    location_ = std::move(location);
    finished_.Post(Handle(), NavigateFinishedMessage(), location_, true);
  }

  bool PaintOn(QPrinter* printer) {
    if (!browser_) return false;
    browser_->document()->print(printer);
    return true;
  }

  QPointer<QTextBrowser> browser_;
  std::string location_;
  NavigateFinishedQueue finished_;
};

}  // namespace

namespace {

using WebFactory = BrowserView* (*)();

// The web back end's factory from its library beside this one, loaded on
// first use; null when the build has no web engine or the library or the
// engine cannot be loaded.
WebFactory LoadWebFactory() {
#ifdef PN_WEB_ENGINE
  static const WebFactory factory = []() -> WebFactory {
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&LoadWebFactory), &self) == 0 || self.dli_fname == nullptr) return nullptr;
    std::string path = self.dli_fname;
    const std::size_t slash = path.rfind('/');
    path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kWebViewLibrary;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;  // kept loaded once loaded: the engine cannot be unloaded
    return reinterpret_cast<WebFactory>(dlsym(library, kWebViewFactory));
  }();
  return factory;
#else
  return nullptr;
#endif
}

}  // namespace

std::unique_ptr<BrowserView> CreateBrowserView(BrowserEngine engine) {
  if (engine == BrowserEngine::Simple) return std::make_unique<HtmlViewer>();
  if (const WebFactory factory = LoadWebFactory()) return std::unique_ptr<BrowserView>(factory());
  return nullptr;
}

void SetPrintPreviewResponder(PrintPreviewResponder responder) { PreviewResponder() = std::move(responder); }

const PrintPreviewResponder& ActivePrintPreviewResponder() { return PreviewResponder(); }

bool PrintPage(const std::function<bool(QPrinter*)>& paint) {
  // Asked for by the person: from the file's choice to the last page the
  // print is one piece of work, and the file dialog it opens is his.
  ModalWork job;
  job.Confirm();
  QPrinter printer(QPrinter::HighResolution);
  std::string chosen;
  if (!print::ConfigureQtPrinter(printer) || !print::ChooseOutputFile(printer, {}, &chosen)) return false;
  const bool printed =
      paint(&printer) && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
  // The next file dialog starts where the file went.
  if (printed && !chosen.empty()) dlg::RememberFileFolder(chosen);
  return printed;
}

bool PreviewPage(QWidget* owner, const std::function<bool(QPrinter*)>& paint) {
  QPrinter printer(QPrinter::HighResolution);
  if (!print::ConfigureQtPrinter(printer)) return false;
  if (const PrintPreviewResponder& responder = PreviewResponder()) {
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&paint](QPrinter* p) { paint(p); });
    preview.updatePreview();
    if (!responder(preview.pageCount())) return false;
    return PrintPage(paint);
  }
  QPrintPreviewDialog dialog(&printer, owner);
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) { paint(p); });
  return ExecCounted(dialog) == QDialog::Accepted;
}

void NavigateFinishedQueue::Post(HWND window, UINT message, std::string location, bool ok) {
  reports_.emplace_back(std::move(location), ok);
  plat::PostMessage(window, message, 0, 0);
}

void NavigateFinishedQueue::Deliver(const std::function<void(const std::string&, bool)>& callback) {
  if (reports_.empty()) return;
  auto [location, ok] = std::move(reports_.front());
  reports_.pop_front();
  if (callback) callback(location, ok);
}

}  // namespace plat::ctl
