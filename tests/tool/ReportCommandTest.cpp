// `morvalis-tool report`: the periodic documents for a period written as
// the preview's exports, and the refusals of an incomplete command.

#include "support/ToolRun.h"

#include "password/DatabasePassword.h"
#include "platform/storage/Database.h"
#include "schema/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace mv {
namespace {

using test::runTool;
using test::ToolRun;

// Two rows fall on either side of the end of March, so only one of them belongs to the period
// asked for.
TEST(ReportCommand, WritesTheDocumentInTheFormatOfTheFileAndRefusesAnIncompleteCommand) {
    QTemporaryDir dir;
    const QString db = dir.filePath(u"Morvalis.mde"_s);
    ASSERT_EQ(runTool({u"create-db"_s, db}).code, 0);
    {
        const std::unique_ptr<Database> conn = openDatabase(db, databasePassword(), OpenMode::OpenExisting);
        conn->setNames(schemaNames());
        const std::pair<QString, QDate> rows[] = {{u"1"_s, QDate(2026, 3, 31)}, {u"2"_s, QDate(2026, 4, 1)}};
        for (const auto &[no, date] : rows)
            conn->insertRow(u"Baza"_s, {{u"SerSprav"_s, Value(u"АБ"_s)},
                                        {u"NoSprav"_s, Value(no)},
                                        {u"DateDoc"_s, Value(date)},
                                        {u"TranzitSer"_s, Value(u"АА"_s)},
                                        {u"TranzitNo"_s, Value(u"77"_s)}});
    }
    const QString html = dir.filePath(u"journal.html"_s);
    // The ".html" extension of the output path chooses the format that is written.
    const ToolRun run = runTool({u"report"_s, u"journal"_s, db, u"--from"_s, u"01.03.2026"_s, u"--to"_s,
                                 u"31.03.2026"_s, u"--out"_s, html});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    QFile file(html);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(u"АБ № 1"_s));
    EXPECT_FALSE(text.contains(u"АБ № 2"_s));
    // The count line confirms that one row was counted, not two.
    EXPECT_TRUE(text.contains(u"Всего 1 наименований"_s));

    // The document kind is the file name before its extension, so "act" goes to PDF and "usage" to
    // XLSX. Both take the act number 3, and only a non-empty file is checked.
    for (const QString &out : {u"act.pdf"_s, u"usage.xlsx"_s}) {
        const ToolRun ok =
            runTool({u"report"_s, out.section(u'.', 0, 0), db, u"--from"_s, u"01.03.2026"_s, u"--to"_s,
                     u"31.03.2026"_s, u"--act"_s, u"3"_s, u"--out"_s, dir.filePath(out)});
        EXPECT_EQ(ok.code, 0) << ok.err.toStdString();
        EXPECT_GT(QFileInfo(dir.filePath(out)).size(), 0) << out.toStdString();
    }

    // Each is a usage error giving 2: no --to, an unknown document kind, and an output extension
    // that has no format.
    const QStringList bad[] = {
        {u"report"_s, u"journal"_s, db, u"--from"_s, u"01.03.2026"_s, u"--out"_s, html},
        {u"report"_s, u"ledger"_s, db, u"--from"_s, u"01.03.2026"_s, u"--to"_s, u"31.03.2026"_s, u"--out"_s,
         html},
        {u"report"_s, u"journal"_s, db, u"--from"_s, u"01.03.2026"_s, u"--to"_s, u"31.03.2026"_s, u"--out"_s,
         dir.filePath(u"x.doc"_s)},
    };
    for (const QStringList &args : bad)
        EXPECT_EQ(runTool(args).code, 2) << args.join(u' ').toStdString();
}

} // namespace
} // namespace mv
