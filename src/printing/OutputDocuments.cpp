/*
 * Prepares five date-period documents, each with a template file name and a built-in layout used
 * when that file cannot be loaded. setUpOutputDocument checks the period, then loads or builds the
 * template and sets the firm and period variables. It then queries the rows for the chosen
 * document and binds them under the data-set names the layouts' data bands expect. The layouts are
 * assembled from bands. addFramedList produces a header band that repeats on every page and a data
 * band of framed cells, with the same x and width per column so heads and values line up. Firm
 * details come from the Firm table and the city from Data.ini.
 */
#include "printing/OutputDocuments.h"

#include "platform/report/ReportEngine.h"
#include "platform/report/TemplateBuilder.h"
#include "platform/report/TemplateFile.h"
#include "platform/system/IniFile.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace mv {

using report::Band;
using report::BandKind;
using report::FontSpec;
using report::HAlign;
using report::ObjectKind;
using report::Orientation;
using report::ReportObject;
using report::ReportPage;
using report::ReportTemplate;
using report::ValueFormat;

namespace {

using report::build::band;
using report::build::ListColumn;
using report::build::moneyFormat;
using report::build::textObject;

// Used for all four margins. The content widths of 190 and 277 below equal 210 and 297 less two
// margins, which are the A4 sizes in millimetres.
constexpr double Margin = 10.0;

// A framed cell of a list, its text centred between the top and bottom lines.
ReportObject framedCell(const QString &content, QRectF rect, double size, bool bold, HAlign align) {
    return report::build::framed(textObject(content, rect, size, bold, align, report::VAlign::Center));
}

// A head spanning several columns above their own heads.
struct HeadGroup {
    // The defaults mean no group: with first = -1 and count = 0, the test first <= i < first +
    // count fails for every column.
    int first = -1;
    int count = 0;
    QString text;
};

// The heads of a list (printed once, above its first line) and its data band.
void addFramedList(ReportPage &page, const QString &name, const QString &dataSet,
                   const std::vector<ListColumn> &columns, double headHeight, double lineHeight,
                   double fontSize, const HeadGroup &group = {}, const QString &caption = {},
                   bool growingRows = false) {
    // A caption adds 7 to the head band's height and is placed at top 1 with height 5. The column
    // heads start below it.
    const double captionHeight = caption.isEmpty() ? 0.0 : 7.0;
    Band heads = band(BandKind::GroupHeader, name + u"Head"_s, captionHeight + headHeight);
    // A list longer than a page shows its column heads on every page.
    heads.repeatOnEveryPage = true;
    if (!caption.isEmpty())
        heads.objects.push_back(textObject(caption, {0, 1, 190, 5}, 10, true));
    Band data = band(BandKind::Data, name, lineHeight);
    data.dataSet = dataSet;
    // Rows with long values grow, every cell of the row with them.
    data.canGrow = growingRows;
    // left accumulates the column widths, so each head and its data cell share the same x and
    // width.
    double left = 0;
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const ListColumn &column = columns[static_cast<std::size_t>(i)];
        double top = captionHeight;
        double height = headHeight;
        // A grouped column's own head is moved down by a third of headHeight and shortened by the
        // same amount. The group head fills that top third. In the journal, the group {3, 5} with
        // headHeight 36 puts a 12-high head over columns 3 to 7, 18+18+16+18+18 = 88 wide, and
        // those column heads start at 12 with height 24.
        if (i >= group.first && i < group.first + group.count) {
            const double groupHeight = headHeight / 3.0;
            if (i == group.first) {
                double width = 0;
                for (int k = 0; k < group.count; ++k)
                    width += columns[static_cast<std::size_t>(i) + static_cast<std::size_t>(k)].width;
                heads.objects.push_back(
                    framedCell(group.text, {left, top, width, groupHeight}, fontSize, true, HAlign::Center));
            }
            top += groupHeight;
            height -= groupHeight;
        }
        heads.objects.push_back(
            framedCell(column.head, {left, top, column.width, height}, fontSize, true, HAlign::Center));
        ReportObject value =
            framedCell(column.data, {left, 0, column.width, lineHeight}, fontSize, false, column.align);
        // Money columns get the money display format. All other columns print their expression as
        // text.
        if (column.money)
            value.format = moneyFormat();
        value.canGrow = growingRows;
        data.objects.push_back(value);
        left += column.width;
    }
    page.bands.push_back(std::move(heads));
    page.bands.push_back(std::move(data));
}

