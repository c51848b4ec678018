/*
 * Reads baseUrl() anew for each client it builds and passes on the caller's token source, adding
 * the "/" only for the login's client.
 */
#include "services/backend_clients.h"

#include "repositories/token_source.h"
#include "services/service_locator.h"

using namespace Qt::StringLiterals;

std::shared_ptr<AuthRepository> newAuthRepository(std::shared_ptr<TokenSource> tokens)
{
    return std::make_shared<AuthRepository>(baseUrl() + u"/"_s, std::move(tokens));
}

ReservaRepository newReservaRepository(std::shared_ptr<TokenSource> tokens)
{
    return ReservaRepository(baseUrl(), std::move(tokens));
}
