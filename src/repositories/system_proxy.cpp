#include "repositories/system_proxy.h"

#include <QNetworkProxyFactory>

void followSystemProxy()
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
}