ReportPage a4Page(const QString &name, Orientation orientation) {
    return report::build::page(name, report::build::A4, orientation, Margin, Margin, Margin, Margin);
}

// S and PO are declared as dates and the rest as text. The names match the variables set in
// setUpOutputDocument.
void declareVariables(ReportTemplate &layout) {
    for (const QString &name : {u"S"_s, u"PO"_s})
        layout.variables.push_back({name, report::VariableDecl::Kind::Date, {}});
    for (const QString &name :
         {u"NoDoc"_s, u"Firm"_s, u"INN"_s, u"FIORuk"_s, u"Adress"_s, u"AdressUrid"_s, u"TEL"_s, u"City"_s})
        layout.variables.push_back({name, report::VariableDecl::Kind::Text, {}});
}

// The nine column widths add up to 190, the full portrait width. Heads are 14 high, rows 10 high,
// and the font size is 7.
ReportTemplate spisokTemplate() {
    ReportTemplate layout;
    layout.title = u"Список справок-счетов"_s;
    ReportPage page = a4Page(u"Список"_s, Orientation::Portrait);
    Band title = band(BandKind::ReportTitle, u"Title"_s, 24);
    title.objects.push_back(
        textObject(u"Список справок-счетов на автомашины и номерные агрегаты, выписаные тармелоном [Firm]"_s,
                   {0, 0, 190, 12}, 12, true, HAlign::Center));
    title.objects.push_back(
        textObject(u"за период с [S] по [PO]"_s, {0, 14, 190, 6}, 11, false, HAlign::Center));
    page.bands.push_back(std::move(title));
    addFramedList(page, u"Spisok"_s, u"ADOQSpisok"_s,
                  {{8, u"№ п/п"_s, u"[Line]"_s, HAlign::Center},
                   {18, u"Дата продажи"_s, u"[DateDoc]"_s, HAlign::Center},
                   {22, u"Серия, № справки-счета"_s, u"[SerSprav][NoSprav]"_s},
                   {24, u"№ тех. паспорта, ГТД"_s, u"[NoTehPasGTD]"_s},
                   {32, u"ФИО покупателя"_s, u"[FIOPokup] [NamePokup] [OPokup]"_s},
                   {22, u"№ двигателя"_s, u"[NoDvig]"_s},
                   {26, u"№ кузова, шасси"_s, u"[NoKuzov] , [NoShaccy]"_s},
                   {22, u"Марка"_s, u"[MarkaAuto]"_s},
                   {16, u"Год выпуска"_s, u"[YearCreate]"_s, HAlign::Center}},
                  14, 10, 7);
    Band summary = band(BandKind::Summary, u"Summary"_s, 16);
    summary.objects.push_back(textObject(u"______________________ [FIORuk]"_s, {90, 8, 100, 6}, 10));
    page.bands.push_back(std::move(summary));
    layout.pages = {page};
    declareVariables(layout);
    return layout;
}

