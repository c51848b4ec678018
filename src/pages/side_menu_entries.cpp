/*
 * Holds the links between pages in one table and turns the rows of a given page into menu entries.
 * Each entry carries a function that calls newAdminPage, so every use of it builds a fresh page.
 */
#include "pages/side_menu_entries.h"

#include "pages/gerenciamentoDeReservas.h"
#include "pages/gerencimentoDePremios.h"
#include "pages/localizacao.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

struct SideMenuRow {
    AdminPage shownOn;
    const char16_t *label;
    AdminPage opens;
};

// In menu order for each page; no page's menu leads to the page itself.
constexpr std::array sideMenuRows{
    SideMenuRow{AdminPage::Reservas, u"Localizacao Cadastro", AdminPage::Localizacao},
    SideMenuRow{AdminPage::Reservas, u"Genreciamento de Premios", AdminPage::Premios},
    SideMenuRow{AdminPage::Premios, u"Genreciamento de reservas", AdminPage::Reservas},
    SideMenuRow{AdminPage::Premios, u"Localizacao Cadastro", AdminPage::Localizacao},
    SideMenuRow{AdminPage::Localizacao, u"Genrenciamento de Reservas", AdminPage::Reservas},
    SideMenuRow{AdminPage::Localizacao, u"Genreciamento de Premios", AdminPage::Premios},
};

} // namespace

QWidget *newAdminPage(AdminPage page)
{
    // Without a default case, compilers can warn when a new AdminPage value is not handled here.
    switch (page) {
    case AdminPage::Reservas: return new GerenciamentoDeReserva;
    case AdminPage::Premios: return new GerenciamentoDePremios;
    case AdminPage::Localizacao: return new LocalizacaoCadastro;
    }
    Q_UNREACHABLE();
    return nullptr;
}

QList<MenuEntry> sideMenuEntries(AdminPage shownOn)
{
    QList<MenuEntry> entries;
    for (const SideMenuRow &row : sideMenuRows) {
        // The target is built when the entry is used, not here: LocalizacaoCadastro's constructor
        // calls this function, so building pages now would nest construction inside construction.
        if (row.shownOn == shownOn)
            entries.append({QString::fromUtf16(row.label), [opens = row.opens] { return newAdminPage(opens); }});
    }
    return entries;
}
