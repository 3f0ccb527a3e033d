// The dialog templates of the login (211), proxy (337) and offline-notice
// (250) dialogs. The dialogs' constructors register them (once).
#pragma once

void RegisterFrameDialogTemplates();
