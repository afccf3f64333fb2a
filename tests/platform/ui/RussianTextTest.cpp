/*
 * Checks that after installRussian the program speaks Russian whatever the system locale: the
 * default QLocale, Qt's translated texts, a date box calendar, file dialogs, message boxes and
 * every OK button. Each dialog test arms a zero-delay timer before opening a modal dialog, so the
 * lambda runs inside the dialog's event loop. There it inspects QApplication::activeModalWidget,
 * then closes the dialog and lets the opening call return.
 */
#include "platform/ui/CalculatorDialog.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/MonthCalendarPopup.h"
#include "platform/ui/QtDialogService.h"
#include "platform/ui/RussianLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

class RussianText : public ::testing::Test {
protected:
    // Runs once before the suite's tests; a false result stops them with the message about the
    // translation file.
    static void SetUpTestSuite() { ASSERT_TRUE(installRussian(*qApp)) << "qtbase_ru.qm is missing"; }
};

// Only ASCII letters count, so Cyrillic, digits and punctuation all pass.
bool hasLatinLetters(const QString &text) {
    for (const QChar c : text)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            return true;
    return false;
}

TEST_F(RussianText, TheLocaleIsRussianWhateverTheSystemOne) {
    EXPECT_EQ(QLocale().language(), QLocale::Russian);
    EXPECT_EQ(QLocale().standaloneMonthName(1), u"январь"_s);
    // A newly made widget takes the default locale too.
    EXPECT_EQ(QWidget().locale().language(), QLocale::Russian);
    // Qt's own texts, also one its translation file lacks.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Отмена"_s);
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), u"Папка"_s);
}

TEST_F(RussianText, ADateBoxCalendarNamesMonthsAndDaysInRussianFromMonday) {
    DateBox box;
    box.setDate(QDate(2025, 1, 15));
    box.show();
    box.showCalendar();
    QCalendarWidget *calendar = box.calendarPopup()->calendar();
    ASSERT_TRUE(calendar->isVisible());
    // The month button is found by the object name QCalendarWidget gives it.
    const auto *month = calendar->findChild<QToolButton *>(u"qt_calendar_monthbutton"_s);
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toLower(), u"январь"_s);
    EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Monday);
    const QTableView *days = calendar->findChild<QTableView *>();
    ASSERT_NE(days, nullptr);
    // Row 0 of the day table holds the weekday headers, and with Monday first, its column 0 is
    // Monday; names are compared in lower case.
    const QString monday = days->model()->index(0, 0).data().toString();
    EXPECT_EQ(monday.toLower(), u"пн"_s);
    for (int c = 0; c < 7; ++c)
        EXPECT_FALSE(hasLatinLetters(days->model()->index(0, c).data().toString()));
    box.calendarPopup()->close();
}

// Everything a file dialog shows in words: labels, buttons, tips.
QStringList wordsOf(const QWidget &dialog) {
    QStringList words;
    for (const QLabel *label : dialog.findChildren<QLabel *>())
        if (label->isVisible())
            words << label->text().remove(u'&');
    for (const QAbstractButton *button : dialog.findChildren<QAbstractButton *>())
        if (button->isVisible())
            words << button->text().remove(u'&') << button->toolTip();
    words.removeAll(QString());
    return words;
}

TEST_F(RussianText, FileDialogsAndMessageBoxesSpeakRussian) {
    QtDialogService dialogs(u"\"Лорвена\" - Тармелон"_s);
    const struct {
        const char *name;
        std::function<QString()> open;
        QString acceptButton;
    } cases[] = {
        {"open", [&] { return dialogs.openFileName(u"Открыть базу"_s, QDir::tempPath(), u"База|*.mde"_s); },
         u"Открыть"_s},
        {"save",
         [&] { return dialogs.saveFileName(u"Сохранить копию"_s, QDir::tempPath(), u"Архивы|*.zip"_s); },
         u"Сохранить"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList words;
        QTimer::singleShot(0, qApp, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            words = wordsOf(*dialog);
            // Rejecting the dialog after collecting its words makes open return an empty file
            // name.
            dialog->reject();
        });
        EXPECT_EQ(c.open(), QString());
        EXPECT_TRUE(words.contains(c.acceptButton)) << words.join(u'|').toStdString();
        EXPECT_TRUE(words.contains(u"Отмена"_s)) << words.join(u'|').toStdString();
        // The filter patterns are removed before the check, because their extensions are written
        // in Latin letters.
        for (const QString &word : std::as_const(words))
            EXPECT_FALSE(hasLatinLetters(QString(word).remove(u"*.mde"_s).remove(u"*.zip"_s)))
                << word.toStdString();
    }

    QString title;
    QTimer::singleShot(0, qApp, [&] {
        QWidget *box = QApplication::activeModalWidget();
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        box->close();
    });
    dialogs.message(DialogService::Kind::Information, u"Готово"_s, DialogService::Buttons::Ok);
    // The message box must carry the title given to the service's constructor.
    EXPECT_EQ(title, u"\"Лорвена\" - Тармелон"_s);
}

// "ОК" in Cyrillic on every button that says it: Qt's own dialogs and
// standard buttons (whose Russian translation keeps the Latin word), the
// message boxes and the calculator.
TEST_F(RussianText, EveryOkButtonSaysOkInCyrillic) {
    QtDialogService dialogs(u"\"Лорвена\" - Тармелон"_s);
    // Each case opens one modal dialog that should have an OK button; the standard message box and
    // the standard button box check Qt's own widgets.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"message box",
         [&] {
             dialogs.message(DialogService::Kind::Information, u"Готово"_s, DialogService::Buttons::Ok);
         }},
        {"colour",
         [&] {
             dialogs.chooseColour(Qt::white);
         }},
        {"calculator",
         [] {
             CalculatorDialog calculator;
             calculator.exec();
         }},
        {"standard message box",
         [] {
             QMessageBox box(QMessageBox::Critical, u"zimbrel"_s, u"Ошибка"_s, QMessageBox::Ok);
             box.exec();
         }},
        {"standard buttons",
         [] {
             QDialog dialog;
             auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
             QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
             dialog.exec();
         }},
    };
    for (const auto &[name, open] : cases) {
        SCOPED_TRACE(name);
        QStringList texts;
        bool clicked = false;
        // Clicks the Cyrillic ОК if one is found; otherwise, or if the click left the dialog open,
        // closes it so open() returns and the test can report the button texts.
        QTimer::singleShot(0, qApp, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            ASSERT_NE(modal, nullptr);
            QAbstractButton *ok = nullptr;
            for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
                const QString text = QString(button->text()).remove(u'&');
                texts << text;
                if (text == u"ОК"_s)
                    ok = button;
            }
            if (ok) {
                QTest::mouseClick(ok, Qt::LeftButton);
                clicked = true;
            }
            if (QApplication::activeModalWidget() == modal)
                modal->close();
        });
        open();
        EXPECT_TRUE(clicked) << texts.join(u'|').toStdString();
        // No button may say the Latin OK, in any letter case.
        for (const QString &text : std::as_const(texts))
            EXPECT_NE(text.compare(u"OK"_s, Qt::CaseInsensitive), 0)
                << "a Latin OK among " << texts.join(u'|').toStdString();
    }
}

} // namespace
} // namespace mv
