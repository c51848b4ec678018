#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QMessageBox;
class QSessionManager;
class QWidget;

// Keeps the window from closing over unsaved work without the user's word. Made by the window
// root, it asks every screen on the window's stacks (UnsavedWork) when the window is asked to close
// (its close button, Alt+F4, another program closing it) and when the session ends (logging off,
// shutting down, an installer that closes programs). With nothing unsaved the window closes at
// once; otherwise a question names what is unsaved: "Sair sem salvar" closes the window, "Cancelar"
// keeps it and every edit. While the session waits for the answer, Windows shows the same reason on
// its shutdown screen.
class LeaveConfirmation : public QObject {
    Q_OBJECT

public:
    explicit LeaveConfirmation(QWidget *window);

    // The session is ending: asks, waiting for the answer, and returns whether it may end; once the
    // user has chosen to leave, the window closes. mayAsk: whether the session lets the program
    // ask; when it does not, a session end that would lose unsaved work is refused.
    bool letSessionEnd(bool mayAsk);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onSessionEnding(QSessionManager &manager);
    // What the screens hold unsaved, one sentence each; empty when nothing is.
    QStringList _unsavedWork() const;
    QMessageBox *_newQuestion(const QStringList &unsaved);
    static bool _answeredLeave(const QMessageBox *question);
    // Closes the window without asking again, once the user has chosen to leave.
    void _leave();

    QWidget *_window;
    // The question asked for a close request, while it is open.
    QPointer<QMessageBox> _question;
    // Set for the one close that the user's answer allows.
    bool _leaving = false;
};
