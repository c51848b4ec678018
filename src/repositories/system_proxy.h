#pragma once

// Backend calls and picture fetches go through the proxy the system names: on Windows the
// Internet Options settings, a PAC script or WPAD; on Linux the desktop's settings or the usual
// http_proxy, https_proxy and no_proxy variables.

#include <QList>
#include <QNetworkProxy>
#include <QUrl>

#include <QCoroTask>

class QNetworkAccessManager;

// Called once, before the first request.
void followSystemProxy();

// The proxies for a request to url, in the order to try them, as the application's proxy setting
// names them. Qt looks them up on the calling thread and a PAC script or WPAD may take seconds, so
// the lookup runs on a thread of its own and the caller waits without blocking its event loop.
QCoro::Task<QList<QNetworkProxy>> lookUpProxies(QUrl url);

// The manager sends every request through these proxies, chosen from as Qt chooses from a lookup
// of its own, and asks the system nothing more.
void useProxies(QNetworkAccessManager &manager, QList<QNetworkProxy> proxies);

// Whether Qt would send a request to url straight to its server with these proxies: the first of
// them that it could use for such a request is no proxy at all.
bool goesWithoutProxy(const QList<QNetworkProxy> &proxies, const QUrl &url);

// For a manager that many requests share: its requests to url go through these proxies, looked up
// beforehand, until others are kept for it. A request to an address with none kept (a redirect's
// target) is looked up as Qt would, where it is sent.
void keepProxiesFor(QNetworkAccessManager &manager, const QUrl &url, QList<QNetworkProxy> proxies);
