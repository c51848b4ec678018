#pragma once

#include <QFrame>
#include <QQueue>
#include <QString>
#include <QTimer>

class QLabel;

// A transient message across the bottom of its parent, shown for 4 seconds. Messages that arrive while
// one is showing wait their turn. Placed by AppFrame; screens reach it through showOutcome
// (widgets/outcome_presenter.h). Screen readers hear each message as it is shown (widgets/message_bar_accessible.h). A
// text longer than maxShownLength is shown shortened, ending in "…": laying out megabytes of text (a hostile error
// answer) would freeze the window. Callers that log a text log it whole.
class MessageBar : public QFrame {
    Q_OBJECT

public:
    static constexpr int displayMs = 4000;
    static constexpr qsizetype maxShownLength = 4000;

    explicit MessageBar(QWidget *parent = nullptr);

    void showMessage(const QString &text);

    // The message on display, as shown, or an empty text when none is.
    QString currentText() const;
    int waitingCount() const { return int(_waiting.size()); }

signals:
    void shown(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showNext();
    void _place();

    QLabel *_label;
    QTimer _timer;
    QQueue<QString> _waiting;
};