ReportTemplate usageTemplate() {
    ReportTemplate layout;
    layout.title = u"Отчет"_s;
    ReportPage page = a4Page(u"Об использовании"_s, Orientation::Portrait);
    // Only the line at top 0 is bold, via top == 0. The address lines follow at 7 to 25, each 110
    // wide, leaving the right side for the addressee block at 110.
    Band title = band(BandKind::ReportTitle, u"Title"_s, 80);
    const std::pair<QString, double> lines[] = {
        {u"ТАРМЕЛОН [Firm]"_s, 0},
        {u"Юридический адрес: [AdressUrid]"_s, 7},
        {u"Место осуществления деятельности: [Adress]"_s, 13},
        {u"Телефон: [TEL]"_s, 19},
        {u"[Date]"_s, 25},
    };
    for (const auto &[content, top] : lines)
        title.objects.push_back(textObject(content, {0, top, 110, 6}, 10, top == 0));
    title.objects.push_back(textObject(u"Начальнику РЭО ГИБДД г. [City]"_s, {110, 32, 80, 12}, 11, true));
    title.objects.push_back(textObject(
        u"Направляем Вам сведения об использованых справках-счетах за период"_s, {0, 50, 190, 6}, 11));
    title.objects.push_back(textObject(u"с [S] по [PO]"_s, {0, 56, 190, 6}, 11));
    title.objects.push_back(
        textObject(u"Сведения об использовании справок-счетов"_s, {0, 68, 190, 8}, 12, true, HAlign::Center));
    page.bands.push_back(std::move(title));
    // The argument is ignored. The received and remaining lists get identical three-column
    // layouts, each 110 wide.
    const auto range = [](const QString &) {
        return std::vector<ListColumn>{{30, u"Серия"_s, u"[Ser]"_s, HAlign::Center},
                                       {40, u"С номера"_s, u"[NoS]"_s, HAlign::Center},
                                       {40, u"По номер"_s, u"[NoPo]"_s, HAlign::Center}};
    };
    // Three captioned lists follow one another on one page, each bound to its own data set.
    addFramedList(page, u"Input"_s, u"ADOQInput"_s, range({}), 7, 6, 10, {}, u"получено"_s);
    addFramedList(
        page, u"Output"_s, u"ADOQOutput"_s,
        {{30, u"Серия"_s, u"[SerSprav]"_s, HAlign::Center}, {40, u"Номер"_s, u"[NoSprav]"_s, HAlign::Center}},
        7, 6, 10, {}, u"За период"_s);
    addFramedList(page, u"Ost"_s, u"ADOQOst"_s, range({}), 7, 6, 10, {}, u"Остаток"_s);
    layout.pages = {page};
    declareVariables(layout);
    return layout;
}

ReportTemplate actTemplate() {
    ReportTemplate layout;
    layout.title = u"АКТ аннулирования"_s;
    ReportPage page = a4Page(u"АКТ"_s, Orientation::Portrait);
    Band title = band(BandKind::ReportTitle, u"Title"_s, 104);
    title.objects.push_back(textObject(u"Начальнику ГИБДД г. [City]"_s, {110, 0, 80, 12}, 11, true));
    title.objects.push_back(textObject(u"[Firm]"_s, {110, 14, 80, 10}, 10));
    title.objects.push_back(textObject(u"[Adress]"_s, {110, 25, 80, 10}, 10));
    title.objects.push_back(textObject(u"[TEL]"_s, {110, 36, 80, 5}, 10));
    title.objects.push_back(textObject(u"№ [NoDoc] от [Date]"_s, {0, 44, 100, 6}, 11));
    title.objects.push_back(textObject(u"АКТ-ПРИЕМА-ПЕРЕДАЧИ ИСПОРЧЕННЫХ (АНУЛИРОВАННЫХ )"_s, {0, 56, 190, 7},
                                       12, true, HAlign::Center));
    title.objects.push_back(textObject(u"СПРАВОК СЧЕТОВ"_s, {0, 63, 190, 7}, 12, true, HAlign::Center));
    title.objects.push_back(
        textObject(u"Прошу принять бланки справок-счетов, анулированные в период с [S] по [PO]"_s,
                   {0, 76, 190, 12}, 11));
    title.objects.push_back(
        textObject(u"Список испорченных (анулированных) справок-счетов:"_s, {0, 92, 190, 6}, 11));
    page.bands.push_back(std::move(title));
    // The widths 15 + 40 + 90 + 45 give 190. The "\n" in two heads splits them onto two lines.
    addFramedList(
        page, u"Anulir"_s, u"ADOQAnulir"_s,
        {{15, u"№ п/п"_s, u"[Line]"_s, HAlign::Center},
         {40, u"Дата выдачи\nсправки-счета"_s, u"[DateDoc]"_s, HAlign::Center},
         {90, u"Серия, номер анулированной справки-счета"_s, u"[SerSprav] [NoSprav]"_s, HAlign::Center},
         {45, u"Дата анулирования\nсправки-счета"_s, u"[DateAnulir]"_s, HAlign::Center}},
        12, 7, 10);
    Band summary = band(BandKind::Summary, u"Summary"_s, 34);
    summary.objects.push_back(textObject(u"Директор"_s, {0, 10, 40, 6}, 11));
    summary.objects.push_back(textObject(u"______________________ [FIORuk]"_s, {60, 10, 130, 6}, 11));
    summary.objects.push_back(
        textObject(u"Вышеуказанные справки-счета сданы в РЭО ГИБДД"_s, {0, 24, 190, 6}, 11));
    page.bands.push_back(std::move(summary));
    layout.pages = {page};
    declareVariables(layout);
    return layout;
}

