// Reading an error answer: whatever its body, the call fails, either with the endpoint's text built
// from the answer's "error" member (or the fallback) or with a decoding or reading failure.

#include "common/app_exception.h"
#include "repositories/backend_call.h"

#include "fuzz_input.h"

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const BackendEndpoint endpoint{"POST", 200, u"Erro ao obter: "_s, u"Erro desconhecido"_s};
    FuzzInput input(data, size);
    const BackendAnswer answer = fuzzAnswer(input, 500);
    try {
        throwErrorAnswer(answer, endpoint);
    } catch (const AppException &failure) {
        fuzzCheck(failure.message().startsWith(endpoint.errorPrefix), "an error text without the endpoint's prefix");
        return 0;
    } catch (const PlatformError &) {
        return 0;
    }
    fuzzFinding("throwErrorAnswer returned");
}
