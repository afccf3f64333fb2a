/*
 * Splits a connection URI into a form fit to show and the password texts it held, so that messages
 * can be scrubbed of them. The password may sit in the user information after the first colon, or
 * in any "password" query item; both are cut out and every other character is kept as written. A
 * text without "://" (a key=value string or a file path) comes back unchanged with no secrets.
 * scrub then replaces each found text, raw and percent-decoded, wherever a message repeats it.
 */
#include "platform/storage/PostgresUri.h"

#include "platform/storage/PostgresDatabase.h"

#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace pg {

UriParts splitPassword(const QString &uri) {
    UriParts parts;
    const qsizetype schemeEnd = uri.indexOf(u"://"_s);
    if (schemeEnd < 0) {
        parts.redacted = uri;
        return parts;
    }
    // Both the text as written and its percent-decoded form are kept, since a message may echo
    // either: "p%40ss" adds "p%40ss" and "p@ss"; an empty password adds nothing.
    auto addSecret = [&parts](const QString &raw) {
        if (raw.isEmpty())
            return;
        parts.secrets << raw;
        const QString decoded = QUrl::fromPercentEncoding(raw.toUtf8());
        if (decoded != raw)
            parts.secrets << decoded;
    };
    const qsizetype authStart = schemeEnd + 3;
    qsizetype pathStart = authStart;
    while (pathStart < uri.size() && uri[pathStart] != u'/' && uri[pathStart] != u'?')
        ++pathStart;
    // libpq ends the user information at the first '@' before the path.
    qsizetype at = authStart;
    while (at < uri.size() && uri[at] != u'@' && uri[at] != u'/')
        ++at;
    QString result = uri.left(authStart);
    qsizetype hostStart = authStart;
    if (at < uri.size() && uri[at] == u'@') {
        const QString userInfo = uri.mid(authStart, at - authStart);
        const qsizetype colon = userInfo.indexOf(u':');
        if (colon >= 0) {
            addSecret(userInfo.mid(colon + 1));
            result += userInfo.left(colon);
        } else {
            result += userInfo;
        }
        result += u'@';
        hostStart = at + 1;
        pathStart = std::max(pathStart, hostStart);
        while (pathStart < uri.size() && uri[pathStart] != u'/' && uri[pathStart] != u'?')
            ++pathStart;
    }
    result += uri.mid(hostStart, pathStart - hostStart);
    const QString rest = uri.mid(pathStart);
    const qsizetype question = rest.indexOf(u'?');
    if (question < 0) {
        parts.redacted = result + rest;
        return parts;
    }
    result += rest.left(question);
    QStringList kept;
    const QStringList items = rest.mid(question + 1).split(u'&');
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(u'=');
        const QString key = QUrl::fromPercentEncoding(item.left(eq < 0 ? item.size() : eq).toUtf8());
        // Keys are compared decoded and case-insensitively, so "PASSWORD" is cut too; an item
        // without '=' is dropped with no secret recorded.
        if (key.compare(u"password"_s, Qt::CaseInsensitive) == 0) {
            if (eq >= 0)
                addSecret(item.mid(eq + 1));
            continue;
        }
        kept << item;
    }
    // When every query item was a password, the '?' is dropped as well.
    if (!kept.isEmpty())
        result += u'?' + kept.join(u'&');
    parts.redacted = result;
    return parts;
}

// Secrets are replaced in the order found, and the result is trimmed of surrounding white space.
QString scrub(QString message, const QStringList &secrets) {
    for (const QString &secret : secrets)
        message.replace(secret, u"***"_s);
    return message.trimmed();
}

} // namespace pg

QString postgresUriWithoutPassword(const QString &uri) {
    return pg::splitPassword(uri).redacted;
}

QString shownTarget(const QString &target) {
    return isServerTarget(target) ? postgresUriWithoutPassword(target) : target;
}

} // namespace mv
