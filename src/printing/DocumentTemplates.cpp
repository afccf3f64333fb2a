// The accompanying papers of a sale: power of attorney, sale contract,
// commission contract and application, each for a company and for a
// private person. They flow as paragraphs, one band each.
#include "printing/DefaultTemplates.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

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

namespace {

// The 210 mm width of A4, less the 20 mm left and 10 mm right margins that the constructor sets.
constexpr double Width = 180.0; // A4 portrait between 20 mm and 10 mm margins
// The height of one line of 10 pt text, in the same units; estimate multiplies it by the line
// count.
constexpr double LineHeight = 4.6;

// A paragraph band tall enough for its text: the bracketed values are
// counted as long as a typical address, so a filled paragraph still fits.
class Paper {
public:
    // Every band goes on this single page, one after another in call order, so the paper grows
    // downward as the methods are chained. The title names both the template and its page.
    explicit Paper(const QString &title) {
        layout_.title = title;
        ReportPage page;
        page.name = title;
        page.marginLeft = 20;
        page.marginRight = 10;
        page.marginTop = 15;
        page.marginBottom = 15;
        layout_.pages.push_back(page);
    }

    // Bold and centred, 13 pt unless a size is given, with 2 units of space below.
    Paper &heading(const QString &text, double size = 13) { return add(text, size, true, HAlign::Center, 2); }
    // Justified 10 pt text with 1 unit below. Bold is used for section titles and the details
    // caption.
    Paper &paragraph(const QString &text, bool bold = false) {
        return add(text, 10, bold, HAlign::Justify, 1);
    }
    // Right-aligned 10 pt text, used for the date line and the addressee block.
    Paper &right(const QString &text) { return add(text, 10, false, HAlign::Right, 1); }
    // An empty data band. Its name counts the bands before it, while makeBand counts from 1: a gap
    // added after three bands is Gap3, and the paragraph after it becomes Paragraph5.
    Paper &gap(double height = 4) {
        Band band;
        band.kind = BandKind::Data;
        band.name = u"Gap%1"_s.arg(layout_.pages.front().bands.size());
        band.height = height;
        layout_.pages.front().bands.push_back(band);
        return *this;
    }
    // Two columns side by side: the parties' details with their signatures.
    Paper &columns(const QString &left, const QString &rightText) {
        // Each column is 87 wide (Width / 2 − 3), leaving 6 between them around Width / 2. The
        // band takes the taller of the two estimates and adds no space below.
        const double height = std::max(estimate(left, Width / 2 - 3), estimate(rightText, Width / 2 - 3));
        Band band = makeBand(height);
        band.objects.push_back(object(left, {0, 0, Width / 2 - 3, height}, 10, false, HAlign::Left));
        band.objects.push_back(
            object(rightText, {Width / 2 + 3, 0, Width / 2 - 3, height}, 10, false, HAlign::Left));
        layout_.pages.front().bands.push_back(band);
        return *this;
    }
    // Declares each name as a text variable, in the order given.
    Paper &variables(std::initializer_list<const char16_t *> names) {
        for (const char16_t *name : names)
            layout_.variables.push_back({QString::fromUtf16(name), report::VariableDecl::Kind::Text, {}});
        return *this;
    }
    // Moves the layout out, so this is the last call on a Paper.
    ReportTemplate take() { return std::move(layout_); }

private:
    // Counts wrapped lines per newline-separated piece, each piece at least one line, with every
    // "[" adding 16 characters beyond the placeholder's own letters. At width 180 a line holds
    // about 97.3 characters. A 150-character piece with two placeholders counts as 182 characters,
    // so 2 lines, and the height is 2 × 4.6 + 1.5 = 10.7.
    static double estimate(const QString &text, double width) {
        const double charsPerLine = width / 1.85; // Arial 10 pt, average Russian letter
        double lines = 0;
        for (const QString &piece : text.split(u'\n')) {
            const double length = piece.size() + 16.0 * piece.count(u'[');
            lines += std::max(1.0, std::ceil(length / charsPerLine));
        }
        // Whole hundredths, so the height reads back from a template file unchanged.
        return std::round((lines * LineHeight + 1.5) * 100.0) / 100.0;
    }
    Band makeBand(double height) {
        Band band;
        band.kind = BandKind::Data;
        band.name = u"Paragraph%1"_s.arg(layout_.pages.front().bands.size() + 1);
        band.height = height;
        return band;
    }
    static ReportObject object(const QString &text, QRectF rect, double size, bool bold, HAlign align) {
        ReportObject object;
        object.kind = ObjectKind::Text;
        object.text = text;
        object.rect = rect;
        object.font = FontSpec{u"Arial"_s, size, bold, false, false};
        object.hAlign = align;
        object.wordWrap = true;
        return object;
    }
    Paper &add(const QString &text, double size, bool bold, HAlign align, double after) {
        // Only the height scales with the font size; characters per line stay at the 10 pt rate.
        // For "ДОВЕРЕННОСТЬ" at 14 pt, one line gives 6.1, times 1.4 is 8.54, and 2 below makes a
        // 10.54 band. The text object keeps the 8.54 above that space.
        const double height = std::round((estimate(text, Width) * size / 10.0 + after) * 100.0) / 100.0;
        Band band = makeBand(height);
        band.objects.push_back(object(text, {0, 0, Width, height - after}, size, bold, align));
        layout_.pages.front().bands.push_back(band);
        return *this;
    }

