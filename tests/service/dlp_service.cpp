/*
 * Plays a two-step phone lookup: a locate request sets located_, and a later get request returns
 * the configured positions. Its one route leads to Answer, which holds mutex_ throughout. A text
 * given to SetAnswer goes out before the checks and leaves located_ as it was.
 */
#include "tests/service/dlp_service.h"

#include "tests/service/account_service.h"

namespace testservice {

DlpService::DlpService(TestService& service, DlpOptions options) : options_(std::move(options)), routes_(service) {
  routes_.Add("POST", kPath, [this](const RecordedRequest& r) { return Answer(r); });
}

void DlpService::SetAnswer(std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(text);
}

std::string DlpService::ServiceTableText(const std::string& host) {
  return "<DlpService>\r\nhost=" + host + "\r\ncgi=" + kPath + "\r\n</DlpService>\r\n";
}

Reply DlpService::Answer(const RecordedRequest& request) {
  const std::string& form = request.body;
  std::lock_guard lock(mutex_);
  if (answer_) return Reply(200, *answer_);
  const auto key = FormValue(form, "CID");
  const bool locate = key == options_.referenceKey;
  // The key is judged before the credentials, so a wrong CID with a wrong password gives
  // kDlpUnknownKey. A missing field is an empty optional, which equals no string and so fails like
  // a wrong value.
  if (!locate && key != options_.getKey) return Reply(200, std::to_string(kDlpUnknownKey) + "\r\n");
  if (FormValue(form, "xeltId") != options_.userId || FormValue(form, "xeltPass") != options_.password ||
      FormValue(form, "dlpId") != options_.dlpId || FormValue(form, "dlpPass") != options_.dlpPassword)
    return Reply(200, std::to_string(kDlpRefused) + "\r\n");
  if (locate) {
    located_ = true;
    return Reply(200, "0\r\n");
  }
  if (!located_) return Reply(200, std::to_string(kDlpNotLocated) + "\r\n");
  std::string text = "0\r\n" + std::to_string(options_.positions.size()) + "\r\n";
  for (const auto& position : options_.positions)
    for (const std::string& line : position) text += line + "\r\n";
  return Reply(200, text);
}

}  // namespace testservice
