/*
 * Supports the sale and transfer document. appendRealDocLines copies chosen goods rows into the
 * document's line data set with a zero quantity. realDocLines reads those lines into RealDocLine
 * values. postRealDoc then moves them inside one transaction: it lowers the stored quantity of
 * each source goods row and inserts a new goods row under the receiving department. wholeQuantity
 * rounds half to even, and the rounded figure is what leaves the source.
 */
#include "goods/RealDoc.h"

#include "database/Schema.h"
#include "platform/data/DataSet.h"

using namespace Qt::StringLiterals;

namespace mv {

// Each title starts with a space; the transfer title ends after its preposition so text can be
// appended.
QString realDocTitle(RealDocMode mode) {
    switch (mode) {
    case RealDocMode::Sale:
        return u" Реализация товара"_s;
    case RealDocMode::Transfer:
        return u" Передача товара в "_s;
    case RealDocMode::PriceList:
        return u" Формирование прайс-листа"_s;
    case RealDocMode::None:
        break;
    }
    return {};
}

std::optional<RealDocRefusal> realDocRefusal(RealDocMode mode, std::int64_t current,
                                             std::optional<std::int64_t> sales) {
    // Refuses only sales and transfers whose current department equals the configured sales
    // department. Example: mode Sale, current 3, sales 3 gives a refusal with the flag true.
    // Transfer gives the same refusal with the flag false. Sales not set, or equal to 4, gives
    // none.
    if ((mode != RealDocMode::Sale && mode != RealDocMode::Transfer) || !sales || *sales != current)
        return std::nullopt;
    return RealDocRefusal{u"Из выбранного подразделения реализация невозможна !"_s,
                          mode == RealDocMode::Sale};
}

QString certificateItemCaption(const QString &make, const QString &name) {
    return u"Выписать справку счет... на ( "_s + make + u"-"_s + name + u" )"_s;
}

// Rounds to a whole number, half to even. 2.5 gives 2, 3.5 gives 4, 2.6 gives 3, and −3.5 gives
// −4, because whole −3 is odd and away is −1.
std::int64_t wholeQuantity(Money quantity) {
    const std::int64_t raw = quantity.raw();
    std::int64_t whole = raw / Money::Scale;
    const std::int64_t rest = raw % Money::Scale; // same sign as raw
    // Doubling the remainder compares it with half a unit without dividing Scale, so an odd Scale
    // still rounds exactly.
    const std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
    const std::int64_t away = rest < 0 ? -1 : 1;
    if (twice > Money::Scale || (twice == Money::Scale && whole % 2 != 0))
        whole += away;
    return whole;
}

namespace {

// Falls back to the row id when the line has no name, for use in error messages.
QString lineName(const RealDocLine &line) {
    return line.name.isEmpty() ? u"№ %1"_s.arg(line.id) : u"«%1»"_s.arg(line.name);
}

} // namespace

void postRealDoc(Database &db, const std::vector<RealDocLine> &lines, const RealDocTarget &target) {
    // Column definitions of Mat, used below to check each new row before it is inserted.
    const TableDef &goodsTable = *schemaTable(u"Mat"_s);
    static const QString insert = u"INSERT INTO Mat (IDPodrazdOutput, IDPodrazd, DateDoc, IDGroup, Name, "
                                  u"EdIzm, Proizved, KolVo, Price, PriceDol, PriceEURO, PriceYena, "
                                  u"Position, MarkaAuto, NoDvig, NoShaccy, NoKuzov, Rama, Color, "
                                  u"YearCreate, VIN) VALUES (:IDPodrazdOutput, :IDPodrazd, :DateDoc, "
                                  u":IDGroup, :Name, :EdIzm, :Proizved, :KolVo, :Price, :PriceDol, "
                                  u":PriceEURO, :PriceYena, :Position, :MarkaAuto, :NoDvig, :NoShaccy, "
                                  u":NoKuzov, :Rama, :Color, :YearCreate, :VIN)"_s;
    // Nothing is committed until every line is done; any throw below leaves the whole document
    // unposted.
    Transaction transaction(db);
    // The receiving department must exist before anything moves; no row or a count of zero aborts.
    const ResultSet receiving =
        db.query(u"SELECT COUNT(*) FROM SprPodrazd WHERE IDPodrazd=:P"_s, {{u"P"_s, Value(target.to)}});
    if (receiving.rows.empty() || receiving.rows.front().front().toInt() == 0)
        throw Error(u"Подразделение, в которое передается товар, не найдено. Документ не проведен."_s);
    for (const RealDocLine &line : lines) {
        // Lines that round to zero or less are skipped entirely, with no update and no insert. For
        // example, 0.5 rounds to 0 and is skipped, while 1.5 moves 2.
        const std::int64_t moved = wholeQuantity(line.quantity);
        if (moved <= 0)
            continue;
        // The stored quantity, rounded, less the line's: decided by the
        // database on the row as it stands, whoever else wrote it meanwhile.
        if (db.execute(u"UPDATE Mat SET KolVo=Round(KolVo)-:N WHERE ID=:ID"_s,
                       {{u"N"_s, Value(Money::fromUnits(moved))}, {u"ID"_s, Value(line.id)}}) != 1)
            throw Error(
                u"Товар %1 не найден в базе данных: его удалили после того, как он был помещен в "
                u"документ. Удалите эту позицию из документа. Документ не проведен."_s.arg(lineName(line)));
        // The new goods row belongs to target.to, and IDPodrazdOutput records the source
        // department.
        RowValues row{{u"IDPodrazdOutput"_s, Value(target.from)},
                      {u"IDPodrazd"_s, Value(target.to)},
                      {u"DateDoc"_s, Value(target.date)},
                      {u"IDGroup"_s, Value(line.group)},
                      {u"Name"_s, Value(line.name)},
                      {u"EdIzm"_s, Value(line.unit)},
                      {u"Proizved"_s, Value(line.maker)},
                      {u"KolVo"_s, Value(line.quantity)},
                      {u"Price"_s, Value(line.price)},
                      {u"PriceDol"_s, Value(line.priceDollar)},
                      {u"PriceEURO"_s, Value(line.priceEuro)},
                      {u"PriceYena"_s, Value(line.priceYen)},
                      {u"Position"_s, Value(line.position)},
                      {u"MarkaAuto"_s, Value(line.make)},
                      {u"NoDvig"_s, Value(line.engineNo)},
                      {u"NoShaccy"_s, Value(line.chassisNo)},
                      {u"NoKuzov"_s, Value(line.bodyNo)},
                      {u"Rama"_s, Value(line.frameNo)},
                      {u"Color"_s, Value(line.colour)},
                      {u"YearCreate"_s, Value(line.year)},
                      {u"VIN"_s, Value(line.vin)}};
        try {
            // Every value is checked against its column first (a name
            // lengthened in the lines may no longer fit a goods row).
            row = checkRowValues(goodsTable, row);
        } catch (const Error &e) {
            // Keeps the column error's detail and prefixes the user message with the line's name.
            throw Error(u"Позиция %1: %2. Документ не проведен."_s.arg(lineName(line), e.userMessage()),
                        e.detail());
        }
        db.execute(insert, row);
    }
    // Reached only after every line has been updated and inserted.
    transaction.commit();
}

std::vector<RealDocLine> realDocLines(const DataSet &lines) {
    std::vector<RealDocLine> out;
    // An inactive data set yields no lines rather than an error.
    if (!lines.isActive())
        return out;
    // Field positions are looked up once by name; the extra descriptive fields come from the New…
    // columns.
    const auto f = [&](const char16_t *name) {
        return lines.fieldIndex(QString::fromUtf16(name));
    };
    const int id = f(u"ID"), group = f(u"IDGroup"), name = f(u"Name"), unit = f(u"EdIzm"),
              maker = f(u"Proizved"), quantity = f(u"KolVo"), price = f(u"Price"), dollar = f(u"NewPriceDol"),
              euro = f(u"NewPriceEURO"), yen = f(u"NewPriceYena"), position = f(u"NewPosition"),
              make = f(u"NewMarka"), engine = f(u"NewDvig"), chassis = f(u"NewNoSaccy"),
              body = f(u"NewKuzovNo"), frame = f(u"NewRama"), colour = f(u"NewColorA"),
              year = f(u"NewYearCreate"), vin = f(u"NewVIN");
    out.reserve(static_cast<std::size_t>(lines.recordCount()));
    for (int row = 0; row < lines.recordCount(); ++row) {
        const auto v = [&](int field) {
            return lines.valueAt(row, field);
        };
        RealDocLine l;
        l.id = v(id).toInt();
        l.group = v(group).toInt();
        l.name = v(name).toString();
        l.unit = v(unit).toString();
        l.maker = v(maker).toString();
        l.quantity = v(quantity).toMoney();
        l.price = v(price).toMoney();
        l.priceDollar = v(dollar).toMoney();
        l.priceEuro = v(euro).toMoney();
        l.priceYen = v(yen).toMoney();
        l.position = v(position).toString();
        l.make = v(make).toString();
        l.engineNo = v(engine).toString();
        l.chassisNo = v(chassis).toString();
        l.bodyNo = v(body).toString();
        l.frameNo = v(frame).toString();
        l.colour = v(colour).toString();
        l.year = v(year).toString();
        l.vin = v(vin).toString();
        out.push_back(std::move(l));
    }
    return out;
}

void appendRealDocLines(DataSet &lines, const DataSet &goods, const std::vector<int> &goodsRows) {
    static const QStringList copied{u"IDGroup"_s, u"ID"_s,       u"Name"_s, u"EdIzm"_s,
                                    u"Price"_s,   u"Proizved"_s, u"KolVo"_s};
    std::vector<int> from;
    // The bound i + 1 stops before the last name, KolVo, so quantities are never copied from
    // goods.
    for (qsizetype i = 0; i + 1 < copied.size(); ++i)
        from.push_back(goods.fieldIndex(copied[i]));
    std::vector<std::vector<Value>> rows;
    rows.reserve(goodsRows.size());
    for (const int row : goodsRows) {
        std::vector<Value> values;
        values.reserve(from.size() + 1);
        for (const int field : from)
            values.push_back(field >= 0 ? goods.valueAt(row, field) : Value());
        // KolVo takes a default Money, so each new line starts with no quantity.
        values.emplace_back(Money());
        rows.push_back(std::move(values));
    }
    // Rows are appended in the order given in goodsRows.
    lines.appendRows(copied, rows);
}

} // namespace mv
