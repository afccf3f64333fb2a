/*
 * Each dialog call is first appended to calls_ and is then served from the matching first-in,
 * first-out queue that the queue methods fill. Message boxes check the queued answer against the
 * box's text and buttons. An empty queue or a mismatch records a gtest failure and falls back to
 * the harmless answer, so the code under test carries on. expectAllConsumed reports whatever the
 * test queued but the code never asked for.
 */
#include "support/ScriptedDialogService.h"

#include <gtest/gtest.h>

namespace mv {

namespace {

// Tells whether a box with these buttons lets the user give this answer. Closed is in no case, so
// it always returns false here, and a Buttons value outside the cases also gives false.
bool offers(DialogService::Buttons buttons, DialogService::Answer answer) {
    using A = DialogService::Answer;
    using B = DialogService::Buttons;
    switch (buttons) {
    case B::Yes:
        return answer == A::Yes;
    case B::YesNo:
        return answer == A::Yes || answer == A::No;
    case B::YesNoCancel:
        return answer == A::Yes || answer == A::No || answer == A::Cancel;
    case B::Ok:
        return answer == A::Ok;
    case B::OkCancel:
        return answer == A::Ok || answer == A::Cancel;
    }
    return false;
}

// The answer that does the least: Cancel where offered, else No, else the
// box closed without a button.
DialogService::Answer harmlessAnswer(DialogService::Buttons buttons) {
    using A = DialogService::Answer;
    // For example, YesNoCancel gives Cancel, YesNo gives No, and Yes, Ok or OkCancel give Cancel
    // or Closed as traced here (OkCancel → Cancel, Ok → Closed).
    if (offers(buttons, A::Cancel))
        return A::Cancel;
    if (offers(buttons, A::No))
        return A::No;
    return A::Closed;
}

} // namespace

void ScriptedDialogService::queueAnswer(Answer answer, const QString &expectedText) {
    answers_.push_back({answer, expectedText});
}
void ScriptedDialogService::queueOpenFileName(const QString &path) {
    openFiles_.push_back(path);
}
void ScriptedDialogService::queueSaveFileName(const QString &path) {
    saveFiles_.push_back(path);
}
void ScriptedDialogService::queueColour(const QColor &colour) {
    colours_.push_back(colour);
}

QStringList ScriptedDialogService::messages() const {
    QStringList texts;
    for (const Call &call : calls_)
        if (call.type == CallType::Message)
            texts << call.text;
    return texts;
}

void ScriptedDialogService::expectAllConsumed() const {
    for (const ScriptedAnswer &a : answers_)
        ADD_FAILURE() << "scripted answer " << static_cast<int>(a.answer) << " for \""
                      << a.expectedText.toStdString() << "\" was never asked for";
    if (!openFiles_.empty() || !saveFiles_.empty() || !colours_.empty())
        ADD_FAILURE() << "scripted file names or colours were never asked for";
}

DialogService::Answer ScriptedDialogService::message(Kind kind, const QString &text, Buttons buttons,
                                                     QWidget *parent) {
    // The call is recorded before anything else, so auto-acknowledged and failing boxes still
    // appear in calls() and messages().
    calls_.push_back({CallType::Message, kind, buttons, text, {}, {}, {}, parent});
    const bool singleButton = buttons == Buttons::Yes || buttons == Buttons::Ok;
    // Auto-acknowledged boxes leave answers_ untouched, so the queued answers stay lined up with
    // the boxes that really need a script.
    if (acknowledgeSingleButton_ && singleButton)
        return buttons == Buttons::Yes ? Answer::Yes : Answer::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted message box: \"" << text.toStdString() << '"';
        return harmlessAnswer(buttons);
    }
    // The answer is consumed even when the checks below fail, so the answers after it keep their
    // order.
    const ScriptedAnswer next = answers_.front();
    answers_.pop_front();
    // A null expected text, which is the default, skips the check, while an empty but non-null
    // text must match exactly.
    if (!next.expectedText.isNull() && next.expectedText != text)
        ADD_FAILURE() << "message box \"" << text.toStdString() << "\" where \""
                      << next.expectedText.toStdString() << "\" was expected";
    // Closed is accepted for any box, as if it were shut without a button. An answer the box does
    // not offer is replaced by the harmless one, so the caller never gets a button it did not
    // show.
    if (next.answer != Answer::Closed && !offers(buttons, next.answer)) {
        ADD_FAILURE() << "scripted answer " << static_cast<int>(next.answer)
                      << " is not a button of the box \"" << text.toStdString() << '"';
        return harmlessAnswer(buttons);
    }
    return next.answer;
}

QString ScriptedDialogService::openFileName(const QString &title, const QString &directory,
                                            const QString &filter, QWidget *parent) {
    // File dialogs reuse the message record: the title goes in text and the starting folder in
    // path, while kind and buttons hold fixed filler values.
    calls_.push_back(
        {CallType::OpenFile, Kind::Information, Buttons::Ok, title, directory, filter, {}, parent});
    if (openFiles_.empty()) {
        ADD_FAILURE() << "unscripted open-file dialog \"" << title.toStdString() << '"';
        // The harmless answer is an empty file name.
        return {};
    }
    QString path = openFiles_.front();
    openFiles_.pop_front();
    return path;
}

QString ScriptedDialogService::saveFileName(const QString &title, const QString &suggestedPath,
                                            const QString &filter, QWidget *parent) {
    // The suggested path is stored in the same path field that the open dialog uses for its
    // folder.
    calls_.push_back(
        {CallType::SaveFile, Kind::Information, Buttons::Ok, title, suggestedPath, filter, {}, parent});
    if (saveFiles_.empty()) {
        ADD_FAILURE() << "unscripted save-file dialog \"" << title.toStdString() << '"';
        return {};
    }
    QString path = saveFiles_.front();
    saveFiles_.pop_front();
    return path;
}

QColor ScriptedDialogService::chooseColour(const QColor &initial, QWidget *parent) {
    calls_.push_back({CallType::Colour, Kind::Information, Buttons::Ok, {}, {}, {}, initial, parent});
    if (colours_.empty()) {
        ADD_FAILURE() << "unscripted colour dialog";
        // A default-constructed QColor is invalid, which is the harmless answer.
        return {};
    }
    QColor colour = colours_.front();
    colours_.pop_front();
    return colour;
}

} // namespace mv
