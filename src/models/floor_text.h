#pragma once

#include <QStringView>
#include <QtGlobal>

// Reads the floor typed into the edit dialog as a signed 64-bit integer: white space around it
// is ignored, one leading "+" or "-" is allowed, and the digits are decimal, or hexadecimal after
// "0x" or "0X". Any other text, the empty text and numbers out of range read as 0.
qint64 readFloorText(QStringView text);
