/*
 * Builds the program's built-in report templates and lists them with the file names they are saved
 * under. The schet, transit and PTS forms are tables of FormField rows. formText turns each row
 * into a bold Arial text object whose bracketed text names the variables it prints, and declare
 * then registers those variables by kind. The receipt is laid out row by row with a running
 * vertical offset. defaultTemplateFiles gathers these templates, together with those built by
 * OutputDocuments and WarehouseReports, into one ordered list.
 */
#include "rules/DefaultTemplates.h"

#include "platform/report/TemplateBuilder.h"
#include "rules/OutputDocuments.h"
#include "rules/WarehouseReports.h"

using namespace Qt::StringLiterals;

namespace mv {

using report::FontSpec;
using report::ObjectKind;
using report::Orientation;
using report::ReportObject;
using report::ReportPage;
using report::ReportTemplate;
using report::ValueFormat;

namespace {

using report::build::A4;
using report::build::A5;

// One row of a form's field table: the text with its brackets, the box in
// millimetres from the sheet's corner and the blanks that let the first
// line start after a caption printed on the blank.
struct FormField {
    // This is the text as placed on the form, with bracketed variable names; its letters and
    // digits also give the object's name.
    const char16_t *text;
    double left, top, width, height;
    int leadingBlanks = 0;
    // This marks a date variable, which formText gives a day, month-name and year display format.
    bool date = false;
};

QString objectName(const QString &text) {
    // Only letters and digits are kept, so brackets and spaces drop out: "[ModelDvig] [DvigNo]"
    // becomes ModelDvigDvigNo.
    QString name;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            name += c;
    }
    return name;
}

ReportObject formText(const FormField &field, double pointSize, const QString &nameSuffix = {}) {
    ReportObject object;
    object.kind = ObjectKind::Text;
    // The blanks go in front of the printed text only; the name below is built from the unpadded
    // text.
    object.text = QString(field.leadingBlanks, u' ') + QString::fromUtf16(field.text);
    // The suffix lets the same field appear several times on one page under different names, as
    // the PTS blocks need.
    object.name = objectName(QString::fromUtf16(field.text)) + nameSuffix;
    object.rect = QRectF(field.left, field.top, field.width, field.height);
    object.font = FontSpec{u"Arial"_s, pointSize, true, false, false};
    // A value longer than its box on the blank gets a smaller font, on one
    // line or on two, rather than running past the box or being cut.
    object.wordWrap = true;
    object.shrinkToFit = true;
    if (field.date)
        object.format = report::build::dateFormat(u"dd mmmm yyyy"_s);
    return object;
}

void declare(ReportTemplate &layout, std::initializer_list<const char16_t *> texts,
             std::initializer_list<const char16_t *> dates = {},
             std::initializer_list<const char16_t *> ints = {}) {
    // Texts, dates and integers are declared in that order, each list with its matching kind.
    report::build::declareVariables(layout, report::VariableDecl::Kind::Text, texts);
    report::build::declareVariables(layout, report::VariableDecl::Kind::Date, dates);
    report::build::declareVariables(layout, report::VariableDecl::Kind::Integer, ints);
}

} // namespace

