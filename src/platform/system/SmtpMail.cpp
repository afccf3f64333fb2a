/*
 * Builds one mail and sends it through libcurl's SMTP support. parseSmtpServer turns the user's
 * text into an SmtpServer, and readSmtpCredentials adds an optional login from a file only its
 * owner may access. composeMail renders a MailMessage as multipart/mixed MIME with base64 parts.
 * sendMail hands that text to curl through readPayload, and onProgress relays upload counts to the
 * caller's MailProgress. smtpNeedsTls decides whether STARTTLS is required or only tried, and each
 * failure becomes an Error whose message is chosen from curl's result, the server's reply code and
 * the start of curl's error text.
 */
#include "platform/system/SmtpMail.h"

#include "platform/values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimeZone>
#include <QUuid>

#include <curl/curl.h>

#include <algorithm>
#include <arpa/inet.h>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Base64 is cut into lines of 76 characters, the MIME limit, each ended by CR LF. For example, 100
// bytes give 136 characters, written as a 76-character line and a 60-character line. An empty
// input appends nothing.
void appendBase64Lines(QByteArray &out, const QByteArray &bytes) {
    const QByteArray encoded = bytes.toBase64();
    for (qsizetype i = 0; i < encoded.size(); i += 76) {
        out.append(encoded.mid(i, 76));
        out.append("\r\n");
    }
}

// A header text as encoded words of UTF-8, each within the line limit.
QByteArray encodedWords(const QString &text) {
    // Only printable ASCII (0x20 to 0x7E) under 900 characters goes out as is. A tab, a line
    // break, any non-ASCII character or a longer text is encoded.
    bool ascii = std::all_of(text.begin(), text.end(),
                             [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
    if (ascii && text.size() < 900)
        return text.toLatin1();
    QByteArray out;
    QString piece;
    // Closes the current piece as one encoded word. Every word after the first starts on a folded
    // continuation line (CR LF and a space), so no header line grows long.
    const auto flush = [&] {
        if (piece.isEmpty())
            return;
        if (!out.isEmpty())
            out.append("\r\n ");
        out.append("=?UTF-8?B?" + piece.toUtf8().toBase64() + "?=");
        piece.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Steps by code point, so a surrogate pair is never split between two words; either half
        // alone would be invalid UTF-8.
        QString next = text.mid(i, text[i].isHighSurrogate() ? 2 : 1);
        if (next.size() == 2)
            ++i;
        // A piece holds at most 45 UTF-8 bytes, so its base64 is at most 60 characters and the
        // whole word with "=?UTF-8?B?" and "?=" at most 72. Cyrillic letters take 2 bytes each: 22
        // fit in one piece, and the 23rd (46 bytes) starts a new word.
        if ((piece + next).toUtf8().size() > 45)
            flush();
        piece += next;
    }
    flush();
    return out;
}

QByteArray quotedFileName(const QString &name) {
    QString safe = name;
    // Quotes, CR and LF are dropped so the name can neither close the quoted parameter nor start a
    // new header line.
    safe.remove(u'"').remove(u'\r').remove(u'\n');
    return encodedWords(safe);
}

void curlOnce() {
    // curl_global_init must run once per process, before other curl calls; call_once keeps that
    // true when several threads send at once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The composed message and how much of it curl has already taken.
struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// Copies at most size*count bytes from the current offset and advances it; returning 0 tells curl
// the message has ended. For a 1000-byte message and 640 bytes of room, the calls return 640, then
// 360, then 0.
size_t readPayload(char *buffer, size_t size, size_t count, void *user) {
    auto *upload = static_cast<Upload *>(user);
    const auto room = static_cast<qsizetype>(size) * static_cast<qsizetype>(count);
    const qsizetype n = std::min(room, upload->data.size() - upload->offset);
    if (n <= 0)
        return 0;
    std::copy_n(upload->data.constData() + upload->offset, n, buffer);
    upload->offset += n;
    return static_cast<size_t>(n);
}

// Download counts are ignored. A nonzero return makes curl stop with CURLE_ABORTED_BY_CALLBACK,
// which sendMail reports as a cancel. A null pointer or an empty function never cancels.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
    const auto *progress = static_cast<const MailProgress *>(user);
    if (progress && *progress && !(*progress)(static_cast<qint64>(ulnow), static_cast<qint64>(ultotal)))
        return 1;
    return 0;
}

// These deleters free the handle and the recipient list on every way out of sendMail, including
// its throws.
struct CurlDeleter {
    void operator()(CURL *curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};

} // namespace

bool smtpNeedsTls(const QString &host) {
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return false;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) != 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return !IN6_IS_ADDR_LOOPBACK(&v6);
    return true;
}

SmtpServer parseSmtpServer(const QString &text) {
    const QString t = text.trimmed();
    const auto bad = [&t] {
        return Error(u"Адрес сервера SMTP «%1» не понят: укажите «сервер» или «сервер:порт»."_s.arg(t));
    };
    if (t.isEmpty())
        throw Error(u"Не указан сервер SMTP для отправки файла отчетности (настройки, поле сервера SMTP)."_s);
    SmtpServer server;
    QString host = t;
    QString port;
    // In the bracketed form the text inside the brackets is the host, and only nothing or ":port"
    // may follow. "[::1]:2525" gives host ::1 and port 2525.
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close < 0)
            throw bad();
        host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(u':'))
                throw bad();
            port = rest.mid(1);
        }
    } else if (t.count(u':') == 1) {
        host = t.section(u':', 0, 0);
        port = t.section(u':', 1);
    }
    // The colon is allowed in the host for IPv6 addresses; blanks, slashes and other characters
    // are refused.
    static const QRegularExpression hostChars(u"^[A-Za-z0-9._:-]+$"_s);
    if (host.isEmpty() || !hostChars.match(host).hasMatch())
        throw bad();
    // A port that is given must be a whole number from 1 to 65535. Without one, SmtpServer's
    // default of 25 stays.
    if (!port.isNull()) {
        bool ok = false;
        const int p = port.toInt(&ok);
        if (!ok || p < 1 || p > 65535)
            throw bad();
        server.port = p;
    }
    server.host = host;
    return server;
}

