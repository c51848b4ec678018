#pragma once

// Catches what the code under test writes to the process's standard output or standard error,
// whichever way it writes (std::cout, printf, a QTextStream, std::cerr), by pointing the file
// descriptor at a temporary file until finish() is called.

#include <QString>
#include <QTemporaryFile>

#include <cstdio>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#define ULOVANT_DUP _dup
#define ULOVANT_DUP2 _dup2
#define ULOVANT_CLOSE _close
#else
#include <unistd.h>
#define ULOVANT_DUP dup
#define ULOVANT_DUP2 dup2
#define ULOVANT_CLOSE close
#endif

class OutputCapture {
public:
    enum class Stream { Output = 1, Error = 2 };

    explicit OutputCapture(Stream stream) : _descriptor(int(stream))
    {
        flushAll();
        if (!_file.open())
            return;
        _saved = ULOVANT_DUP(_descriptor);
        if (_saved >= 0)
            ULOVANT_DUP2(_file.handle(), _descriptor);
    }
    ~OutputCapture() { finish(); }
    OutputCapture(const OutputCapture &) = delete;
    OutputCapture &operator=(const OutputCapture &) = delete;

    // Gives the stream back and returns what was written to it meanwhile (UTF-8).
    QString finish()
    {
        if (_saved >= 0) {
            flushAll();
            ULOVANT_DUP2(_saved, _descriptor);
            ULOVANT_CLOSE(_saved);
            _saved = -1;
            _file.seek(0);
            _captured = QString::fromUtf8(_file.readAll());
        }
        return _captured;
    }

private:
    static void flushAll()
    {
        std::cout.flush();
        std::cerr.flush();
        std::fflush(stdout);
        std::fflush(stderr);
    }

    const int _descriptor;
    QTemporaryFile _file;
    int _saved = -1;
    QString _captured;
};

struct StdoutCapture : OutputCapture {
    StdoutCapture() : OutputCapture(Stream::Output) {}
};

#undef ULOVANT_DUP
#undef ULOVANT_DUP2
#undef ULOVANT_CLOSE