// Two A5 portrait pages, front and back, each filled from its own field table at 8.25 point.
ReportTemplate schetTemplate() {
    ReportTemplate layout;
    layout.title = u"Справка-счет"_s;
    constexpr double pointSize = 8.25;

    // Both tables are static, so the field rows are built once and reused on later calls.
    static const FormField front[] = {
        {u"[FirmName]", 78.4, 40.2, 59.1, 4.8},
        {u"[FirmAdress]", 78.4, 45.2, 59.1, 4.8},
        {u"[FirmTel]", 78.4, 49.2, 59.1, 4.8},
        {u"[DateDoc]", 80.4, 57.2, 50.0, 4.8, 0, true},
        {u"[Pokup]", 21.4, 65.2, 114.0, 10.9, 20},
        {u"[Adress]", 43.4, 82.5, 91.7, 7.8},
        {u"[PassportSer]", 55.4, 90.5, 24.9, 4.8},
        {u"[PassportNo]", 81.4, 90.5, 54.0, 4.8},
        {u"[PassportVid]", 51.4, 99.3, 83.3, 7.6},
        {u"[Model]", 41.4, 112.0, 93.7, 4.8},
        {u"[ModelDvig] [DvigNo]", 39.4, 116.5, 45.6, 4.8},
        {u"[ShaccyNo]", 90.1, 116.5, 51.4, 4.8},
        {u"[ModelKuzov] [KuzovNo]", 33.4, 120.5, 35.4, 4.8},
        {u"[RamaNo]", 89.1, 120.5, 52.5, 4.8},
        {u"[ColorA]", 30.4, 124.3, 35.3, 4.8},
        {u"[YearCreate]", 93.4, 124.3, 48.8, 4.8},
        {u"[Vin]", 65.4, 128.8, 51.4, 4.8},
        {u"[Price]", 22.4, 132.3, 120.0, 8.0, 49},
        {u"[PTSSer] [PTSNo] [GTD] [PTSDate]", 90.5, 141.5, 45.0, 4.8},
        {u"[PTSVidan]", 21.8, 146.5, 113.8, 4.8},
    };
    static const FormField back[] = {
        {u"[SumKass]", 14.1, 49.7, 123.0, 9.3, 43},
        {u"[NoLic]", 78.4, 87.0, 59.9, 4.8},
        {u"[KemLicTorgAuto]", 21.9, 95.6, 113.6, 9.8, 21},
        {u"[DateVidLicTorgAuto]", 91.9, 112.2, 45.0, 4.8, 0, true},
        {u"[DateOverLicTorgAuto]", 92.0, 120.6, 44.7, 4.8, 0, true},
        {u"[Tranzit]", 71.0, 136.6, 60.9, 4.8},
        {u"[DateTranzit]", 57.6, 144.8, 51.1, 4.8, 0, true},
    };

    ReportPage page1 = report::build::page(u"Лицевая сторона"_s, A5, Orientation::Portrait, 10, 10, 10, 10);
    for (const FormField &field : front)
        page1.objects.push_back(formText(field, pointSize));
    ReportPage page2 = report::build::page(u"Оборотная сторона"_s, A5, Orientation::Portrait, 10, 10, 10, 10);
    for (const FormField &field : back)
        page2.objects.push_back(formText(field, pointSize));
    layout.pages = {page1, page2};

    // The four fields flagged as dates in the tables are the ones declared as dates here; every
    // other variable is declared as text.
    declare(layout,
            {u"FirmName",    u"FirmAdress", u"FirmAdressUrid", u"FirmTel", u"Pokup",         u"Adress",
             u"PassportSer", u"PassportNo", u"PassportVid",    u"Model",   u"ModelDvig",     u"DvigNo",
             u"ShaccyNo",    u"ModelKuzov", u"KuzovNo",        u"RamaNo",  u"ColorA",        u"YearCreate",
             u"Price",       u"Vin",        u"PTSSer",         u"PTSNo",   u"PTSDate",       u"PTSVidan",
             u"GTD",         u"SumKass",    u"Tranzit",        u"NoLic",   u"KemLicTorgAuto"},
            {u"DateDoc", u"DateTranzit", u"DateVidLicTorgAuto", u"DateOverLicTorgAuto"});
    return layout;
}

