/*
 * Turns the bytes of an HTTP/1.x answer into a head, a body framing and body data, however the
 * input is split. Http1HeadReader cuts lines out of the input and fills its head from them until
 * an empty line ends a final head. framingOf then derives from that head and the request's method
 * how the body ends, and ChunkedBody strips the framing from a chunked one. Both readers keep
 * their state between calls and stay at their first final outcome, so an object serves one answer.
 * Bytes past `used` belong to whatever follows the part just read.
 */
#include "repositories/http1_answer.h"

#include <algorithm>
#include <limits>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A size or trailer line longer than any server writes, and trailers beyond any use: what is
// read and dropped still takes memory and time, so it is bounded.
constexpr qsizetype maxChunkLineBytes = 8 * 1024;
constexpr qsizetype maxTrailerBytes = 64 * 1024;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The controls but HTAB, DEL among them: no line of a head holds one, so a NUL or a CR that
// does not end the line makes the line malformed.
bool holdsControl(QByteArrayView line)
{
    return std::any_of(line.begin(), line.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would compare below 0x20; the cast lets them
        // pass as text.
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t') || byte == 0x7F;
    });
}

QByteArrayView withoutBlanksAround(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// HTTP/1.<digit> SP 3DIGIT [SP reason]
bool readStatusLine(QByteArrayView line, Http1Head &head)
{
    constexpr QByteArrayView version("HTTP/1.");
    // Seven bytes of version, one digit and one space put the code at index 9, so the shortest
    // line taken has 12 bytes, as in "HTTP/1.1 200".
    constexpr qsizetype codeAt = version.size() + 2;
    if (line.size() < codeAt + 3 || !line.startsWith(version) || !isDigit(line[version.size()])
        || line[version.size() + 1] != ' ')
        return false;
    const QByteArrayView code = line.sliced(codeAt, 3);
    const QByteArrayView rest = line.sliced(codeAt + 3);
    // The byte after the code must be a space, so "HTTP/1.1 2000" is refused and not read as 200.
    if (!std::all_of(code.begin(), code.end(), isDigit) || (!rest.isEmpty() && rest.front() != ' '))
        return false;
    head.status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
    head.reason = rest.isEmpty() ? QByteArray() : rest.sliced(1).toByteArray();
    return true;
}

// name ":" value; a line that starts with a blank (folding) has a blank in its name.
bool readHeaderLine(QByteArrayView line, Http1Head &head)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return false;
    const QByteArrayView name = line.first(colon);
    if (std::any_of(name.begin(), name.end(), isBlank))
        return false;
    // Both parts are copied because `line` is a view into the caller's bytes or into _pending,
    // which is cleared once the line is taken.
    head.headers.append({name.toByteArray(), withoutBlanksAround(line.sliced(colon + 1)).toByteArray()});
    return true;
}

// Hands each element of a comma-separated list to `take`, without the blanks around it.
template<typename Take>
void forEachElement(QByteArrayView list, Take take)
{
    // Empty elements are handed over too: "a,,b" gives three elements, and an empty list gives one
    // empty element.
    for (qsizetype from = 0;;) {
        const qsizetype comma = list.indexOf(',', from);
        const qsizetype end = comma < 0 ? list.size() : comma;
        take(withoutBlanksAround(list.sliced(from, end - from)));
        if (comma < 0)
            return;
        from = comma + 1;
    }
}

