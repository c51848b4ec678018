#pragma once

#include <QAnyStringView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstddef>
#include <span>
#include <string_view>
#include <utility>

// A counted reference to a block of record texts, and where one record's texts lie in it. Texts
// that Latin-1 can write are kept in it as Latin-1, one byte a character; a record with a text
// beyond Latin-1 keeps all its texts in UTF-16.
class TextBlockRef {
public:
    TextBlockRef() noexcept = default;
    TextBlockRef(const TextBlockRef &other) noexcept;
    TextBlockRef(TextBlockRef &&other) noexcept : _block(std::exchange(other._block, nullptr)) {}
    TextBlockRef &operator=(const TextBlockRef &other) noexcept;
    TextBlockRef &operator=(TextBlockRef &&other) noexcept;
    ~TextBlockRef();

    // The text of length characters at byte offset, in Latin-1 or (wide) UTF-16; empty when there
    // is no block (a reference moved from).
    QAnyStringView view(quint32 offset, quint32 length, bool wide) const noexcept
    {
        if (!_block)
            return {};
        const char *const at = bytes() + offset;
        if (wide)
            return QStringView(reinterpret_cast<const char16_t *>(at), qsizetype(length));
        return QLatin1StringView(at, qsizetype(length));
    }

private:
    friend class TextBlocks;
    struct Block;
    explicit TextBlockRef(Block *block) noexcept : _block(block) {} // adopts one reference
    // A new block with room for `bytes`, which start at data.
    static TextBlockRef allocate(std::size_t bytes, char *&data);
    const char *bytes() const noexcept;

    Block *_block = nullptr;
};

// The texts of many records kept in a few large blocks instead of an allocation each. Reading a
// million spaces then costs a few hundred allocations instead of two million, and letting them go
// as few frees. Blocks start small and double up to a limit, so a short list takes little memory
// and a long one few allocations, backed by huge pages where the system offers them.
class TextBlocks {
public:
    // A text as UTF-8; plainAscii when every byte is below 0x80, so that it is Latin-1 as it stands.
    struct Utf8 {
        std::string_view bytes;
        bool plainAscii = false;
    };
    static constexpr std::size_t mostTexts = 3;
    // Where one record's texts went: their block, the byte offset of the first, whether they are
    // in UTF-16, and the length of each in characters (as many as there were texts).
    struct Placed {
        TextBlockRef block;
        quint32 start = 0;
        bool wide = false;
        std::array<quint32, mostTexts> lengths{};
    };

    // Writes a record's texts (at most mostTexts) one after the other into the current block, or
    // a new one when they do not fit.
    Placed place(std::span<const Utf8> texts);
    // The same for texts in UTF-16, into a block of their own.
    static Placed placeAlone(std::span<const QStringView> texts);

    // A text ready to be written: Latin-1 bytes as they stand, or UTF-16 code units.
    struct Ready {
        std::string_view latin1;
        QStringView utf16;
        bool isUtf16 = false;
    };

private:
    static Placed alone(std::span<const Ready> texts, bool wide);
    Placed put(std::span<const Ready> texts, bool wide);

    TextBlockRef _block;
    char *_data = nullptr;
    std::size_t _capacity = 0;
    std::size_t _used = 0;
    std::size_t _nextBytes = 2048;
};
