// Reading a location-list answer into records, over any body and any shape of its buffer. It
// either gives records or fails with one of the client's own failures; every record it gives
// carries what the answer said. Read in pieces, the same text gives the same records or gives way,
// and so it does read while it arrives, a third at a time from another thread.

#include "common/app_exception.h"
#include "models/arriving_text.h"
#include "models/location_list_pieces.h"
#include "repositories/gerenciamentoDeReservasRepository.h"

#include "fuzz_input.h"

#include <algorithm>
#include <optional>
#include <string>
#include <thread>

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
    std::string arrivingBuffer(text->size(), '\0');
    ArrivingText arriving;
    std::optional<std::vector<LocationModel>> arrived;
    {
        const std::jthread writer([&] {
            for (int third = 1; third <= 3; ++third) {
                const std::size_t to = text->size() * std::size_t(third) / 3;
                std::copy(text->begin() + std::ptrdiff_t(arriving.bytesIn()), text->begin() + std::ptrdiff_t(to),
                          arrivingBuffer.begin() + std::ptrdiff_t(arriving.bytesIn()));
                arriving.arrived(to);
            }
        });
        arrived = readLocationListInPieces(arrivingBuffer, 80, &arriving);
    }
    fuzzCheck(!arrived || (whole && *arrived == *whole), "read while it arrives, not as read whole");
    return 0;
}
