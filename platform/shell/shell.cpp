// The shell over QDesktopServices, with the scheme check in front of it.
#include "platform/shell/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStringList>
#include <QString>
#include <QUrl>

#include <mutex>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace plat::shell {

namespace {

std::mutex& OpenerMutex() {
  static std::mutex m;
  return m;
}

Opener& CurrentOpener() {
  static Opener opener;
  return opener;
}

bool DesktopOpen(const std::string& utf8Url) {
  return QDesktopServices::openUrl(QUrl(QString::fromUtf8(utf8Url.data(), static_cast<qsizetype>(utf8Url.size())),
                                        QUrl::StrictMode));
}

// The address as UTF-8 when it may be opened; empty otherwise.
std::string Accepted(std::string_view url) {
  if (url.empty()) return {};
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7F) return {};
  }
  const std::string utf8 = text::ToUtf8(url);
  const QUrl parsed(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())), QUrl::TolerantMode);
  if (!parsed.isValid() || parsed.isRelative()) return {};
  const QString scheme = parsed.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (parsed.host().isEmpty()) return {};
  } else if (scheme != QLatin1String("mailto")) {
    return {};
  }
  return parsed.toString(QUrl::FullyEncoded).toStdString();
}

}  // namespace

bool IsOpenableUrl(std::string_view url) { return !Accepted(url).empty(); }

namespace {

bool Open(const std::string& accepted) {
  Opener opener;
  {
    std::lock_guard lock(OpenerMutex());
    opener = CurrentOpener();
  }
  return opener ? opener(accepted) : DesktopOpen(accepted);
}

}  // namespace

bool OpenUrl(std::string_view url) {
  const std::string accepted = Accepted(url);
  if (accepted.empty()) return false;
  return Open(accepted);
}

bool OpenLocalFile(std::string_view path) {
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  const std::string native = fs::ToNative(path);
  if (native.empty() || native[0] != '/' || !fs::IsFile(path)) return false;
  const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size())));
  return Open(url.toString(QUrl::FullyEncoded).toStdString());
}

Opener SetOpener(Opener opener) {
  std::lock_guard lock(OpenerMutex());
  Opener previous = std::move(CurrentOpener());
  CurrentOpener() = std::move(opener);
  return previous;
}

namespace {

Launcher& CurrentLauncher() {
  static Launcher launcher;
  return launcher;
}

bool StartDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  QStringList args;
  for (std::size_t i = 1; i < argv.size(); ++i)
    args << QString::fromUtf8(argv[i].data(), static_cast<qsizetype>(argv[i].size()));
  return QProcess::startDetached(QString::fromUtf8(argv[0].data(), static_cast<qsizetype>(argv[0].size())), args);
}

bool HasControlCharacters(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace

MailResult ComposeMail(const MailDraft& draft) {
  if (HasControlCharacters(draft.attachment)) return MailResult::Refused;
  const std::string native = fs::ToNative(draft.attachment);
  if (native.empty() || native[0] != '/' || !fs::IsFile(draft.attachment)) return MailResult::Refused;
  // A recipient is the last argument: one that starts like an option would
  // be read as one.
  if (!draft.to.empty() && (draft.to[0] == '-' || HasControlCharacters(draft.to))) return MailResult::Refused;
  std::vector<std::string> argv{"xdg-email", "--utf8"};
  if (!draft.subject.empty()) argv.insert(argv.end(), {"--subject", text::ToUtf8(draft.subject)});
  if (!draft.body.empty()) argv.insert(argv.end(), {"--body", text::ToUtf8(draft.body)});
  argv.insert(argv.end(), {"--attach", native});
  if (!draft.to.empty()) argv.push_back(text::ToUtf8(draft.to));
  Launcher launcher;
  {
    std::lock_guard lock(OpenerMutex());
    launcher = CurrentLauncher();
  }
  const bool started = launcher ? launcher(argv) : StartDetached(argv);
  return started ? MailResult::Opened : MailResult::NoMailer;
}

Launcher SetLauncher(Launcher launcher) {
  std::lock_guard lock(OpenerMutex());
  Launcher previous = std::move(CurrentLauncher());
  CurrentLauncher() = std::move(launcher);
  return previous;
}

RecordingLauncher::RecordingLauncher(bool succeed) : succeed_(succeed) {
  previous_ = SetLauncher([this](const std::vector<std::string>& argv) {
    runs_.push_back(argv);
    return succeed_;
  });
}

RecordingLauncher::~RecordingLauncher() { SetLauncher(std::move(previous_)); }

RecordingOpener::RecordingOpener(bool succeed) : succeed_(succeed) {
  previous_ = SetOpener([this](const std::string& url) {
    urls_.push_back(url);
    return succeed_;
  });
}

RecordingOpener::~RecordingOpener() { SetOpener(std::move(previous_)); }

}  // namespace plat::shell
