/*
 * Parses a Content-Type value in one left-to-right pass and compares names by ASCII case. A Parser
 * made for a single call holds a view of the caller's text and a position that its helpers move
 * forward. parse() calls them in grammar order, and a helper that cannot go on throws through
 * fail(), so the caller gets a whole MediaType or an exception. Names and values are stored with
 * the case they were written in; case is ignored only when parameter() looks one up.
 */
#include "repositories/media_type.h"

#include "common/app_exception.h"

#include <QString>

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~': return true;
    default: return false;
    }
}

bool isWhitespace(char c)
{
    return c == ' ' || c == '\t';
}

// Text allowed inside a quoted string, and after a backslash there: HTAB, SP, visible ASCII
// and the bytes 0x80-0xFF (obs-text).
bool isQuotedTextChar(unsigned char c)
{
    // The parameter is unsigned because bytes from 0x80 up are negative in a signed char and would
    // fail the 0x20 test.
    return c == '\t' || (c >= 0x20 && c != 0x7F);
}

class Parser {
public:
    explicit Parser(std::string_view text) : _text(text) {}

    MediaType parse()
    {
        MediaType result;
        skipWhitespace();
        result.type = token("tipo");
        expect('/');
        result.subtype = token("subtipo");
        skipWhitespace();
        while (!atEnd()) {
            expect(';');
            skipWhitespace();
            // In "a/b;;c=d" the second ";" is left unread here, so the next turn's expect() takes
            // it.
            if (atEnd() || peek() == ';')
                continue;
            std::string name = token("nome de parâmetro");
            expect('=');
            // A quoted value may be empty, but an empty token fails: x="" is accepted and x= is
            // not.
            std::string value = !atEnd() && peek() == '"' ? quotedString() : token("valor de parâmetro");
            result.parameters.emplace_back(std::move(name), std::move(value));
            skipWhitespace();
        }
        return result;
    }

private:
    bool atEnd() const { return _pos == _text.size(); }
    char peek() const { return _text[_pos]; }

    void skipWhitespace()
    {
        while (!atEnd() && isWhitespace(peek()))
            ++_pos;
    }

    [[noreturn]] void fail(const QString &what) const
    {
        // The position shown counts from 1, and Latin-1 turns each byte into one character, so it
        // matches the quoted text. That text is filled in last, so a "%1" inside it is not taken
        // for a placeholder.
        throw MediaTypeError(QStringLiteral("Content-Type da resposta inválido (%1 na posição %2): \"%3\"")
                                 .arg(what)
                                 .arg(_pos + 1)
                                 .arg(QString::fromLatin1(_text.data(), qsizetype(_text.size()))));
    }

    void expect(char c)
    {
        if (atEnd() || peek() != c)
            fail(QStringLiteral("esperado \"%1\"").arg(QLatin1Char(c)));
        ++_pos;
    }

    std::string token(const char *what)
    {
        const size_t start = _pos;
        while (!atEnd() && isTokenChar(peek()))
            ++_pos;
        if (_pos == start)
            fail(QStringLiteral("%1 ausente").arg(QString::fromUtf8(what)));
        return std::string(_text.substr(start, _pos - start));
    }

    std::string quotedString()
    {
        ++_pos; // the opening quote
        std::string value;
        while (!atEnd()) {
            const char c = peek();
            ++_pos;
            if (c == '"')
                return value;
            if (c == '\\') {
                // A backslash as the last character leaves the loop and is reported as an unclosed
                // quote.
                if (atEnd())
                    break;
                const char escaped = peek();
                if (!isQuotedTextChar(static_cast<unsigned char>(escaped)))
                    fail(QStringLiteral("caractere inválido em texto entre aspas"));
                value += escaped;
                ++_pos;
            } else if (isQuotedTextChar(static_cast<unsigned char>(c))) {
                value += c;
            } else {
                // Steps back so that the message points at the bad character, not at the one after
                // it.
                --_pos;
                fail(QStringLiteral("caractere inválido em texto entre aspas"));
            }
        }
        fail(QStringLiteral("aspas não fechadas"));
    }

    std::string_view _text;
    size_t _pos = 0;
};

char asciiLower(char c)
{
    // Works on byte ranges, not the locale, so bytes outside A-Z come back unchanged.
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

} // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

std::optional<std::string> MediaType::parameter(std::string_view name) const
{
    for (const auto &[key, value] : parameters) {
        if (equalsIgnoringAsciiCase(key, name))
            return value;
    }
    return std::nullopt;
}

MediaType parseMediaType(std::string_view header)
{
    return Parser(header).parse();
}
