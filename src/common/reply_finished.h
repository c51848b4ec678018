#pragma once

#include <QNetworkReply>
#include <QObject>

#include <coroutine>

// Awaits the end of a QNetworkReply: `co_await ReplyFinished{reply}` resumes once the reply has
// finished (whole answer received, aborted or failed), on the reply's own thread.
//
// The coroutine resumes from the event loop, never inside the reply's "finished" emission, so it
// may delete the reply right away. The awaiter holds nothing that needs destroying, so it may be
// made inside the co_await expression: see the rule at runOffThread (common/off_thread.h).
struct ReplyFinished {
    QNetworkReply *reply;

    bool await_ready() const noexcept { return reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> awaiting) const
    {
        QObject::connect(reply, &QNetworkReply::finished, reply, [awaiting] { awaiting.resume(); },
                         Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }

    void await_resume() const noexcept {}
};
