#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// Sending one message with attachments through an SMTP server.
namespace mv {

struct MailAttachment {
    QString fileName;
    QByteArray bytes;
};

struct MailMessage {
    QString from;
    QString to;
    QString subject;
    QString body; // plain text
    std::vector<MailAttachment> attachments;
};

// The login for the server, from the user's own credentials file.
struct SmtpCredentials {
    QString user;
    QString password;
    QString from; // the sender's address; empty: the user when it is an address
};

struct SmtpServer {
    QString host;
    int port = 25;
    std::optional<SmtpCredentials> login;
    std::chrono::seconds connectTimeout{15};
    std::chrono::seconds timeout{120}; // the whole exchange
};

// "host" or "host:port" (an IPv6 address in brackets: "[::1]:2525").
// Throws an Error for an empty text, a bad port or a host with blanks.
SmtpServer parseSmtpServer(const QString &text);

// A plain address "name@domain.tld": one "@", no blanks, no angle brackets,
// a dot in the domain.
bool isMailAddress(const QString &address);

// The message in Internet form (MIME, CR LF, the texts in UTF-8 and base64).
QByteArray composeMail(const MailMessage &message, const QDateTime &date);

// Where the login is kept: $MORVALIS_SMTP_CREDENTIALS_FILE, or else
// $XDG_CONFIG_HOME/morvalis/smtp-credentials.
QString smtpCredentialsFile();
// The login read from `path`: lines "user=...", "password=..." and, when
// the sender is not the user, "from=...". None when there is no file.
// Throws an Error when the file can be read by others than its owner, or
// holds no user.
std::optional<SmtpCredentials> readSmtpCredentials(const QString &path);

// Sent bytes and their total; returning false cancels the sending.
using MailProgress = std::function<bool(qint64 sent, qint64 total)>;

// True unless `host` is the loopback address ("localhost", 127.0.0.0/8,
// ::1): anywhere else the connection must be encrypted.
bool smtpNeedsTls(const QString &host);

// Sends `message` through `server`: STARTTLS is required whether or not a
// login is used, except on the loopback address (where it is used when the
// server offers it), the login when one is given and the server asks for one. Throws an Error with a
// Russian message naming what failed: the server unreachable, the login or
// the recipient refused, the time out, the cancel. Blocks; safe to call from
// a worker thread.
void sendMail(const SmtpServer &server, const MailMessage &message, const MailProgress &progress = {});

} // namespace mv
