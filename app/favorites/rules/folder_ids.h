// The id of the root folder of the user's favourite folders ("Ｍｙフォルダ").
#pragma once

inline constexpr char kRootFolderId[] = "000000000000000000";
