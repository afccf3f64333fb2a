/*
 * Tests the Qt dialog service and the scripted one. For the Qt service, the static helpers
 * toQtFilter and shownLines are checked as pure string conversions. Real boxes are reached through
 * a zero-delay timer armed before the blocking call; it fires inside the modal loop so the test
 * can read captions, icon, size and position, then close the box. The scripted service answers
 * from queues, matching the box text when one is given, and records every call. An unscripted or
 * mismatched call is reported as a non-fatal gtest failure, and the call gets the most cautious
 * answer.
 */
#include "platform/ui/QtDialogService.h"
#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using Kind = DialogService::Kind;
using Buttons = DialogService::Buttons;
using Answer = DialogService::Answer;

// A filter is description|masks pairs; a pair's ";"-separated masks become blank-separated in
// parentheses, pairs are joined by ";;", and an empty filter stays empty.
TEST(QtDialogService, ConvertsFiltersToQtForm) {
    const struct {
        QString in, out;
    } cases[] = {
        {u"Файлы данных (mde)|*.mde"_s, u"Файлы данных (mde) (*.mde)"_s},
        {u"Архивы|*.zip;*.ZIP|Все файлы|*.*"_s, u"Архивы (*.zip *.ZIP);;Все файлы (*.*)"_s},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QtDialogService::toQtFilter(c.in), c.out) << c.in.toStdString();
}

// "\r\n", "\n\r", a lone "\r" and a lone "\n" each count as one break, so "\n\r\n\r" gives "\n\n"
// while a plain "\n\n" stays two.
TEST(QtDialogService, ShowsEachLineBreakOnce) {
    const struct {
        QString in, out;
    } cases[] = {
        {u"Вопрос?\n\r\n\r$=30\n\rEUR=40"_s, u"Вопрос?\n\n$=30\nEUR=40"_s},
        {u"а\r\nб\rв\nг"_s, u"а\nб\nв\nг"_s},
        {u"а\n\nб"_s, u"а\n\nб"_s},
        {u"конец\n\r"_s, u"конец\n"_s},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QtDialogService::shownLines(c.in), c.out) << c.in.toStdString();
}

// The save dialog of the reporting file: its filter names the masks once.
TEST(QtDialogService, TheFileDialogShowsAFiltersMasksOnce) {
    const struct {
        QString in;
        QStringList shown;
    } cases[] = {
        {u"Отченость в ГАИ (*.OOO)|*.OOO"_s, {u"Отченость в ГАИ (*.OOO)"_s}},
        {u"Файлы данных (mde)|*.mde"_s, {u"Файлы данных (mde) (*.mde)"_s}},
        {u"Архивы|*.zip;*.ZIP|Все файлы|*.*"_s, {u"Архивы (*.zip *.ZIP)"_s, u"Все файлы (*.*)"_s}},
    };
    // The first case's description already ends in its mask in parentheses, and the dialog must
    // not add it a second time.
    QtDialogService dialogs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        QStringList shown;
        // The zero-delay timer runs once the dialog's modal loop processes events, reads the
        // fileTypeCombo entries and rejects, so saveFileName returns empty.
        QTimer::singleShot(0, qApp, [&shown] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *types = dialog->findChild<QComboBox *>(u"fileTypeCombo"_s);
            ASSERT_NE(types, nullptr);
            for (int i = 0; i < types->count(); ++i)
                shown << types->itemText(i);
            dialog->reject();
        });
        EXPECT_TRUE(dialogs.saveFileName(u"Сохранить"_s, QString(), c.in).isEmpty());
        EXPECT_EQ(shown, c.shown);
    }
}

// Runs `act` on the message box once it is up.
void whenBoxShows(const std::function<void(QMessageBox &)> &act) {
    // An ASSERT inside the lambda ends only the lambda, leaving the outer call to its own checks.
    QTimer::singleShot(0, qApp, [act] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        act(*box);
    });
}

