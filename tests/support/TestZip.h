#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace mv::test {

// One member of an archive made for a test, honest or hostile.
struct TestZipMember {
    QString name;
    QByteArray data;
    bool link = false;      // stored as a symbolic link to `data`
    bool encrypted = false; // encrypted with a password
    bool stored = true;     // not compressed, so a test can find its bytes
};

// Writes a ZIP archive with exactly these members.
void writeTestZip(const QString &path, const std::vector<TestZipMember> &members);

QByteArray readAll(const QString &path);
void writeAll(const QString &path, const QByteArray &bytes);

} // namespace mv::test