// One A4 landscape page whose fields all use 11.25 point, against 8.25 on the schet form.
ReportTemplate tranzitTemplate() {
    ReportTemplate layout;
    layout.title = u"Транзит"_s;
    static const FormField fields[] = {
        {u"[Model]", 150.6, 28.5, 160.9, 6.0},
        {u"[Vin]", 80.6, 37.5, 67.2, 6.0},
        {u"[ShaccyNo] [RamaNo]", 156.7, 37.5, 63.3, 6.0},
        {u"[ModelDvig] [DvigNo]", 221.0, 37.5, 43.2, 6.0},
        {u"[ModelKuzov] [KuzovNo]", 73.8, 47.5, 86.7, 6.0},
        {u"[YearCreate]", 162.1, 47.5, 40.9, 6.0},
        {u"[ColorA]", 215.9, 47.5, 48.6, 6.0},
        {u"[Kategor]", 68.6, 56.5, 59.9, 6.0},
        {u"[Sila]", 137.4, 56.5, 87.8, 6.0},
        {u"[Massa]", 226.7, 56.5, 38.4, 6.0},
        {u"[MaxMassa]", 99.9, 65.5, 67.3, 6.0},
        {u"[Otmetki]", 172.4, 65.5, 93.1, 6.0},
        {u"[FirmCreate]", 100.6, 74.8, 190.1, 6.0},
        {u"[PTS]", 60.2, 83.5, 203.1, 6.0},
        {u"[Pokup]", 42.1, 92.5, 113.9, 6.0},
        {u"[Adress]", 157.7, 92.5, 105.1, 9.9},
        {u"[NameDocVladel]", 158.9, 102.5, 104.2, 6.0},
        {u"[SerDocVladel]", 33.1, 111.5, 25.4, 6.0},
        {u"[NoDocVladel]", 59.8, 111.5, 44.1, 6.0},
        {u"[DateDocVladel]", 114.5, 111.5, 88.5, 6.0},
        {u"[VidanDocVladel]", 204.9, 111.5, 58.2, 6.0},
        {u"[TSGoTo]", 72.8, 120.5, 190.5, 6.0},
        {u"[FirmName]", 79.8, 129.5, 183.1, 6.0},
        {u"[TranzitDo]", 54.9, 138.5, 91.7, 6.0, 0, true},
        {u"[TranzitVidan]", 150.6, 138.5, 112.5, 6.0, 0, true},
        {u"[Otv]", 91.0, 147.5, 172.1, 6.0},
    };
    ReportPage page = report::build::page(u"Транзит"_s, A4, Orientation::Landscape, 10, 8.5, 10, 10);
    for (const FormField &field : fields)
        page.objects.push_back(formText(field, 11.25));
    layout.pages = {page};
    declare(layout, {u"Model",          u"Vin",          u"ShaccyNo",    u"RamaNo",
                     u"ModelKuzov",     u"KuzovNo",      u"YearCreate",  u"ColorA",
                     u"ModelDvig",      u"DvigNo",       u"Kategor",     u"Sila",
                     u"Massa",          u"MaxMassa",     u"Otmetki",     u"FirmCreate",
                     u"NameDocVladel",  u"SerDocVladel", u"NoDocVladel", u"DateDocVladel",
                     u"VidanDocVladel", u"TSGoTo",       u"Pokup",       u"PTS",
                     u"Adress",         u"Otv",          u"FirmName"},
            {u"TranzitDo", u"TranzitVidan"});
    return layout;
}

