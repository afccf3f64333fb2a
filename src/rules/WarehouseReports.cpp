/*
 * Builds the built-in layouts of the five warehouse print-outs in code, names their template
 * files, and gives the SQL with parameters behind the two goods lists. Each layout is one A4
 * portrait page of bands: a title, column heads repeated on every page, optional group header and
 * footer, the data rows and a summary. goodsColumns, addGoodsList, addGroups and listSummary all
 * work from one column list, so the x positions of heads, cells and totals line up. addGroups must
 * run after addGoodsList, because it inserts its header just before the last band pushed.
 * warehouseTemplate dispatches on the report kind, and warehouseTemplateFile gives the matching
 * file name.
 */
#include "rules/WarehouseReports.h"

#include "platform/report/TemplateBuilder.h"

using namespace Qt::StringLiterals;

namespace mv {

using report::Band;
using report::BandKind;
using report::FontSpec;
using report::HAlign;
using report::ObjectKind;
using report::ReportObject;
using report::ReportPage;
using report::ReportTemplate;
using report::VAlign;
using report::ValueFormat;

namespace {

using report::build::band;
using report::build::framed;
using report::build::ListColumn;
using report::build::moneyFormat;
using report::build::totalWidth;

// Point size of list heads and cells; group headings use one point more.
constexpr double FontSize = 9.0;

// The warehouse papers' text: centred between the top and bottom of its box.
ReportObject centredText(const QString &content, QRectF rect, double size = 10.0, bool bold = false,
                         HAlign align = HAlign::Left) {
    // Vertical centring is fixed here; size, weight and horizontal alignment default to 10 pt,
    // regular and left.
    return report::build::textObject(content, rect, size, bold, align, VAlign::Center);
}

// A cell of a table row: its frame over the whole box, its text kept a
// millimetre off the side lines. Both grow with the row.
constexpr double Inset = 1.0;
// With ruled set, an empty framed object with the same box and font size is pushed first, so the
// frame lies under the text and grows whenever the text does. The text is then narrowed by Inset
// on each side: a 12 mm column at left 0 has its frame over 0–12 and its text over 1–11.
void addCell(std::vector<ReportObject> &objects, ReportObject value, bool ruled) {
    if (ruled) {
        ReportObject frame = framed(centredText({}, value.rect, value.font.pointSize));
        frame.canGrow = value.canGrow;
        objects.push_back(frame);
    }
    // Unruled cells are narrowed too, so the text sits in the same place whichever way the rows
    // are drawn.
    value.rect.adjust(Inset, 0, -Inset, 0);
    objects.push_back(value);
}

// Takes the margins as left, right, top, bottom, while page() takes left, top, right, bottom, so
// they are reordered here.
ReportPage a4(const QString &name, double left, double right, double top, double bottom) {
    return report::build::page(name, report::build::A4, report::Orientation::Portrait, left, top, right,
                               bottom);
}

// The six columns the waybill, the receipt copy and the two goods lists share;
// `width` is the printable width of the page and `sum` what the last
// column prints.
std::vector<ListColumn> goodsColumns(double width, const QString &sum) {
    // The five fixed columns total 100 mm, and Наименование takes the rest: 80 mm on a 180 mm
    // page, 75 mm on 175 mm.
    const double fixed = 12 + 16 + 20 + 25 + 27;
    // The trailing true on Цена and Сумма marks them as money columns, which addGoodsList gives
    // the money format.
    return {
        {12, u"№ п/п"_s, u"[Line]"_s, HAlign::Center},      {width - fixed, u"Наименование"_s, u"[Name]"_s},
        {16, u"Ед.изм."_s, u"[EdIzm]"_s, HAlign::Center},   {20, u"Кол-во"_s, u"[KolVo]"_s, HAlign::Right},
        {25, u"Цена"_s, u"[Price]"_s, HAlign::Right, true}, {27, u"Сумма"_s, sum, HAlign::Right, true}};
}

// The column heads, repeated on every page the list runs onto, and the data
// band. With `ruled` every cell of a row is framed; otherwise the rows
// stand free under the framed heads.
void addGoodsList(ReportPage &page, const QString &dataSet, const std::vector<ListColumn> &columns,
                  bool ruled) {
    // Heads are 9 mm tall and rows 6 mm. The rows band and each value may grow, so a long name
    // wraps and the row's frames grow with it.
    Band heads = band(BandKind::GroupHeader, u"Heads"_s, 9);
    heads.repeatOnEveryPage = true;
    Band rows = band(BandKind::Data, u"Rows"_s, 6);
    rows.dataSet = dataSet;
    rows.canGrow = true;
    double left = 0;
    // left accumulates the column widths, so each head and its cell share the same x range.
    for (const ListColumn &c : columns) {
        heads.objects.push_back(
            framed(centredText(c.head, {left, 0, c.width, 9}, FontSize, true, HAlign::Center)));
        ReportObject value = centredText(c.data, {left, 0, c.width, 6}, FontSize, false, c.align);
        value.canGrow = true;
        if (c.money)
            value.format = moneyFormat();
        addCell(rows.objects, value, ruled);
        left += c.width;
    }
    // Heads are pushed before rows; addGroups relies on the rows band being the last one.
    page.bands.push_back(std::move(heads));
    page.bands.push_back(std::move(rows));
}

// The group header and footer of the goods lists: a header whenever the
// group changes from one row to the next, a footer with the group's sum.
void addGroups(ReportPage &page, const std::vector<ListColumn> &columns, const QString &sum) {
    // width is the whole list; last is the Сумма column, where the group total sits.
    const double width = totalWidth(columns);
    const double last = columns.back().width;
    Band header = band(BandKind::GroupHeader, u"Group"_s, 7);
    // The header prints whenever IDGroup changes between consecutive rows. With the queries
    // ordered by ID, one group can therefore appear more than once.
    header.condition = u"IDGroup"_s;
    addCell(header.objects, centredText(u"[NewGroupName]"_s, {0, 0, width, 7}, FontSize + 1, true), true);
    // The header belongs before the data band, after the column heads.
    page.bands.insert(page.bands.end() - 1, std::move(header));

    Band footer = band(BandKind::GroupFooter, u"GroupTotal"_s, 7);
    // The caption stops 2 mm short of the total column. On a 180 mm list the caption spans 0–151
    // and the total 153–180.
    footer.objects.push_back(centredText(u"Итого по группе [NewGroupName]"_s, {0, 0, width - last - 2, 7},
                                         FontSize, true, HAlign::Right));
    // SUM over the row expression, so the footer totals Price*KolVo for the group's rows.
    ReportObject total =
        centredText(u"[SUM(%1)]"_s.arg(sum), {width - last, 0, last, 7}, FontSize, true, HAlign::Right);
    total.format = moneyFormat();
    addCell(footer.objects, total, true);
    page.bands.push_back(std::move(footer));
}

// "Всего наименований N на сумму:" with the total under the last column.
// An empty list still shows a total of nought.
Band listSummary(const std::vector<ListColumn> &columns, const QString &count, const QString &sum,
                 double height) {
    const double width = totalWidth(columns);
    // The total is right-aligned under the last column and may reach into
    // the one before it.
    const double last = columns.back().width + columns[columns.size() - 2].width / 2;
    Band summary = band(BandKind::Summary, u"Summary"_s, height);
    summary.objects.push_back(centredText(u"Всего наименований [%1] на сумму:"_s.arg(count),
                                          {0, 2, width - last - 2, 7}, 10, true, HAlign::Right));
    ReportObject total =
        centredText(u"[SUM(%1) + 0]"_s.arg(sum), {width - last, 2, last, 7}, 10, true, HAlign::Right);
    total.format = moneyFormat();
    // Unruled: the summary total has no frame but still gets the inset.
    addCell(summary.objects, total, false);
    return summary;
}

// Every variable these layouts declare is of the text kind.
void declareTexts(ReportTemplate &layout, std::initializer_list<const char16_t *> names) {
    report::build::declareVariables(layout, report::VariableDecl::Kind::Text, names);
}

// The sales report: a title with the period [S] to [PO] and the seller, then the ruled goods list
// from the goods query with group headers, group footers and a summary.
ReportTemplate realTemplate() {
    ReportTemplate layout;
    layout.title = u"Отчет по реализации"_s;
    ReportPage page = a4(u"Реализация"_s, 20, 10, 10, 10);
    // The 210 mm of A4 less the 20 mm and 10 mm side margins.
    const double width = 180;
    Band title = band(BandKind::ReportTitle, u"Title"_s, 26);
    title.objects.push_back(
        centredText(u"Отчет по реализации(продаже)"_s, {0, 0, width, 8}, 14, true, HAlign::Center));
    title.objects.push_back(
        centredText(u"за период с [S] по [PO]"_s, {0, 8, width, 6}, 11, false, HAlign::Center));
    title.objects.push_back(centredText(u"Продавец: [Firm]"_s, {0, 17, width, 6}, 10));
    page.bands.push_back(std::move(title));
    // The Сумма cell is computed per row from price times quantity, and the same expression feeds
    // both the group and list totals.
    const QString sum = u"Price*KolVo"_s;
    const std::vector<ListColumn> columns = goodsColumns(width, u"[%1]"_s.arg(sum));
    addGoodsList(page, QString::fromUtf16(GoodsQueryData), columns, true);
    addGroups(page, columns, sum);
    // The summary prints [Line#] as the number of names.
    page.bands.push_back(listSummary(columns, u"Line#"_s, sum, 12));
    layout.pages = {page};
    declareTexts(layout, {u"S", u"PO", u"Firm"});
    return layout;
}

// The same list as the sales report under a stock heading with the organisation, the date [S], the
// department [Podrazd] and the responsible person.
ReportTemplate vedMatTemplate() {
    ReportTemplate layout;
    layout.title = u"Ведомость наличия товаров"_s;
    ReportPage page = a4(u"Ведомость"_s, 20, 10, 10, 10);
    const double width = 180;
    Band title = band(BandKind::ReportTitle, u"Title"_s, 34);
    title.objects.push_back(centredText(u"Организация: [Firm]"_s, {0, 0, width, 6}, 10));
    title.objects.push_back(
        centredText(u"Ведомость наличия товаров на [S]"_s, {0, 8, width, 8}, 14, true, HAlign::Center));
    title.objects.push_back(centredText(u"[Podrazd]"_s, {0, 16, width, 6}, 11, true, HAlign::Center));
    title.objects.push_back(centredText(u"Ответственное лицо: [OtvFace]"_s, {0, 25, width, 6}, 10));
    page.bands.push_back(std::move(title));
    const QString sum = u"Price*KolVo"_s;
    const std::vector<ListColumn> columns = goodsColumns(width, u"[%1]"_s.arg(sum));
    addGoodsList(page, QString::fromUtf16(GoodsQueryData), columns, true);
    addGroups(page, columns, sum);
    page.bands.push_back(listSummary(columns, u"Line#"_s, sum, 12));
    layout.pages = {page};
    declareTexts(layout, {u"S", u"Firm", u"Podrazd", u"OtvFace"});
    return layout;
}

// The waybill and the receipt copy: the same heading lines, columns and
// total; the copy is ruled throughout and signed by the seller alone.
ReportTemplate documentTemplate(bool copyOfReceipt) {
    // The copy has a 15 mm right margin and so 175 mm of width, and a 20 mm title with the seller
    // only. The waybill's 44 mm title adds caption and value lines for INN, account, address and
    // phone at 17, 23, 29 and 35 mm.
    ReportTemplate layout;
    layout.title = copyOfReceipt ? u"Копия чека"_s : u"Накладная"_s;
    ReportPage page =
        copyOfReceipt ? a4(u"Копия чека"_s, 20, 15, 10, 10) : a4(u"Накладная"_s, 20, 10, 10, 10);
    const double width = copyOfReceipt ? 175 : 180;
    Band title = band(BandKind::ReportTitle, u"Title"_s, copyOfReceipt ? 20 : 44);
    title.objects.push_back(centredText(copyOfReceipt ? u"Копия чека № [NoDoc] от [DateDoc]"_s
                                                      : u"Накладная № [NoDoc] от [DateDoc]"_s,
                                        {0, 0, width, 9}, 14, true, HAlign::Center));
    title.objects.push_back(centredText(u"Продавец:"_s, {0, 11, 22, 6}, 10, true));
    title.objects.push_back(centredText(u"[Firm]"_s, {22, 11, width - 22, 6}, 10));
    if (!copyOfReceipt) {
        const std::pair<QString, QString> details[] = {{u"ИНН:"_s, u"[INN]"_s},
                                                       {u"Р/Счет"_s, u"[RS]"_s},
                                                       {u"Адрес"_s, u"[Adres]"_s},
                                                       {u"Тел"_s, u"[Tel]"_s}};
        double top = 17;
        // Captions take the first 22 mm, and values fill the rest of the width.
        for (const auto &[caption, value] : details) {
            title.objects.push_back(centredText(caption, {0, top, 22, 6}, 10, true));
            title.objects.push_back(centredText(value, {22, top, width - 22, 6}, 10));
            top += 6;
        }
    }
    page.bands.push_back(std::move(title));
    // Both read the stored line sum [Summa] instead of computing Price*KolVo, and neither has
    // group bands.
    const std::vector<ListColumn> columns = goodsColumns(width, u"[Summa]"_s);
    // Only the receipt copy rules its rows.
    addGoodsList(page, QString::fromUtf16(DocumentLinesData), columns, copyOfReceipt);
    // The count comes from Line and the total from SUM(Summa); the 34 mm band leaves room for the
    // signature lines below.
    Band summary = listSummary(columns, u"Line"_s, u"Summa"_s, 34);
    if (copyOfReceipt) {
        summary.objects.push_back(centredText(u"Продавец: _________________________"_s, {0, 16, 110, 7}, 10));
        summary.objects.push_back(centredText(u"М.П."_s, {20, 25, 20, 7}, 10));
    } else {
        // The waybill gets a line across the full width at the top of the summary, inserted ahead
        // of the totals.
        summary.objects.insert(summary.objects.begin(), report::build::lineObject(0, 0.5, width, 0.5, 0.3));
        summary.objects.push_back(centredText(u"Принял _______________"_s, {0, 18, 80, 7}, 10));
        summary.objects.push_back(centredText(u"Выдал _______________"_s, {95, 18, 80, 7}, 10));
    }
    page.bands.push_back(std::move(summary));
    layout.pages = {page};
    // Both variants declare the same seven variables, including INN, Tel, RS and Adres, which the
    // copy does not print.
    declareTexts(layout, {u"NoDoc", u"DateDoc", u"Firm", u"INN", u"Tel", u"RS", u"Adres"});
    return layout;
}

// The 5 mm margins all round give a 200 mm width, and the eight columns below add up to exactly
// 200.
ReportTemplate priceTemplate() {
    ReportTemplate layout;
    layout.title = u"Прайс лист"_s;
    ReportPage page = a4(u"Прайс лист"_s, 5, 5, 5, 5);
    const double width = 200;
    Band title = band(BandKind::ReportTitle, u"Title"_s, 26);
    title.objects.push_back(
        centredText(u"ПРАЙС ЛИСТ на [DateDoc]"_s, {0, 0, width, 9}, 14, true, HAlign::Center));
    title.objects.push_back(centredText(u"[Firm]"_s, {0, 10, width, 6}, 11, true, HAlign::Center));
    title.objects.push_back(
        centredText(u"[Adress] тел.[Tel]"_s, {0, 16, width, 6}, 10, false, HAlign::Center));
    page.bands.push_back(std::move(title));

    // Two heads stand as two lines in one box: "Кузов" over "Рама" and the
    // word "Позиция" broken after "Поз".
    struct PriceColumn {
        double width;
        QString head, below;
        QString data;
        HAlign align = HAlign::Left;
    };
    const PriceColumn columns[] = {
        {30, u"Производитель"_s, {}, u"[Proizved]"_s},
        {28, u"Марка"_s, {}, u"[NewMarka]"_s},
        {44, u"Наименование"_s, {}, u"[Name]"_s},
        {24, u"Двигатель"_s, {}, u"[NewDvig]"_s},
        {28, u"Кузов"_s, u"Рама"_s, u"[NewKuzovNo][NewRama]"_s},
        {15, u"Год выпуска"_s, {}, u"[NewYearCreate]"_s, HAlign::Center},
        {9, u"Поз"_s, u"иция"_s, u"[NewPosition]"_s, HAlign::Center},
        {22, u"Цена"_s, {}, u"[Price]"_s, HAlign::Right},
    };
    constexpr double HeadHeight = 10;
    Band heads = band(BandKind::GroupHeader, u"Heads"_s, HeadHeight);
    heads.repeatOnEveryPage = true;
    Band group = band(BandKind::GroupHeader, u"Group"_s, 7);
    group.condition = u"IDGroup"_s;
    addCell(group.objects, centredText(u"[NewGroup]"_s, {0, 0, width, 7}, FontSize + 1, true), true);
    Band rows = band(BandKind::Data, u"Rows"_s, 6);
    rows.dataSet = QString::fromUtf16(DocumentLinesData);
    rows.canGrow = true;
    double left = 0;
    for (const PriceColumn &c : columns) {
        // A one-line head is framed with its text. A two-line head gets an empty frame over the
        // full 10 mm and two unframed 4.5 mm lines at 0.5 and 5.
        if (c.below.isEmpty()) {
            heads.objects.push_back(
                framed(centredText(c.head, {left, 0, c.width, HeadHeight}, FontSize, true, HAlign::Center)));
        } else {
            heads.objects.push_back(framed(centredText({}, {left, 0, c.width, HeadHeight}, FontSize)));
            heads.objects.push_back(
                centredText(c.head, {left, 0.5, c.width, 4.5}, FontSize, true, HAlign::Center));
            heads.objects.push_back(
                centredText(c.below, {left, 5, c.width, 4.5}, FontSize, true, HAlign::Center));
        }
        ReportObject value = centredText(c.data, {left, 0, c.width, 6}, FontSize, false, c.align);
        value.canGrow = true;
        // Only the last column, Цена, gets the money format; it is found by its address in the
        // array.
        if (&c == &columns[std::size(columns) - 1])
            value.format = moneyFormat(true);
        // Price rows are always ruled.
        addCell(rows.objects, value, true);
        left += c.width;
    }
    // Band order is heads, group header, rows; the price list has no group footer and no summary.
    page.bands.push_back(std::move(heads));
    page.bands.push_back(std::move(group));
    page.bands.push_back(std::move(rows));
    layout.pages = {page};
    declareTexts(layout, {u"Firm", u"Adress", u"Tel", u"DateDoc"});
    return layout;
}

} // namespace

// An out-of-range value falls through the switch and gets an empty name.
QString warehouseTemplateFile(WarehouseReport report) {
    switch (report) {
    case WarehouseReport::Real:
        return u"Real.rkt"_s;
    case WarehouseReport::VedMat:
        return u"VedMat.rkt"_s;
    case WarehouseReport::Naklad:
        return u"Naklad.rkt"_s;
    case WarehouseReport::CopyCheck:
        return u"CopyCheck.rkt"_s;
    case WarehouseReport::Price:
        return u"Price.rkt"_s;
    }
    return {};
}

// An out-of-range value yields a default-constructed template.
ReportTemplate warehouseTemplate(WarehouseReport report) {
    switch (report) {
    case WarehouseReport::Real:
        return realTemplate();
    case WarehouseReport::VedMat:
        return vedMatTemplate();
    case WarehouseReport::Naklad:
        return documentTemplate(false);
    case WarehouseReport::CopyCheck:
        return documentTemplate(true);
    case WarehouseReport::Price:
        return priceTemplate();
    }
    return {};
}

// Rows in the order they were stored: the list shows a group again
// wherever another group's rows come between.
GoodsQuery salesQuery(const QDate &from, const QDate &to, std::int64_t salesDepartment) {
    // The upper bound is the exclusive day after to, so sales over 1 to 31 March include any time
    // of day on 31 March.
    return {u"SELECT * FROM Mat WHERE DateDoc >= :S AND DateDoc < :PO AND IDPodrazd = :Podrazd ORDER BY ID"_s,
            {{u"S"_s, Value(from)}, {u"PO"_s, Value(to.addDays(1))}, {u"Podrazd"_s, Value(salesDepartment)}}};
}

GoodsQuery stockQuery(std::int64_t department) {
    // Only rows with a positive quantity count as stock.
    return {u"SELECT * FROM Mat WHERE KolVo > 0 AND IDPodrazd = :Podrazd ORDER BY ID"_s,
            {{u"Podrazd"_s, Value(department)}}};
}

} // namespace mv
