// Reading a login answer as the login does: decoded and parsed, an object, its "token" and the user
// record. Any body either gives a record whose texts are the answer's, or fails with one of the
// client's own failures.

#include "common/app_exception.h"
#include "models/json_text_member.h"
#include "models/user_model.h"
#include "repositories/json_answer.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const BackendAnswer answer = fuzzAnswer(input);
    try {
        const std::unique_ptr<JsonAnswer> json = parseJsonAnswer(answer);
        const simdjson::dom::object object = requireObject(json->root);
        const QString token = textMember(object, "token");
        const UserModel user = UserModel::fromJson(object);
        fuzzCheck(user.token() == token, "the record's token is not the answer's");
        fuzzCheck(user.email() == textMember(object, "email"), "the record's e-mail is not the answer's");
    } catch (const PlatformError &) {
    }
    return 0;
}