    ReportTemplate layout_;
};

// The organisation's block for the left signature column of both contracts. Its INN, RS, KS, Bank
// and BIK placeholders are why those names appear in the contracts' variable lists.
const QString OrganisationDetails =
    u"[Firm]\nАдрес: [Adress]\nИНН [INN]\nР/с [RS] в [Bank]\nК/с [KS], БИК [BIK]"_s;

} // namespace

// Both variants share the heading, the powers granted, the term and the variable list. They differ
// only in the title, the opening paragraph and the signature block.
ReportTemplate powerOfAttorneyTemplate(bool legalPerson) {
    Paper paper(legalPerson ? u"Доверенность (юридическое лицо)"_s : u"Доверенность (физическое лицо)"_s);
    // The heading at 14 pt, the document date right-aligned, then a 4-unit gap.
    paper.heading(u"ДОВЕРЕННОСТЬ"_s, 14).right(u"[DateDocProp]"_s).gap();
    // A company grants the power through its head, named by post and name and acting on a stated
    // basis. A private person speaks in the first person and gives a passport.
    if (legalPerson) {
        paper.paragraph(u"[Prod], адрес: [ProdAdress], ИНН [ProdINN], телефон [ProdTel], в лице "
                        u"[RukDolgKlient] [RukNameKlient], "
                        "действующего на основании [RukUstavKlient], настоящей доверенностью уполномочивает "
                        "[Firm], адрес: "
                        "[Adress], осуществляющее торговлю автомототранспортными средствами по лицензии № "
                        "[NoLicTorgAuto] от "
                        "[DateVidLicTorgAuto], в лице представителя, предъявившего паспорт [Pasport], "
                        "продать принадлежащее "
                        "доверителю транспортное средство с двигателем № [Dvig], ввезённое по грузовой "
                        "таможенной декларации "
                        "[GTD], за цену и на условиях по своему усмотрению."_s);
    } else {
        paper.paragraph(
            u"Я, [Prod], проживающий(ая) по адресу: [ProdAdress], паспорт [ProdPasport], ИНН [ProdINN], "
            u"телефон "
            "[ProdTel], настоящей доверенностью уполномочиваю [Firm], адрес: [Adress], осуществляющее "
            "торговлю "
            "автомототранспортными средствами по лицензии № [NoLicTorgAuto] от [DateVidLicTorgAuto], в лице "
            "представителя, предъявившего паспорт [Pasport], продать принадлежащее мне транспортное средство "
            "с "
            "двигателем № [Dvig], ввезённое по грузовой таможенной декларации [GTD], за цену и на условиях "
            "по "
            "своему усмотрению."_s);
    }
    // Shared tail: the powers granted, then the one-year term, then an 8-unit gap before the
    // signatures.
    paper
        .paragraph(u"Для этого доверенному лицу предоставляется право получать и подписывать справку-счёт, "
                   "транзитные номерные знаки и все иные документы, необходимые для продажи транспортного "
                   "средства, получать причитающиеся за него деньги, а также совершать все иные действия, "
                   "связанные с выполнением этого поручения."_s)
        .paragraph(u"Доверенность выдана сроком на один год без права передоверия."_s)
        .gap(8);
    // A company signs through its head's post and name, with the signer's passport. A private
    // person signs with a line left for a representative.
    if (legalPerson) {
        paper.paragraph(u"[RukDolgKlient] ____________________ [RukNameKlient]\nМ.П.\nПаспорт подписавшего: "
                        "[ProdPasport]"_s);
    } else {
        paper.paragraph(u"Доверитель ____________________ [Prod]\nПредставитель доверителя (если есть): "
                        "[RukDolgKlient] [RukNameKlient], на основании [RukUstavKlient]"_s);
    }
    // One list serves both variants; ProdPasport and RukUstavKlient appear in both texts.
    paper.variables({u"Prod", u"ProdAdress", u"ProdPasport", u"ProdINN", u"ProdTel", u"RukDolgKlient",
                     u"RukNameKlient", u"RukUstavKlient", u"Firm", u"Adress", u"NoLicTorgAuto",
                     u"DateVidLicTorgAuto", u"Pasport", u"Dvig", u"GTD", u"DateDocProp"});
    return paper.take();
}

