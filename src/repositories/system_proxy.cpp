#include "repositories/system_proxy.h"

#include "common/off_thread.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QThreadPool>

#include <utility>

namespace {

// Lookups wait on the network (a PAC script, WPAD): they get threads apart from the pool that reads
// answers, so neither waits behind the other, and enough that a few slow ones hold back no call.
class LookupThreads : public QThreadPool {
public:
    LookupThreads() { setMaxThreadCount(8); }
};

QThreadPool &lookupThreads()
{
    static LookupThreads threads;
    return threads;
}

class LookedUpProxies : public QNetworkProxyFactory {
public:
    explicit LookedUpProxies(QList<QNetworkProxy> proxies) : _proxies(std::move(proxies)) {}
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &) override { return _proxies; }

private:
    QList<QNetworkProxy> _proxies;
};

// The latest lookup for each address requested through one manager: addresses are few (what users
// type for pictures), and each new request looks its own up again. Asked on the manager's thread only.
class ProxiesLookedUpAhead : public QNetworkProxyFactory {
public:
    void keep(const QUrl &url, QList<QNetworkProxy> proxies) { _ahead.insert(url, std::move(proxies)); }

    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery &query) override
    {
        const auto found = _ahead.constFind(query.url());
        return found != _ahead.constEnd() ? *found : QNetworkProxyFactory::proxyForQuery(query);
    }

private:
    QHash<QUrl, QList<QNetworkProxy>> _ahead;
};

} // namespace

void followSystemProxy()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

QCoro::Task<QList<QNetworkProxy>> lookUpProxies(QUrl url)
{
    // Named before co_await: see scripts/check-coroutines.
    auto lookUp = [url = std::move(url)] { return QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)); };
    QCoro::Task<QList<QNetworkProxy>> lookingUp = runOffThread(std::move(lookUp), &lookupThreads());
    co_return co_await std::move(lookingUp);
}

void useProxies(QNetworkAccessManager &manager, QList<QNetworkProxy> proxies)
{
    manager.setProxyFactory(new LookedUpProxies(std::move(proxies)));
}

bool goesWithoutProxy(const QList<QNetworkProxy> &proxies, const QUrl &url)
{
    for (const QNetworkProxy &proxy : proxies) {
        if (proxy.type() == QNetworkProxy::NoProxy)
            return true;
        // Qt's choice: a proxy that tunnels, or for plain HTTP one that fetches on the client's behalf.
        const bool fetches
            = proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;
        if (proxy.isTransparentProxy() || (url.scheme() == u"http" && fetches))
            return false;
    }
    return false;
}

void keepProxiesFor(QNetworkAccessManager &manager, const QUrl &url, QList<QNetworkProxy> proxies)
{
    auto *ahead = dynamic_cast<ProxiesLookedUpAhead *>(manager.proxyFactory());
    if (!ahead) {
        ahead = new ProxiesLookedUpAhead;
        manager.setProxyFactory(ahead);
    }
    ahead->keep(url, std::move(proxies));
}
