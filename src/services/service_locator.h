#pragma once

// The process-wide service registry and the backend's base URL: what screens look up, and what
// the application root sets up. No widget in here, so screens and the root both include it.

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

class ProtectedStore;

// The process-wide service registry: one lazily created single instance per registered type. A
// type's factory runs on its first lookup (and may look up further types); every later lookup
// gives the same instance. Instances live until the process ends. UI thread only.
//
// Usage:
//     std::shared_ptr<StorageService> storage = getIt().get<StorageService>();
class ServiceRegistry {
public:
    template<typename T>
    using Factory = std::function<std::shared_ptr<T>()>;

    // Registers (or replaces) the factory of T; nothing is created here.
    template<typename T>
    void registerLazySingleton(Factory<T> factory)
    {
        Registration registration;
        registration.factory = [factory = std::move(factory)] { return std::shared_ptr<void>(factory()); };
        _registrations[typeid(T)] = std::move(registration);
    }

    // The single instance of T, created on the first lookup. Throws std::logic_error when T is
    // not registered or its factory looks itself up.
    template<typename T>
    std::shared_ptr<T> get()
    {
        return std::static_pointer_cast<T>(_instance(typeid(T)));
    }

    template<typename T>
    bool isCreated() const
    {
        const auto found = _registrations.find(typeid(T));
        return found != _registrations.end() && found->second.instance;
    }

    // The types whose instances exist, in the order their factories finished.
    const std::vector<std::type_index> &creationOrder() const { return _creationOrder; }

    // Forgets every registration. Instances made so far are kept alive until the process ends, as
    // screens that hold them may still run.
    void reset();

private:
    struct Registration {
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> instance;
        bool creating = false;
    };

    std::shared_ptr<void> _instance(std::type_index type);

    std::unordered_map<std::type_index, Registration> _registrations;
    std::vector<std::type_index> _creationOrder;
    std::vector<std::shared_ptr<void>> _retired;
};

// The registry of this process, created on its first use.
ServiceRegistry &getIt();

// Registers StorageService (over the operating system's protected store), AuthRepository and
// AuthService, in that order, replacing any earlier registrations. Creates no instance.
void setupLocator();

// The backend's root: scheme and host, no trailing "/". Fixed when the application is built.
QString baseUrl();

// Test seams. Tests call these before they create any screen, to point the client at a store and
// a loopback backend of their own; the program itself never does.
//   setupLocator(openStorage): as setupLocator(), with StorageService built over openStorage().
//   setBaseUrlForTests(url): what baseUrl() returns from then on.
void setupLocator(std::function<std::shared_ptr<ProtectedStore>()> openStorage);
void setBaseUrlForTests(const QString &url);