// The buyer clause is the only part that varies. It is spliced into the opening paragraph before
// that paragraph is measured, so the band height counts the chosen clause's placeholders.
ReportTemplate saleContractTemplate(bool legalPerson) {
    Paper paper(legalPerson ? u"Договор купли-продажи (юридическое лицо)"_s
                            : u"Договор купли-продажи (физическое лицо)"_s);
    // Default 13 pt heading; the contract number is left as a blank line to fill by hand.
    paper.heading(u"ДОГОВОР КУПЛИ-ПРОДАЖИ ТРАНСПОРТНОГО СРЕДСТВА №____"_s).right(u"[DateDocProp]"_s).gap();
    const QString buyer =
        legalPerson
            ? u"[Pokup], адрес: [PokupAdress], ИНН [PokupINN], в лице [RukDolgKlient] [RukNameKlient], "
              "именуемое в дальнейшем «Покупатель»"_s
            : u"[Pokup], проживающий(ая) по адресу: [PokupAdress], паспорт [PokupPasport], именуемый(ая) "
              "в дальнейшем «Покупатель»"_s;
    // Bands follow in this order: parties, vehicle, price, handover, ownership, copies, then the
    // caption and the two-column details.
    paper
        .paragraph(
            u"[Firm], адрес: [Adress], в лице [FIORuk], действующее по поручению собственника транспортного "
            "средства, именуемое в дальнейшем «Продавец», с одной стороны, и "_s +
            buyer + u", с другой стороны, заключили настоящий договор о нижеследующем."_s)
        .paragraph(
            u"1. Продавец продаёт, а Покупатель покупает транспортное средство: марка, модель [Model]; "
            "идентификационный номер (VIN) [Vin]; год выпуска [YearCreate]; двигатель № [Dvig]; шасси № "
            "[Shassy]; кузов № [Kuzov]; рама № [RamaNo]; паспорт транспортного средства [PTS]; грузовая "
            "таможенная декларация [GTD]."_s)
        .paragraph(
            u"2. Цена транспортного средства составляет [Price] руб. Покупатель оплачивает её полностью при "
            "подписании настоящего договора."_s)
        .paragraph(
            u"3. Продавец передаёт Покупателю транспортное средство вместе со справкой-счётом и паспортом "
            "транспортного средства. Покупатель осмотрел транспортное средство и претензий к его "
            "техническому "
            "состоянию и комплектности не имеет."_s)
        .paragraph(
            u"4. Право собственности на транспортное средство переходит к Покупателю с момента подписания "
            "настоящего договора и оплаты цены."_s)
        .paragraph(
            u"5. Договор составлен в двух экземплярах, имеющих одинаковую силу, по одному для каждой стороны."_s)
        .gap(6)
        .paragraph(u"Реквизиты и подписи сторон"_s, true)
        .columns(u"Продавец:\n"_s + OrganisationDetails + u"\n\n__________________ [FIORuk]\n[Date]"_s,
                 u"Покупатель:\n[Pokup]\nАдрес: [PokupAdress]\nИНН [PokupINN]\nР/с [PokupRS] в "
                 "[PokupBank]\nК/с [PokupKS], БИК [PokupBik]\nПаспорт [PokupPasport]\n\n__________________ "
                 "[RukDolgKlient] [RukNameKlient]\n[Date]"_s);
    // The same list serves both buyer variants. PokupPasport is used in the buyer's column even
    // where the company clause leaves it out.
    paper.variables({u"Pokup",
                     u"PokupAdress",
                     u"PokupINN",
                     u"PokupRS",
                     u"PokupBank",
                     u"PokupKS",
                     u"PokupBik",
                     u"RukDolgKlient",
                     u"RukNameKlient",
                     u"PokupPasport",
                     u"Firm",
                     u"INN",
                     u"RS",
                     u"KS",
                     u"Bank",
                     u"BIK",
                     u"Adress",
                     u"FIORuk",
                     u"Vin",
                     u"Model",
                     u"Kuzov",
                     u"PTS",
                     u"YearCreate",
                     u"Dvig",
                     u"Shassy",
                     u"RamaNo",
                     u"Date",
                     u"Price",
                     u"GTD",
                     u"DateDocProp"});
    return paper.take();
}