// Row expressions for the seller and buyer cells, combining name, address and passport fields. The
// journal and the accounting report share them.
const QString Seller = u"[FIOProd] [NameProd] [OProd], [AdressProd], [PassportSerProd] № [PassportNomProd], "
                       u"[PassportVidanProd]"_s;
const QString Buyer =
    u"[FIOPokup] [NamePokup] [OPokup], [AdressPokup], [PassportSerPokup] № [PassportNomPokup], "
    u"[PassportVidanPokup]"_s;
const QString TranzitHead = u"Серия и номер выданного знака \"Транзит\""_s;

// The journal and the accounting report share their title and summary.
ReportTemplate landscapeList(const QString &caption, const QString &heading, const QString &dataSet,
                             const std::vector<ListColumn> &columns, const HeadGroup &group, bool total) {
    ReportTemplate layout;
    layout.title = caption;
    ReportPage page = a4Page(caption, Orientation::Landscape);
    Band title = band(BandKind::ReportTitle, u"Title"_s, 22);
    title.objects.push_back(textObject(u"Организация: [Firm]"_s, {0, 0, 200, 5}, 10));
    title.objects.push_back(textObject(u"ИНН: [INN]"_s, {0, 6, 200, 5}, 10));
    title.objects.push_back(textObject(heading, {0, 13, 277, 7}, 12, true, HAlign::Center));
    page.bands.push_back(std::move(title));
    // Landscape lists use 36-high heads, 18-high rows and font size 6.5, and rows grow to fit long
    // party descriptions.
    addFramedList(page, u"List"_s, dataSet, columns, 36, 18, 6.5, group, {}, true);
    // The summary is 26 high with a total and 20 without. The line count and the signature move
    // down 7 when the total is printed.
    Band summary = band(BandKind::Summary, u"Summary"_s, total ? 26 : 20);
    double top = 3;
    if (total) {
        // left stops at the first money column. "Итого:" is right-aligned in the 28 units just
        // before that column, and the sum is placed at it. In the accounting report,
        // 8+55+16+25+25+25+55+24 = 233 puts the label at 203 and the sum at 233.
        double left = 0;
        for (const ListColumn &column : columns) {
            if (column.money)
                break;
            left += column.width;
        }
        summary.objects.push_back(textObject(u"Итого:"_s, {left - 30, top, 28, 5}, 10, true, HAlign::Right));
        ReportObject sum = textObject(u"[SUM(Price)]"_s, {left, top, 30, 5}, 10, true);
        sum.format = moneyFormat();
        summary.objects.push_back(sum);
        top += 7;
    }
    summary.objects.push_back(textObject(u"Всего [Line] наименований "_s, {0, top, 150, 5}, 10));
    summary.objects.push_back(
        textObject(u"Руководитель __________________ [FIORuk]"_s, {0, top + 8, 200, 5}, 10));
    page.bands.push_back(std::move(summary));
    layout.pages = {page};
    declareVariables(layout);
    return layout;
}