// Sorted, so the comparison does not depend on button order.
QStringList captions(const QMessageBox &box) {
    QStringList texts;
    for (const QAbstractButton *b : box.buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// Escape gives the single button of a one-button box, No for Yes/No, and Cancel wherever Cancel is
// offered.
TEST(QtDialogService, ShowsRussianButtonsAndReturnsTheOnePressed) {
    const struct {
        Buttons buttons;
        QStringList captions; // sorted
        QString press;
        Answer answer;
        Answer onEscape;
    } cases[] = {
        {Buttons::Yes, {u"Да"_s}, u"Да"_s, Answer::Yes, Answer::Yes},
        {Buttons::YesNo, {u"Да"_s, u"Нет"_s}, u"Нет"_s, Answer::No, Answer::No},
        {Buttons::YesNoCancel, {u"Да"_s, u"Нет"_s, u"Отмена"_s}, u"Да"_s, Answer::Yes, Answer::Cancel},
        {Buttons::Ok, {u"ОК"_s}, u"ОК"_s, Answer::Ok, Answer::Ok},
        {Buttons::OkCancel, {u"ОК"_s, u"Отмена"_s}, u"Отмена"_s, Answer::Cancel, Answer::Cancel},
    };
    QtDialogService dialogs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press.toStdString());
        QStringList shown;
        whenBoxShows([&](QMessageBox &box) {
            shown = captions(box);
            EXPECT_EQ(box.text(), u"Удалить?"_s);
            EXPECT_EQ(box.icon(), QMessageBox::Question);
            for (QAbstractButton *b : box.buttons())
                if (b->text() == c.press)
                    b->click();
        });
        // The call blocks until the lambda clicks the button with the case's caption, and returns
        // that button's answer.
        EXPECT_EQ(dialogs.message(Kind::Confirmation, u"Удалить?"_s, c.buttons), c.answer);
        EXPECT_EQ(shown, c.captions);

        // The same box shown again is closed with Escape instead.
        whenBoxShows([](QMessageBox &box) { QTest::keyClick(&box, Qt::Key_Escape); });
        EXPECT_EQ(dialogs.message(Kind::Confirmation, u"Удалить?"_s, c.buttons), c.onEscape);
    }
}

TEST(QtDialogService, IconFollowsTheKind) {
    const struct {
        Kind kind;
        QMessageBox::Icon icon;
    } cases[] = {{Kind::Information, QMessageBox::Information},
                 {Kind::Warning, QMessageBox::Warning},
                 {Kind::Error, QMessageBox::Critical}};
    QtDialogService dialogs;
    for (const auto &c : cases) {
        // Starts as NoIcon so a box that never appeared fails the comparison.
        QMessageBox::Icon shown = QMessageBox::NoIcon;
        whenBoxShows([&](QMessageBox &box) {
            shown = box.icon();
            box.buttons().front()->click();
        });
        dialogs.message(c.kind, u"x"_s, Buttons::Ok);
        EXPECT_EQ(shown, c.icon);
    }
}

// A short message still gets a box wide enough for the program's title,
// which the window manager would otherwise elide.
TEST(QtDialogService, ABoxIsWideEnoughForItsTitle) {
    const QString title = u"\"Лорвена\" - Тармелон: учёт справок-счетов"_s;
    // The service is given a long title; the box must grow to fit it even though its message is
    // one word.
    QtDialogService dialogs(title);
    int width = 0;
    int needed = 0;
    whenBoxShows([&](QMessageBox &box) {
        QFont bold = box.font();
        bold.setBold(true);
        // The title is measured in a bold copy of the box font, and the box must be at least that
        // plus 100 pixels wide.
        needed = QFontMetrics(bold).horizontalAdvance(title);
        width = box.width();
        box.buttons().front()->click();
    });
    dialogs.message(Kind::Information, u"Да"_s, Buttons::Ok);
    EXPECT_GT(needed, 0);
    EXPECT_GE(width, needed + 100);
}

// A question asked before the main window is shown stands in the middle
// of the screen, not at its corner.
TEST(QtDialogService, ABoxOverAWindowNotYetShownIsCentredOnTheScreen) {
    // The parent passed to message is never shown.
    QWidget mainWindow; // created, not shown
    QtDialogService dialogs(u"\"Лорвена\" - Тармелон"_s);
    QPoint centre;
    QPoint screenCentre;
    QTimer::singleShot(0, qApp, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        // Waits 50 ms so the box has been placed before its geometry is read.
        QTest::qWait(50);
        centre = box->frameGeometry().center();
        screenCentre = box->screen()->availableGeometry().center();
        box->close();
    });
    dialogs.message(Kind::Confirmation, u"База данных не найдена."_s, Buttons::YesNo, &mainWindow);
    // The box's frame centre must lie within 4 pixels, by Manhattan distance, of the centre of the
    // screen's available area.
    EXPECT_LE((centre - screenCentre).manhattanLength(), 4)
        << centre.x() << "," << centre.y() << " against " << screenCentre.x() << "," << screenCentre.y();
}

