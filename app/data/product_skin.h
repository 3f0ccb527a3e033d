// The program's own skin, drawn in code: a dark frame with a title row
// (title, web page, browser palette and add-on page buttons, member page,
// the online/offline indicator and switch, minimise, maximise and quit)
// and a row of labelled command buttons, the one-click bar's background
// and tool buttons, the zoom bar's buttons, the print preview's buttons
// and the three phone-directory tab faces, with light dialog colours. Its
// base window size is 800 x 600.
#pragma once

#include <string>
#include <string_view>

namespace pndata {

// The folder name of the skin under the skin folder; the program ini's
// default skin.
inline constexpr char kProductSkinName[] = "Cool Black";

// The label on the phone-directory tab face of a search page kind: 7 by
// name and business kind, 8 nearby, 9 by number; "" for other kinds.
const char* PhoneTabLabel(int pageKind);

// Writes "Vn-XML.xml" and every picture it names into `folder` (created
// when missing), each file replaced atomically. `webPage` is the address
// the web page button (action 47) and the browser palette button (53)
// open; empty leaves them without one (the browser button is then kept
// disabled). The add-on page button (54) gets its address only while the
// program runs. False with a message in *error on the first failure.
// Needs the plat::Application (labels are drawn with fonts).
bool WriteProductSkin(std::string_view folder, std::string* error, std::string_view webPage = {});

}  // namespace pndata