std::optional<qint64> decimal(QByteArrayView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        // Tested before multiplying, so the sum cannot overflow: after 922337203685477580 a digit
        // 7 gives exactly the maximum and is taken, while 8 is refused.
        if (!isDigit(c) || value > (std::numeric_limits<qint64>::max() - (c - '0')) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Every Content-Length value, repeats included, must be the same number: a body that two of
// them frame differently is framed by neither.
std::optional<qint64> agreedLength(QByteArrayView contentLength)
{
    std::optional<qint64> length;
    bool agreed = true;
    forEachElement(contentLength, [&](QByteArrayView element) {
        const std::optional<qint64> value = decimal(element);
        // Once false, `agreed` stays false, so comparing with the previous element is enough. "5,
        // 5" gives 5; "5, 6" and "5," give nothing, the latter for its empty last element.
        agreed = agreed && value && (!length || *length == *value);
        length = value;
    });
    return agreed ? length : std::nullopt;
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArray Http1Head::header(QByteArrayView name) const
{
    QByteArray joined = ""_ba;
    bool found = false;
    for (const auto &[headerName, value] : headers) {
        if (QByteArrayView(headerName).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // Testing `found` and not the text keeps the separator after an empty first value: "" and
        // "5" join to ", 5", which agreedLength refuses.
        if (found)
            joined.append(", ");
        joined.append(value);
        found = true;
    }
    return found ? joined : QByteArray();
}

Http1HeadReader::Outcome Http1HeadReader::read(QByteArrayView bytes, qsizetype &used)
{
    used = 0;
    if (_outcome != Outcome::NeedMore)
        return _outcome;
    qsizetype at = 0;
    while (at < bytes.size()) {
        // Only the bytes the head still has room for are looked at, so that the outcome does not
        // depend on how the bytes are split.
        const qsizetype room = maxHeadBytes - _takenBytes - _pending.size();
        const QByteArrayView within = bytes.sliced(at, std::min(bytes.size() - at, room));
        const qsizetype lf = within.indexOf('\n');
        if (lf < 0) {
            // No LF within the room left, yet more bytes were given: the head passes the limit. At
            // a room of 0 `within` is empty, so one further byte ends up here.
            if (within.size() < bytes.size() - at)
                return _outcome = Outcome::TooLong;
            _pending.append(within);
            break;
        }
        QByteArrayView line = within.first(lf);
        if (!_pending.isEmpty()) {
            _pending.append(line);
            line = _pending;
        }
        // The 1 is the LF; a CR is still part of `line`, as is what was pending.
        _takenBytes += line.size() + 1;
        at += lf + 1;
        _outcome = _takeLine(line);
        // `line` may be a view into _pending, so this has to come after _takeLine.
        _pending.clear();
        if (_outcome == Outcome::Done)
            used = at;
        if (_outcome != Outcome::NeedMore)
            return _outcome;
    }
    used = bytes.size();
    return Outcome::NeedMore;
}

Http1HeadReader::Outcome Http1HeadReader::_takeLine(QByteArrayView line)
{
    if (line.endsWith('\r'))
        line.chop(1);
    // One CR has been cut off above, so a second one before the LF is caught here.
    if (holdsControl(line))
        return Outcome::Malformed;
    if (!_statusRead) {
        _statusRead = readStatusLine(line, _head);
        return _statusRead ? Outcome::NeedMore : Outcome::Malformed;
    }
    if (!line.isEmpty())
        return readHeaderLine(line, _head) ? Outcome::NeedMore : Outcome::Malformed;
    if (_head.status / 100 != 1 || _head.status == 101)
        return Outcome::Done;
    // Drops the informational head's fields so that they do not mix with the final head's.
    // _takenBytes is kept, so a run of such heads still meets the limit.
    _head = Http1Head();
    _statusRead = false;
    return Outcome::NeedMore;
}

Http1Framing framingOf(const Http1Head &head, QByteArrayView method)
{
    using Kind = Http1Framing::Kind;
    // Decided before the headers are looked at: a Content-Length in the answer to a HEAD request
    // announces no body bytes here.
    if (method == "HEAD" || head.status / 100 == 1 || head.status == 204 || head.status == 304)
        return {Kind::None};
    const QByteArray transferEncoding = head.header("Transfer-Encoding");
    const QByteArray contentLength = head.header("Content-Length");
    if (!transferEncoding.isNull() && !contentLength.isNull())
        return {Kind::Malformed};
    if (!transferEncoding.isNull()) {
        QByteArrayView lastCoding;
        forEachElement(transferEncoding, [&lastCoding](QByteArrayView coding) {
            // Empty elements are passed over, so "gzip, chunked," still counts as chunked, while
            // "chunked, gzip" runs until the close.
            if (!coding.isEmpty())
                lastCoding = coding;
        });
        return {lastCoding.compare("chunked", Qt::CaseInsensitive) == 0 ? Kind::Chunked : Kind::UntilClose};
    }
    if (contentLength.isNull())
        return {Kind::UntilClose};
    const std::optional<qint64> length = agreedLength(contentLength);
    return length ? Http1Framing{Kind::Length, *length} : Http1Framing{Kind::Malformed};
}

ChunkedBody::Outcome ChunkedBody::read(QByteArrayView bytes, qsizetype &used,
                                       const std::function<void(QByteArrayView)> &data)
{
    qsizetype at = 0;
    while (_state != State::Done && _state != State::Failed && at < bytes.size()) {
        if (_state == State::Data) {
            const auto run = qsizetype(std::min<qint64>(_left, bytes.size() - at));
            _left -= run;
            // _left is back at 0 here, and the next size relies on it: its digits are added onto
            // _left without a reset.
            if (_left == 0)
                _state = State::DataEnd;
            data(bytes.sliced(at, run));
            at += run;
        } else if (!_take(bytes[at++])) {
            _state = State::Failed;
        }
    }
    switch (_state) {
    case State::Done: used = at; return Outcome::Ended;
    case State::Failed: used = 0; return Outcome::Malformed;
    default: used = bytes.size(); return Outcome::NeedMore;
    }
}

// Advances the state by one byte outside chunk data; false means malformed. For "4", CR LF, four
// data bytes, CR LF, "0", CR LF, CR LF the states run Size, Lf, Data, DataEnd, Lf, Size, Lf,
// TrailerStart, Lf, Done.
bool ChunkedBody::_take(char byte)
{
    if (++_lineBytes > maxChunkLineBytes)
        return false;
    // An LF that follows a CR is taken in state Lf, so it counts for its line but not for the
    // trailers.
    if ((_state == State::TrailerStart || _state == State::Trailer) && ++_trailerBytes > maxTrailerBytes)
        return false;

    switch (_state) {
    case State::Size: {
        const int digit = hexValue(byte);
        if (digit >= 0) {
            // The maximum shifted by 4 is the largest value that can take one more hex digit:
            // 7FFFFFFFFFFFFFFF fits, 8000000000000000 fails at its last digit.
            if (_left > std::numeric_limits<qint64>::max() >> 4)
                return false;
            _left = _left * 16 + digit;
            _sizeHasDigit = true;
            return true;
        }
        if (!_sizeHasDigit)
            return false;
        // Cleared for the next chunk's size, which must again bring a digit of its own.
        _sizeHasDigit = false;
        if (isBlank(byte))
            _state = State::SizeBlanks;
        else if (byte == ';')
            _state = State::Extension;
        else
            return _endLine(byte, _afterSizeLine());
        return true;
    }
    case State::SizeBlanks:
        // Blanks must lead to a ';': a line that ends right after them is refused.
        if (byte != ';')
            return isBlank(byte);
        _state = State::Extension;
        return true;
    case State::Extension: return !isLineEnd(byte) || _endLine(byte, _afterSizeLine());
    case State::DataEnd: return _endLine(byte, State::Size);
    case State::TrailerStart:
        if (isLineEnd(byte))
            return _endLine(byte, State::Done);
        _state = State::Trailer;
        return true;
    case State::Trailer: return !isLineEnd(byte) || _endLine(byte, State::TrailerStart);
    case State::Lf:
        if (byte != '\n')
            return false;
        _state = _afterLf;
        _lineBytes = 0;
        return true;
    // read() handles Data itself and stops at Done and Failed, so these are listed for
    // completeness and fail.
    case State::Data:
    case State::Done:
    case State::Failed: break;
    }
    return false;
}

// A line ends with CR LF or with LF alone; then `next`.
bool ChunkedBody::_endLine(char byte, State next)
{
    if (byte == '\r') {
        // `next` waits in _afterLf until the LF comes, which may be in a later call to read().
        _state = State::Lf;
        _afterLf = next;
        return true;
    }
    // Size and DataEnd pass on bytes that may not end a line, so this is where stray ones after a
    // size or a chunk's data are refused.
    if (byte != '\n')
        return false;
    _state = next;
    _lineBytes = 0;
    return true;
}
