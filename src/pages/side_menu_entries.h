#pragma once

// Which screen's side menu "Outras Páginas" offers which entries: one table for every screen that
// shows the menu. The labels are not the same on every screen; each is kept letter for letter.
//
// To add a screen to the menus: give it a value of AdminPage, make newAdminPage build it, and add
// its rows (the entries its own menu shows, and the entries that open it) to the table in
// side_menu_entries.cpp. Its constructor then passes sideMenuEntries(its page) to AdminScreen.

#include "widgets/admin_screen.h"

#include <QList>

// The screens the side menus lead to. Premios opens as GerenciamentoDePremios, which shows
// HomeGerenciamentoDePremios (the screen with the menu) on a stack of its own.
enum class AdminPage { Reservas, Premios, Localizacao };

// A new instance of the page, as a menu entry opens it.
QWidget *newAdminPage(AdminPage page);

// The entries of the side menu shown on the page, in their order.
QList<MenuEntry> sideMenuEntries(AdminPage shownOn);
