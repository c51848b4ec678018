/*
 * Creates services on demand from registered factories and answers for the base URL.
 * setupLocator() only stores factories; a lookup runs the one it needs, which may look up others
 * through getIt() before it returns. The registry and the URL override are function-local statics,
 * made at their first use.
 */
#include "services/service_locator.h"

#include "services/auth_service.h"
#include "services/backend_clients.h"
#include "services/storage_service.h"

#include <optional>

std::shared_ptr<void> ServiceRegistry::_instance(std::type_index type)
{
    const auto found = _registrations.find(type);
    if (found == _registrations.end())
        throw std::logic_error(std::string("service not registered: ") + type.name());
    Registration &registration = found->second;
    if (!registration.instance) {
        if (registration.creating)
            throw std::logic_error(std::string("service depends on itself: ") + type.name());
        // Marks the factory as running, so a lookup that comes back to this type throws instead of
        // recursing without end. The mark is cleared on failure too, so a later lookup can try
        // again.
        registration.creating = true;
        try {
            registration.instance = registration.factory();
        } catch (...) {
            registration.creating = false;
            throw;
        }
        registration.creating = false;
        // Added after the factory returns, so dependencies come first: looking up AuthService on a
        // fresh registry records StorageService, AuthRepository, AuthService.
        _creationOrder.push_back(type);
    }
    return registration.instance;
}

void ServiceRegistry::reset()
{
    for (auto &[type, registration] : _registrations) {
        if (registration.instance)
            _retired.push_back(std::move(registration.instance));
    }
    _registrations.clear();
    _creationOrder.clear();
}

ServiceRegistry &getIt()
{
    static ServiceRegistry registry;
    return registry;
}

void setupLocator()
{
    setupLocator(&StorageService::defaultStorage);
}

void setupLocator(std::function<std::shared_ptr<ProtectedStore>()> openStorage)
{
    ServiceRegistry &registry = getIt();
    registry.reset();
    // Lookups go by the exact type registered: asking for TokenSource would throw, though
    // StorageService is one.
    registry.registerLazySingleton<StorageService>(
        [openStorage = std::move(openStorage)] { return std::make_shared<StorageService>(openStorage()); });
    registry.registerLazySingleton<AuthRepository>([] { return newAuthRepository(getIt().get<StorageService>()); });
    registry.registerLazySingleton<AuthService>(
        [] { return std::make_shared<AuthService>(getIt().get<AuthRepository>()); });
}

namespace {
std::optional<QString> &baseUrlOverride()
{
    static std::optional<QString> url;
    return url;
}
} // namespace

QString baseUrl()
{
    return baseUrlOverride().value_or(QStringLiteral(ULOVANT_BASE_URL));
}

void setBaseUrlForTests(const QString &url)
{
    baseUrlOverride() = url;
}
