// The map link mail panel: a position clicked on the map passed on as a
// link to the map web pages for mobile phones (mode 1) or for PCs (mode 2),
// shown, opened as a new mail through the desktop's mail handler (a
// mailto: address) and copied to the clipboard on request; or (modes 3-5)
// as a point file attached to a new mail in the desktop's mail program,
// in modes 4 and 5 addressed to a car-navigation service.
//
// CMailLinkPanel keeps the mode and the link text the panel window shows;
// the window passes the clicks of its buttons in. Messages go through
// CMailLinkHost. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CMailLinkHost {
 public:
  virtual ~CMailLinkHost() = default;
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // The recipient of modes 4 and 5 (the program ini's car-navigation
  // service name and address); empty when not set.
  virtual void MailRecipient(unsigned mode, std::string* name, std::string* address) = 0;
  // The map control's pop-up window closed before the mail program opens.
  virtual void ClosePopup() = 0;
};

class CMailLinkPanel {
 public:
  explicit CMailLinkPanel(CMailLinkHost& host) : host_(host) {}

  // Opening the panel: the prompt in place of a link, copying off.
  void Open();
  // Modes 1-5; a new mode turns copying off; the copy button is shown in
  // modes 1 and 2 only.
  void SetMode(unsigned mode);
  unsigned Mode() const { return mode_; }
  // A click in modes 1 and 2: the link is shown and a mail with it as body
  // is opened. Returns 1.
  int MakeLink(int32_t lon, int32_t lat, int mapType);
  // The copy button: the shown link onto the clipboard.
  void Copy();
  // Modes 3-5: a point file (written by the program) attached to a new mail
  // for the user to complete and send; modes 4 and 5 address it to their
  // service. Failures are told to the user. True when the mail program
  // was started.
  bool SendMail(const std::string& path);
  // The recipient argument of a name and an address: "name <address>", the
  // address alone, or none (a name without an address cannot be mailed to).
  static std::string Recipient(std::string_view name, std::string_view address);

  const std::string& LinkText() const { return link_; }
  bool IsCopyEnabled() const { return copyEnabled_; }
  bool IsCopyShown() const { return copyShown_; }

  // The links of a position (ms of arc) and the mailed bodies.
  static std::string PhoneLink(int32_t lon, int32_t lat);
  static std::string PhoneMailBody(int32_t lon, int32_t lat);
  static std::string PcLink(int32_t lon, int32_t lat, int mapType);
  static std::string PcMailBody(std::string_view pcLink);
  // The map level of the PC map site for a map type of the control.
  static int MapLevel(int mapType);

 private:
  void Mail(const std::string& body);

  CMailLinkHost& host_;
  unsigned mode_ = 0;
  std::string link_;
  bool copyEnabled_ = false, copyShown_ = true;
};
