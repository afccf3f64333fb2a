/*
 * Hands over the reporting file built from the lines given by setReport, either by saving it where
 * the user picks or by mailing it. Both paths call prepareFile, which checks the shop code and
 * names the file from it and the report number. It also writes a copy beside the database before
 * the file goes anywhere else. readReportingFileSettings supplies the start folder, the SMTP
 * server and the recipient from Config. Mail is sent on a worker thread while a nested event loop
 * keeps a cancelable progress dialog running.
 */
#include "reporting_file/ExpFileOutput.h"

#include "database/DMAuto.h"
#include "platform/system/SmtpMail.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "reporting_file/ReportingFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <climits>
#include <exception>
#include <thread>

using namespace Qt::StringLiterals;

namespace mv {

// Only the first Config row by IDConfig counts; with no rows all three settings stay empty, so the
// save dialog starts in DataDir and sending is refused.
ReportingFileSettings readReportingFileSettings(Database &db) {
    ReportingFileSettings settings;
    const ResultSet config = db.query(
        u"SELECT ExpFileLocalPath, ExpFileInternetSMTP, ExpFileInternetEmail FROM Config ORDER BY IDConfig"_s);
    if (config.rows.empty())
        return settings;
    const std::vector<Value> &row = config.rows.front();
    settings.localPath = row[0].toString().trimmed();
    settings.smtpServer = row[1].toString().trimmed();
    settings.mailAddress = row[2].toString().trimmed();
    return settings;
}

MailMessage reportingFileMail(const QString &from, const QString &to, const QString &shopCode, int number,
                              const QString &fileName, const QByteArray &bytes) {
    MailMessage mail;
    mail.from = from;
    mail.to = to;
    // The first arg fills %1 and %2 and the second fills %3; for example file F, shop 12 and
    // number 5 give "Файл отчетности F: магазин 12, отчет № 5".
    mail.subject = u"Файл отчетности %1: магазин %2, отчет № %3"_s.arg(fileName, shopCode).arg(number);
    mail.body = u"Файл отчетности о выданных справках-счетах: магазин %1, отчет № %2, файл %3 во вложении."_s
                    .arg(shopCode)
                    .arg(number)
                    .arg(fileName);
    // The file travels as the message's only attachment, under its own name.
    mail.attachments.push_back({fileName, bytes});
    return mail;
}

TFExpFileOutput::TFExpFileOutput(DialogService &dialogs, TDMA &dma, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), dma_(dma) {
    setObjectName(u"FExpFileOutput"_s);
    setWindowTitle(u"Выгрузка файла отчетности"_s);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    documentCount = new QLabel(this);
    documentCount->setObjectName(u"Label1"_s);
    QFont bold = documentCount->font();
    bold.setBold(true);
    documentCount->setFont(bold);
    layout->addWidget(documentCount);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(u"Укажите № отчетного файла"_s, this));
    reportNumber = new QSpinBox(this);
    reportNumber->setObjectName(u"SpinEdit1"_s);
    // A report number is a whole number from 0; the name takes any length.
    reportNumber->setRange(0, INT_MAX);
    reportNumber->setValue(0);
    reportNumber->setMinimumWidth(100);
    numberRow->addWidget(reportNumber);
    numberRow->addStretch(1);
    layout->addLayout(numberRow);

    transferGroup = new QGroupBox(u"Варианты передачи файла отчетности"_s, this);
    transferGroup->setObjectName(u"GroupBox1"_s);
    auto *buttons = new QVBoxLayout(transferGroup);
    mediaButton = new QPushButton(u"-> Отправить файл (отчет) на машинный носитель"_s, transferGroup);
    mediaButton->setObjectName(u"BitBtn1"_s);
    emailButton = new QPushButton(u"-> Отправить файл (отчет) по Интернет"_s, transferGroup);
    emailButton->setObjectName(u"BitBtn2"_s);
    mediaButton->setAutoDefault(false);
    emailButton->setAutoDefault(false);
    buttons->addWidget(mediaButton);
    buttons->addWidget(emailButton);
    layout->addWidget(transferGroup);
    layout->addStretch(1);

    connect(mediaButton, &QPushButton::clicked, this, [this] { writeToMedia(); });
    connect(emailButton, &QPushButton::clicked, this, [this] { sendByEmail(); });
    // Gives the label a count of 0 until the first run calls setReport.
    setReport({}, 0);
    resize(440, 200);
}

void TFExpFileOutput::setReport(const QStringList &lines, qsizetype documents) {
    lines_ = lines;
    documentCount->setText(u"Заявлено к выгрузке %1 документов."_s.arg(documents));
}

void TFExpFileOutput::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centers the window on its screen on each program-driven show.
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

TFExpFileOutput::Prepared TFExpFileOutput::prepareFile() {
    // Checked first so that nothing is written without a connection.
    if (!dma_.isConnected())
        throw Error(u"База данных не открыта."_s, u"no connection"_s);
    Prepared file;
    file.shopCode = shopCodeFromDatabase(*dma_.ADOConnection());
    checkShopCode(file.shopCode);
    file.name = reportingFileName(file.shopCode, reportNumber->value());
    file.bytes = reportingFileBytes(lines_);
    // The copy kept beside the database, overwritten by each handing over.
    writeReportingFile(reportingCopyFolder(dma_.DbPath(), dma_.DataDir()), file.name, file.bytes);
    return file;
}

