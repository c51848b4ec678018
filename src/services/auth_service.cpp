/*
 * Forwards a login to the repository and waits for it.
 */
#include "services/auth_service.h"

#include "repositories/auth_repository.h"

AuthService::AuthService(std::shared_ptr<AuthRepository> authRepository) : _authRepository(std::move(authRepository)) {}

QCoro::Task<> AuthService::login(QString email, QString password)
{
    // This copy, held in the coroutine's frame, keeps the repository alive until the call ends,
    // even if the service goes first.
    const std::shared_ptr<AuthRepository> repository = _authRepository;
    QCoro::Task<UserModel> call = repository->login(std::move(email), std::move(password));
    co_await std::move(call);
}
