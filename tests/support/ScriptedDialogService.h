#pragma once

#include "platform/ui/DialogService.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <vector>

namespace mv {

// A dialog service for tests: every call is recorded, and the answers come
// from queues the test fills beforehand. A call with nothing queued for it
// fails the test (ADD_FAILURE) and answers the harmless choice — No or
// Cancel, an empty file name, an invalid colour — so nothing ever blocks.
class ScriptedDialogService : public DialogService {
public:
    enum class CallType { Message, OpenFile, SaveFile, Colour };
    struct Call {
        CallType type = CallType::Message;
        Kind kind = Kind::Information; // messages
        Buttons buttons = Buttons::Ok; // messages
        QString text;                  // message text, or the file dialog's title
        QString path;                  // file dialogs: the starting folder or suggested path
        QString filter;                // file dialogs
        QColor colour;                 // colour dialog: the initial colour
        QPointer<QWidget> parent;      // the window the dialog was opened above
    };

    // The next message box answers `answer`. When `expectedText` is given,
    // a box with another text fails the test.
    void queueAnswer(Answer answer, const QString &expectedText = {});
    void queueOpenFileName(const QString &path);
    void queueSaveFileName(const QString &path);
    void queueColour(const QColor &colour);

    // Boxes with a single button (Yes or OK) need no script when this is on:
    // they are recorded and answered with their button, and they leave the
    // queue of answers alone.
    void setAcknowledgeSingleButtonBoxes(bool on) { acknowledgeSingleButton_ = on; }

    const std::vector<Call> &calls() const { return calls_; }
    // The texts of the message boxes shown, in order.
    QStringList messages() const;
    void clearCalls() { calls_.clear(); }
    // Fails the test when scripted answers were left unused.
    void expectAllConsumed() const;

    Answer message(Kind kind, const QString &text, Buttons buttons, QWidget *parent = nullptr) override;
    QString openFileName(const QString &title, const QString &directory, const QString &filter,
                         QWidget *parent = nullptr) override;
    QString saveFileName(const QString &title, const QString &suggestedPath, const QString &filter,
                         QWidget *parent = nullptr) override;
    QColor chooseColour(const QColor &initial, QWidget *parent = nullptr) override;

private:
    struct ScriptedAnswer {
        Answer answer;
        QString expectedText;
    };
    std::vector<Call> calls_;
    std::deque<ScriptedAnswer> answers_;
    std::deque<QString> openFiles_;
    std::deque<QString> saveFiles_;
    std::deque<QColor> colours_;
    bool acknowledgeSingleButton_ = false;
};

} // namespace mv
