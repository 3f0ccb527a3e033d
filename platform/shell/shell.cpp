// The shell over the desktop's xdg-open and xdg-email, with the scheme and
// path checks in front of them. Each started program is watched by a
// thread of its own that waits for its end and hands the outcome to the
// GUI thread.
#include "platform/shell/shell.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"

extern char** environ;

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

OutcomeHandler& CurrentOutcomeHandler() {
  static OutcomeHandler handler;
  return handler;
}

// Starts the program (argv[0] looked up on PATH) with its argument vector,
// never through a shell; a thread waits for its end and delivers the
// outcome: success is an exit code of 0. False when it cannot be started.
bool StartWatched(const std::vector<std::string>& argv, OpenKind kind, std::string target) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The program starts with no signal blocked and the stop and pipe signals
  // at their defaults, whatever this process set for itself.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (started != 0) return false;
  std::thread([pid, kind, target = std::move(target)]() mutable {
    int status = 0;
    pid_t ended = 0;
    do {
      ended = waitpid(pid, &status, 0);
    } while (ended < 0 && errno == EINTR);
    const bool opened = ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    DeliverOutcome(kind, std::move(target), opened);
  }).detach();
  return true;
}

bool DesktopOpen(const std::string& utf8Url, OpenKind kind, std::string target) {
  return StartWatched({"xdg-open", utf8Url}, kind, std::move(target));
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

bool Open(const std::string& accepted, OpenKind kind, std::string_view target) {
  Opener opener;
  {
    std::lock_guard lock(OpenerMutex());
    opener = CurrentOpener();
  }
  return opener ? opener(accepted) : DesktopOpen(accepted, kind, std::string(target));
}

}  // namespace

OutcomeHandler SetOutcomeHandler(OutcomeHandler handler) {
  std::lock_guard lock(OpenerMutex());
  OutcomeHandler previous = std::move(CurrentOutcomeHandler());
  CurrentOutcomeHandler() = std::move(handler);
  return previous;
}

void DeliverOutcome(OpenKind kind, std::string target, bool opened) {
  // Queued from the GUI thread, so the handler runs from the event loop and
  // may show a dialog; the handler is read when it runs.
  RunOnGuiThreadAndWait([&] {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return;
    QMetaObject::invokeMethod(
        app,
        [kind, target, opened] {
          OutcomeHandler handler;
          {
            std::lock_guard lock(OpenerMutex());
            handler = CurrentOutcomeHandler();
          }
          if (handler) handler(kind, target, opened);
        },
        Qt::QueuedConnection);
  });
}

bool OpenUrl(std::string_view url) {
  const std::string accepted = Accepted(url);
  if (accepted.empty()) return false;
  return Open(accepted, OpenKind::Address, url);
}

bool OpenLocalFile(std::string_view path) {
  for (unsigned char c : path) {
    if (c < 0x20 || c == 0x7F) return false;
  }
  const std::string native = fs::ToNative(path);
  if (native.empty() || native[0] != '/' || !fs::IsFile(path)) return false;
  const QUrl url = QUrl::fromLocalFile(QString::fromUtf8(native.data(), static_cast<qsizetype>(native.size())));
  return Open(url.toString(QUrl::FullyEncoded).toStdString(), OpenKind::File, path);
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
  const bool started = launcher ? launcher(argv) : StartWatched(argv, OpenKind::Mail, draft.attachment);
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