ReportTemplate journalTemplate() {
    // The fifteen widths add up to 277. One column has an empty expression, so its cells print
    // blank. Both money columns show [Price], and no total is printed.
    return landscapeList(
        u"Журнал"_s, u"Журнал учета справок-счетов за период с [S] по [PO]"_s, u"ADOQGurnal"_s,
        {{8, u"№ п/п"_s, u"[Line]"_s, HAlign::Center},
         {35,
          u"Фамилия, имя. отчество комитента (доверенного лица), его место жительства, серия и номер "
          u"паспорта, "
          u"дата выдачи, сведения о юридическом лице, сдающим на продажу автомобиль"_s,
          Seller},
         {15, u"Дата"_s, u"[DateDoc]"_s, HAlign::Center},
         {18, u"марка (модель)"_s, u"[MarkaAuto]"_s},
         {18, u"номер двигателя"_s, u"[ModelDvig] [NoDvig]"_s},
         {16, u"номер шасси"_s, u"[NoShaccy]"_s},
         {18, u"номер кузова, рамы"_s, u"[ModelKuzov] [NoKuzov]"_s},
         {18, u"Серия и номер тех-паспорта"_s, u"[PTSSer] [PTSNo]"_s},
         {14, u"Серия и номер возвращенного знака \"Транзит\""_s, QString()},
         {16, u"Оценочная стоимость"_s, u"[Price]"_s, HAlign::Right, true},
         {35, u"Фамилия, имя. отчество,  место жительства, серия и номер паспорта покупателя, дата выдачи"_s,
          Buyer},
         {15, u"Дата продажи"_s, u"[DateDoc]"_s, HAlign::Center},
         {18, u"Серия и номер справки-счета"_s, u"[SerSprav] № [NoSprav]"_s},
         {16, u"Продажная цена"_s, u"[Price]"_s, HAlign::Right, true},
         {17, TranzitHead, u"[TranzitSer] № [TranzitNo]"_s}},
        {3, 5, u"Данные о транспортном средстве"_s}, false);
}

ReportTemplate accountingTemplate() {
    // The ten widths add up to 277. There is no head group, and the summary prints the Price
    // total.
    return landscapeList(
        u"Отчет для бухгалтерии"_s, u"Отчет № 1 за период с [S] по [PO]"_s, u"ADOQGurOnBuh"_s,
        {{8, u"№ п/п"_s, u"[Line]"_s, HAlign::Center},
         {55,
          u"Фамилия, имя. отчество комитента (доверенного лица), его место жительства, серия и "
          u"номер паспорта, дата выдачи, сведения о юридическом лице, сдающим на продажу "
          u"автомобиль"_s,
          Seller},
         {16, u"Дата"_s, u"[DateDoc]"_s, HAlign::Center},
         {25, u"марка (модель)"_s, u"[MarkaAuto]"_s},
         {25, u"номер двигателя"_s, u"[ModelDvig] [NoDvig]"_s},
         {25, u"Серия и номер тех-паспорта"_s, u"[PTSSer] [PTSNo]"_s},
         {55,
          u"Фамилия, имя. отчество,  место жительства, серия и номер паспорта покупателя, дата "
          u"выдачи"_s,
          Buyer},
         {24, u"Серия и номер справки-счета"_s, u"[SerSprav] № [NoSprav]"_s},
         {22, u"Продажная цена"_s, u"[Price]"_s, HAlign::Right, true},
         {22, TranzitHead, u"[TranzitSer] № [TranzitNo]"_s}},
        {}, true);
}