// An answer queued with text goes only to a box with that text; one without text goes to the next
// box. messages() lists box texts only, while calls() records all four calls with type, text,
// filter and buttons.
TEST(ScriptedDialogService, AnswersFromTheQueueAndRecordsEveryCall) {
    ScriptedDialogService dialogs;
    dialogs.queueAnswer(Answer::No, u"Вы хотите выйти из программы ?"_s);
    dialogs.queueAnswer(Answer::Cancel);
    dialogs.queueOpenFileName(u"/data/Morvalis.mde"_s);
    dialogs.queueColour(QColor(1, 2, 3));

    EXPECT_EQ(dialogs.message(Kind::Confirmation, u"Вы хотите выйти из программы ?"_s, Buttons::YesNo),
              Answer::No);
    EXPECT_EQ(dialogs.message(Kind::Confirmation, u"Записать?"_s, Buttons::YesNoCancel), Answer::Cancel);
    EXPECT_EQ(dialogs.openFileName(u"Открыть"_s, u"/data"_s, u"Файлы данных (mde)|*.mde"_s),
              u"/data/Morvalis.mde"_s);
    EXPECT_EQ(dialogs.chooseColour(Qt::white), QColor(1, 2, 3));
    // Passes because every queued answer, file name and colour was used.
    dialogs.expectAllConsumed();

    EXPECT_EQ(dialogs.messages(), (QStringList{u"Вы хотите выйти из программы ?"_s, u"Записать?"_s}));
    ASSERT_EQ(dialogs.calls().size(), 4u);
    const auto &open = dialogs.calls()[2];
    EXPECT_EQ(open.type, ScriptedDialogService::CallType::OpenFile);
    EXPECT_EQ(open.text, u"Открыть"_s);
    EXPECT_EQ(open.filter, u"Файлы данных (mde)|*.mde"_s);
    EXPECT_EQ(dialogs.calls()[1].buttons, Buttons::YesNoCancel);
}

// Each unscripted call raises a non-fatal failure with its own text and returns the cautious
// result: No for Yes/No, Cancel when offered, an empty file name and an invalid colour.
TEST(ScriptedDialogService, UnscriptedCallsFailLoudlyAndAnswerHarmlessly) {
    ScriptedDialogService dialogs;
    Answer answer = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(answer = dialogs.message(Kind::Confirmation, u"Удалить?"_s, Buttons::YesNo),
                            "unscripted message box");
    EXPECT_EQ(answer, Answer::No);
    EXPECT_NONFATAL_FAILURE(answer = dialogs.message(Kind::Confirmation, u"?"_s, Buttons::YesNoCancel),
                            "unscripted");
    EXPECT_EQ(answer, Answer::Cancel);
    QString file = u"x"_s;
    EXPECT_NONFATAL_FAILURE(file = dialogs.saveFileName(u"Сохранить"_s, {}, {}), "unscripted save-file");
    EXPECT_TRUE(file.isEmpty());
    QColor colour = Qt::red;
    EXPECT_NONFATAL_FAILURE(colour = dialogs.chooseColour(Qt::white), "unscripted colour");
    EXPECT_FALSE(colour.isValid());
}

TEST(ScriptedDialogService, CatchesAWrongTextAButtonTheBoxLacksAndLeftovers) {
    // A queued answer for other text fails with "was expected"; a queued Cancel against a Yes/No
    // box fails with "not a button" and falls back to No; an answer never asked for is reported by
    // expectAllConsumed.
    ScriptedDialogService dialogs;
    dialogs.queueAnswer(Answer::Yes, u"Удалить?"_s);
    EXPECT_NONFATAL_FAILURE(dialogs.message(Kind::Confirmation, u"Выйти?"_s, Buttons::YesNo), "was expected");
    dialogs.queueAnswer(Answer::Cancel);
    Answer answer = Answer::Yes;
    EXPECT_NONFATAL_FAILURE(answer = dialogs.message(Kind::Confirmation, u"Выйти?"_s, Buttons::YesNo),
                            "not a button");
    EXPECT_EQ(answer, Answer::No);
    dialogs.queueAnswer(Answer::Yes, u"Никогда"_s);
    EXPECT_NONFATAL_FAILURE(dialogs.expectAllConsumed(), "never asked for");
}

TEST(ScriptedDialogService, SingleButtonBoxesMayBeAcknowledgedWithoutAScript) {
    ScriptedDialogService dialogs;
    // With acknowledgement on, a one-button box is answered with its own button without taking
    // from the queue, so the queued No is left for the Yes/No box.
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    dialogs.queueAnswer(Answer::No);
    EXPECT_EQ(dialogs.message(Kind::Information, u"Готово"_s, Buttons::Yes), Answer::Yes);
    EXPECT_EQ(dialogs.message(Kind::Confirmation, u"Удалить?"_s, Buttons::YesNo), Answer::No);
    EXPECT_EQ(dialogs.messages(), (QStringList{u"Готово"_s, u"Удалить?"_s}));
}

} // namespace
} // namespace mv
