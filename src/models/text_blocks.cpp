/*
 * Packs the few texts of a record one after the other into a reference-counted memory block, as
 * one run that is either all Latin-1 or all UTF-16. The placing calls first settle the width of
 * the whole run, then measure it, find memory for it and copy the texts. A short run is appended
 * to the current block, whose fill level carries over from call to call; a long one gets its own.
 * The result holds a reference to its block, so the texts outlive the store's move to another
 * block.
 */
#include "models/text_blocks.h"

#include "platform/memory_tuning.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

struct TextBlockRef::Block {
    std::atomic<quint32> references{1};
};

namespace {

// The texts of a block begin this far after its start, aligned for UTF-16.
constexpr std::size_t textsOffset = 16;
static_assert(sizeof(std::atomic<quint32>) <= textsOffset);

// Records whose texts take more bytes than this get a block of their own.
constexpr std::size_t largestSharedRun = 8192;
// Blocks double up to 1 MiB, then take 16 MiB at a time: a block holds whole huge pages only when
// it spans more than two of their sizes, as an allocation need not begin where a huge page does.
constexpr std::size_t largestDoubledBytes = 1024 * 1024;
constexpr std::size_t largeBlockBytes = 16 * 1024 * 1024;

using Ready = TextBlocks::Ready;

qsizetype lengthOf(const Ready &text)
{
    return text.isUtf16 ? text.utf16.size() : qsizetype(text.latin1.size());
}

bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

// Writes texts one after the other at out, all in Latin-1 or, when wide, all in UTF-16.
void writeRun(std::span<const Ready> texts, bool wide, char *out)
{
    // A narrow run cuts UTF-16 units to one byte, so the caller must have found them all to be at
    // most 0xFF.
    for (const Ready &text : texts) {
        if (wide) {
            auto *units = reinterpret_cast<char16_t *>(out);
            if (text.isUtf16) {
                units = std::copy_n(text.utf16.utf16(), text.utf16.size(), units);
            } else {
                // Without the unsigned step, a signed char 0xE9 would widen to 0xFFE9 instead of
                // 0x00E9.
                for (const char byte : text.latin1)
                    *units++ = char16_t(static_cast<unsigned char>(byte));
            }
            out = reinterpret_cast<char *>(units);
        } else if (text.isUtf16) {
            for (const QChar c : text.utf16)
                *out++ = char(c.unicode());
        } else {
            out = std::copy(text.latin1.begin(), text.latin1.end(), out);
        }
    }
}

// Lengths count code units while bytes counts memory: texts of 2 and 5 units give 7 bytes when
// narrow and 14 when wide.
TextBlocks::Placed described(std::span<const Ready> texts, bool wide, std::size_t &bytes)
{
    TextBlocks::Placed placed;
    placed.wide = wide;
    bytes = 0;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        placed.lengths[i] = quint32(lengthOf(texts[i]));
        bytes += placed.lengths[i];
    }
    if (wide)
        bytes *= sizeof(char16_t);
    return placed;
}

} // namespace

TextBlockRef TextBlockRef::allocate(std::size_t bytes, char *&data)
{
    void *const memory = std::malloc(textsOffset + bytes);
    if (!memory)
        throw std::bad_alloc();
    // The count starts at one, which stands for the reference returned here.
    TextBlockRef made(new (memory) Block);
    data = static_cast<char *>(memory) + textsOffset;
    return made;
}

TextBlockRef::TextBlockRef(const TextBlockRef &other) noexcept : _block(other._block)
{
    // Relaxed order is enough: other already holds a reference, so the count cannot reach zero
    // meanwhile.
    if (_block)
        _block->references.fetch_add(1, std::memory_order_relaxed);
}

TextBlockRef &TextBlockRef::operator=(const TextBlockRef &other) noexcept
{
    // The old block is let go when copy dies, after the new one is held, so self-assignment is
    // harmless.
    TextBlockRef copy(other);
    std::swap(_block, copy._block);
    return *this;
}

TextBlockRef &TextBlockRef::operator=(TextBlockRef &&other) noexcept
{
    // The old block passes to other and is released with it.
    std::swap(_block, other._block);
    return *this;
}

TextBlockRef::~TextBlockRef()
{
    // Whoever drops the last reference frees the block; acquire-release order makes the other
    // holders' earlier accesses happen before that.
    if (_block && _block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        _block->~Block();
        std::free(_block);
    }
}

const char *TextBlockRef::bytes() const noexcept
{
    return reinterpret_cast<const char *>(_block) + textsOffset;
}

TextBlocks::Placed TextBlocks::place(std::span<const Utf8> texts)
{
    Q_ASSERT(texts.size() <= mostTexts);
    // These strings must live until put returns, as ready only views them.
    std::array<QString, mostTexts> decoded;
    std::array<Ready, mostTexts> ready;
    bool wide = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].plainAscii) {
            ready[i] = {.latin1 = texts[i].bytes};
        } else {
            decoded[i] = QString::fromUtf8(texts[i].bytes.data(), qsizetype(texts[i].bytes.size()));
            ready[i] = {.utf16 = decoded[i], .isUtf16 = true};
            // One text beyond Latin-1, say with U+20AC, makes the whole run UTF-16.
            wide = wide || !fitsLatin1(decoded[i]);
        }
    }
    return put(std::span(ready).first(texts.size()), wide);
}

TextBlocks::Placed TextBlocks::placeAlone(std::span<const QStringView> texts)
{
    Q_ASSERT(texts.size() <= mostTexts);
    std::array<Ready, mostTexts> ready;
    bool wide = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ready[i] = {.utf16 = texts[i], .isUtf16 = true};
        wide = wide || !fitsLatin1(texts[i]);
    }
    return alone(std::span(ready).first(texts.size()), wide);
}

TextBlocks::Placed TextBlocks::alone(std::span<const Ready> texts, bool wide)
{
    std::size_t bytes = 0;
    Placed placed = described(texts, wide, bytes);
    char *data = nullptr;
    placed.block = TextBlockRef::allocate(bytes, data);
    writeRun(texts, wide, data);
    return placed;
}

TextBlocks::Placed TextBlocks::put(std::span<const Ready> texts, bool wide)
{
    std::size_t bytes = 0;
    Placed placed = described(texts, wide, bytes);
    if (bytes > largestSharedRun)
        return alone(texts, wide);
    // UTF-16 begins at an even offset.
    std::size_t start = wide ? (_used + 1) & ~std::size_t(1) : _used;
    if (!_data || start + bytes > _capacity) {
        const std::size_t size = std::max(_nextBytes, bytes);
        // A block of 512 KiB is followed by one of 1 MiB, and that by 16 MiB.
        _nextBytes = size < largestDoubledBytes ? size * 2 : largeBlockBytes;
        _block = TextBlockRef::allocate(size, _data);
        _capacity = size;
        preferHugePages(_data, size);
        start = 0;
    }
    writeRun(texts, wide, _data + start);
    _used = start + bytes;
    placed.block = _block;
    // The start is in bytes even for a wide run, unlike the lengths.
    placed.start = quint32(start);
    return placed;
}