bool isMailAddress(const QString &address) {
    static const QRegularExpression pattern(
        u"^[^@\\s<>\",;()\\[\\]]+@[^@\\s<>\",;()\\[\\]]+\\.[^@\\s<>\",;()\\[\\].]+$"_s);
    return pattern.match(address).hasMatch();
}

QByteArray composeMail(const MailMessage &message, const QDateTime &date) {
    // The boundary carries a fresh UUID and a '_', which base64 output never contains, so no line
    // of an encoded part can look like a boundary.
    const QByteArray boundary = "=_morvalis_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out;
    out.append("From: <" + message.from.toUtf8() + ">\r\n");
    out.append("To: <" + message.to.toUtf8() + ">\r\n");
    out.append("Subject: " + encodedWords(message.subject) + "\r\n");
    // The C locale gives English day and month names; the time is converted to UTC so the fixed
    // "+0000" is true.
    out.append("Date: " + QLocale::c().toString(date.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss"_s).toLatin1() +
               " +0000\r\n");
    out.append("Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::Id128) + "@morvalis>\r\n");
    out.append("MIME-Version: 1.0\r\n");
    // The empty line after this header ends the message headers; the parts follow.
    out.append("Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n");
    out.append("--" + boundary + "\r\n");
    out.append("Content-Type: text/plain; charset=UTF-8\r\n");
    out.append("Content-Transfer-Encoding: base64\r\n\r\n");
    // The body is sent as UTF-8 in base64, so any text and its line ends arrive unchanged.
    appendBase64Lines(out, message.body.toUtf8());
    for (const MailAttachment &attachment : message.attachments) {
        const QByteArray name = quotedFileName(attachment.fileName);
        out.append("--" + boundary + "\r\n");
        out.append("Content-Type: application/octet-stream; name=\"" + name + "\"\r\n");
        out.append("Content-Transfer-Encoding: base64\r\n");
        out.append("Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n");
        appendBase64Lines(out, attachment.bytes);
    }
    // The boundary with a trailing "--" closes the last part.
    out.append("--" + boundary + "--\r\n");
    return out;
}

QString smtpCredentialsFile() {
    // A set but empty variable counts as unset.
    QString fromEnvironment = qEnvironmentVariable("MORVALIS_SMTP_CREDENTIALS_FILE");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/morvalis/smtp-credentials"_s;
}

std::optional<SmtpCredentials> readSmtpCredentials(const QString &path) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    // A missing file means sending without a login. A file that exists but is not a regular file,
    // or that group or others may read or write, is refused.
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        throw Error(u"Файл учётной записи почты %1 не является файлом."_s.arg(shown));
    const QFileDevice::Permissions others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    if (info.permissions() & others)
        throw Error(u"Файл учётной записи почты %1 доступен другим пользователям; разрешите доступ только "
                    u"владельцу (chmod 600). Письмо не отправлено."_s.arg(shown));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(u"Не удалось прочитать файл учётной записи почты %1."_s.arg(shown), file.errorString());
    SmtpCredentials login;
    // Only the first 64 KiB of the file are read.
    const QString text = QString::fromUtf8(file.read(qint64{64} * 1024));
    // Works for both LF and CR LF files. Lines starting with '#' (after blanks) or without '=' are
    // skipped, keys are matched without case, and a later line of the same key wins. The value is
    // everything after the first '='; only the password keeps its blanks, so "Password = a=b"
    // gives " a=b".
    for (QString line : text.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf(u'=');
        if (line.trimmed().startsWith(u'#') || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1);
        if (key == u"user"_s)
            login.user = value.trimmed();
        else if (key == u"password"_s)
            login.password = value;
        else if (key == u"from"_s)
            login.from = value.trimmed();
    }
    if (login.user.isEmpty())
        throw Error(u"В файле учётной записи почты %1 нет строки «user=...»."_s.arg(shown));
    return login;
}

void sendMail(const SmtpServer &server, const MailMessage &message, const MailProgress &progress) {
    curlOnce();
    // The server as named in messages, with the port left out when it is 25.
    const QString where = server.port == 25 ? server.host : u"%1:%2"_s.arg(server.host).arg(server.port);
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        throw Error(u"Не удалось подготовить отправку почты."_s, u"curl_easy_init failed"_s);
    CURL *c = curl.get();
    const bool ipv6 = server.host.contains(u':');
    const QByteArray url = "smtp://" + (ipv6 ? "[" + server.host.toUtf8() + "]" : server.host.toUtf8()) +
                           ":" + QByteArray::number(server.port);
    const QByteArray from = "<" + message.from.toUtf8() + ">";
    const QByteArray to = "<" + message.to.toUtf8() + ">";
    // The whole message is composed up front, so its size is known for CURLOPT_INFILESIZE_LARGE
    // and the progress total.
    Upload upload{composeMail(message, QDateTime::currentDateTimeUtc())};
    std::unique_ptr<curl_slist, ListDeleter> recipients(curl_slist_append(nullptr, to.constData()));
    // curl writes its own description of a failure here; it becomes the Error's detail.
    char errors[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // Stops curl from using signals for its timeouts, which a worker thread needs.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(server.connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(server.timeout.count()));
    // Neither the password nor the message travels in clear over the network.
    const bool tlsRequired = smtpNeedsTls(server.host);
    // CURLUSESSL_ALL makes curl fail with CURLE_USE_SSL_FAILED when the server offers no STARTTLS.
    // CURLUSESSL_TRY upgrades when it can and otherwise goes on in clear, which is allowed only on
    // loopback.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     tlsRequired ? static_cast<long>(CURLUSESSL_ALL) : static_cast<long>(CURLUSESSL_TRY));
    // These byte arrays, like url, from, upload, recipients and errors, live in this frame until
    // curl_easy_perform returns.
    QByteArray user, password;
    if (server.login) {
        user = server.login->user.toUtf8();
        password = server.login->password.toUtf8();
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    // The transfer callback runs only with NOPROGRESS off. `progress` is a reference parameter, so
    // its address stays valid for the whole transfer.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &progress);

    const CURLcode result = curl_easy_perform(c);
    if (result == CURLE_OK)
        return;
    long code = 0;
    // The server's last reply code, or 0 when none came.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
    const QString detail = QString::fromUtf8(errors[0] ? errors : curl_easy_strerror(result));
    const QString credentials = QDir::toNativeSeparators(smtpCredentialsFile());
    // Results that say what went wrong by themselves get their own message; the rest fall through
    // to the checks on the reply code and text.
    switch (result) {
    case CURLE_COULDNT_RESOLVE_HOST:
        throw Error(u"Сервер SMTP «%1» не найден. Письмо не отправлено."_s.arg(where), detail);
    case CURLE_COULDNT_CONNECT:
        throw Error(
            u"Не удалось соединиться с сервером SMTP «%1»: сервер недоступен. Письмо не отправлено."_s.arg(
                where),
            detail);
    case CURLE_OPERATION_TIMEDOUT:
        throw Error(u"Сервер SMTP «%1» не ответил вовремя. Письмо не отправлено."_s.arg(where), detail);
    case CURLE_LOGIN_DENIED:
        throw Error(
            u"Сервер SMTP «%1» отклонил вход: проверьте имя и пароль в файле %2. Письмо не отправлено."_s.arg(
                where, credentials),
            detail);
    case CURLE_USE_SSL_FAILED:
        throw Error(u"Сервер SMTP «%1» не предлагает защищённого соединения (STARTTLS), а письмо и пароль "
                    u"открытым текстом по сети не передаются. Письмо не отправлено: укажите сервер, "
                    u"поддерживающий STARTTLS (обычно порт 587)."_s.arg(where),
                    detail);
    case CURLE_ABORTED_BY_CALLBACK:
        throw Error(u"Отправка письма прервана. Письмо не отправлено."_s, detail);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        throw Error(
            u"Не удалось установить защищённое соединение с сервером SMTP «%1». Письмо не отправлено."_s.arg(
                where),
            detail);
    default:
        break;
    }
    // The order of these checks matters. When the detail starts with "MAIL" but the reply is 530
    // or 535, the login message wins because it is checked first.
    if (detail.startsWith(u"RCPT"_s))
        throw Error(u"Сервер SMTP «%1» отклонил адрес получателя «%2» (код %3). Письмо не отправлено."_s
                        .arg(where, message.to)
                        .arg(code),
                    detail);
    if (code == 530 || code == 535)
        throw Error(
            u"Сервер SMTP «%1» требует входа: укажите имя и пароль в файле %2. Письмо не отправлено."_s.arg(
                where, credentials),
            detail);
    if (detail.startsWith(u"MAIL"_s))
        throw Error(u"Сервер SMTP «%1» отклонил адрес отправителя «%2» (код %3). Письмо не отправлено."_s
                        .arg(where, message.from)
                        .arg(code),
                    detail);
    // The fallback names the reply code only when one came.
    throw Error(u"Сервер SMTP «%1» не принял письмо%2. Письмо не отправлено."_s.arg(
                    where, code > 0 ? u" (код %1)"_s.arg(code) : QString()),
                detail);
}

} // namespace mv
