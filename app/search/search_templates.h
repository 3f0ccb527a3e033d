// The dialog templates of the search palette (134), the address page (151)
// and the history page (267). Registered once, before the palette is made.
#pragma once

void RegisterSearchDialogTemplates();
