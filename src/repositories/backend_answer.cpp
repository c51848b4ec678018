/*
 * Pairs a body's bytes with the charset its Content-Type names and hands both to the charset
 * functions, which check and decode them.
 */
#include "repositories/backend_answer.h"

#include "repositories/answer_reader.h"
#include "repositories/body_charset.h"

#include <simdjson.h>

#include <string_view>

std::string bodyText(const BackendAnswer &answer)
{
    return decodeBody(std::string_view(answer.body.constData(), size_t(answer.body.size())),
                      charsetOfContentType(answer.contentType));
}

bool bodyIsItsText(const BackendAnswer &answer)
{
    return isOwnUtf8Text(std::string_view(answer.body.constData(), size_t(answer.body.size())),
                         charsetOfContentType(answer.contentType));
}

// The view returned owns nothing: it points into answer.body or into storage, so both must outlive
// it unchanged.
simdjson::padded_string_view paddedBodyText(const BackendAnswer &answer, std::string &storage)
{
    const std::string_view bytes(answer.body.constData(), size_t(answer.body.size()));
    const BodyCharset charset = charsetOfContentType(answer.contentType);
    // Only the padding is read past the bytes, never written: a body shared with others may be read.
    const size_t room = size_t(roomAfter(answer.body));
    // Room is tested first, so a body without it is checked only once, inside decodeBody. An
    // ISO-8859-1 body holding 0xE9 is decoded even with room, since that byte becomes C3 A9.
    if (room >= simdjson::SIMDJSON_PADDING && isOwnUtf8Text(bytes, charset))
        return simdjson::padded_string_view(bytes.data(), bytes.size(), bytes.size() + room);
    storage = decodeBody(bytes, charset);
    // decodeBody reserved the padding beyond the text, so the capacity covers it.
    return simdjson::padded_string_view(storage.data(), storage.size(), storage.capacity());
}
