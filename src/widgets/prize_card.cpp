/*
 * Builds one prize's card as a row: the picture, the texts, and a delete button. It is all done in
 * the constructor and the Produto is not kept, so later changes to it do not reach the card. The
 * card removes nothing itself; a click on the button is only passed on as excluirPressionado.
 */
#include "widgets/prize_card.h"

#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/icons.h"
#include "widgets/remote_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

QLabel *plainLabel(const QString &text, int pixelSize, const QString &objectName)
{
    auto *label = new QLabel(text);
    // Typed text is shown as typed: markup in it is not interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // The ignored width lets the layout make the label narrower than its text asks for, so a long
    // name cannot force the card wider; wrapping makes it taller instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}

} // namespace

PrizeCard::PrizeCard(const Produto &produto, QNetworkAccessManager *network, QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("prizeCard"));
    brand::follow(this, [this] {
        setStyleSheet(QStringLiteral("#prizeCard { background: %1; border: 1px solid %2; border-radius: 4px; }")
                          .arg(brand::css(brand::surface), brand::css(brand::cardBorder)));
    });

    // Made without a parent, like the labels and the button: the row layout installed on the card
    // below makes the card their parent. Fetching can start here already, before the picture is
    // laid out.
    _picture = new RemotePicture(produto.imagem, QSize(56, 56), network);

    auto *title = plainLabel(produto.nome, 16, QStringLiteral("nome"));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    // Each entry holds the prefix, the typed value and the object name, in the order shown from
    // top to bottom. A quantidade of "3" reads "Quantidade: 3"; an empty value leaves the prefix
    // alone.
    for (const auto &[prefix, value, name] : {
             std::tuple{QStringLiteral("Quantidade: "), produto.quantidade, QStringLiteral("quantidade")},
             std::tuple{QStringLiteral("Valor: "), produto.valor, QStringLiteral("valor")},
             std::tuple{QStringLiteral("Validade: "), produto.validade, QStringLiteral("validade")},
         }) {
        auto *line = plainLabel(prefix + value, 14, name);
        brand::follow(
            line, [line] { line->setStyleSheet(QStringLiteral("color: %1;").arg(brand::css(brand::secondaryText))); });
        texts->addWidget(line);
    }

    auto *excluir = new QToolButton;
    excluir->setObjectName(QStringLiteral("excluirProduto"));
    // The button shows only an icon, so this name is what tells a screen reader its purpose.
    excluir->setAccessibleName(QStringLiteral("Excluir prêmio"));
    excluir->setToolTip(QStringLiteral("Excluir"));
    brand::follow(excluir,
                  [excluir] { excluir->setIcon(materialIcon(QStringLiteral("delete"), brand::cardActionIcon)); });
    excluir->setIconSize(QSize(24, 24));
    excluir->setAutoRaise(true);
    excluir->setCursor(Qt::PointingHandCursor);
    connect(excluir, &QToolButton::clicked, this, &PrizeCard::excluirPressionado);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(16);
    row->addWidget(_picture, 0, Qt::AlignVCenter);
    // The stretch factor of 1 gives the texts the width that the picture and the button leave
    // over.
    row->addLayout(texts, 1);
    row->addWidget(excluir, 0, Qt::AlignVCenter);
}
