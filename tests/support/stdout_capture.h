#pragma once

// Catches what the code under test writes to the process's standard output, whichever way it
// writes (std::cout, printf, a QTextStream on stdout), by pointing file descriptor 1 at a
// temporary file until finish() is called.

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

class StdoutCapture {
public:
    StdoutCapture()
    {
        std::cout.flush();
        std::fflush(stdout);
        if (!_file.open())
            return;
        _saved = ULOVANT_DUP(1);
        if (_saved >= 0)
            ULOVANT_DUP2(_file.handle(), 1);
    }
    ~StdoutCapture() { finish(); }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;

    // Gives standard output back and returns what was written to it meanwhile (UTF-8).
    QString finish()
    {
        if (_saved >= 0) {
            std::cout.flush();
            std::fflush(stdout);
            ULOVANT_DUP2(_saved, 1);
            ULOVANT_CLOSE(_saved);
            _saved = -1;
            _file.seek(0);
            _captured = QString::fromUtf8(_file.readAll());
        }
        return _captured;
    }

private:
    QTemporaryFile _file;
    int _saved = -1;
    QString _captured;
};

#undef ULOVANT_DUP
#undef ULOVANT_DUP2
#undef ULOVANT_CLOSE