// Same shape as the sale contract, with the customer as the party whose vehicle is sold. Each
// numbered section title is a bold paragraph of its own, followed by its clauses.
ReportTemplate commissionContractTemplate(bool legalPerson) {
    Paper paper(legalPerson ? u"Договор-поручение (юридическое лицо)"_s
                            : u"Договор-поручение (физическое лицо)"_s);
    // The city is left blank to fill by hand, with the document date on the same right-aligned
    // line.
    paper.heading(u"ДОГОВОР - ПОРУЧЕНИЕ №____"_s).right(u"г. ________________        [DateDocProp]"_s).gap();
    const QString customer =
        legalPerson ? u"[Prod], адрес: [ProdAdress], в лице [RukDolgKlient] [RukNameKlient]"_s
                    : u"[Prod], проживающий(ая) по адресу: [ProdAdress], паспорт [ProdPasport]"_s;
    paper
        .paragraph(
            u"Отдел комиссионной торговли [Firm], адрес: [Adress], в лице [FIORuk], именуемый в дальнейшем "
            "«Исполнитель», с одной стороны, и "_s +
            customer +
            u", именуемый(ая) в дальнейшем «Заказчик», с другой стороны, заключили настоящий договор о "
            "нижеследующем."_s)
        .paragraph(u"1. Предмет договора"_s, true)
        .paragraph(
            u"1.1. Заказчик поручает, а Исполнитель принимает на себя обязательство от своего имени и за "
            "счёт Заказчика оформить продажу транспортного средства: марка, модель [Model]; "
            "идентификационный "
            "номер (VIN) [Vin]; кузов № [Kuzov]; "
            "год выпуска [YearCreate]; двигатель № [Dvig]; шасси № [Shassy]; рама № [RamaNo]; паспорт "
            "транспортного средства [PTS]; грузовая таможенная декларация [GTD]."_s)
        .paragraph(u"2. Комиссионное вознаграждение"_s, true)
        .paragraph(u"2.1. За выполнение поручения Заказчик уплачивает Исполнителю вознаграждение в размере "
                   "________ % от продажной цены транспортного средства, но не менее ____________ руб."_s)
        .paragraph(u"3. Хранение"_s, true)
        .paragraph(u"3.1. Транспортное средство, оставленное на площадке Исполнителя, хранится за плату "
                   "____________ руб. в сутки, начиная с ____ дня после подписания настоящего договора."_s)
        .paragraph(u"4. Ответственность сторон"_s, true)
        .paragraph(
            u"4.1. Заказчик отвечает за достоверность сведений о транспортном средстве и гарантирует, что "
            "оно никому не продано, не заложено, в споре и под арестом не состоит. 4.2. Исполнитель отвечает "
            "за сохранность транспортного средства, принятого на хранение."_s)
        .paragraph(u"5. Порядок расчётов"_s, true)
        .paragraph(
            u"5.1. Деньги, полученные от покупателя, за вычетом вознаграждения Исполнителя выплачиваются "
            "Заказчику в течение ____ дней после продажи."_s)
        .paragraph(u"6. Срок действия договора"_s, true)
        .paragraph(u"6.1. Договор вступает в силу с момента подписания и действует до полного исполнения "
                   "сторонами своих обязательств."_s)
        .gap(6)
        .paragraph(u"Реквизиты и подписи сторон"_s, true)
        .columns(
            u"Исполнитель:\n"_s + OrganisationDetails + u"\n\n__________________ [FIORuk]\n[Date]"_s,
            u"Заказчик:\n[Prod]\nАдрес: [ProdAdress]\nИНН [ProdINN]\nР/с [ProdRS] в [ProdBank]\nК/с "
            u"[ProdKS], "
            "БИК [ProdBik]\nПаспорт [ProdPasport]\n\n__________________ [RukDolgKlient] [RukNameKlient]\n[Date]"_s);
    // ProdRS, ProdBank, ProdKS and ProdBik occur only in the customer's column of the details.
    paper.variables(
        {u"Prod",          u"ProdAdress",    u"ProdINN",     u"ProdRS", u"ProdBank", u"ProdKS", u"ProdBik",
         u"RukDolgKlient", u"RukNameKlient", u"ProdPasport", u"Firm",   u"INN",      u"RS",     u"KS",
         u"Bank",          u"BIK",           u"Adress",      u"FIORuk", u"Vin",      u"Model",  u"Kuzov",
         u"PTS",           u"YearCreate",    u"Dvig",        u"Shassy", u"RamaNo",   u"Date",   u"GTD",
         u"DateDocProp"});
    return paper.take();
}

