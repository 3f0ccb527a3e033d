// The shell: pages and mail drafts opened in the user's desktop programs.
//
// Only web pages (http, https) and mail drafts (mailto) are opened, through
// the desktop's URL opener; any other scheme, a file, a relative address or
// an address with control characters is refused without reaching the
// desktop. Addresses are system text (CP932). A file the program wrote
// itself is opened only through OpenLocalFile.
//
// A mail with a file attached is composed by the desktop's mail program
// through xdg-email (a mailto: address cannot carry an attachment), started
// with an argument vector, never through a shell.
//
// The desktop's opener (xdg-open) and mail composer (xdg-email) run as
// processes of their own: OpenUrl, OpenLocalFile and ComposeMail return once
// they are started. When such a process ends, the outcome handler is told
// whether it could open what it was given; one that fails found no browser,
// mail program or viewer for it, and the program tells the user.
//
// Tests replace the desktop with an opener of their own (RecordingOpener
// below), so nothing reaches a real browser, and the program starter with
// a RecordingLauncher, so no mail program starts; DeliverOutcome stands in
// for the end of a desktop program.
//
// GUI thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::shell {

// True for an address OpenUrl would hand to the opener.
bool IsOpenableUrl(std::string_view url);

// Opens an http, https or mailto address. False when it is refused or the
// opener reports a failure.
bool OpenUrl(std::string_view url);

// Opens a file the program wrote itself (a report) in the desktop's program
// for it, as a file: address. Only an existing plain file given by an
// absolute path is opened; anything else is refused without reaching the
// desktop. False when it is refused or the opener reports a failure.
bool OpenLocalFile(std::string_view path);

// The opener that receives the accepted addresses (UTF-8, as the desktop
// takes them) and tells whether it could open them. SetOpener installs one
// and returns the one before; an empty opener restores the desktop's.
using Opener = std::function<bool(const std::string& utf8Url)>;
Opener SetOpener(Opener opener);

// An opener for tests that keeps every address it is given and answers
// `succeed`; installed for its lifetime, then the previous opener returns.
class RecordingOpener {
 public:
  explicit RecordingOpener(bool succeed = true);
  ~RecordingOpener();
  RecordingOpener(const RecordingOpener&) = delete;
  RecordingOpener& operator=(const RecordingOpener&) = delete;

  const std::vector<std::string>& Urls() const { return urls_; }
  void SetSucceed(bool succeed) { succeed_ = succeed; }

 private:
  std::vector<std::string> urls_;
  bool succeed_;
  Opener previous_;
};

// What a desktop program was given to open.
enum class OpenKind {
  Address,  // an http, https or mailto address (OpenUrl)
  File,     // a file (OpenLocalFile)
  Mail,     // a mail draft with a file attached (ComposeMail)
};
// Called on the GUI thread when a desktop program started by this module
// has ended: the kind, the address or path as the caller gave it (for a
// mail draft its attachment), and whether the program reported success.
using OutcomeHandler = std::function<void(OpenKind kind, const std::string& target, bool opened)>;
// Installs the handler and returns the one before; without one, outcomes
// are dropped.
OutcomeHandler SetOutcomeHandler(OutcomeHandler handler);
// Hands an outcome to the handler from any thread; it runs on the GUI
// thread from its event loop (never inside the caller). Nothing happens
// when there is no application. What the real openers call when their
// program ends; tests call it in place of a desktop program.
void DeliverOutcome(OpenKind kind, std::string target, bool opened);

// A new mail for the user to complete and send: texts in system text
// (CP932); `to` is one recipient ("name <address>" or a bare address),
// empty for none; `attachment` a file the program wrote itself.
struct MailDraft {
  std::string to;
  std::string subject;
  std::string body;
  std::string attachment;
};

enum class MailResult {
  Opened,     // the mail program was started with the draft
  NoMailer,   // xdg-email could not be started
  Refused,    // the attachment is no existing plain file by absolute path,
              // or the recipient would be read as an option
};

// Starts `xdg-email --utf8 [--subject S] [--body B] --attach FILE [TO]`
// (empty subject and body are left out). It returns once the program is
// started; what the user does in the mail program is not reported.
MailResult ComposeMail(const MailDraft& draft);

// The starter of programs: the argument vector (UTF-8; argv[0] the program,
// looked up on PATH), true when the program could be started.
// SetLauncher installs one and returns the one before; an empty launcher
// restores the real one.
using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
Launcher SetLauncher(Launcher launcher);

// A launcher for tests that keeps every argument vector and answers
// `succeed`; installed for its lifetime.
class RecordingLauncher {
 public:
  explicit RecordingLauncher(bool succeed = true);
  ~RecordingLauncher();
  RecordingLauncher(const RecordingLauncher&) = delete;
  RecordingLauncher& operator=(const RecordingLauncher&) = delete;

  const std::vector<std::vector<std::string>>& Runs() const { return runs_; }

 private:
  std::vector<std::vector<std::string>> runs_;
  bool succeed_;
  Launcher previous_;
};

}  // namespace plat::shell
