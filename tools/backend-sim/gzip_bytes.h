#pragma once

// Gzip streams, for answers sent with Content-Encoding: gzip.

#include <cstdint>
#include <string>
#include <string_view>

namespace backend_sim {

// count copies of piece in a row, as one gzip stream, never holding more than one copy
// uncompressed: a gigabyte of blanks is made from a megabyte of them.
std::string gzipped(std::string_view piece, std::uint64_t count = 1);

// The same stream with its checksum damaged: every byte of the data decompresses, and the trailer
// does not match them.
std::string withBadChecksum(std::string stream);

} // namespace backend_sim
