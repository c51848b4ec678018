// Scenes of the prize list and the location form.

#include "scene.h"

#include "pages/gerencimentoDePremios.h"
#include "pages/localizacao.h"
#include "widgets/app_frame.h"
#include "widgets/prize_card.h"
#include "widgets/remote_picture.h"

#include "scripted_backend.h"
#include "support/typing.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A small picture of a prize, drawn here: a teal medal on a light background.
std::string medalPng()
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(QColor(0xFFF3F9F8));
    {
        // The painter lives in a block of its own so that it has finished with the image before
        // the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFF5FA8A4));
        // The ribbon comes first so that the disc covers its tip: the tip reaches down to y = 40,
        // while the disc starts at y = 58 - 30 = 28.
        painter.drawPolygon(QPolygon({QPoint(34, 4), QPoint(48, 40), QPoint(62, 4)}));
        painter.setBrush(QColor(0xFF8DCBC8));
        painter.drawEllipse(QPoint(48, 58), 30, 30);
        painter.setBrush(QColor(0xFFFFFFFF));
        painter.drawEllipse(QPoint(48, 58), 16, 16);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Copied with its length, so the zero bytes inside a PNG do not cut it short.
    return bytes.toStdString();
}

// Fills the form and clicks the add button. Values match the fields by position, and a missing one
// counts as empty text. The prize page has to be on show already, since the fields are looked up
// among the visible widgets.
void addPrize(SceneContext &scene, const QStringList &values)
{
    const QStringList fields{u"nomeField"_s, u"quantidadeField"_s, u"valorField"_s, u"validadeField"_s,
                             u"imagemField"_s};
    for (qsizetype i = 0; i < fields.size(); ++i)
        typeText(scene.find<QLineEdit>(fields[i]), values.value(i));
    QTest::mouseClick(scene.find<QPushButton>(u"adicionarProduto"_s), Qt::LeftButton);
}

GerenciamentoDePremios *openPrizes(SceneContext &scene)
{
    auto *page = new GerenciamentoDePremios;
    scene.app().frame()->push(page);
    return page;
}

// Three prizes: two pictures served by the loopback backend, one address that is no picture.
const SceneRegistration premiosList(u"premios-list"_s, [](SceneContext &scene) {
    GerenciamentoDePremios *page = openPrizes(scene);
    const QString base = QString::fromStdString(scene.backend().baseUrl());
    // Queued before the prizes are added, since adding one may start its request. Both answers
    // hold the same picture, so it does not matter which of the two requests arrives first.
    scene.backend().enqueue({200, "image/png", medalPng()});
    scene.backend().enqueue({200, "image/png", medalPng()});
    addPrize(scene, {u"Vale-estacionamento 2 horas"_s, u"25"_s, u"R$ 15,00"_s, u"31/12/2025"_s,
                     base + u"/premios/vale.png"_s});
    addPrize(scene,
             {u"Lavagem completa"_s, u"abc"_s, u"R$ 40,00"_s, u"30/06/2025"_s, base + u"/premios/lavagem.png"_s});
    addPrize(scene, {u"Caneca UloVant"_s, u"  "_s, u"R$ 5,00"_s, u"sem validade"_s, u"endereço sem imagem"_s});
    // No click follows, so this name stays in the form and does not become a fourth prize.
    typeText(scene.find<QLineEdit>(u"nomeField"_s), u"Chaveiro"_s);
    // The count is checked too, because all_of is true for an empty list and the wait could end
    // before the cards exist. Any state but Loading will do, so the address that is no picture
    // does not hold the scene up until the timeout.
    scene.waitUntil([page] {
        const auto pictures = page->findChildren<RemotePicture *>();
        return pictures.size() == 3 && std::all_of(pictures.begin(), pictures.end(), [](RemotePicture *p) {
                   return p->state() != RemotePicture::State::Loading;
               });
    });
});

// "Adicionar Produto" with the image address missing.
const SceneRegistration premiosRefused(u"premios-refused-message"_s, [](SceneContext &scene) {
    openPrizes(scene);
    // The empty fifth value is the missing image address.
    addPrize(scene, {u"Caneca UloVant"_s, u"10"_s, u"R$ 5,00"_s, u"31/12/2025"_s, QString()});
});

// The form once laid out at the window's size (a panel that fits needs no scroll bar).
void openLocalizacao(SceneContext &scene)
{
    auto *form = new LocalizacaoCadastro;
    scene.app().frame()->push(form);
    auto *scroll = form->findChild<QScrollArea *>();
    // In a window too low for the panel the bar stays, and the scene goes on after the default
    // 10000 ms, as the result is not checked.
    scene.waitUntil([scroll] { return !scroll->verticalScrollBar()->isVisible(); });
}

const SceneRegistration localizacaoTyped(u"localizacao-typed"_s, [](SceneContext &scene) {
    // The form has to be pushed before its fields can be found.
    openLocalizacao(scene);
    typeText(scene.find<QLineEdit>(u"tempoLRField"_s), u"15 min"_s);
    typeText(scene.find<QLineEdit>(u"nomeLocalizacaoField"_s), u"Estacionamento Central"_s);
    typeText(scene.find<QLineEdit>(u"addressField"_s), u"Rua das Flores, 120"_s);
});

const SceneRegistration localizacao(u"localizacao"_s, [](SceneContext &scene) { openLocalizacao(scene); });

} // namespace
