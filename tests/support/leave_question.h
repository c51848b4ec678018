#pragma once

// The question the window asks before it closes over unsaved work, answered as a user does: with
// the mouse, or through the button's accessibility interface as a screen reader presses it.

#include "support/lookup.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <utility>

// The question open over the window, or nullptr.
inline QMessageBox *leaveQuestion(const QWidget *window)
{
    auto *question = window->findChild<QMessageBox *>(QStringLiteral("leaveQuestion"));
    return question && question->isVisible() ? question : nullptr;
}

// Waits for the question and presses the button with that label, from inside whatever event loop
// waits for the answer (the session's end waits in a modal one). Keeps what the question showed.
class LeaveQuestionAnswerer : public QObject {
public:
    enum class Way { Mouse, ScreenReader };

    LeaveQuestionAnswerer(const QWidget *window, QString answer, Way way)
        : _window(window)
        , _answer(std::move(answer))
        , _way(way)
    {
        connect(&_poll, &QTimer::timeout, this, &LeaveQuestionAnswerer::_tryAnswer);
        _poll.start(20);
    }

    bool answered = false;
    QString text;
    QString informativeText;
    QStringList buttons;

private:
    void _tryAnswer()
    {
        QMessageBox *question = leaveQuestion(_window);
        if (!question)
            return;
        _poll.stop();
        text = question->text();
        informativeText = question->informativeText();
        for (const QAbstractButton *button : question->buttons())
            buttons << button->text();
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() != _answer)
                continue;
            if (_way == Way::Mouse) {
                QTest::mouseClick(button, Qt::LeftButton);
            } else {
                QAccessibleActionInterface *actions = requireActions(requireAccessible(button));
                if (!actions)
                    return;
                actions->doAction(QAccessibleActionInterface::pressAction());
            }
            answered = true;
        }
    }

    const QWidget *_window;
    QString _answer;
    Way _way;
    QTimer _poll;
};
