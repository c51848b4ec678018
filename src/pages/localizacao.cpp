/*
 * Builds a form of six text fields in a fixed-size bordered panel and gives it to AdminScreen as
 * the body. The constructor creates the fields, and _buildBody then wraps each in a captioned box
 * and stacks the boxes between a heading and a button. Colours are set in brand::follow callbacks
 * next to the widget they style. A click on the button leads to _cadastrar, which pushes the next
 * screen onto the enclosing stack.
 */
#include "pages/localizacao.h"

#include "pages/gerenciamentoDeReservas.h"
#include "pages/side_menu_entries.h"
#include "widgets/CaixaDeTextoCadastro.h"
#include "widgets/brand.h"
#include "widgets/look.h"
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

namespace {

constexpr int panelWidth = 350;
constexpr int panelHeight = 500;
// Two of these fill 300 of the panel's 350 pixels, leaving at most 50 for the three gaps of the
// short row. Widening them by more than 25 each would overfill the panel.
constexpr int shortBoxWidth = 150;

} // namespace

LocalizacaoCadastro::LocalizacaoCadastro(QWidget *parent)
    : AdminScreen(u"Cadastro de Localizaçâo"_s, sideMenuEntries(AdminPage::Localizacao), parent)
    , _tempoLRField(newTextField(u"tempoLRField"_s))
    , _taxaReservaField(newTextField(u"taxaReservaField"_s))
    , _nomeLocalizacaoField(newTextField(u"nomeLocalizacaoField"_s))
    , _addressField(newTextField(u"addressField"_s))
    , _taxaCancelamentoField(newTextField(u"taxaCancelamentoField"_s))
    , _taxaCustoHoraField(newTextField(u"taxaCustoHoraField"_s))
{
    // Must stay in the constructor's body: _buildBody uses the field pointers set by the
    // initialisers above.
    setBody(_buildBody());
}

QWidget *LocalizacaoCadastro::_buildBody()
{
    auto *panel = new QFrame;
    // The style sheet below selects by this name, so the border stays off the widgets inside the
    // panel. Change both together.
    panel->setObjectName(u"localizacaoPanel"_s);
    panel->setFixedSize(panelWidth, panelHeight);
    brand::follow(panel, [panel] {
        panel->setStyleSheet(u"#localizacaoPanel { border: 2px solid %1; background: %2; }"_s.arg(
            brand::css(brand::teal), brand::css(brand::surface)));
    });

    auto *heading = new QLabel(u"Localização"_s);
    heading->setObjectName(u"heading"_s);
    QFont headingFont = heading->font();
    // Size and weight are changed on a copy of the font and set back; the style sheet below adds
    // only the colour.
    headingFont.setPixelSize(30);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    brand::follow(heading, [heading] { heading->setStyleSheet(u"color: %1;"_s.arg(brand::teal.name())); });

    auto *shortRow = new QHBoxLayout;
    shortRow->setContentsMargins(0, 0, 0, 0);
    // This stretch and the one after each box have equal weight, so the two boxes sit with three
    // equal gaps.
    shortRow->addStretch(1);
    for (auto [hint, field] :
         {std::pair{u"Tempo LR"_s, _tempoLRField}, std::pair{u"Taxa de reserva"_s, _taxaReservaField}}) {
        auto *box = new CaixaDeTextoCadastro(hint, field);
        box->setFixedWidth(shortBoxWidth);
        shortRow->addWidget(box);
        shortRow->addStretch(1);
    }

    auto *cadastrar = new QPushButton(u"Cadastrar"_s);
    cadastrar->setObjectName(u"cadastrar"_s);
    cadastrar->setCursor(Qt::PointingHandCursor);
    cadastrar->setFixedSize(CaixaDeTextoCadastro::defaultWidth, 40);
    brand::follow(cadastrar, [cadastrar] {
        cadastrar->setStyleSheet(brand::outlinedButtonStyle({.cornerRadius = 15, .fontPixelSize = 14}));
    });
    connect(cadastrar, &QPushButton::clicked, this, &LocalizacaoCadastro::_cadastrar);

    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 10, 0, 10);
    // With no default spacing, the vertical gaps are exactly the ones added by hand: 30 under the
    // heading, then 15 before each later row.
    column->setSpacing(0);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(30);
    column->addLayout(shortRow);
    for (auto [hint, field] :
         {std::pair{u"Nome localização"_s, _nomeLocalizacaoField}, std::pair{u"Endereço"_s, _addressField},
          std::pair{u"Taxa de cancelamento"_s, _taxaCancelamentoField},
          std::pair{u"Taxa custo por hora"_s, _taxaCustoHoraField}}) {
        column->addSpacing(15);
        column->addWidget(new CaixaDeTextoCadastro(hint, field), 0, Qt::AlignHCenter);
    }
    column->addSpacing(15);
    column->addWidget(cadastrar, 0, Qt::AlignHCenter);
    // Takes up the height left over in the fixed panel, so the rows stay together at the top.
    column->addStretch(1);

    return newCentredPanelPage(panel);
}

// Does nothing when no enclosing stack is found; the new screen is created only once there is a
// stack to receive it.
void LocalizacaoCadastro::_cadastrar()
{
    // Nothing typed is read, checked or sent.
    if (ScreenStack *stack = ScreenStack::of(this))
        stack->push(new GerenciamentoDeReserva);
}
