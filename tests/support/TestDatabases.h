#pragma once

#include "platform/storage/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <ostream>
#include <string>

namespace mv::test {

enum class Engine { SQLCipher, PostgreSQL };

// Name for parameterised test instances: "SQLCipher" or "PostgreSQL".
std::string engineLabel(Engine engine);
inline void PrintTo(Engine engine, std::ostream *os) {
    *os << engineLabel(engine);
}

inline constexpr auto TestPassword = u"test-password";
inline QString testPassword() {
    return QString::fromUtf16(TestPassword);
}

// A fresh, empty database for one test: an encrypted file in a temporary
// folder, or a schema of its own on the test PostgreSQL server (dropped
// again at the end). A PostgreSQL test fails loudly when no server is
// reachable; it never passes silently.
class ScratchDatabase {
public:
    explicit ScratchDatabase(Engine engine);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    Engine engine() const { return engine_; }
    // File path or server URI of this scratch database.
    const QString &target() const { return target_; }
    // Opens a new connection to it (the first one creates it).
    std::unique_ptr<Database> open();

private:
    Engine engine_;
    QTemporaryDir dir_;
    QString target_;
    QString schema_;
    bool created_ = false;
};

// The URI of the test PostgreSQL server (MORVALIS_TEST_PG); records a test
// failure and returns an empty text when it is not set.
QString testServerUri();

} // namespace mv::test
