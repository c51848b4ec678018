#include "repositories/system_proxy.h"

#include "common/off_thread.h"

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

} // namespace

void followSystemProxy()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}

QCoro::Task<QList<QNetworkProxy>> lookUpProxies(QUrl url)
{
    // Named before co_await: see the rule at runOffThread (common/off_thread.h).
    auto lookUp = [url = std::move(url)] { return QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url)); };
    QCoro::Task<QList<QNetworkProxy>> lookingUp = runOffThread(std::move(lookUp), &lookupThreads());
    co_return co_await std::move(lookingUp);
}

void useProxies(QNetworkAccessManager &manager, QList<QNetworkProxy> proxies)
{
    manager.setProxyFactory(new LookedUpProxies(std::move(proxies)));
}