// A single A4 landscape spread holding four copies of one owner section, each with its own
// special-marks box.
ReportTemplate ptsTemplate() {
    ReportTemplate layout;
    layout.title = u"ПТС"_s;
    // Block 1, the top-left owner section; the others repeat it shifted.
    static const FormField block[] = {
        {u"[Pokup]", 50.0, 9.3, 94.8, 4.7},
        {u"[PokupAdress]", 50.0, 14.1, 94.8, 9.0, 9},
        {u"[DateProd]", 84.9, 22.5, 59.7, 5.0, 0, true},
        {u"[DocPravSobstven]", 50.0, 26.0, 94.6, 9.5, 49},
        {u"[SvidReg]", 45.0, 55.7, 28.0, 5.0},
        {u"[SvidRegSer]", 85.0, 55.7, 25.0, 5.0},
        {u"[SvidRegNo]", 117.0, 55.7, 27.6, 5.0},
        {u"[RegZnak]", 80.0, 60.7, 64.7, 5.0},
        {u"[DateReg]", 75.0, 64.7, 70.0, 5.0, 0, true},
        {u"[VidanGBDD]", 45.0, 68.7, 100.1, 10.6, 25},
        {u"[SnatSUcheta]", 90.0, 85.7, 55.2, 5.0},
        {u"[DateSnatSUcheta]", 80.0, 89.7, 65.2, 5.0, 0, true},
    };
    // The special-marks column of the passport does not follow the owner
    // sections' shift: it has its own places on the spread.
    struct Block {
        // This offset is added to every owner-section field of the block.
        QPointF shift;
        // This is the absolute top-left of the special-marks box, set with moveTopLeft rather than
        // shifted.
        QPointF specialMarks;
    };
    // The blocks are in order 1 to 4: the lower row shifts 104 mm down and the right column 146.8
    // mm across, while the marks boxes sit at x 15.3 or 161.4 and y 48.7 or 127.3.
    static const Block blocks[] = {
        {{0.0, 0.0}, {15.3, 48.7}},
        {{0.0, 104.0}, {15.3, 127.3}},
        {{146.8, 0.0}, {161.4, 48.7}},
        {{146.8, 104.0}, {161.4, 127.3}},
    };

    ReportPage page = report::build::page(u"ПТС"_s, A4, Orientation::Landscape, 5, 8.5, 5, 5);
    for (int b = 0; b < 4; ++b) {
        // Each block becomes group BlockN, paired with the expression "Vis = N" over the integer
        // variable Vis declared below.
        const QString group = u"Block%1"_s.arg(b + 1);
        page.groups.push_back({group, u"Vis = %1"_s.arg(b + 1)});
        for (const FormField &field : block) {
            // The _N suffix keeps the twelve fields of each block distinct, so Pokup_1 through
            // Pokup_4 are separate objects.
            ReportObject object = formText(field, 9.75, u"_%1"_s.arg(b + 1));
            object.rect.translate(blocks[b].shift);
            object.group = group;
            page.objects.push_back(object);
        }
        // The marks box is built at the origin and then placed, since its position does not follow
        // the block shift.
        ReportObject marks = formText({u"[OsobOtmet]", 0, 0, 29.0, 46.8}, 9.75, u"_%1"_s.arg(b + 1));
        marks.rect.moveTopLeft(blocks[b].specialMarks);
        marks.group = group;
        page.objects.push_back(marks);
    }
    layout.pages = {page};
    declare(layout,
            {u"Pokup", u"PokupAdress", u"DocPravSobstven", u"SvidReg", u"SvidRegSer", u"SvidRegNo",
             u"RegZnak", u"VidanGBDD", u"SnatSUcheta", u"OsobOtmet"},
            {u"DateProd", u"DateReg", u"DateSnatSUcheta"}, {u"Vis"});
    return layout;
}

