/*
 * Builds the whole account form in the constructor and leaves only two reactions behind, one for
 * the button and one for the link. The six line edits are made first, wrapped in labelled boxes
 * and stacked in a bordered panel of fixed size, which is then centred on the page. Both reactions
 * push a new screen, so this form and what was typed in it stay underneath.
 */
#include "pages/cadastro.h"

#include "pages/localizacao.h"
#include "pages/login.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/link_line.h"
#include "widgets/page_scroll.h"
#include "widgets/screen_stack.h"
#include "widgets/text_field.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

Cadastro::Cadastro(QWidget *parent)
    : QWidget(parent)
    , _nomeField(newTextField(QStringLiteral("nomeField")))
    , _sobrenomeField(newTextField(QStringLiteral("sobrenomeField")))
    , _idGestorField(newTextField(QStringLiteral("idGestorField")))
    , _emailField(newTextField(QStringLiteral("emailField")))
    , _senhaField(newTextField(QStringLiteral("senhaField")))
    , _confirmarSenhaField(newTextField(QStringLiteral("confirmarSenhaField")))
{
    setObjectName(QStringLiteral("cadastro"));
    brand::fillBackground(this, brand::surface);

    auto *panel = new QFrame;
    panel->setObjectName(QStringLiteral("cadastroPanel"));
    panel->setFixedSize(350, 500);
    brand::follow(panel, [panel] {
        // The #cadastroPanel selector, matching the object name set above, keeps the border on the
        // panel; a bare rule would also frame the labels inside it. The colour is read within the
        // closure, so each run takes the current brand::teal.
        panel->setStyleSheet(u"#cadastroPanel { border: 2px solid %1; border-radius: 0px; }"_s.arg(brand::teal.name()));
    });

    auto *heading = new QLabel(QStringLiteral("Criar acesso"), panel);
    heading->setObjectName(QStringLiteral("cadastroHeading"));
    brand::follow(heading, [heading] {
        heading->setStyleSheet(u"color: %1; font-size: 30px; font-weight: bold;"_s.arg(brand::teal.name()));
    });

    auto *nome = new CaixaDeTextoCadastro(QStringLiteral("Nome"), _nomeField, false, panel);
    auto *sobrenome = new CaixaDeTextoCadastro(QStringLiteral("Sobrenome"), _sobrenomeField, false, panel);
    // Inside its margins the panel is 346 wide; two boxes of 150 leave 46, about 15 for each of
    // the row's three stretches.
    nome->setFixedWidth(150);
    sobrenome->setFixedWidth(150);
    // Created in the order of the form, which is also the order of the keyboard focus.
    auto *idGestor = new CaixaDeTextoCadastro(QStringLiteral("ID/Gestor"), _idGestorField, false, panel);
    auto *email = new CaixaDeTextoCadastro(QStringLiteral("E-mail"), _emailField, false, panel);
    auto *senha = new CaixaDeTextoCadastro(QStringLiteral("Senha"), _senhaField, true, panel);
    auto *confirmarSenha
        = new CaixaDeTextoCadastro(QStringLiteral("Confirmar Senha"), _confirmarSenhaField, true, panel);

    auto *cadastrar = new QPushButton(QStringLiteral("Cadastrar"), panel);
    cadastrar->setObjectName(QStringLiteral("cadastrarButton"));
    cadastrar->setFixedSize(315, 40);
    cadastrar->setCursor(Qt::PointingHandCursor);
    brand::follow(cadastrar, [cadastrar] {
        cadastrar->setStyleSheet(brand::outlinedButtonStyle({.cornerRadius = 15, .fontPixelSize = 14}));
    });
    // The stack is looked up at the click, so the form can be built before it is placed in one.
    connect(cadastrar, &QPushButton::clicked, this, [this] { ScreenStack::of(this)->push(new LocalizacaoCadastro); });

    auto *link = new LinkLine(QStringLiteral("Já Possui uma conta? "), QStringLiteral("Entre"), panel);
    link->setObjectName(QStringLiteral("loginLink"));
    connect(link, &LinkLine::clicked, this, [this] { ScreenStack::of(this)->push(new Login); });

    auto *nameRow = new QHBoxLayout;
    // Evenly spaced: equal room before, between and after the two boxes.
    nameRow->addStretch(1);
    nameRow->addWidget(nome);
    nameRow->addStretch(1);
    nameRow->addWidget(sobrenome);
    nameRow->addStretch(1);

    auto *column = new QVBoxLayout(panel);
    // As wide as the panel's border, so that no child covers it.
    column->setContentsMargins(2, 2, 2, 2);
    // With no automatic spacing, the explicit gaps below are the only ones. The name row sets no
    // spacing of its own and inherits this zero.
    column->setSpacing(0);
    column->addSpacing(10);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addLayout(nameRow);
    column->addSpacing(15);
    column->addWidget(idGestor, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(email, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(senha, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(confirmarSenha, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    column->addWidget(cadastrar, 0, Qt::AlignHCenter);
    column->addSpacing(10);
    column->addWidget(link, 0, Qt::AlignHCenter);
    // Takes the height left over, which keeps the rows together at the top.
    column->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The panel was made without a parent; it joins this widget's tree through the page added
    // here.
    layout->addWidget(newCentredPanelPage(panel));
}
