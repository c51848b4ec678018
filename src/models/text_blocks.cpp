#include "models/text_blocks.h"

#include "platform/memory_tuning.h"

#include <algorithm>

namespace {

// Texts longer than this get an allocation of their own.
constexpr qsizetype largestSharedText = 4096;
// Blocks grow to 16 MiB: a block holds whole huge pages only when it spans more than two of
// their sizes, as an allocation need not begin where a huge page does.
constexpr qsizetype largestBlockChars = 8 * 1024 * 1024;

} // namespace

QString TextBlocks::latin1(std::string_view text)
{
    const auto length = qsizetype(text.size());
    if (length > largestSharedText)
        return QString::fromLatin1(text.data(), length);
    if (!_block.d_ptr() || _block.constAllocatedCapacity() - _used < length + 1) {
        const qsizetype chars = std::max(_nextChars, length + 1);
        _nextChars = std::min(chars * 2, largestBlockChars);
        const auto [header, data] = QTypedArrayData<char16_t>::allocate(chars);
        _block = QString::DataPointer(header, data, 0);
        _used = 0;
        preferHugePages(data, std::size_t(chars) * sizeof(char16_t));
    }
    char16_t *const start = _block.data() + _used;
    for (qsizetype i = 0; i < length; ++i)
        start[i] = char16_t(static_cast<unsigned char>(text[std::size_t(i)]));
    start[length] = u'\0';
    _used += length + 1;
    _block.d_ptr()->ref();
    return QString(QString::DataPointer(_block.d_ptr(), start, length));
}