// Whole days: from the start of `from` up to, not including, the day after `to`.
Params dayBounds(const QDate &from, const QDate &to) {
    // The upper bound is the day after `to`, and the queries use a strict "<". A row stamped at
    // any time on `to` is therefore included. With from equal to to, the query covers exactly that
    // one day.
    return {{u"LS"_s, Value(from)}, {u"LPO"_s, Value(to.addDays(1))}};
}

std::unique_ptr<report::ReportData> asReportData(ResultSet rows) {
    // Field names follow the result's column order, and the rows are moved into the report data.
    QStringList fields;
    for (const ColumnDef &column : rows.columns)
        fields << column.name;
    return report::tableReportData(fields, std::move(rows.rows));
}

} // namespace

QString outputTemplateFile(OutputDocument document) {
    switch (document) {
    case OutputDocument::Spisok:
        return u"Spisok.rkt"_s;
    case OutputDocument::Usage:
        return u"Output.rkt"_s;
    case OutputDocument::Act:
        return u"Anulir.rkt"_s;
    case OutputDocument::Journal:
        return u"Gurnal.rkt"_s;
    case OutputDocument::Accounting:
        return u"GurOnBuh.rkt"_s;
    }
    // A value outside the enumeration gives an empty name.
    return {};
}

ReportTemplate outputTemplate(OutputDocument document) {
    switch (document) {
    case OutputDocument::Spisok:
        return spisokTemplate();
    case OutputDocument::Usage:
        return usageTemplate();
    case OutputDocument::Act:
        return actTemplate();
    case OutputDocument::Journal:
        return journalTemplate();
    case OutputDocument::Accounting:
        return accountingTemplate();
    }
    // A value outside the enumeration gives an empty template.
    return {};
}

void checkOutputPeriod(const QDate &from, const QDate &to) {
    // The first text is shown to the user, and the second is a short technical description.
    if (!from.isValid() || !to.isValid())
        throw Error(u"Укажите обе даты периода: «C» и «ПО»."_s, u"empty period bound"_s);
}

ResultSet selectIssued(Database &db, const QDate &from, const QDate &to) {
    // Ordering by date and then by id gives a stable row order for records on the same day. Four
    // documents use this query.
    return db.query(u"SELECT * FROM Baza WHERE DateDoc >= :LS AND DateDoc < :LPO ORDER BY DateDoc, IDBaza"_s,
                    dayBounds(from, to));
}

ResultSet selectReceived(Database &db, const QDate &from, const QDate &to) {
    return db.query(
        u"SELECT * FROM InputSchet WHERE [Date] >= :LS AND [Date] < :LPO ORDER BY [Date], IDInput"_s,
        dayBounds(from, to));
}

ResultSet selectRemainder(Database &db, const QDate &from, const QDate &to) {
    return db.query(u"SELECT * FROM Ost WHERE [Date] >= :LS AND [Date] < :LPO ORDER BY [Date], IDOst"_s,
                    dayBounds(from, to));
}

ResultSet selectAnnulled(Database &db, const QDate &from, const QDate &to) {
    // Selects by annulment date and not by document date, and only records flagged PrAnulir.
    return db.query(u"SELECT * FROM Baza WHERE DateAnulir >= :LS AND DateAnulir < :LPO AND PrAnulir = True "
                    u"ORDER BY DateAnulir, IDBaza"_s,
                    dayBounds(from, to));
}

