/*
 * Catches the window's close event through an event filter and the session's end through
 * commitDataRequest, and lets either go ahead when no screen reports unsaved work. A close request
 * is refused first and its question opened without blocking; choosing to leave closes the window
 * again with _leaving set, which the filter lets through once. A session end has to be answered
 * before its handler returns, so it blocks in exec() and queues the close for afterwards.
 */
#include "widgets/leave_confirmation.h"

#include "platform/shutdown_block.h"
#include "widgets/screen_stack.h"
#include "widgets/unsaved_work.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QWidget>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

LeaveConfirmation::LeaveConfirmation(QWidget *window) : QObject(window), _window(window)
{
    setObjectName(u"leaveConfirmation"_s);
    window->installEventFilter(this);
    // Direct, because the manager comes by reference and must be answered while the signal is
    // being emitted.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &LeaveConfirmation::_onSessionEnding,
            Qt::DirectConnection);
}

QStringList LeaveConfirmation::_unsavedWork() const
{
    QStringList unsaved;
    // Every stack, nested ones included; the screens below the top keep their work too.
    for (const ScreenStack *stack : _window->findChildren<ScreenStack *>()) {
        for (int i = 0; i < stack->count(); ++i) {
            // A screen opts in by also inheriting UnsavedWork; the others are passed over.
            if (const auto *screen = dynamic_cast<const UnsavedWork *>(stack->widget(i))) {
                const QString sentence = screen->unsavedWork();
                if (!sentence.isEmpty())
                    unsaved << sentence;
            }
        }
    }
    return unsaved;
}

QMessageBox *LeaveConfirmation::_newQuestion(const QStringList &unsaved)
{
    auto *question
        = new QMessageBox(QMessageBox::Warning, u"UloVant"_s, unsaved.join(u'\n'), QMessageBox::NoButton, _window);
    question->setObjectName(u"leaveQuestion"_s);
    question->setInformativeText(u"Se sair agora, essas alterações serão perdidas."_s);
    QPushButton *leave = question->addButton(u"Sair sem salvar"_s, QMessageBox::DestructiveRole);
    leave->setObjectName(u"sairSemSalvarButton"_s);
    QPushButton *stay = question->addButton(u"Cancelar"_s, QMessageBox::RejectRole);
    stay->setObjectName(u"cancelarButton"_s);
    // Enter and Esc both keep the work: only a deliberate choice loses it.
    question->setDefaultButton(stay);
    question->setEscapeButton(stay);
    return question;
}

bool LeaveConfirmation::_answeredLeave(const QMessageBox *question)
{
    // A box dismissed in code, as by reject(), has no clicked button and counts as staying.
    return question->clickedButton() && question->buttonRole(question->clickedButton()) == QMessageBox::DestructiveRole;
}

void LeaveConfirmation::_leave()
{
    // Set before close(), which sends the close event at once; the filter reads the flag and
    // resets it.
    _leaving = true;
    _window->close();
}

bool LeaveConfirmation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window || event->type() != QEvent::Close)
        return false;
    // A window already closed is closed again when the program quits; nothing is left to ask.
    if (std::exchange(_leaving, false) || !_window->isVisible())
        return false;
    const QStringList unsaved = _unsavedWork();
    if (unsaved.isEmpty())
        return false;

    // Ignoring the event makes close() fail, and returning true keeps the window's own closeEvent
    // from accepting it after all.
    event->ignore();
    if (_question) {
        _question->raise();
        _question->activateWindow();
        return true;
    }
    _question = _newQuestion(unsaved);
    // Deletion on close also clears the _question pointer, so a later close request builds a new
    // box with the current list.
    _question->setAttribute(Qt::WA_DeleteOnClose);
    connect(_question, &QMessageBox::finished, this, [this, question = _question.data()] {
        if (_answeredLeave(question))
            _leave();
    });
    // Returns at once; the answer arrives through finished.
    _question->open();
    return true;
}

bool LeaveConfirmation::letSessionEnd(bool mayAsk)
{
    const QStringList unsaved = _unsavedWork();
    if (unsaved.isEmpty() || !_window->isVisible())
        return true;
    if (!mayAsk)
        return false;
    // A question left open by a close request gives way to this one, which the session waits for.
    if (_question)
        _question->reject();

    // Taken once, so that the reason is set and cleared on the same native window.
    const quintptr nativeWindow = _window->winId();
    setShutdownBlockReason(nativeWindow, unsaved.join(u' '));
    // Owned here rather than deleted on close, since the clicked button is still read after exec()
    // returns.
    const std::unique_ptr<QMessageBox> question(_newQuestion(unsaved));
    question->exec();
    clearShutdownBlockReason(nativeWindow);
    if (!_answeredLeave(question.get()))
        return false;
    // Closed once the session's message is answered, not from inside it.
    QMetaObject::invokeMethod(this, &LeaveConfirmation::_leave, Qt::QueuedConnection);
    return true;
}

void LeaveConfirmation::_onSessionEnding(QSessionManager &manager)
{
    if (!letSessionEnd(manager.allowsInteraction()))
        manager.cancel();
    // Ends the interaction that allowsInteraction() granted, once the question is over.
    manager.release();
}
