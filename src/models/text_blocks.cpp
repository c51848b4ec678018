#include "models/text_blocks.h"

#include "platform/memory_tuning.h"

#include <algorithm>

namespace {

using Block = QTypedArrayData<char16_t>;
constexpr qsizetype blockAlignment = alignof(Block::AlignmentDummy);

// Records whose texts take more than this get a block of their own.
constexpr qsizetype largestSharedRun = 4096;
// Blocks double up to 1 MiB, then take 16 MiB at a time: a block holds whole huge pages only when
// it spans more than two of their sizes, as an allocation need not begin where a huge page does.
constexpr qsizetype largestDoubledChars = 512 * 1024;
constexpr qsizetype largeBlockChars = 8 * 1024 * 1024;

// A block of chars code units; positions in it count from Block::dataStart.
std::pair<QArrayData *, char16_t *> newBlock(qsizetype chars)
{
    const auto [header, data] = Block::allocate(chars);
    Q_CHECK_PTR(header);
    Q_ASSERT(data == Block::dataStart(header, blockAlignment));
    return {header, data};
}

// UTF-16 never takes more code units than UTF-8 takes bytes: room for texts and their '\0's.
qsizetype mostChars(std::span<const TextBlocks::Utf8> texts)
{
    qsizetype chars = 0;
    for (const TextBlocks::Utf8 &text : texts)
        chars += qsizetype(text.bytes.size()) + 1;
    return chars;
}

// Writes texts one after the other at out, each followed by '\0'; returns the code units written.
qsizetype writeTexts(std::span<const TextBlocks::Utf8> texts, std::span<quint32> lengths, char16_t *out)
{
    char16_t *const first = out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const std::string_view bytes = texts[i].bytes;
        if (texts[i].plainAscii) {
            for (const char byte : bytes)
                *out++ = char16_t(static_cast<unsigned char>(byte));
            lengths[i] = quint32(bytes.size());
        } else {
            const QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            out = std::copy_n(decoded.utf16(), decoded.size(), out);
            lengths[i] = quint32(decoded.size());
        }
        *out++ = u'\0';
    }
    return out - first;
}

} // namespace

TextBlockRef TextBlockRef::holding(std::initializer_list<QStringView> texts)
{
    qsizetype chars = 0;
    for (const QStringView text : texts)
        chars += text.size() + 1;
    const auto [header, data] = newBlock(chars);
    char16_t *out = data;
    for (const QStringView text : texts) {
        out = std::copy_n(text.utf16(), text.size(), out);
        *out++ = u'\0';
    }
    return TextBlockRef(header);
}

TextBlockRef::TextBlockRef(const TextBlockRef &other) noexcept : _header(other._header)
{
    if (_header)
        _header->ref();
}

TextBlockRef &TextBlockRef::operator=(const TextBlockRef &other) noexcept
{
    TextBlockRef copy(other);
    std::swap(_header, copy._header);
    return *this;
}

TextBlockRef &TextBlockRef::operator=(TextBlockRef &&other) noexcept
{
    std::swap(_header, other._header);
    return *this;
}

TextBlockRef::~TextBlockRef()
{
    if (_header && !_header->deref())
        Block::deallocate(_header);
}

QString TextBlockRef::share(quint32 offset, quint32 length) const
{
    if (!_header)
        return {};
    _header->ref();
    return QString(QString::DataPointer(static_cast<Block *>(_header), const_cast<char16_t *>(start()) + offset,
                                        qsizetype(length)));
}

const char16_t *TextBlockRef::start() const noexcept
{
    return Block::dataStart(_header, blockAlignment);
}

TextBlocks::Placed TextBlocks::place(std::span<const Utf8> texts, std::span<quint32> lengths)
{
    const qsizetype most = mostChars(texts);
    if (most > largestSharedRun) {
        const auto [header, data] = newBlock(most);
        writeTexts(texts, lengths, data);
        return {TextBlockRef(header), 0};
    }
    if (!_data || _capacity - _used < most) {
        const qsizetype chars = std::max(_nextChars, most);
        _nextChars = chars < largestDoubledChars ? chars * 2 : largeBlockChars;
        const auto [header, data] = newBlock(chars);
        _block = TextBlockRef(header);
        _data = data;
        _capacity = chars;
        _used = 0;
        preferHugePages(data, std::size_t(chars) * sizeof(char16_t));
    }
    const qsizetype start = _used;
    _used += writeTexts(texts, lengths, _data + _used);
    return {_block, quint32(start)};
}
