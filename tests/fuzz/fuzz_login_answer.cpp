// Reading a login answer as the login does: decoded and parsed, an object with its "token", and
// the user record. Any body either gives a token and a record (or the record's failure) whose
// token is the answer's, or fails with one of the client's own failures.

#include "common/app_exception.h"
#include "models/user_model.h"
#include "repositories/auth_repository.h"
#include "repositories/backend_call.h"

#include "fuzz_input.h"

#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const BackendAnswer answer = fuzzAnswer(input);
    try {
        const LoginAnswer login = readLoginAnswer(answer);
        if (const UserModel *user = std::get_if<UserModel>(&login.user))
            fuzzCheck(user->token() == login.token, "the record's token is not the answer's");
    } catch (const PlatformError &) {
    }
    return 0;
}