// The only paper that opens with a right-aligned addressee block. Each of its three lines counts
// as at least one line in estimate, so the band holds three.
ReportTemplate applicationTemplate(bool legalPerson) {
    Paper paper(legalPerson ? u"Заявление (юридическое лицо)"_s : u"Заявление (физическое лицо)"_s);
    paper.right(u"Начальнику РЭО ГИБДД\nот [Pokup]\n[PokupAdress]"_s)
        .gap(6)
        .heading(u"ЗАЯВЛЕНИЕ"_s, 14)
        .gap(2);
    // The company variant names the representative's passport, the private variant the applicant's
    // own, and both carry the bank details.
    const QString applicant =
        (legalPerson
             ? u"[Pokup] (ИНН [PokupINN], р/с [PokupRS] в [PokupBank], к/с [PokupKS], БИК [PokupBik]; "
               "паспорт представителя [PokupPassport])"_s
             : u"Я, [Pokup], паспорт [PokupPassport], ИНН [PokupINN] (р/с [PokupRS] в [PokupBank], к/с "
               "[PokupKS], БИК [PokupBik]),"_s);
    // The opening paragraph joins the applicant clause, the shared request and a variant ending
    // before its band is sized.
    paper
        .paragraph(
            applicant +
            u" прошу зарегистрировать транспортное средство, приобретённое через [Firm] (адрес: [Adress], "
            u"ИНН "
            "[INN]) по справке-счёту у [Prod], адрес: [ProdAdress], паспорт [ProdPasport], ИНН [ProdINN]"_s +
            (legalPerson ? u", в лице [RukDolgKlient] [RukNameKlient]."_s
                         : u" (представитель продавца, если есть: [RukDolgKlient] [RukNameKlient])."_s))
        .paragraph(
            u"Сведения о транспортном средстве: марка, модель [Model]; идентификационный номер (VIN) [Vin]; "
            "год выпуска [YearCreate]; цвет [ColorA]; двигатель № [Dvig]; шасси № [Shassy]; кузов № "
            "[Kuzov]; рама № [RamaNo]; паспорт транспортного средства [PTS]; цена [Price] руб."_s)
        .paragraph(u"Продавец: [Prod], р/с [ProdRS] в [ProdBank], к/с [ProdKS], БИК [ProdBik]. Организация: "
                   "р/с [RS] в [Bank], к/с [KS], БИК [BIK], руководитель [FIORuk]."_s)
        .gap(8)
        .paragraph(u"[Date]                                        Подпись ____________________"_s);
    // The applicant's passport is PokupPassport in this text and in this list, while the contracts
    // use PokupPasport.
    paper.variables(
        {u"Pokup",      u"PokupAdress",   u"PokupINN", u"PokupRS",     u"PokupBank",     u"PokupKS",
         u"PokupBik",   u"PokupPassport", u"Prod",     u"ProdAdress",  u"ProdINN",       u"ProdRS",
         u"ProdBank",   u"ProdKS",        u"ProdBik",  u"ProdPasport", u"RukDolgKlient", u"RukNameKlient",
         u"Firm",       u"INN",           u"RS",       u"KS",          u"Bank",          u"BIK",
         u"Adress",     u"FIORuk",        u"Vin",      u"Model",       u"Kuzov",         u"PTS",
         u"YearCreate", u"Dvig",          u"Shassy",   u"RamaNo",      u"ColorA",        u"Date",
         u"Price"});
    return paper.take();
}

} // namespace mv
