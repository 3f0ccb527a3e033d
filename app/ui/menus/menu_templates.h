// The dialog templates of the pop-up menu (145) and the choice dialog
// (360). Registering again replaces them with the same layout; the menus'
// constructors register them, so an owner need not.
#pragma once

void RegisterMenuTemplates();
