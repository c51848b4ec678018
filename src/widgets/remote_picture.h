#pragma once

#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUrl>

#include <QCoroTask>

class QImage;
class QNetworkAccessManager;
class QNetworkReply;

// A picture fetched straight from an address the user typed: no credentials, no cookies, no
// headers of our own, and not through the backend client. The system's proxy for it is looked up
// off the UI thread first. It shows the error icon when the
// address is malformed, the host cannot be reached, or the bytes are not an image. Deleting the
// widget cancels a fetch still running, and a decode still running finds nothing to touch.
// The network access manager is the owner's (one per screen), so pictures from one host share
// connections; it must outlive the picture.
class RemotePicture : public QLabel {
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)

public:
    enum class State { Loading, Shown, Failed };
    Q_ENUM(State)

    // Bodies larger than this are not pictures anyone types into a form; the fetch fails rather
    // than filling the memory.
    static constexpr qint64 maxBytes = 32 * 1024 * 1024;

    RemotePicture(const QString &address, const QSize &size, QNetworkAccessManager *network, QWidget *parent = nullptr);
    ~RemotePicture() override;

    State state() const { return _state; }

signals:
    void stateChanged(RemotePicture::State state);

private:
    QCoro::Task<> _fetch(QUrl url, QPointer<QNetworkAccessManager> network);
    void _onReplyFinished();
    QCoro::Task<> _decode(QByteArray bytes);
    void _show(const QImage &image);
    void _showFailure();
    void _setState(State state);

    QSize _size;
    State _state = State::Loading;
    QPointer<QNetworkReply> _reply;
};
