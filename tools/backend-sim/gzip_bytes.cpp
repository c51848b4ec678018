#include "gzip_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace backend_sim {

std::string gzipped(std::string_view piece, std::uint64_t count)
{
    z_stream stream{};
    // 15 bits of window, +16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("gzip: cannot start a stream");
    std::string out;
    char buffer[64 * 1024];
    for (std::uint64_t copy = 0; copy < count; ++copy) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data()));
        stream.avail_in = uInt(piece.size());
        const int flush = copy + 1 == count ? Z_FINISH : Z_NO_FLUSH;
        int result = Z_OK;
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            result = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
    }
    deflateEnd(&stream);
    return out;
}

std::string withBadChecksum(std::string stream)
{
    // The trailer: CRC-32 of the data, then its length, four bytes each.
    if (stream.size() < 8)
        throw std::invalid_argument("gzip: no trailer to damage");
    stream[stream.size() - 8] = char(stream[stream.size() - 8] ^ 0x5a);
    return stream;
}

} // namespace backend_sim
