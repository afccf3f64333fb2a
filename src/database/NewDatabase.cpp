#include "database/NewDatabase.h"

#include "schema/Schema.h"

#include <QDir>
#include <QFile>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

struct CodeAndName {
    int code;
    const char16_t *name;
};

// Identity document kinds with the codes the tax and traffic authorities use.
constexpr CodeAndName IdentityDocuments[] = {
    {21, u"Паспорт гражданина Российской Федерации"},
    {3, u"Свидетельство о рождении"},
    {7, u"Военный билет"},
    {10, u"Паспорт иностранного гражданина"},
    {12, u"Вид на жительство в Российской Федерации"},
    {13, u"Удостоверение беженца"},
    {14, u"Временное удостоверение личности гражданина РФ"},
    {15, u"Разрешение на временное проживание в РФ"},
    {22, u"Заграничный паспорт гражданина РФ"},
    {24, u"Удостоверение личности военнослужащего РФ"},
    {91, u"Иные документы"},
};

// The category text is copied into a document's five-character column, so
// the trailer category is abbreviated.
constexpr CodeAndName VehicleCategories[] = {
    {1, u"A"}, {2, u"B"}, {3, u"C"}, {4, u"D"}, {5, u"E"}, {6, u"Приц."},
};

constexpr CodeAndName Colours[] = {
    {1, u"Белый"},       {2, u"Черный"},     {3, u"Серый"},         {4, u"Серебристый"}, {5, u"Красный"},
    {6, u"Синий"},       {7, u"Голубой"},    {8, u"Зеленый"},       {9, u"Желтый"},      {10, u"Оранжевый"},
    {11, u"Коричневый"}, {12, u"Бежевый"},   {13, u"Бордовый"},     {14, u"Вишневый"},   {15, u"Фиолетовый"},
    {16, u"Золотистый"}, {17, u"Бирюзовый"}, {18, u"Многоцветный"},
};

// The values of a starter row that the table has columns for.
RowValues present(const std::vector<TableDef> &tables, const QString &table, const RowValues &values) {
    const auto def =
        std::find_if(tables.begin(), tables.end(), [&](const TableDef &t) { return t.name == table; });
    RowValues kept;
    for (const auto &value : values)
        if (def != tables.end() && def->column(value.first) != nullptr)
            kept.push_back(value);
    return kept;
}

template <size_t N>
void insertCodes(Database &db, const QString &table, const QString &codeColumn, const QString &nameColumn,
                 const CodeAndName (&rows)[N]) {
    for (const CodeAndName &row : rows)
        db.insertRow(table,
                     {{codeColumn, Value(row.code)}, {nameColumn, Value(QString::fromUtf16(row.name))}});
}

} // namespace

void createCurrentSchema(Database &db) {
    createSchema(db, SchemaVersion::Current);
}

void createSchema(Database &db, SchemaVersion version) {
    db.setNames(schemaNames());
    const std::vector<TableDef> tables = schemaTablesOf(version);
    Transaction transaction(db);
    for (const TableDef &table : tables)
        db.createTable(table);

    // The organisation's details are the user's to fill in; a print-out
    // that needs them asks for them instead of printing a placeholder.
    db.insertRow(u"Firm"_s, {{u"Name"_s, Value()}});
    const Money zero;
    db.insertRow(u"Config"_s, present(tables, u"Config"_s,
                                      {{u"TopSchetPage1"_s, Value(zero)},
                                       {u"TopSchetPage2"_s, Value(zero)},
                                       {u"LeftTranzit"_s, Value(zero)},
                                       {u"TopPTSPage1"_s, Value(zero)},
                                       {u"LeftPTSPage1"_s, Value(zero)},
                                       {u"Valuta"_s, Value(0)}}));
    insertCodes(db, u"SprDocUL"_s, u"KodDocUL"_s, u"NameDocUL"_s, IdentityDocuments);
    insertCodes(db, u"SprKateg"_s, u"KodKateg"_s, u"NameKateg"_s, VehicleCategories);
    insertCodes(db, u"SprColor"_s, u"KodColor"_s, u"NameColor"_s, Colours);
    transaction.commit();
}

std::unique_ptr<Database> createNewDatabase(const QString &target, const QString &password,
                                            SchemaVersion version) {
    std::unique_ptr<Database> db = openDatabase(target, password, OpenMode::CreateNew);
    try {
        // Readable by its owner only, like the password file. The engine has
        // written no more than the empty encrypted first page so far; the
        // journals it makes from now on take the file's permissions.
        if (!isServerTarget(target) &&
            !QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            throw DatabaseError(DatabaseError::Kind::General,
                                u"Не удалось закрыть доступ других пользователей к файлу «%1»"_s.arg(
                                    QDir::toNativeSeparators(target)));
        createSchema(*db, version);
    } catch (...) {
        // A half-made file would only block the next attempt.
        db.reset();
        if (!isServerTarget(target))
            QFile::remove(target);
        throw;
    }
    return db;
}

} // namespace mv
