// "Создать" on the page of the reporting file, the viewer and the upload
// window: the lines go to the viewer, the viewer's edits reach the file,
// the file goes to the chosen place and a copy beside the database, and the
// e-mail path runs end to end against an SMTP server of the test's own.

#include "LoopbackSmtpServer.h"
#include "ReportingFileFixture.h"
#include "support/ModalDialogs.h"
#include "support/OpenDataModule.h"
#include "support/ScriptedDialogService.h"

#include "output_documents/SPO.h"
#include "platform/system/SmtpMail.h"
#include "platform/ui/DateBox.h"
#include "reporting_file/ExpFileOutput.h"
#include "reporting_file/ExpFileView.h"
#include "rules/ExportLayout.h"
#include "rules/ReportingFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QNetworkInterface>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::fileBytes;

// Each test gets a fresh SQLCipher database with the reporting rows inserted, a Config row that
// sends uploads to a temporary folder, and the SPO page wired to this fixture's own layout, viewer
// and upload window. Every dialog goes through the scripted service, so no real modal box blocks
// the run and each shown text can be checked afterwards.
class ReportingFileWindows : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = std::make_unique<test::OpenDataModule>(test::Engine::SQLCipher);
        test::insertReportingFixture(db());
        // SMTP server and e-mail are left empty here. The mail tests rewrite the row through
        // setConfig before each send.
        setConfig(target_.path(), QString(), QString());
        output_ = std::make_unique<TFExpFileOutput>(dialogs_, data_->dm());
        spo_ = std::make_unique<TFSPO>(dialogs_, data_->dm());
        // The page is handed the fixture's own layout, viewer and upload window. Tests can
        // therefore change layout_ in place and inspect viewer_ and output_ directly.
        spo_->setReportingFile(layout_, viewer_, *output_);
        spo_->show();
        spo_->selectItem(5);
        // The page takes its period from these two date boxes. The tests expect three documents
        // for this December 2007 range.
        spo_->periodStart->setDate(QDate(2007, 12, 1));
        spo_->periodEnd->setDate(QDate(2007, 12, 31));
        // Message boxes with a single button are acknowledged automatically, so a notice such as
        // "Файл выгружен" never stalls a run. Their texts are still recorded in messages().
        dialogs_.setAcknowledgeSingleButtonBoxes(true);
    }
    // TearDown first fails the test if a queued scripted answer was never used. It then destroys
    // the SPO page before the upload window that was handed to it.
    void TearDown() override {
        dialogs_.expectAllConsumed();
        spo_.reset();
        output_.reset();
    }

    Database &db() { return data_->db(); }
    // Deletes every Config row and inserts one, so each call leaves exactly one set of upload
    // settings. An empty string stands for an unset value.
    void setConfig(const QString &localPath, const QString &smtp, const QString &email) {
        db().execute(u"DELETE FROM Config"_s);
        db().insertRow(u"Config"_s, {{u"ExpFileLocalPath"_s, Value(localPath)},
                                     {u"ExpFileInternetSMTP"_s, Value(smtp)},
                                     {u"ExpFileInternetEmail"_s, Value(email)}});
    }
    // The copy kept beside the database goes into an "exp" folder inside the data module's data
    // directory.
    QString copyFolder() const { return QDir(data_->dm().DataDir()).filePath(u"exp"_s); }

    // Declared first so it is destroyed last: viewer_ is built with it, and output_ and spo_
    // receive it in SetUp.
    ScriptedDialogService dialogs_;
    std::unique_ptr<test::OpenDataModule> data_;
    QTemporaryDir target_;
    ExportLayout layout_;
    TFExpFileView viewer_{dialogs_};
    std::unique_ptr<TFExpFileOutput> output_;
    std::unique_ptr<TFSPO> spo_;
};

