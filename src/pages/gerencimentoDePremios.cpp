/*
 * Lets the user build up a list of prizes in memory, each shown as a card under the entry fields.
 * A press on the add button copies the fields into a Produto, appends it to _produtos and appends
 * a matching card to _cards. The two sequences run in parallel, so the card at a position shows
 * the prize at that position, and every addition or removal must change both. The counter reads
 * _produtos and is refreshed after each change. The prizes belong to the screen that holds them
 * and go with it.
 */
#include "pages/gerencimentoDePremios.h"

#include "pages/side_menu_entries.h"
#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/labelled_field.h"
#include "widgets/outcome_presenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Returns the inner line edit, which the caller keeps for reading and clearing. The stretch of 1
// gives the fields of a row equal shares of its width.
QLineEdit *addField(QBoxLayout *layout, const QString &label, const QString &objectName)
{
    auto *field = new LabelledField(label);
    field->lineEdit()->setObjectName(objectName);
    layout->addWidget(field, 1);
    return field->lineEdit();
}

QPushButton *brandButton(const QString &text, const QString &objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    brand::follow(button, [button] {
        button->setStyleSheet(
            brand::filledButtonStyle({.cornerRadius = 4, .fontPixelSize = 14, .horizontalPadding = 20}));
    });
    return button;
}

} // namespace

GerenciamentoDePremios::GerenciamentoDePremios(QWidget *parent) : FrameHost(parent)
{
    frame()->push(new HomeGerenciamentoDePremios);
}

// One network manager, owned by the screen, is handed to each card instead of each making its own.
HomeGerenciamentoDePremios::HomeGerenciamentoDePremios(QWidget *parent)
    : AdminScreen(u"Gerencimaneto de premios"_s, sideMenuEntries(AdminPage::Premios), parent)
    , _pictureNetwork(new QNetworkAccessManager(this))
{
    setBody(_buildBody());
}

