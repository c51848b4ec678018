#pragma once

// The one way the two backend clients are built: over the base URL setting (baseUrl()) and the
// token source given. The registry builds the login's client once (setupLocator); the management
// screen builds a reservation client for every call it makes, handing it its StorageService.
//
// Usage, in a screen:
//     const ReservaRepository repository = newReservaRepository(_storageService);
//     QCoro::Task<std::vector<LocationModel>> call = repository.getLocations();

#include "repositories/auth_repository.h"
#include "repositories/gerenciamentoDeReservasRepository.h"

#include <memory>

class TokenSource;

// The login's client: its base URL is the setting followed by one "/", as its path is joined
// without a separator of its own.
std::shared_ptr<AuthRepository> newAuthRepository(std::shared_ptr<TokenSource> tokens);

// The reservation client: its base URL is the setting itself, as its paths begin with "/".
ReservaRepository newReservaRepository(std::shared_ptr<TokenSource> tokens);