ReportTemplate kvitTemplate() {
    ReportTemplate layout;
    layout.title = u"Квитанция"_s;
    ReportPage page = report::build::page(u"Квитанция"_s, A4, Orientation::Portrait, 15, 15, 10, 15);

    // Unlike formText, this helper sets no shrinkToFit and no format; it top-aligns each object
    // and takes a chosen horizontal alignment.
    const auto text = [](const QString &content, QRectF rect, double size, bool bold,
                         report::HAlign align = report::HAlign::Left) {
        ReportObject object;
        object.kind = ObjectKind::Text;
        object.text = content;
        object.rect = rect;
        object.font = FontSpec{u"Arial"_s, size, bold, false, false};
        object.hAlign = align;
        object.vAlign = report::VAlign::Top;
        object.wordWrap = true;
        return object;
    };
    page.objects.push_back(text(u"[Firm], [Adress]"_s, {15, 15, 185, 10}, 10, false));
    page.objects.push_back(text(u"Квитанция к журналу учета справок -  счетов"_s, {15, 30, 185, 8}, 14, true,
                                report::HAlign::Center));
    page.objects.push_back(text(u" Справка-счет [SpravSer] № [SpravNo], оформлена [DateProd]"_s,
                                {15, 40, 185, 7}, 11, false, report::HAlign::Center));

    struct Row {
        QString caption;
        QString value;
        double height;
        bool money = false;
    };
    // Each row pairs a framed caption cell 70 mm wide with a framed bold value cell 115 mm wide to
    // its right, both of the row's height.
    const Row rows[] = {
        {u"Продавец: Фамилия, Имя, Отчество, место жительства, серия и номер паспорта, дата выдачи."_s,
         u"[Prod], [ProdAdress], [ProdPassport]"_s, 24},
        {u"Покупатель: Фамилия, Имя, Отчество, место жительства, серия и номер паспорта, дата выдачи."_s,
         u"[Pokup], [PokupAdress], [PokupPassport]"_s, 24},
        {u"Дата продажи"_s, u"[DateProd]"_s, 9},
        {u"Серия и №Справки-счета"_s, u"[SpravSer] № [SpravNo]"_s, 9},
        {u"Продажная цена"_s, u"[Price] руб."_s, 9, true},
        {u"Серия и №выданного \"Транзита\""_s, u"[TranzitSer] [TranzitNo]"_s, 9},
    };
    // The rows stack from 52 mm, with tops at 52, 76, 100, 109, 118 and 127, and the table ends at
    // 136.
    double top = 52;
    for (const Row &row : rows) {
        ReportObject caption = text(row.caption, {15, top, 70, row.height}, 10, false);
        caption.frame = {true, true, true, true, 0.2};
        ReportObject value = text(row.value, {85, top, 115, row.height}, 10, true);
        value.frame = {true, true, true, true, 0.2};
        // Only the price value gets a money format, with two decimals.
        if (row.money) {
            value.format.kind = ValueFormat::Kind::Money;
            value.format.decimals = 2;
        }
        page.objects.push_back(caption);
        page.objects.push_back(value);
        top += row.height;
    }
    top += 12;
    page.objects.push_back(
        text(u"Дата регистрации \"____\" ________________ 20___ г."_s, {15, top, 185, 7}, 10, false));
    page.objects.push_back(
        text(u"Подпись покупателя ________________________"_s, {15, top + 12, 185, 7}, 10, false));
    layout.pages = {page};
    declare(layout, {u"Prod", u"ProdAdress", u"ProdPassport", u"Pokup", u"PokupAdress", u"PokupPassport",
                     u"DateProd", u"SpravSer", u"SpravNo", u"TranzitSer", u"TranzitNo", u"Firm", u"Adress"});
    // Price is declared on its own, as text, after the other variables.
    layout.variables.push_back({u"Price"_s, report::VariableDecl::Kind::Text, {}});
    return layout;
}

std::vector<DefaultTemplateFile> defaultTemplateFiles() {
    // Each entry pairs a file name with a freshly built template; each UL and FL pair comes from
    // the same builder called with true and false.
    std::vector<DefaultTemplateFile> files = {
        {u"Schet.rkt"_s, schetTemplate()},
        {u"Tranzit.rkt"_s, tranzitTemplate()},
        {u"PTS.rkt"_s, ptsTemplate()},
        {u"doverUL.rkt"_s, powerOfAttorneyTemplate(true)},
        {u"doverFL.rkt"_s, powerOfAttorneyTemplate(false)},
        {u"dogovProdUL.rkt"_s, saleContractTemplate(true)},
        {u"dogovProdFL.rkt"_s, saleContractTemplate(false)},
        {u"dogovPoruchUL.rkt"_s, commissionContractTemplate(true)},
        {u"dogovPoruchFL.rkt"_s, commissionContractTemplate(false)},
        {u"ZayavUL.rkt"_s, applicationTemplate(true)},
        {u"ZayavFL.rkt"_s, applicationTemplate(false)},
        {outputTemplateFile(OutputDocument::Spisok), outputTemplate(OutputDocument::Spisok)},
        {outputTemplateFile(OutputDocument::Usage), outputTemplate(OutputDocument::Usage)},
        {outputTemplateFile(OutputDocument::Act), outputTemplate(OutputDocument::Act)},
        {outputTemplateFile(OutputDocument::Journal), outputTemplate(OutputDocument::Journal)},
        {outputTemplateFile(OutputDocument::Accounting), outputTemplate(OutputDocument::Accounting)},
    };
    // The five warehouse reports are appended after the fixed entries, in this order, each under
    // the name warehouseTemplateFile gives it.
    for (const WarehouseReport report :
         {WarehouseReport::Real, WarehouseReport::VedMat, WarehouseReport::Naklad, WarehouseReport::CopyCheck,
          WarehouseReport::Price})
        files.push_back({warehouseTemplateFile(report), warehouseTemplate(report)});
    return files;
}

} // namespace mv
