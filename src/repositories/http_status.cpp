/*
 * Builds the label that names an HTTP status to the user. The server's own phrase wins over the
 * table of registered phrases, which is consulted only when the server's is blank, and a status
 * found in neither is shown by its number.
 */
#include "repositories/http_status.h"

#include <string_view>

using namespace Qt::StringLiterals;

namespace {

// The registered reason phrases of the statuses an error answer may carry (RFC 9110 and the
// statuses registered beside it).
std::string_view registeredReason(int status)
{
    switch (status) {
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Content";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 425: return "Too Early";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 511: return "Network Authentication Required";
    // The empty view marks a status without an entry, such as 599; statusText then leaves the
    // phrase out.
    default: return {};
    }
}

} // namespace

QString statusText(int status, const QByteArray &reason)
{
    // The server's phrase is Latin-1 text by the HTTP grammar; blanks around it say nothing.
    QString phrase = QString::fromLatin1(reason.trimmed());
    // The phrase is already trimmed, so one made of blanks alone counts as not sent.
    if (phrase.isEmpty()) {
        const std::string_view registered = registeredReason(status);
        // The view points at a string literal or is empty, and an empty one gives an empty phrase.
        phrase = QString::fromLatin1(registered.data(), qsizetype(registered.size()));
    }
    // The number is filled in before the phrase is joined on, so a "%1" inside the server's text
    // is never taken for a placeholder.
    const QString number = u"HTTP %1"_s.arg(status);
    // With no phrase sent, 502 gives "HTTP 502 Bad Gateway" and 599 gives "HTTP 599"; with "Oops"
    // sent, 502 gives "HTTP 502 Oops".
    return phrase.isEmpty() ? number : number + u' ' + phrase;
}
