/*
 * Takes an address through a check, a proxy lookup, a download and a decode, ending in the scaled
 * picture or the error icon. _fetch and _decode are coroutines during whose waits the widget may
 * be deleted, so both keep a QPointer to it and test that before touching a member again. _reply
 * is set only while a download is under way, which tells the destructor whether there is one to
 * cancel.
 */
#include "widgets/remote_picture.h"

#include "common/no_sign_on.h"
#include "common/off_thread.h"
#include "repositories/system_proxy.h"
#include "widgets/brand.h"
#include "widgets/look.h"
#include "widgets/icons.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Only web addresses are fetched: a typed "file:" or "qrc:" address must not read local files.
bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QNetworkRequest plainRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    // The picture's host gets nothing from us: no stored cookies, no credentials.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    forbidAutomaticSignOn(request);
    return request;
}

// Decodes on a pool thread and scales there too, so a large picture never stalls the window.
QImage decodeScaled(const QByteArray &bytes, const QSize &target)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, so the scaling below works with the sides as
    // they will be seen.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // The proportions are kept, so the result may be smaller than the target on one side: 400 x
    // 200 into 56 x 56 gives 56 x 28.
    return image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

RemotePicture::RemotePicture(const QString &address, const QSize &size, QNetworkAccessManager *network, QWidget *parent)
    : QLabel(parent)
    , _size(size)
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    setAccessibleName(u"Imagem do prêmio"_s);
    const QUrl url(address);
    // A refused address fails inside the constructor, before a caller can connect to stateChanged,
    // so callers must read state() as well.
    if (!isWebAddress(url))
        _showFailure();
    else
        _fetch(url, network);
}

RemotePicture::~RemotePicture()
{
    if (_reply) {
        // Cut the reply loose first: abort() reports "finished" at once, and nothing here may answer.
        _reply->disconnect(this);
        _reply->abort();
        _reply->deleteLater();
    }
}

QCoro::Task<> RemotePicture::_fetch(QUrl url, QPointer<QNetworkAccessManager> network)
{
    const QPointer<RemotePicture> self(this);
    // Named before co_await: see scripts/check-coroutines.
    QCoro::Task<QList<QNetworkProxy>> lookingUp = lookUpProxies(url);
    QList<QNetworkProxy> proxies = co_await std::move(lookingUp);
    // The widget or the manager may have been deleted during the lookup, and the lines below use
    // both.
    if (!self || !network)
        co_return;
    keepProxiesFor(*network, url, std::move(proxies));
    _reply = network->get(plainRequest(url));
    connect(_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // A declared length over the limit stops the fetch at the first report; the received count
        // covers bodies of unknown length, whose total is -1. abort() emits finished with an
        // error, so _onReplyFinished shows the failure.
        if ((received > maxBytes || total > maxBytes) && _reply)
            _reply->abort();
    });
    connect(_reply, &QNetworkReply::finished, this, &RemotePicture::_onReplyFinished);
}

void RemotePicture::_onReplyFinished()
{
    QNetworkReply *reply = _reply;
    // Cleared first so that the destructor no longer sees a running download. The reply is deleted
    // later because this slot runs inside its own signal.
    _reply.clear();
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        _showFailure();
        return;
    }
    _decode(reply->readAll());
}

QCoro::Task<> RemotePicture::_decode(QByteArray bytes)
{
    const QPointer<RemotePicture> self(this);
    // In device pixels: 56 x 56 at a ratio of 1.5 is 84 x 84. It is worked out before the wait, so
    // the pool thread gets plain values and never touches the widget.
    const QSize target = _size * devicePixelRatioF();
    // Named before co_await: see scripts/check-coroutines.
    auto decode = [bytes = std::move(bytes), target] { return decodeScaled(bytes, target); };
    QCoro::Task<QImage> decoding = runOffThread(std::move(decode));
    const QImage image = co_await std::move(decoding);
    if (!self)
        co_return;
    if (image.isNull())
        _showFailure();
    else
        _show(image);
}

void RemotePicture::_show(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // Without this, a picture scaled to 84 pixels for a ratio of 1.5 would be laid out 84 units
    // wide instead of 56.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    setPixmap(pixmap);
    _setState(State::Shown);
}

void RemotePicture::_showFailure()
{
    brand::follow(this, [this] { setPixmap(materialIcon(u"error"_s, brand::missingPicture, 32).pixmap(32, 32)); });
    // Replaces the name given in the constructor, since the icon alone tells a screen reader
    // nothing.
    setAccessibleName(u"Imagem indisponível"_s);
    _setState(State::Failed);
}

void RemotePicture::_setState(State state)
{
    _state = state;
    emit stateChanged(state);
}
