// The database password setting and the files a new database is made of.
#include "password/DatabasePassword.h"
#include "database/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    // Records whether the variable existed and its old value before changing it, so the destructor
    // can restore either state.
    ScopedEnv(const char *name, const QByteArray &value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        // Only a null array unsets; an empty non-null one would set the variable to an empty
        // value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }
    // Copying is deleted so that the old value is restored exactly once.
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

class PasswordSetting : public ::testing::Test {
protected:
    QString path(const QString &name) const { return dir_.filePath(name); }
    void writeFile(const QString &name, const QByteArray &bytes, QFileDevice::Permissions permissions) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        ASSERT_TRUE(f.setPermissions(permissions));
    }

    // dir_ is declared before config_, so the folder exists when config_ is built from its path.
    QTemporaryDir dir_;
    // The developer's own settings play no part.
    ScopedEnv config_{"XDG_CONFIG_HOME", dir_.filePath(u"config"_s).toUtf8()};
};

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

TEST_F(PasswordSetting, NamedFileMustExistBeReadableAndHoldAPassword) {
    // Only the first line is the password, with its CR LF ending removed.
    writeFile(u"good"_s, "s3cret-пароль\r\nsecond line\n", OwnerOnly);
    // Readable by group and others, so it is refused.
    writeFile(u"shared"_s, "s3cret\n", OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    writeFile(u"blank"_s, "\n", OwnerOnly);
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"folder"_s));
    // A missing file, a file others can read, a blank first line and a folder are each refused
    // with a message that names the path.
    const struct {
        QString file;
        const char *password; // null: refused
    } cases[] = {
        {u"good"_s, "s3cret-пароль"}, {u"pasword-typo"_s, nullptr}, {u"shared"_s, nullptr},
        {u"blank"_s, nullptr},        {u"folder"_s, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ScopedEnv named("MORVALIS_PASSWORD_FILE", path(c.file).toUtf8());
        EXPECT_EQ(databasePasswordFile(), path(c.file));
        if (c.password) {
            EXPECT_EQ(databasePassword(), QString::fromUtf8(c.password));
            continue;
        }
        try {
            databasePassword();
            ADD_FAILURE() << "expected the setting to be refused";
        } catch (const std::runtime_error &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(path(c.file))) << e.what();
        }
    }
}

TEST_F(PasswordSetting, UsualPlaceWithoutAFileMeansTheDefaultPassword) {
    ScopedEnv unnamed("MORVALIS_PASSWORD_FILE", QByteArray());
    // With the variable unset, the file is looked for under XDG_CONFIG_HOME, which here is inside
    // the test folder.
    EXPECT_EQ(databasePasswordFile(), path(u"config/morvalis/database-password"_s));
    // With no file there, a non-empty built-in password is used.
    const QString fallback = databasePassword();
    EXPECT_FALSE(fallback.isEmpty());

    ASSERT_TRUE(QDir(dir_.path()).mkpath(u"config/morvalis"_s));
    writeFile(u"config/morvalis/database-password"_s, "site-password\n", OwnerOnly);
    EXPECT_EQ(databasePassword(), u"site-password"_s);
}

TEST_F(PasswordSetting, NewDatabaseFileIsReadableByItsOwnerOnly) {
    // Under mask 022 a default 0666 file would end up 0644, so a result of 0600 shows that
    // database creation restricts the permissions itself.
    const mode_t previous = ::umask(022); // the usual mask would leave it readable by all
    const QString file = path(u"Morvalis.mde"_s);
    createNewDatabase(file, u"test-password"_s).reset();
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
} // namespace mv
