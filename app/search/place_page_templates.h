// The dialog templates of the place-search pages (zip code, facility,
// nearby, station, MapCode, latitude/longitude). Registered with the
// palette's templates, before the palette is made.
#pragma once

void RegisterPlacePageTemplates();
