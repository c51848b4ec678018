#pragma once

// The one place where a screen reports what came of the user's action: a success text, or a
// failure composed as its prefix followed by the failure's text form. The message bar of the
// screen's frame shows it; where the screen keeps a console record, the same text goes out first
// as a line on standard output. Console lines go out only through writeConsoleLine.
//
// Usage, in a screen:
//     showFailure(this, u"Erro no login: "_s, failure);
//     showOutcome(this, u"Alterações salvas com sucesso!"_s);
//     showFailure(self.data(), u"Erro ao salvar alterações: "_s, failure, ConsoleLine::Written);

#include <QString>

#include <exception>

class QWidget;

enum class ConsoleLine { Omitted, Written };

// Writes the text and a line end to standard output, UTF-8 encoded, and flushes it at once, so
// the line is there even when the program is ended right after.
void writeConsoleLine(const QString &text);

// Shows the text in the message bar of the screen's frame, after the messages already waiting.
// A null screen (gone while its call ran) or one outside a frame shows nothing; the console line,
// when written, is written all the same.
void showOutcome(const QWidget *screen, const QString &text, ConsoleLine console = ConsoleLine::Omitted);

// As showOutcome, with the text prefix + the text form of the failure.
void showFailure(const QWidget *screen, const QString &prefix, const std::exception_ptr &failure,
                 ConsoleLine console = ConsoleLine::Omitted);