TEST_F(ReportingFileWindows, CreateShowsTheLinesAndTheEditedTextIsWhatTheFileHolds) {
    const QString chosen = QDir(target_.path()).filePath(u"S0250007.OOO"_s);
    ASSERT_FALSE(QFileInfo::exists(copyFolder())); // made by the upload
    // The handlers run in queue order. The first meets the viewer that formReportingFile shows;
    // the second meets the upload window opened by the viewer's upload button.
    test::onNextModal([&](QDialog &dialog) {
        ASSERT_EQ(&dialog, &viewer_);
        EXPECT_EQ(viewer_.windowTitle(), u"Просмотр файла отчетности"_s);
        EXPECT_TRUE(viewer_.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(viewer_.StatusText->text(), u"Заявлено к выгрузке 3 документов"_s);
        EXPECT_TRUE(viewer_.StatusText->font().bold());
        EXPECT_EQ(viewer_.linesEdit->lineWrapMode(), QPlainTextEdit::NoWrap);
        EXPECT_EQ(viewer_.linesEdit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(viewer_.linesEdit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        EXPECT_TRUE(viewer_.linesEdit->isReadOnly());
        EXPECT_EQ(viewer_.linesEdit->blockCount(), 3);
        // Remembered so the test can check that the button's face returns to its usual colour once
        // editing ends.
        const QColor face = viewer_.editButton->palette().color(QPalette::Button);

        QTest::mouseClick(viewer_.editButton, Qt::LeftButton);
        EXPECT_TRUE(viewer_.editButton->isChecked());
        EXPECT_FALSE(viewer_.linesEdit->isReadOnly());
        EXPECT_EQ(viewer_.editButton->palette().color(QPalette::Button), QColor(241, 240, 237));
        viewer_.linesEdit->setFocus();
        viewer_.linesEdit->moveCursor(QTextCursor::End);
        // Return and Enter at the end of the text add no line: the block count stays 3 and the
        // typed character joins the last line.
        QTest::keyClick(viewer_.linesEdit, Qt::Key_Return);
        QTest::keyClick(viewer_.linesEdit, Qt::Key_Enter);
        viewer_.linesEdit->insertPlainText(u"Ж"_s);
        EXPECT_EQ(viewer_.linesEdit->blockCount(), 3);

        QTest::mouseClick(viewer_.editButton, Qt::LeftButton);
        EXPECT_TRUE(viewer_.linesEdit->isReadOnly());
        EXPECT_EQ(viewer_.editButton->palette().color(QPalette::Button), face);
        // Upload closes the viewer's turn. The upload window becomes the next modal and meets the
        // second handler.
        QTest::mouseClick(viewer_.uploadButton, Qt::LeftButton);
    });
    test::onNextModal([&](QDialog &dialog) {
        ASSERT_EQ(&dialog, output_.get());
        // The SPO page stays hidden while the upload window is up.
        EXPECT_FALSE(spo_->isVisible());
        EXPECT_EQ(output_->windowTitle(), u"Выгрузка файла отчетности"_s);
        EXPECT_EQ(output_->documentCount->text(), u"Заявлено к выгрузке 3 документов."_s);
        // Number 7 matches the expected name S0250007.OOO. The next test uses 8 with S0250008.OOO.
        output_->reportNumber->setValue(7);
        // The save dialog is scripted to return chosen. The media button writes the file there and
        // writes a second copy into copyFolder().
        dialogs_.queueSaveFileName(chosen);
        QTest::mouseClick(output_->mediaButton, Qt::LeftButton);
        // Rejecting closes the upload window, so formReportingFile returns and the checks below
        // can run.
        dialog.reject();
    });
    spo_->formReportingFile();

    QByteArray expected = test::expectedFile(u"S0250007.OOO"_s);
    expected.insert(expected.size() - 2, "\xC6"); // "Ж" typed at the end
    EXPECT_EQ(fileBytes(chosen), expected);
    EXPECT_EQ(fileBytes(QDir(copyFolder()).filePath(u"S0250007.OOO"_s)), expected);
    // Exactly two dialog calls are recorded: the save request first, then the single upload notice
    // checked through messages().
    ASSERT_EQ(dialogs_.calls().size(), 2u);
    EXPECT_EQ(dialogs_.calls()[0].type, ScriptedDialogService::CallType::SaveFile);
    EXPECT_EQ(dialogs_.calls()[0].path, chosen);
    EXPECT_EQ(dialogs_.calls()[0].filter, u"Отченость в ГАИ (*.OOO)|*.OOO"_s);
    EXPECT_EQ(dialogs_.messages(), QStringList{u"Файл выгружен"_s});
    // The progress bar ends at the document count, 3.
    EXPECT_EQ(spo_->progress->value(), 3);
    EXPECT_EQ(output_->reportNumber->value(), 7); // kept for the run

    // Cancelling the save dialog leaves the copy and says nothing.
    dialogs_.clearCalls();
    // The file written to media is removed, then the save dialog is scripted to return an empty
    // name, as on cancel.
    QFile::remove(chosen);
    dialogs_.queueSaveFileName(QString());
    output_->writeToMedia();
    EXPECT_TRUE(dialogs_.messages().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(chosen));
    EXPECT_TRUE(QFileInfo::exists(QDir(copyFolder()).filePath(u"S0250007.OOO"_s)));
}

// A character the file's code page lacks is caught in the viewer, named by
// the field's label, while the edits can still be corrected.
TEST_F(ReportingFileWindows, ACharacterTheFileCannotHoldIsRefusedOnLeavingEditing) {
    const QString chosen = QDir(target_.path()).filePath(u"S0250008.OOO"_s);
    test::onNextModal([&](QDialog &dialog) {
        ASSERT_EQ(&dialog, &viewer_);
        QTest::mouseClick(viewer_.editButton, Qt::LeftButton);
        const QString text = viewer_.linesEdit->toPlainText();
        // "/06=" opens the buyer-name field. Placing the cursor just past those four characters
        // makes the inserted "ü" the start of that field's value.
        const qsizetype name = text.indexOf(u"/06="_s);
        ASSERT_GE(name, 0);
        // The line number is 1-based: the count of newlines before the field, plus one. For
        // example, a field on the second line has one newline before it, which gives 2.
        const qsizetype line = text.left(name).count(u'\n') + 1;
        QTextCursor cursor = viewer_.linesEdit->textCursor();
        cursor.setPosition(static_cast<int>(name + 4));
        viewer_.linesEdit->setTextCursor(cursor);
        viewer_.linesEdit->setFocus();
        viewer_.linesEdit->insertPlainText(u"ü"_s); // pasted, as from another program

        // Leaving edit mode and pressing upload run the same check. The viewer stays open, edit
        // mode stays on, the bad character is left selected, and one message names the line and
        // the field.
        for (QToolButton *button : {viewer_.editButton, viewer_.uploadButton}) {
            dialogs_.clearCalls();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(viewer_.isVisible());
            EXPECT_TRUE(viewer_.editButton->isChecked());
            EXPECT_FALSE(viewer_.linesEdit->isReadOnly());
            EXPECT_EQ(viewer_.linesEdit->textCursor().selectedText(), u"ü"_s);
            EXPECT_EQ(
                dialogs_.messages(),
                QStringList{u"Строка %1, поле «Имя покупателя»: символа «ü» нет в кодировке Windows-1251, "
                            u"файл отчетности его не примет. Исправьте его."_s.arg(line)});
        }
        // Corrected, editing ends and the upload goes on.
        dialogs_.clearCalls();
        // The bad character is still selected after the check, so typing replaces it.
        viewer_.linesEdit->insertPlainText(u"Е"_s);
        QTest::mouseClick(viewer_.editButton, Qt::LeftButton);
        EXPECT_TRUE(viewer_.linesEdit->isReadOnly());
        EXPECT_TRUE(dialogs_.messages().isEmpty());
        QTest::mouseClick(viewer_.uploadButton, Qt::LeftButton);
    });
    test::onNextModal([&](QDialog &dialog) {
        ASSERT_EQ(&dialog, output_.get());
        output_->reportNumber->setValue(8);
        dialogs_.queueSaveFileName(chosen);
        QTest::mouseClick(output_->mediaButton, Qt::LeftButton);
        dialog.reject();
    });
    spo_->formReportingFile();
    // Only the corrected character reaches the file, encoded in the file's code page.
    EXPECT_TRUE(fileBytes(chosen).contains("/06=\xc5"));
}

TEST_F(ReportingFileWindows, ABadLayoutRowShowsNothingAndWritesNothingAndASecondCreateIsRefused) {
    // The second row, "+" "+", is one the layout refuses. The single message must name "Строка 2".
    layout_.setRows({{u"/01"_s, u"KodShop"_s}, {u"+"_s, u"+"_s}});
    spo_->formReportingFile();
    ASSERT_EQ(dialogs_.messages().size(), 1);
    EXPECT_TRUE(dialogs_.messages().front().contains(u"Строка 2"_s))
        << dialogs_.messages().front().toStdString();
    // No copy folder exists, so nothing was written.
    EXPECT_FALSE(QFileInfo::exists(copyFolder()));
    EXPECT_TRUE(spo_->isVisible());
    EXPECT_TRUE(spo_->createButton->isEnabled());

    // A press while the run yields to the event loop does nothing.
    dialogs_.clearCalls();
    // The default layout lets the second run succeed.
    layout_ = ExportLayout();
    int pressed = 0;
    // The timer fires at the first point where the run yields to the event loop, while it is still
    // forming. The nested call must do nothing; the two modal handlers below are queued for the
    // one outer run only.
    QTimer::singleShot(0, spo_.get(), [&] {
        EXPECT_TRUE(spo_->isForming());
        EXPECT_FALSE(spo_->createButton->isEnabled());
        spo_->formReportingFile();
        ++pressed;
    });
    // Accepting the viewer is enough to reach the upload window, whose document count is checked
    // after the run.
    test::onNextModal([](QDialog &dialog) { dialog.accept(); });
    test::onNextModal([](QDialog &dialog) { dialog.reject(); });
    spo_->formReportingFile();
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(output_->documentCount->text(), u"Заявлено к выгрузке 3 документов."_s);
}

TEST_F(ReportingFileWindows, UploadRefusesAShopCodeTheNameCannotCarry) {
    // Gives the upload window a one-line report with a count of 1 directly, without the viewer.
    output_->setReport({u"/01=25"_s}, 1);
    // An empty shop code and one holding a letter are each refused with a single message about the
    // shop code. Nothing is written in either case.
    for (const QString &code : {u""_s, u"2Б"_s}) {
        dialogs_.clearCalls();
        db().execute(u"UPDATE Firm SET KodShop = :K"_s, {{u"K"_s, Value(code)}});
        output_->writeToMedia();
        ASSERT_EQ(dialogs_.messages().size(), 1) << code.toStdString();
        EXPECT_TRUE(dialogs_.messages().front().contains(u"код магазина"_s, Qt::CaseInsensitive));
    }
    EXPECT_FALSE(QFileInfo::exists(copyFolder()));
}

// The e-mail path: the message the server received carries the file.
class ReportingFileMail : public ReportingFileWindows {
protected:
    // The report is built straight from formReportingLines for December 2007 with a count of 3, so
    // sendByEmail runs without the viewer. The credentials file lives in a temporary home that
    // starts empty.
    void SetUp() override {
        ReportingFileWindows::SetUp();
        credentials_ = QDir(home_.path()).filePath(u"smtp-credentials"_s);
        // The variable's earlier value is saved here and put back in TearDown.
        saved_ = qgetenv("MORVALIS_SMTP_CREDENTIALS_FILE");
        qputenv("MORVALIS_SMTP_CREDENTIALS_FILE", credentials_.toLocal8Bit());
        output_->setReport(formReportingLines(db(), layout_, QDate(2007, 12, 1), QDate(2007, 12, 31)), 3);
        output_->reportNumber->setValue(7);
    }
    void TearDown() override {
        qputenv("MORVALIS_SMTP_CREDENTIALS_FILE", saved_);
        ReportingFileWindows::TearDown();
    }
    // Permissions are set after writing because the sender refuses a credentials file that others
    // can read.
    void writeCredentials(const QByteArray &text, QFileDevice::Permissions permissions) {
        QFile file(credentials_);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(permissions);
    }
    // Points Config at the given loopback server's port, sends the file, and returns every message
    // joined by '|'. After each attempt, whether it succeeds or fails, the e-mail button must be
    // enabled again.
    QString send(const test::LoopbackSmtpServer &server, const QString &email = u"gai@example.ru"_s) {
        setConfig(target_.path(), u"127.0.0.1:%1"_s.arg(server.port()), email);
        dialogs_.clearCalls();
        output_->sendByEmail();
        EXPECT_TRUE(output_->emailButton->isEnabled());
        return dialogs_.messages().join(u'|');
    }

    QTemporaryDir home_;
    QString credentials_;
    QByteArray saved_;
};

// Takes the header text from "\r\nSubject: " up to "\r\nDate: ". It then decodes and joins every
// base64 UTF-8 encoded word in that text, so folding between the words drops out.
QString decodedSubject(const QByteArray &message) {
    const qsizetype start = message.indexOf("\r\nSubject: ");
    const qsizetype end = message.indexOf("\r\nDate: ", start);
    const QString header = QString::fromLatin1(message.mid(start, end - start));
    QString subject;
    static const QRegularExpression word(u"=\\?UTF-8\\?B\\?([^?]*)\\?="_s);
    for (const QRegularExpressionMatch &m : word.globalMatch(header))
        subject += QString::fromUtf8(QByteArray::fromBase64(m.captured(1).toLatin1()));
    return subject;
}

TEST_F(ReportingFileMail, SendsTheFileAsAnAttachmentToTheAddressOfTheSettings) {
    test::LoopbackSmtpServer server;
    ASSERT_TRUE(server.listening());
    EXPECT_EQ(send(server), u"Файл отправлен"_s);
    EXPECT_EQ(server.rcptTo(), "<gai@example.ru>");
    EXPECT_EQ(test::attachmentOf(server.message(), "S0250007.OOO"), test::expectedFile(u"S0250007.OOO"_s));
    const QString subject = decodedSubject(server.message());
    EXPECT_TRUE(subject.contains(u"магазин 25"_s) && subject.contains(u"отчет № 7"_s))
        << subject.toStdString();
    // With no credentials file, no AUTH command is sent.
    EXPECT_FALSE(server.commands().contains(u"AUTH"_s));

    // With a login the server asks for.
    test::LoopbackSmtpServer guarded({.askLogin = true});
    ASSERT_TRUE(guarded.listening());
    writeCredentials("user=dealer\npassword=s3cret\nfrom=shop@example.ru\n",
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(send(guarded), u"Файл отправлен"_s);
    // The recorded login is in PLAIN form: an empty authorisation id, NUL, user, NUL, password.
    // That comes to 1+6+1+6 = 14 bytes. The explicit length keeps the embedded NULs.
    EXPECT_EQ(guarded.login(), QByteArray("\0dealer\0s3cret", 14));
    // The from= line of the credentials file becomes the envelope sender.
    EXPECT_EQ(guarded.mailFrom(), "<shop@example.ru>");
    EXPECT_EQ(test::attachmentOf(guarded.message(), "S0250007.OOO"), test::expectedFile(u"S0250007.OOO"_s));
}

TEST_F(ReportingFileMail, SaysWhatFailedAndSendsNothingToABadAddress) {
    // The server answers RCPT with 550. The message must quote the refused address.
    test::LoopbackSmtpServer refusesRecipient({.rcptReply = 550});
    ASSERT_TRUE(refusesRecipient.listening());
    EXPECT_TRUE(send(refusesRecipient).contains(u"отклонил адрес получателя «gai@example.ru»"_s));

    test::LoopbackSmtpServer needsLogin({.askLogin = true});
    ASSERT_TRUE(needsLogin.listening());
    EXPECT_TRUE(send(needsLogin).contains(u"требует входа"_s));

    // A login is asked for and answered with 535. The message must say the login was refused.
    test::LoopbackSmtpServer refusesLogin({.askLogin = true, .authReply = 535});
    ASSERT_TRUE(refusesLogin.listening());
    writeCredentials("user=dealer\npassword=wrong\n", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(send(refusesLogin).contains(u"отклонил вход"_s));

    // Credentials others can read are not used.
    test::LoopbackSmtpServer untouched;
    ASSERT_TRUE(untouched.listening());
    writeCredentials("user=dealer\npassword=s3cret\n",
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    // Credentials that others can read are refused with a hint naming chmod 600, before any
    // connection is made.
    EXPECT_TRUE(send(untouched).contains(u"chmod 600"_s));
    QFile::remove(credentials_);
    // Each malformed address is refused before connecting. The server counts no connection across
    // these four sends and the permissions case above.
    for (const QString &address : {u""_s, u"gai at example.ru"_s, u"a@b@example.ru"_s, u"<gai@example.ru>"_s})
        EXPECT_TRUE(send(untouched, address).contains(u"Письмо не отправлено"_s)) << address.toStdString();
    EXPECT_EQ(untouched.connections(), 0);

    // A server that is not there.
    quint16 closedPort = 0;
    {
        test::LoopbackSmtpServer gone;
        closedPort = gone.port();
    }
    setConfig(target_.path(), u"127.0.0.1:%1"_s.arg(closedPort), u"gai@example.ru"_s);
    dialogs_.clearCalls();
    output_->sendByEmail();
    EXPECT_TRUE(dialogs_.messages().join(u'|').contains(u"недоступен"_s))
        << dialogs_.messages().join(u'|').toStdString();
    EXPECT_TRUE(output_->emailButton->isEnabled());
}

// The file holds buyers' passport numbers: it crosses the network only
// encrypted, login or no login; in clear only to this machine's loopback.
TEST_F(ReportingFileMail, NeverSendsInClearBeyondTheLoopbackAddress) {
    // Picks the last non-loopback IPv4 address of this machine.
    QString address;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            address = a.toString();
    if (address.isEmpty())
        GTEST_SKIP() << "this machine has no address but the loopback one to send to";
    // The server listens on every address and offers no STARTTLS. The send must stop before MAIL.
    test::LoopbackSmtpServer plain({.everyAddress = true});
    ASSERT_TRUE(plain.listening());
    setConfig(target_.path(), u"%1:%2"_s.arg(address).arg(plain.port()), u"gai@example.ru"_s);
    dialogs_.clearCalls();
    output_->show();
    // The e-mail button is found by its object name and clicked, so the button's own handler runs.
    auto *byMail = output_->findChild<QPushButton *>(u"BitBtn2"_s);
    ASSERT_NE(byMail, nullptr);
    QTest::mouseClick(byMail, Qt::LeftButton);
    const QString shown = dialogs_.messages().join(u'|');
    EXPECT_TRUE(shown.contains(u"не предлагает защищённого соединения (STARTTLS)"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u"Письмо не отправлено"_s)) << shown.toStdString();
    EXPECT_FALSE(plain.commands().contains(u"MAIL"_s)) << plain.commands().join(u' ').toStdString();
    EXPECT_TRUE(plain.message().isEmpty());
}

TEST(SmtpServerSetting, NeedsEncryptionEverywhereButTheLoopbackAddress) {
    for (const QString &loopback : {u"localhost"_s, u"LOCALHOST"_s, u"127.0.0.1"_s, u"127.1.2.3"_s, u"::1"_s})
        EXPECT_FALSE(smtpNeedsTls(loopback)) << loopback.toStdString();
    for (const QString &remote : {u"smtp.example.ru"_s, u"192.0.2.2"_s, u"10.0.0.1"_s, u"::ffff:192.0.2.2"_s,
                                  u"128.0.0.1"_s, u"localhost.example.ru"_s, u"127.0.0.1.example.ru"_s})
        EXPECT_TRUE(smtpNeedsTls(remote)) << remote.toStdString();
}

// The default port is 25. Surrounding spaces are trimmed, and brackets around an IPv6 host are
// stripped. Port 0, a port that is not a number, a port above 65535, and a space in the host each
// throw Error.
TEST(SmtpServerSetting, IsAHostWithAnOptionalPort) {
    EXPECT_EQ(parseSmtpServer(u"smtp.example.ru"_s).port, 25);
    EXPECT_EQ(parseSmtpServer(u" smtp.example.ru:587 "_s).host, u"smtp.example.ru"_s);
    EXPECT_EQ(parseSmtpServer(u"smtp.example.ru:587"_s).port, 587);
    EXPECT_EQ(parseSmtpServer(u"[::1]:2525"_s).host, u"::1"_s);
    for (const QString &bad : {u""_s, u"smtp.example.ru:0"_s, u"smtp.example.ru:x"_s, u"smtp example.ru"_s,
                               u"smtp.example.ru:70000"_s})
        EXPECT_THROW(parseSmtpServer(bad), Error) << bad.toStdString();
}

} // namespace
} // namespace mv
