// The mobile map service whose links ("http://<host>/MapToLink/...?an=<lat>&ae=<lon>")
// the program writes into mails and reads back from outside commands.
#pragma once

inline constexpr char kMobileMapHost[] = "m.pelmaro.jp";