void TFExpFileOutput::writeToMedia() {
    guarded(dialogs_, this, [this] {
        const Prepared file = prepareFile();
        const ReportingFileSettings settings = readReportingFileSettings(*dma_.ADOConnection());
        // An empty ExpFileLocalPath makes the save dialog start in DataDir.
        const QString folder = settings.localPath.isEmpty() ? dma_.DataDir() : settings.localPath;
        const QString chosen =
            dialogs_.saveFileName(u"Сохранить файл отчетности"_s, QDir(folder).filePath(file.name),
                                  u"Отченость в ГАИ (*.OOO)|*.OOO"_s, this);
        // Cancelling writes nothing more, but the copy from prepareFile is already written.
        if (chosen.isEmpty())
            return;
        writeFileWhole(chosen, file.bytes);
        // The confirmation appears only if the chosen file exists after the write.
        if (QFileInfo::exists(chosen))
            dialogs_.message(DialogService::Kind::Information, u"Файл выгружен"_s,
                             DialogService::Buttons::Yes, this);
    });
}

void TFExpFileOutput::sendByEmail() {
    // sending_ refuses a second press, since loop.exec below keeps delivering clicks.
    if (sending_)
        return;
    sending_ = true;
    mediaButton->setEnabled(false);
    emailButton->setEnabled(false);
    const bool sent = guarded(dialogs_, this, [this] {
        if (!dma_.isConnected())
            throw Error(u"База данных не открыта."_s, u"no connection"_s);
        const ReportingFileSettings settings = readReportingFileSettings(*dma_.ADOConnection());
        if (settings.mailAddress.isEmpty())
            throw Error(u"Не указан адрес электронной почты для файла отчетности (настройки). Письмо не "
                        u"отправлено."_s);
        if (!isMailAddress(settings.mailAddress))
            throw Error(
                u"«%1» не является адресом электронной почты (настройки). Письмо не отправлено."_s.arg(
                    settings.mailAddress));
        SmtpServer server = parseSmtpServer(settings.smtpServer);
        server.login = readSmtpCredentials(smtpCredentialsFile());
        QString from;
        // The sender is the login's from, else its user when that is a mail address, else a fixed
        // local part at the machine's host name, or at localhost when the host name is empty.
        if (server.login)
            from = !server.login->from.isEmpty()       ? server.login->from
                   : isMailAddress(server.login->user) ? server.login->user
                                                       : QString();
        if (from.isEmpty())
            from = u"morvalis@"_s +
                   (QSysInfo::machineHostName().isEmpty() ? u"localhost"_s : QSysInfo::machineHostName());
        // Prepared only after the address checks, so a bad recipient leaves no copy written.
        const Prepared file = prepareFile();
        const MailMessage mail = reportingFileMail(from, settings.mailAddress, file.shopCode,
                                                   reportNumber->value(), file.name, file.bytes);

        // The exchange runs beside the event loop, so the window stays
        // usable; the dialog shows its progress and can cancel it.
        QProgressDialog progress(u"Отправка файла отчетности на %1…"_s.arg(settings.mailAddress), u"Отмена"_s,
                                 0, 0, this);
        progress.setWindowTitle(u"Отправка по Интернет"_s);
        progress.setWindowModality(Qt::WindowModal);
        progress.setMinimumDuration(0);
        std::atomic<bool> cancelled{false};
        // These atomics are the only values both threads write; the worker updates them and the
        // timer reads them.
        std::atomic<qint64> sentBytes{0}, totalBytes{0};
        connect(&progress, &QProgressDialog::canceled, &progress, [&cancelled] { cancelled = true; });
        QEventLoop loop;
        std::exception_ptr failure;
        // The worker captures locals by reference, so the join below must happen before they go
        // out of scope.
        std::thread worker([&] {
            try {
                sendMail(server, mail, [&](qint64 done, qint64 total) {
                    sentBytes = done;
                    totalBytes = total;
                    // Returns false once Cancel has been pressed.
                    return !cancelled.load();
                });
            } catch (...) {
                failure = std::current_exception();
            }
            // Queued to the loop's thread; the posted quit waits in the queue, so a send that ends
            // before exec starts still ends the loop.
            QMetaObject::invokeMethod(
                &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
        });
        QTimer tick;
        connect(&tick, &QTimer::timeout, &progress, [&] {
            if (totalBytes > 0) {
                progress.setMaximum(1000);
                // Shown per mille: 300 of 1200 bytes gives 250. Until a total is known, the 0..0
                // range set above keeps the dialog showing busy.
                progress.setValue(static_cast<int>(sentBytes * 1000 / totalBytes));
            }
        });
        tick.start(100);
        progress.show();
        loop.exec();
        worker.join();
        tick.stop();
        progress.reset();
        // Rethrown on the GUI thread so guarded handles the worker's failure like any other.
        if (failure)
            std::rethrow_exception(failure);
    });
    // Reset after success or failure, so both buttons work again.
    sending_ = false;
    mediaButton->setEnabled(true);
    emailButton->setEnabled(true);
    if (sent)
        dialogs_.message(DialogService::Kind::Information, u"Файл отправлен"_s, DialogService::Buttons::Yes,
                         this);
}

} // namespace mv
