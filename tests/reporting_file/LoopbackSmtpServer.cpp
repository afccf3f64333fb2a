/*
 * Runs a one-test SMTP responder. The constructor listens on a port the system picks and passes
 * each pending connection to serve. serve counts the connection, sends the 220 greeting and cuts
 * incoming bytes into CRLF lines for onLine. onLine is a small state machine over inData_ and
 * awaitingLogin_: it records each command line by its first word and answers with fixed or
 * option-chosen codes, and it collects DATA lines until a lone "." and keeps them as message_. All
 * connections write to the same fields. attachmentOf pulls one named base64 part out of a stored
 * message and decodes it.
 */
#include "LoopbackSmtpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace mv::test {

LoopbackSmtpServer::LoopbackSmtpServer(Options options) : options_(options) {
    // Port 0 lets the system choose a free port, which port() then reports; a failed listen is
    // seen only through listening().
    server_.listen(options.everyAddress ? QHostAddress::AnyIPv4 : QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal may stand for several queued connections, so the loop drains
        // them all.
        while (QTcpSocket *socket = server_.nextPendingConnection())
            serve(socket);
    });
}

void LoopbackSmtpServer::serve(QTcpSocket *socket) {
    ++connections_;
    // The buffer is shared with the lambda so a partial line left by one readyRead is completed by
    // the next; each socket gets its own buffer.
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        qsizetype end;
        while ((end = buffer->indexOf("\r\n")) >= 0) {
            const QByteArray line = buffer->left(end);
            // Drops the line and its two-byte CRLF, e.g. "EHLO x\r\nMA" leaves "MA" to be
            // completed later.
            buffer->remove(0, end + 2);
            onLine(socket, line);
        }
    });
    // The socket deletes itself once the peer disconnects.
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    socket->write("220 loopback ESMTP test\r\n");
}

void LoopbackSmtpServer::onLine(QTcpSocket *socket, const QByteArray &line) {
    if (inData_) {
        // A lone dot ends the data; message_ gets what was collected, without the dot line.
        if (line == ".") {
            inData_ = false;
            message_ = data_;
            socket->write("250 2.0.0 Queued\r\n");
            return;
        }
        // Dot-stuffing is undone, so "..x" is stored as ".x"; each line gets its CRLF back, so
        // message_ ends in CRLF.
        data_.append(line.startsWith("..") ? line.mid(1) : line);
        data_.append("\r\n");
        return;
    }
    // Whatever line follows AUTH PLAIN is taken as the base64 answer; only an authReply of 235
    // counts as a login.
    if (awaitingLogin_) {
        awaitingLogin_ = false;
        login_ = QByteArray::fromBase64(line);
        loggedIn_ = options_.authReply == 235;
        socket->write(QByteArray::number(options_.authReply) +
                      (loggedIn_ ? " Accepted\r\n" : " 5.7.8 Refused\r\n"));
        return;
    }
    const QByteArray upper = line.toUpper();
    // Keeps the first word in upper case ("mail FROM:<a>" gives "MAIL"), or the whole line when it
    // holds no space.
    commands_ << QString::fromLatin1(upper.left(upper.indexOf(' ') < 0 ? upper.size() : upper.indexOf(' ')));
    if (upper.startsWith("EHLO")) {
        socket->write("250-loopback\r\n");
        if (options_.askLogin)
            socket->write("250-AUTH PLAIN\r\n");
        socket->write("250 8BITMIME\r\n");
    } else if (upper.startsWith("HELO") || upper.startsWith("NOOP") || upper.startsWith("RSET")) {
        socket->write("250 OK\r\n");
    } else if (upper.startsWith("AUTH PLAIN")) {
        // The 10 skips "AUTH PLAIN"; an initial answer on the same line goes through the
        // awaiting-login branch by recursion, so both forms set login_ alike.
        const QByteArray initial = line.mid(10).trimmed();
        if (initial.isEmpty()) {
            awaitingLogin_ = true;
            socket->write("334 \r\n");
        } else {
            awaitingLogin_ = true;
            onLine(socket, initial);
        }
    } else if (upper.startsWith("MAIL FROM:")) {
        // MAIL is refused only when login is asked for and no login was accepted.
        if (options_.askLogin && !loggedIn_) {
            socket->write("530 5.7.0 Authentication required\r\n");
            return;
        }
        // The 10 is the length of "MAIL FROM:"; the address is kept as sent, angle brackets
        // included.
        mailFrom_ = line.mid(10).trimmed();
        socket->write("250 OK\r\n");
    } else if (upper.startsWith("RCPT TO:")) {
        rcptTo_ = line.mid(8).trimmed();
        // rcptTo_ is recorded even when the chosen reply refuses it.
        socket->write(options_.rcptReply == 250
                          ? "250 OK\r\n"
                          : QByteArray::number(options_.rcptReply) + " 5.1.1 No such user\r\n");
    } else if (upper.startsWith("DATA")) {
        // Clearing data_ stops a second DATA from appending to the first; message_ keeps the
        // earlier message until the next "." arrives.
        inData_ = true;
        data_.clear();
        socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
    } else if (upper.startsWith("QUIT")) {
        socket->write("221 Bye\r\n");
        socket->disconnectFromHost();
    } else {
        socket->write("502 Not implemented\r\n");
    }
}

// The part body starts after the first blank line that follows the filename header and ends before
// the next CRLF "--" boundary line. CRLFs inside the base64 are removed before decoding. Missing
// header, blank line or boundary gives empty bytes.
QByteArray attachmentOf(const QByteArray &message, const QByteArray &fileName) {
    const qsizetype header = message.indexOf("filename=\"" + fileName + "\"");
    if (header < 0)
        return {};
    const qsizetype start = message.indexOf("\r\n\r\n", header);
    const qsizetype end = message.indexOf("\r\n--", start);
    if (start < 0 || end < 0)
        return {};
    QByteArray base64 = message.mid(start + 4, end - start - 4);
    base64.replace("\r\n", "");
    return QByteArray::fromBase64(base64);
}

} // namespace mv::test
