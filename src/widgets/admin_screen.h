#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class AppBarPersonalizado;
class SideMenu;

// One entry of an administration screen's side menu: its label, letter for letter, and the
// factory that makes a new instance of the screen it opens.
struct MenuEntry {
    QString label;
    std::function<QWidget *()> makeScreen;
};

// The frame the administration screens share: the title bar AppBarPersonalizado on top, the
// screen's own body below it, and the side menu "Outras Páginas" laid over both. The title bar's
// menu button opens this screen's menu; an entry pushes a new instance of its target onto the stack
// this screen lies on (a nested one when the screen lies on one), and the menu stays open below.
// The menu button is expanded while the menu is open and gets the keyboard focus back when it closes.
//
// Usage, in a screen's constructor (the entries come from the one table, pages/side_menu_entries):
//     class LocalizacaoCadastro : public AdminScreen { ... };
//     LocalizacaoCadastro::LocalizacaoCadastro(QWidget *parent)
//         : AdminScreen(u"Cadastro de Localizaçâo"_s, sideMenuEntries(AdminPage::Localizacao), parent)
//     {
//         setBody(buildForm());   // whatever the screen shows below its title bar
//     }
class AdminScreen : public QWidget {
    Q_OBJECT

public:
    AdminScreen(const QString &titulo, const QList<MenuEntry> &menuEntries, QWidget *parent = nullptr);

    // Takes ownership of the body and shows it below the title bar, filling the rest of the screen.
    void setBody(QWidget *body);
    QWidget *body() const { return _body; }

    AppBarPersonalizado *appBar() const { return _appBar; }
    SideMenu *sideMenu() const { return _sideMenu; }

private:
    void _openEntry(int index);

    QList<MenuEntry> _menuEntries;
    AppBarPersonalizado *_appBar;
    QWidget *_body = nullptr;
    SideMenu *_sideMenu;
};
