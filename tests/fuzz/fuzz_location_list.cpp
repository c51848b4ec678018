// Reading a location-list answer into records, over any body and any shape of its buffer. It
// either gives records or fails with one of the client's own failures; every record it gives
// carries what the answer said.

#include "common/app_exception.h"
#include "repositories/gerenciamentoDeReservasRepository.h"

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    BackendAnswer answer = fuzzAnswer(input);
    const std::size_t bodySize = std::size_t(answer.body.size());
    try {
        const std::vector<LocationModel> locations = readLocationList(std::move(answer));
        // Each location and each space takes more than a few bytes of the answer.
        std::size_t spaces = 0;
        for (const LocationModel &location : locations)
            spaces += location.parkingSpaces().size();
        fuzzCheck(locations.size() + spaces <= bodySize / 8, "more records than the answer can hold");
    } catch (const PlatformError &) {
    }
    return 0;
}
