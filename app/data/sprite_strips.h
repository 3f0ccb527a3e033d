// The pictures of the program's five sprite sheets, drawn in code and
// installed as numbered bitmaps of the program folder, each with its mask
// (white where the background shows, black under the picture; the picture
// is black there):
//   270/271  64 x 16: the icon tree's folder states (1 closed, 2 open)
//   298/299 128 x 16: the group list's role marks (owner, member, invited, greyed member)
//   301/300  48 x 16: the publish marks (published, not published, spare)
//   281/282 128 x 16: the radar's member figures (0 the user's own, 1-7 the others)
//   238/283  55 x  9: the group list's state marks ("NEW", "UPD", "FULL")
// and the small image lists (no mask: mid grey is transparent):
//   159      64 x 16: the trees' check marks (empty, ticked, empty, greyed)
//   237      48 x 16: the folder choice's folders (unused, folder, selected)
#pragma once

#include <string>
#include <string_view>

namespace pndata {

// Writes the twelve bitmaps into <programFolder>\Res and names them in the
// table, keeping every other entry. False with a message in *error on the
// first failure. Needs the plat::Application (the marks hold text).
bool WriteSpriteStrips(std::string_view programFolder, std::string* error);

}  // namespace pndata
