#pragma once

#include "models/LocationModel.h"
#include "models/arriving_text.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

// Reading a large location list a piece at a time. Read whole, a list of a million spaces needs a
// parser index as large as the list, fresh memory every time, and one thread reads it all; read in
// pieces, each list of spaces is cut into runs of whole spaces of about pieceBytes, each parsed on
// its own with the same small index, a long list's pieces in runs on several threads at once (one
// for each 8 MiB, up to one for each processor), and the rest of the document (the locations with
// their lists emptied) is read after them.
//
// The cuts are found without reading the spaces: a run ends where a "}," or the first "]" of the
// bytes ahead lies, and it is taken only if it parses as whole spaces, which it does only where
// such a place is truly between two spaces or at the list's end. Every byte of the document is
// parsed once, by the same strict reading as the whole document, so what this gives is exactly
// what reading it whole gives. It gives nothing (std::nullopt) for a document it cannot cut that
// way (blanks before the commas between spaces, the spaces' key written with escapes, a space's
// text holding "}," or "]" where a cut was tried) and for any flaw at all: the document is then
// read whole, which tells the flaw as it always has.
//
// text is UTF-8, as paddedBodyText gives a body; nothing is read past its end. With `arriving`, the
// text is read while it arrives into its place, each byte once `arriving` tells it is there; the
// reading gives nothing when `arriving` stops before the whole text is in.
//
// With SpaceOrder::Display, a list of spaces read in several batches is put in display order as
// it is read, when every name in it carries a number below 2^32: each batch is ordered by the
// thread that reads it, and the batches are merged (models/parking_space_order.h). Its location
// then tells so (spacesInDisplayOrder). In a list with any other name, the batches whose names
// all carry such a number are left in display order each on its own: sorting the list gives
// exactly what sorting it as the document has it gives, since the sort and each batch's order
// both keep equal names in the order they come. Every other list comes as the document has it.
//
// textRead, when given, is called once nothing more is read of the text and nothing can make the
// reading give nothing any more: every byte read, every list of spaces and the rest of the document
// read, before the lists' batches are gathered. A caller that holds the text for this reading alone
// may give its memory back there, so that the text and the gathered lists are not held at once.
// Past that call the reading gives its records, or throws what gathering them failed with (memory
// short).
enum class SpaceOrder { AsSent, Display };
std::optional<std::vector<LocationModel>> readLocationListInPieces(std::string_view text, std::size_t pieceBytes,
                                                                   const ArrivingText *arriving = nullptr,
                                                                   SpaceOrder order = SpaceOrder::AsSent,
                                                                   const std::function<void()> &textRead = {});

// The size of the pieces the client reads, in bytes.
constexpr std::size_t locationListPieceBytes = std::size_t(256) * 1024;
