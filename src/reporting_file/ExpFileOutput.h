#pragma once

#include <QDialog>
#include <QStringList>

class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace mv {

class DialogService;
class TDMA;
struct MailMessage;

// The settings of table `Config` the upload uses.
struct ReportingFileSettings {
    QString localPath;   // ExpFileLocalPath: where the save dialog starts
    QString smtpServer;  // ExpFileInternetSMTP: "host" or "host:port"
    QString mailAddress; // ExpFileInternetEmail: the recipient
};
class Database;
ReportingFileSettings readReportingFileSettings(Database &db);

// The message that carries the reporting file.
MailMessage reportingFileMail(const QString &from, const QString &to, const QString &shopCode, int number,
                              const QString &fileName, const QByteArray &bytes);

// "Выгрузка файла отчетности": the report number and the two ways of handing
// the reporting file over. The report number keeps its value while the
// program runs.
class TFExpFileOutput : public QDialog {
    Q_OBJECT
public:
    TFExpFileOutput(DialogService &dialogs, TDMA &dma, QWidget *parent = nullptr);

    // The lines of the file and the number of documents of the run.
    void setReport(const QStringList &lines, qsizetype documents);
    const QStringList &lines() const { return lines_; }

    // "-> Отправить файл (отчет) на машинный носитель"
    void writeToMedia();
    // "-> Отправить файл (отчет) по Интернет"
    void sendByEmail();

    QLabel *documentCount = nullptr; // "Заявлено к выгрузке N документов."
    QSpinBox *reportNumber = nullptr;
    QGroupBox *transferGroup = nullptr;
    QPushButton *mediaButton = nullptr;
    QPushButton *emailButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // The file's name and bytes; the copy written beside the database.
    struct Prepared {
        QString name;
        QByteArray bytes;
        QString shopCode;
    };
    Prepared prepareFile();

    DialogService &dialogs_;
    TDMA &dma_;
    QStringList lines_;
    bool sending_ = false;
};

} // namespace mv
