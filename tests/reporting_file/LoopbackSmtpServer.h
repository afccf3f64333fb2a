#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <memory>

namespace mv::test {

// A small SMTP server on 127.0.0.1 for one test: it speaks EHLO, AUTH
// PLAIN, MAIL, RCPT, DATA and QUIT with the replies the test chooses and
// keeps what it received. It serves from the event loop of the thread that
// made it, so the sender must run beside it (another thread).
class LoopbackSmtpServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        bool askLogin = false; // offer AUTH PLAIN and refuse MAIL before a login
        int authReply = 235;
        int rcptReply = 250;
        bool everyAddress = false; // listen on every address of the machine, not only 127.0.0.1
    };
    explicit LoopbackSmtpServer(Options options);
    LoopbackSmtpServer() : LoopbackSmtpServer(Options{}) {}

    // False when the server could not start; the test then fails.
    bool listening() const { return server_.isListening(); }
    quint16 port() const { return server_.serverPort(); }

    int connections() const { return connections_; }
    const QStringList &commands() const { return commands_; }
    // The message as received after DATA, dot-stuffing undone.
    const QByteArray &message() const { return message_; }
    QByteArray mailFrom() const { return mailFrom_; }
    QByteArray rcptTo() const { return rcptTo_; }
    QByteArray login() const { return login_; } // the decoded AUTH PLAIN answer

private:
    void serve(QTcpSocket *socket);
    void onLine(QTcpSocket *socket, const QByteArray &line);

    Options options_;
    QTcpServer server_;
    int connections_ = 0;
    QStringList commands_;
    QByteArray message_, mailFrom_, rcptTo_, login_;
    bool inData_ = false;
    bool awaitingLogin_ = false;
    bool loggedIn_ = false;
    QByteArray data_;
};

// The bytes of the attachment `fileName` of a MIME message (base64 part).
QByteArray attachmentOf(const QByteArray &message, const QByteArray &fileName);

} // namespace mv::test
