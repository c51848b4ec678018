// Reading a location-list answer into records, over any body and any shape of its buffer. It
// either gives records or fails with one of the client's own failures; every record it gives
// carries what the answer said. Read in pieces, the same text gives the same records or gives way.

#include "common/app_exception.h"
#include "models/location_list_pieces.h"
#include "repositories/gerenciamentoDeReservasRepository.h"

#include "fuzz_input.h"

#include <optional>
#include <string>

namespace {

std::optional<std::string> textOf(const BackendAnswer &answer)
{
    try {
        return bodyText(answer);
    } catch (const PlatformError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    BackendAnswer answer = fuzzAnswer(input);
    const std::size_t bodySize = std::size_t(answer.body.size());
    const std::optional<std::string> text = textOf(answer);
    std::optional<std::vector<LocationModel>> whole;
    try {
        whole = readLocationList(std::move(answer));
        // Each location and each space takes more than a few bytes of the answer.
        std::size_t spaces = 0;
        for (const LocationModel &location : *whole)
            spaces += location.parkingSpaces().size();
        fuzzCheck(whole->size() + spaces <= bodySize / 8, "more records than the answer can hold");
    } catch (const PlatformError &) {
    }
    if (!text)
        return 0;
    for (const std::size_t pieceBytes : {std::size_t(9), std::size_t(80), std::size_t(700)}) {
        const std::optional<std::vector<LocationModel>> pieces = readLocationListInPieces(*text, pieceBytes);
        fuzzCheck(!pieces || (whole && *pieces == *whole), "read in pieces, not as read whole");
    }
    return 0;
}
