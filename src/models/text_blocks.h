#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>

// A counted reference to a block of UTF-16 text, of the kind a QString holds: a QString made from
// it shares the block as one copied from another QString would, and the block lives while any of
// those QStrings or references does. A record keeps where its texts lie in the block.
class TextBlockRef {
public:
    TextBlockRef() noexcept = default;
    // A block of exactly texts, one after the other from its start, each followed by '\0'.
    static TextBlockRef holding(std::initializer_list<QStringView> texts);

    TextBlockRef(const TextBlockRef &other) noexcept;
    TextBlockRef(TextBlockRef &&other) noexcept : _header(std::exchange(other._header, nullptr)) {}
    TextBlockRef &operator=(const TextBlockRef &other) noexcept;
    TextBlockRef &operator=(TextBlockRef &&other) noexcept;
    ~TextBlockRef();

    // The length code units at offset from the block's start; empty when there is no block (a
    // reference moved from).
    QStringView view(quint32 offset, quint32 length) const noexcept
    {
        return _header ? QStringView(start() + offset, qsizetype(length)) : QStringView();
    }
    // The same text as a QString that shares the block.
    QString share(quint32 offset, quint32 length) const;

private:
    friend class TextBlocks;
    explicit TextBlockRef(QArrayData *header) noexcept : _header(header) {} // adopts one reference
    const char16_t *start() const noexcept;

    QArrayData *_header = nullptr;
};

// The texts of many records kept in a few large blocks instead of an allocation each. Reading a
// million spaces then costs a few hundred allocations instead of two million, and letting them go
// as few frees.
//
// Each record's texts go one after the other into one block, each followed by '\0', as QString
// promises; a text that is changed gets a buffer of its own, as any shared QString does. Blocks
// start small and double up to a limit, so a short list takes little memory and a long one few
// allocations, backed by huge pages where the system offers them.
class TextBlocks {
public:
    // A text as UTF-8; plainAscii when every byte is below 0x80, which is quicker to widen.
    struct Utf8 {
        std::string_view bytes;
        bool plainAscii = false;
    };
    // Where one record's texts went: their block, and the offset of the first from its start.
    struct Placed {
        TextBlockRef block;
        quint32 start = 0;
    };

    // Writes texts one after the other into the current block (a new one when they do not fit)
    // and gives each one's length in UTF-16 code units in lengths, which has one per text.
    Placed place(std::span<const Utf8> texts, std::span<quint32> lengths);

private:
    TextBlockRef _block;
    char16_t *_data = nullptr;
    qsizetype _capacity = 0;
    qsizetype _used = 0;
    qsizetype _nextChars = 1024;
};