QWidget *HomeGerenciamentoDePremios::_buildBody()
{
    auto *content = new QWidget;
    content->setObjectName(u"premiosContent"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    auto *nomeRow = new QHBoxLayout;
    _nomeField = addField(nomeRow, u"Nome do prêmio"_s, u"nomeField"_s);
    column->addLayout(nomeRow);

    auto *numbersRow = new QHBoxLayout;
    numbersRow->setSpacing(16);
    _quantidadeField = addField(numbersRow, u"Quantidade disponível"_s, u"quantidadeField"_s);
    _valorField = addField(numbersRow, u"Valor do prêmio"_s, u"valorField"_s);
    _validadeField = addField(numbersRow, u"Validade do prêmio"_s, u"validadeField"_s);
    column->addLayout(numbersRow);

    auto *imagemRow = new QHBoxLayout;
    _imagemField = addField(imagemRow, u"URL da imagem"_s, u"imagemField"_s);
    column->addLayout(imagemRow);

    auto *adicionar = brandButton(u"Adicionar Produto"_s, u"adicionarProduto"_s);
    connect(adicionar, &QPushButton::clicked, this, &HomeGerenciamentoDePremios::adicionarProduto);
    column->addWidget(adicionar, 0, Qt::AlignLeft);

    // The cards take the height they need; only the body as a whole scrolls.
    auto *cards = new QWidget;
    cards->setObjectName(u"cardList"_s);
    _cardList = new QVBoxLayout(cards);
    _cardList->setContentsMargins(0, 0, 0, 0);
    _cardList->setSpacing(8);
    column->addWidget(cards);

    auto *bottomRow = new QHBoxLayout;
    _contador = new QLabel;
    _contador->setObjectName(u"contador"_s);
    // A changed copy of the label's font takes effect only once it is set back.
    QFont contadorFont = _contador->font();
    contadorFont.setPixelSize(14);
    _contador->setFont(contadorFont);
    bottomRow->addWidget(_contador);
    bottomRow->addStretch(1);
    auto *limpar = brandButton(u"Limpar tudo"_s, u"limparTudo"_s);
    connect(limpar, &QPushButton::clicked, this, &HomeGerenciamentoDePremios::limparTudo);
    bottomRow->addWidget(limpar);
    column->addLayout(bottomRow);
    column->addStretch(1);
    // Needs _contador, so it comes after the label is made; the list is still empty and the text
    // starts at 0.
    _updateCounter();

    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"premiosScroll"_s);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the view, which matters as there is no horizontal bar
    // to reach anything beyond it.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

void HomeGerenciamentoDePremios::adicionarProduto()
{
    // The texts are copied before anything is cleared, so _clearFields cannot empty the new prize.
    // All five stay text, the quantity and the value included.
    const Produto produto{_nomeField->text(), _quantidadeField->text(), _valorField->text(), _validadeField->text(),
                          _imagemField->text()};
    // Only an empty text is missing: blanks count as filled and are kept as typed.
    if (produto.nome.isEmpty() || produto.quantidade.isEmpty() || produto.valor.isEmpty() || produto.validade.isEmpty()
        || produto.imagem.isEmpty()) {
        // Nothing has changed yet, so the user keeps what was typed and can fill in the rest.
        showOutcome(this, u"Por favor, preencha todos os campos."_s);
        return;
    }
    _produtos.append(produto);
    _clearFields();
    _appendCard(produto);
    _updateCounter();
}

void HomeGerenciamentoDePremios::excluirProduto(int index)
{
    // Checked before the cast to size_t below, which would turn -1 into a huge position.
    if (index < 0 || index >= _produtos.size())
        return;
    _produtos.removeAt(index);
    // Cards are removed one by one rather than rebuilt, so the other cards keep their pictures.
    PrizeCard *card = _cards[size_t(index)];
    // Both sequences lose the same position: of three prizes, removing index 1 moves the third to
    // index 1 in each, so cards and prizes still match.
    _cards.erase(_cards.begin() + index);
    _dropCard(card);
    _updateCounter();
}

void HomeGerenciamentoDePremios::limparTudo()
{
    _produtos.clear();
    _clearFields();
    writeConsoleLine(u"Todos os campos foram limpos."_s);
    // _dropCard leaves _cards alone, so the loop can walk it; the pointers are cleared afterwards,
    // before the deferred deletions run.
    for (PrizeCard *card : _cards)
        _dropCard(card);
    _cards.clear();
    _updateCounter();
}

void HomeGerenciamentoDePremios::_clearFields()
{
    for (QLineEdit *field : {_nomeField, _quantidadeField, _valorField, _validadeField, _imagemField})
        field->clear();
}

void HomeGerenciamentoDePremios::_appendCard(const Produto &produto)
{
    auto *card = new PrizeCard(produto, _pictureNetwork);
    // The index is looked up when the button is pressed: earlier deletions move the card up.
    connect(card, &PrizeCard::excluirPressionado, this, [this, card] {
        // A dropped card is no longer in _cards, so a late signal from it finds nothing and
        // removes no other prize.
        const auto found = std::find(_cards.begin(), _cards.end(), card);
        if (found != _cards.end())
            excluirProduto(int(found - _cards.begin()));
    });
    // Goes to the end, as its prize did in _produtos just before, which keeps the positions equal.
    _cards.push_back(card);
    _cardList->addWidget(card);
}

// Takes a card off the screen only; the caller removes it from _cards and its prize from
// _produtos.
void HomeGerenciamentoDePremios::_dropCard(PrizeCard *card)
{
    // The press that asked for the removal may still be under way in the card's own button, so
    // the card leaves the screen now and is deleted once that has returned.
    _cardList->removeWidget(card);
    // Leaving the layout neither hides the card nor changes its parent, so without this it would
    // stay painted where it was until deleted.
    card->hide();
    card->deleteLater();
}

void HomeGerenciamentoDePremios::_updateCounter()
{
    _contador->setText(u"Você possui "_s + QString::number(_produtos.size()) + u" prêmios adicionados"_s);
}
