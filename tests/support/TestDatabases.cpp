/*
 * Provides scratch databases for tests. For SQLCipher that is a file path in a temporary folder;
 * for PostgreSQL it is a fresh schema on the server named by MORVALIS_TEST_PG, reached through a
 * URI whose search_path selects that schema. runOnServer opens a short libpq connection for each
 * statement. The destructor drops the schema, and open creates the database on its first call and
 * reopens it afterwards.
 */
#include "support/TestDatabases.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace mv::test {

std::string engineLabel(Engine engine) {
    return engine == Engine::SQLCipher ? "SQLCipher" : "PostgreSQL";
}

QString testServerUri() {
    QString uri = qEnvironmentVariable("MORVALIS_TEST_PG");
    if (uri.isEmpty())
        ADD_FAILURE() << "No PostgreSQL test server: MORVALIS_TEST_PG is not set. "
                         "Run the tests through ctest, which starts one.";
    return uri;
}

namespace {

void runOnServer(const QString &uri, const QString &sql) {
    PGconn *conn = PQconnectdb(uri.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string err = PQerrorMessage(conn);
        PQfinish(conn);
        throw std::runtime_error("PostgreSQL test server unreachable: " + err);
    }
    PGresult *res = PQexec(conn, sql.toUtf8().constData());
    // CREATE SCHEMA and DROP SCHEMA both end in PGRES_COMMAND_OK, and this is the only status
    // accepted.
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    // The error text is copied before PQfinish frees the connection that owns it.
    const std::string err = PQerrorMessage(conn);
    PQclear(res);
    PQfinish(conn);
    if (!ok)
        throw std::runtime_error("PostgreSQL test server: " + err);
}

QString withSearchPath(const QString &uri, const QString &schema) {
    QUrl url(uri);
    QUrlQuery query(url);
    // The options parameter passes -csearch_path to the server, so unqualified names on every
    // connection made through this URI land in the test's schema.
    query.addQueryItem(u"options"_s, u"-csearch_path=%1"_s.arg(schema));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

ScratchDatabase::ScratchDatabase(Engine engine) : engine_(engine) {
    if (engine_ == Engine::SQLCipher) {
        target_ = dir_.filePath(u"Morvalis.mde"_s);
        return;
    }
    static QAtomicInt counter;
    const QString base = testServerUri();
    if (base.isEmpty())
        throw std::runtime_error("no PostgreSQL test server");
    // The process id keeps parallel test programs apart, and the counter keeps several databases
    // within one program apart, for example t_4242_0 and then t_4242_1.
    schema_ = u"t_%1_%2"_s.arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    runOnServer(base, u"CREATE SCHEMA %1"_s.arg(schema_));
    target_ = withSearchPath(base, schema_);
}

ScratchDatabase::~ScratchDatabase() {
    if (!schema_.isEmpty()) {
        try {
            runOnServer(testServerUri(), u"DROP SCHEMA %1 CASCADE"_s.arg(schema_));
        } catch (const std::exception &) { // the server is thrown away after the run anyway
        }
    }
}

std::unique_ptr<Database> ScratchDatabase::open() {
    // The first call creates the database and every later call opens the existing one.
    const OpenMode mode = created_ ? OpenMode::OpenExisting : OpenMode::CreateNew;
    created_ = true;
    return openDatabase(target_, QString::fromUtf16(TestPassword), mode);
}

} // namespace mv::test
