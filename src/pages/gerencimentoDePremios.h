#pragma once

#include "widgets/admin_screen.h"
#include "widgets/app_frame.h"
#include "widgets/prize_card.h"

#include <QList>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QVBoxLayout;

// The page the side menus open for prizes: a frame of its own, with its own screen stack and
// message bar, whose first screen is HomeGerenciamentoDePremios. Screens opened from that
// screen's menu go onto this nested stack.
class GerenciamentoDePremios : public FrameHost {
    Q_OBJECT

public:
    explicit GerenciamentoDePremios(QWidget *parent = nullptr);
};

// The prize list: five fields, "Adicionar Produto", one card per prize, the counter and
// "Limpar tudo". The list lives only in this screen.
class HomeGerenciamentoDePremios : public AdminScreen {
    Q_OBJECT

public:
    explicit HomeGerenciamentoDePremios(QWidget *parent = nullptr);

private:
    QWidget *_buildBody();
    void adicionarProduto();
    void excluirProduto(int index);
    void limparTudo();
    void _clearFields();
    void _appendCard(const Produto &produto);
    void _dropCard(PrizeCard *card);
    void _updateCounter();

    QLineEdit *_nomeField;
    QLineEdit *_quantidadeField;
    QLineEdit *_valorField;
    QLineEdit *_validadeField;
    QLineEdit *_imagemField;
    QList<Produto> _produtos;

    // Fetches the cards' pictures; the backend client is not involved.
    QNetworkAccessManager *_pictureNetwork;
    // One card per entry of _produtos, in the same order.
    std::vector<PrizeCard *> _cards;
    QVBoxLayout *_cardList;
    QLabel *_contador;
};
