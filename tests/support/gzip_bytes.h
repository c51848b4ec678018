#pragma once

// Gzip streams written by the tests, for answers sent with Content-Encoding: gzip.

#include <QByteArray>
#include <QByteArrayView>

// count copies of piece in a row, as one gzip stream, never holding more than one copy
// uncompressed: a gigabyte of blanks is made from a megabyte of them.
QByteArray gzipped(QByteArrayView piece, qint64 count = 1);

// The same stream with its checksum damaged: every byte of the data decompresses, and the trailer
// does not match them.
QByteArray withBadChecksum(QByteArray stream);
