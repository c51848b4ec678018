#pragma once

#include <QString>

#include <string_view>

// The texts of many records kept in a few large blocks: each text is an ordinary QString that
// shares its block, instead of owning an allocation of its own. Reading a million spaces then
// costs a few hundred allocations instead of two million, and letting them go as few frees.
//
// A block lives while any of its texts does; a text that is changed gets a buffer of its own, as
// any shared QString does. Each text is followed by a '\0' in its block, as QString promises.
// Blocks start small and double up to a limit, so a short list takes little memory and a long
// one few allocations, backed by huge pages where the system offers them.
class TextBlocks {
public:
    // Latin-1 text (plain ASCII is Latin-1), widened into the current block.
    QString latin1(std::string_view text);

private:
    QString::DataPointer _block;
    qsizetype _used = 0;
    qsizetype _nextChars = 1024;
};
