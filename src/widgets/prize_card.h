#pragma once

#include <QFrame>
#include <QString>

class QNetworkAccessManager;
class RemotePicture;

// One prize of the prize list, every value exactly as it was typed.
struct Produto {
    QString nome;
    QString quantidade;
    QString valor;
    QString validade;
    QString imagem;

    bool operator==(const Produto &) const = default;
};

// The card of one prize: its picture (or the error icon), its name, the three lines of quantity,
// value and validity, and a delete button.
class PrizeCard : public QFrame {
    Q_OBJECT

public:
    // The picture is fetched through the given manager, which must outlive the card.
    PrizeCard(const Produto &produto, QNetworkAccessManager *network, QWidget *parent = nullptr);

    RemotePicture *picture() const { return _picture; }

signals:
    void excluirPressionado();

private:
    RemotePicture *_picture;
};
