// The dialog templates of the phone-directory pages (by name, nearby and by
// number). Registered with the palette's templates, before the palette is
// made.
#pragma once

void RegisterTPPageTemplates();