void setUpOutputDocument(report::Report &report, Database &db, const FirmDetails &firm,
                         const QString &dataDir, const OutputRequest &request) {
    // The period is checked before clear(), so an invalid period throws and leaves the report
    // untouched.
    checkOutputPeriod(request.from, request.to);
    report.clear();
    const QString file = outputTemplateFile(request.document);
    // The file is found in dataDir regardless of letter case. An empty dataDir or a failed load
    // falls back to the built-in layout, stored under the same file name.
    if (dataDir.isEmpty() || !report.loadTemplate(report::resolveFileIgnoringCase(dataDir, file)))
        report.setTemplate(outputTemplate(request.document), file);
    // An invalid or empty print date means today.
    report.setPrintDate(request.printDate.isValid() ? request.printDate : QDate::currentDate());

    // All ten variables are set for every document, whether or not its layout uses them. NoDoc
    // appears only in the act.
    const ReportVariables variables = {
        {u"S"_s, Value(request.from)},
        {u"PO"_s, Value(request.to)},
        {u"NoDoc"_s, Value(request.actNumber)},
        {u"Firm"_s, Value(firm.Name)},
        {u"INN"_s, Value(firm.INN)},
        {u"FIORuk"_s, Value(firm.FIORuk)},
        {u"Adress"_s, Value(firm.Adress)},
        {u"AdressUrid"_s, Value(firm.AdressUrid)},
        {u"TEL"_s, Value(firm.Tel)},
        {u"City"_s, Value(request.city)},
    };
    for (const auto &[name, value] : variables)
        report.setVariable(name, value);

    const QDate &from = request.from;
    const QDate &to = request.to;
    // Each data-set name must match the dataSet of a data band in that document's layout, or the
    // band gets no rows. Usage binds three sets.
    switch (request.document) {
    case OutputDocument::Spisok:
        report.setData(u"ADOQSpisok"_s, asReportData(selectIssued(db, from, to)));
        break;
    case OutputDocument::Usage:
        report.setData(u"ADOQInput"_s, asReportData(selectReceived(db, from, to)));
        report.setData(u"ADOQOutput"_s, asReportData(selectIssued(db, from, to)));
        report.setData(u"ADOQOst"_s, asReportData(selectRemainder(db, from, to)));
        break;
    case OutputDocument::Act:
        report.setData(u"ADOQAnulir"_s, asReportData(selectAnnulled(db, from, to)));
        break;
    case OutputDocument::Journal:
        report.setData(u"ADOQGurnal"_s, asReportData(selectIssued(db, from, to)));
        break;
    case OutputDocument::Accounting:
        report.setData(u"ADOQGurOnBuh"_s, asReportData(selectIssued(db, from, to)));
        break;
    }
}

FirmDetails firmDetailsFromDatabase(Database &db) {
    FirmDetails d;
    // Only the first row by IDFirm is used. No rows gives empty details, and a missing column
    // gives an empty string.
    const ResultSet firm = db.query(u"SELECT * FROM Firm ORDER BY IDFirm"_s);
    if (firm.rows.empty())
        return d;
    const auto text = [&firm](const QString &name) {
        const int i = firm.columnIndex(name);
        return i < 0 ? QString() : firm.rows.front()[static_cast<std::size_t>(i)].toString();
    };
    d.Name = text(u"Name"_s);
    d.Adress = text(u"Adress"_s);
    d.AdressUrid = text(u"AdressUrid"_s);
    d.Tel = text(u"TEL"_s);
    d.INN = text(u"INN"_s);
    d.FIORuk = text(u"FIORuk"_s);
    return d;
}

QString outputCity(const QString &dataDir) {
    // Reads key City in section Reports of Data.ini in the data directory.
    return IniFile(QDir(dataDir).filePath(u"Data.ini"_s)).readString(u"Reports"_s, u"City"_s);
}

void setOutputCity(const QString &dataDir, const QString &city) {
    // simplified() trims the name and collapses inner whitespace to single spaces before it is
    // stored.
    IniFile(QDir(dataDir).filePath(u"Data.ini"_s)).writeString(u"Reports"_s, u"City"_s, city.simplified());
}

} // namespace mv
