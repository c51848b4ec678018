#pragma once

#include <QNetworkRequest>

// Keeps a request from signing on by itself. Unless told not to, Qt answers an NTLM or Negotiate
// challenge with the Windows user's own credentials, and sends credentials it has cached for the
// host: a typed address or a hostile server would receive them. With this, a challenge ends the
// request with its 401 answer instead.
inline void forbidAutomaticSignOn(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
}
