// The accompanying papers of a sale: power of attorney, sale contract,
// commission contract and application, each for a company and for a
// private person. They flow as paragraphs, one band each.
#include "rules/DefaultTemplates.h"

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

constexpr double Width = 180.0;    // A4 portrait between 20 mm and 10 mm margins
constexpr double LineHeight = 4.6; // one line of Arial 10 pt with its leading
constexpr double ColumnGap = 6.0;  // between the two parties' columns

// A paper of paragraphs, one band each. Every paragraph grows with its text
// and breaks across pages, so no value is ever cut off however long it is.
class ParagraphPaper {
public:
    // Every paper has a single page, and each builder call appends its bands to it in call order.
    explicit ParagraphPaper(const QString &title) {
        layout_.title = title;
        ReportPage page;
        page.name = title;
        page.marginLeft = 20;
        page.marginRight = 10;
        page.marginTop = 15;
        page.marginBottom = 15;
        layout_.pages.push_back(page);
    }

    // Headings are bold and centred, 13 pt unless given, with 2 mm after. At 14 pt the band is
    // 6.44 + 2 = 8.44 mm high.
    ParagraphPaper &heading(const QString &text, double size = 13) {
        return add(text, size, true, HAlign::Center, 2);
    }
    // Body text is 10 pt and justified, with 1 mm after. A non-empty `visibleIf` is a condition on
    // the values carried by the text object.
    ParagraphPaper &paragraph(const QString &text, bool bold = false, const QString &visibleIf = {}) {
        return add(text, 10, bold, HAlign::Justify, 1, visibleIf);
    }
    // Lines of details; a line whose values are all empty is left out.
    ParagraphPaper &lines(const QString &text, HAlign align = HAlign::Left) {
        // This relies on add pushing exactly one band holding one object, so the flag lands on the
        // text just added.
        add(text, 10, false, align, 1);
        bands().back().objects.back().hideEmptyLines = true;
        return *this;
    }
    ParagraphPaper &right(const QString &text) { return add(text, 10, false, HAlign::Right, 1); }
    // A gap is a fixed-height empty band that neither grows nor breaks. It is named by its
    // zero-based index (Gap2 for the third band), while paragraphs use index + 1, so names of each
    // kind stay distinct.
    ParagraphPaper &gap(double height = 4) {
        Band band;
        band.kind = BandKind::Data;
        band.name = u"Gap%1"_s.arg(bands().size());
        band.height = height;
        bands().push_back(band);
        return *this;
    }
    // A paragraph naming a party, in as many variants as its head's details
    // allow: "в лице [RukDolgKlient] [RukNameKlient]" only when the head is
    // named, "действующего на основании [RukUstavKlient]" only when the
    // authority is; the variant that fits the values prints.
    // `when`, if given, is a further condition every variant must meet.
    ParagraphPaper &represented(const QString &before, const QString &after, bool withAuthority,
                                const QString &when = {}) {
        // A non-empty `when` is joined to each variant's own condition with "and", so both must
        // hold.
        const auto only = [&when](const QString &condition) {
            return when.isEmpty() ? condition : when + u" and "_s + condition;
        };
        const QString head = u" в лице [RukDolgKlient] [RukNameKlient]"_s;
        // With authority there are three variants: head and authority both named, head only, or no
        // head. Without it there are two: head named or not. Each variant covers one combination
        // of these fields being empty or filled.
        if (withAuthority) {
            paragraph(before + head + u", действующего на основании [RukUstavKlient],"_s + after, false,
                      only(u"RukNameKlient <> '' and RukUstavKlient <> ''"_s));
            paragraph(before + head + after, false, only(u"RukNameKlient <> '' and RukUstavKlient = ''"_s));
        } else {
            paragraph(before + head + after, false, only(u"RukNameKlient <> ''"_s));
        }
        // The variant without a head comes last in both cases, and the chain returns through it.
        return paragraph(before + after, false, only(u"RukNameKlient = ''"_s));
    }
    // Two columns side by side: the parties' details with their signatures.
    // Lines whose values are all empty are left out.
    ParagraphPaper &columns(const QString &left, const QString &rightText) {
        // (180 − 6) / 2 = 87 mm per column, so the right column starts at 87 + 6 = 93 mm.
        const double width = (Width - ColumnGap) / 2;
        Band band = makeBand(LineHeight);
        for (const auto &[text, x] : {std::pair{left, 0.0}, std::pair{rightText, width + ColumnGap}}) {
            ReportObject o = object(text, {x, 0, width, LineHeight}, 10, false, HAlign::Left);
            o.hideEmptyLines = true;
            band.objects.push_back(o);
        }
        bands().push_back(band);
        return *this;
    }
    ParagraphPaper &variables(std::initializer_list<const char16_t *> names) {
        // Each name is declared as a text variable of the layout, in the order given.
        for (const char16_t *name : names)
            layout_.variables.push_back({QString::fromUtf16(name), report::VariableDecl::Kind::Text, {}});
        return *this;
    }
    // Moves the layout out and leaves the paper without it, so take must be the last call.
    ReportTemplate take() { return std::move(layout_); }

private:
    std::vector<Band> &bands() { return layout_.pages.front().bands; }
    Band makeBand(double height) {
        Band band;
        band.kind = BandKind::Data;
        // Named by position counting from 1: the first band is Paragraph1.
        band.name = u"Paragraph%1"_s.arg(bands().size() + 1);
        band.height = height;
        band.canGrow = true;
        band.canBreak = true;
        return band;
    }
    // Every text is Arial at `size`, word-wrapped and able to grow, together with its band's
    // canGrow and canBreak.
    static ReportObject object(const QString &text, QRectF rect, double size, bool bold, HAlign align) {
        ReportObject object;
        object.kind = ObjectKind::Text;
        object.text = text;
        object.rect = rect;
        object.font = FontSpec{u"Arial"_s, size, bold, false, false};
        object.hAlign = align;
        object.wordWrap = true;
        object.canGrow = true;
        return object;
    }
    ParagraphPaper &add(const QString &text, double size, bool bold, HAlign align, double after,
                        const QString &visibleIf = {}) {
        // Line height scales with the font and is rounded to hundredths. At 13 pt it is 4.6 × 1.3
        // = 5.98 mm, and 2 mm after makes the band 7.98 mm. At 10 pt it is 4.6 + 1 = 5.6 mm.
        const double line = std::round(LineHeight * size / 10.0 * 100.0) / 100.0;
        // Whole hundredths, so the heights read back from a template file unchanged.
        Band band = makeBand(std::round((line + after) * 100.0) / 100.0);
        // The text starts one line high and spans the whole 180 mm width.
        ReportObject o = object(text, {0, 0, Width, line}, size, bold, align);
        o.visibleIf = visibleIf;
        band.objects.push_back(o);
        bands().push_back(band);
        return *this;
    }

    ReportTemplate layout_;
};

// The organisation's details, a line each.
const QString OrganisationDetails =
    u"[Firm]\nАдрес: [Adress]\nИНН [INN]\nР/с [RS]\nБанк: [Bank]\nК/с [KS]\nБИК [BIK]"_s;

// A party's details, a line each, under its prefix ("Prod", "Pokup").
QString partyDetails(const QString &p, const QString &passport) {
    // With p = "Pokup" and passport = "PokupPasport", the first line is [Pokup] and the last is
    // "Паспорт: [PokupPasport]". The passport variable is passed whole, not built from the prefix.
    return u"[%1]\nАдрес: [%1Adress]\nИНН [%1INN]\nР/с [%1RS]\nБанк: [%1Bank]\nК/с [%1KS]\nБИК [%1Bik]\nПаспорт: [%2]"_s
        .arg(p, passport);
}

// The line a party signs on: a company's head writes his name by hand
// beside the seal, a private person's surname and initials are printed.
QString signature(bool legalPerson, const QString &shortName) {
    // For a private person, shortName names a variable: "PokupShortName" prints as "/
    // [PokupShortName] /", filled from the values.
    return legalPerson ? u"_________________ / _________________ /\n(подпись, фамилия и инициалы)   М.П."_s
                       : u"_________________ / [%1] /"_s.arg(shortName);
}

// The organisation's head is printed from FIORuk, with the seal mark beneath.
const QString OrganisationSignature = u"_________________ / [FIORuk] /\nМ.П."_s;

} // namespace

// A company's principal is given without a passport in its header but with the signer's passport
// under the signature. A private person's header gives a residence address and passport.
ReportTemplate powerOfAttorneyTemplate(bool legalPerson) {
    ParagraphPaper paper(legalPerson ? u"Доверенность (юридическое лицо)"_s
                                     : u"Доверенность (физическое лицо)"_s);
    paper.heading(u"ДОВЕРЕННОСТЬ"_s, 14).right(u"[DateDocProp]"_s).gap();
    // The dealer's licence is named only as far as it is filled in.
    const QString licence = u"; лицензия на торговлю автомототранспортными средствами № [NoLicTorgAuto]"_s;
    // One variant for each state of the licence fields: number and date, number only, or no number
    // at all, in which case no licence text appears.
    const struct {
        QString particulars, when;
    } licenceVariants[] = {
        {licence + u" от [DateVidLicTorgAuto]"_s, u"NoLicTorgAuto <> '' and DateVidLicTorgAuto <> ''"_s},
        {licence, u"NoLicTorgAuto <> '' and DateVidLicTorgAuto = ''"_s},
        {QString(), u"NoLicTorgAuto = ''"_s},
    };
    if (legalPerson)
        paper.lines(u"Доверитель: [Prod]\nАдрес: [ProdAdress]\nИНН [ProdINN]\nТелефон: [ProdTel]"_s);
    else
        paper.lines(u"Доверитель: [Prod]\nАдрес места жительства: [ProdAdress]\nПаспорт: [ProdPasport]\nИНН "
                    u"[ProdINN]\nТелефон: [ProdTel]"_s);
    paper.gap(2);
    // Each licence variant becomes the `when` of represented, which makes three head variants of
    // it: nine paragraphs, one for each combination of licence and head fields.
    for (const auto &variant : licenceVariants) {
        const QString mandate =
            u" настоящей доверенностью уполномочивает [Firm] (адрес: [Adress]"_s + variant.particulars +
            u") в лице представителя, предъявившего паспорт [Pasport], продать принадлежащее доверителю "
            u"транспортное средство с двигателем № [Dvig], ввезённое по грузовой таможенной декларации "
            u"[GTD], за цену и на условиях по своему усмотрению."_s;
        // Here the head fields complete "Доверитель", so they name the principal's head and
        // authority.
        paper.represented(u"Доверитель"_s, mandate, true, variant.when);
    }
    paper
        .paragraph(u"Для этого доверенному лицу предоставляется право получать и подписывать справку-счёт, "
                   "транзитные номерные знаки и все иные документы, необходимые для продажи транспортного "
                   "средства, получать причитающиеся за него деньги, а также совершать все иные действия, "
                   "связанные с выполнением этого поручения."_s)
        .paragraph(u"Доверенность выдана сроком на один год без права передоверия."_s)
        .gap(8);
    // A company's principal signs by hand beside the seal, with a passport line for the signer. A
    // private person's surname and initials are printed from ProdShortName.
    if (legalPerson)
        paper.lines(u"Доверитель: [Prod]\n"_s + signature(true, {}) +
                    u"\nПаспорт подписавшего: [ProdPasport]"_s);
    else
        paper.lines(u"Доверитель: "_s + signature(false, u"ProdShortName"_s));
    // Every bracketed name the texts above use is declared as a variable of the layout.
    paper.variables({u"Prod", u"ProdAdress", u"ProdPasport", u"ProdINN", u"ProdTel", u"RukDolgKlient",
                     u"RukNameKlient", u"RukUstavKlient", u"Firm", u"Adress", u"NoLicTorgAuto",
                     u"DateVidLicTorgAuto", u"Pasport", u"Dvig", u"GTD", u"DateDocProp", u"ProdShortName"});
    return paper.take();
}

ReportTemplate saleContractTemplate(bool legalPerson) {
    ParagraphPaper paper(legalPerson ? u"Договор купли-продажи (юридическое лицо)"_s
                                     : u"Договор купли-продажи (физическое лицо)"_s);
    paper.heading(u"ДОГОВОР КУПЛИ-ПРОДАЖИ ТРАНСПОРТНОГО СРЕДСТВА №____"_s).right(u"[DateDocProp]"_s).gap();
    // Only a private buyer's passport is written into the opening paragraph.
    const QString buyer = legalPerson
                              ? u"[Pokup] (адрес: [PokupAdress])"_s
                              : u"[Pokup] (адрес места жительства: [PokupAdress]; паспорт [PokupPasport])"_s;
    // With withAuthority false there are two variants, chosen by whether RukNameKlient is filled.
    // The head named follows `buyer` in the text, so it is the buyer's.
    paper.represented(
        u"[Firm] (адрес: [Adress]; руководитель — [FIORuk]) (далее — Продавец), действуя по поручению "
        u"собственника транспортного средства, с одной стороны, и "_s +
            buyer,
        u" (далее — Покупатель), с другой стороны, заключили настоящий договор о нижеследующем."_s, false);
    paper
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
            "техническому состоянию и комплектности не имеет."_s)
        .paragraph(
            u"4. Право собственности на транспортное средство переходит к Покупателю с момента подписания "
            "настоящего договора и оплаты цены."_s)
        .paragraph(
            u"5. Договор составлен в двух экземплярах, имеющих одинаковую силу, по одному для каждой стороны."_s)
        .gap(6)
        .paragraph(u"Реквизиты и подписи сторон"_s, true)
        .columns(u"Продавец:\n"_s + OrganisationDetails + u"\n\n"_s + OrganisationSignature + u"\n[Date]"_s,
                 u"Покупатель:\n"_s + partyDetails(u"Pokup"_s, u"PokupPasport"_s) + u"\n\n"_s +
                     signature(legalPerson, u"PokupShortName"_s) + u"\n[Date]"_s);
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
                     u"DateDocProp",
                     u"PokupShortName"});
    return paper.take();
}

ReportTemplate commissionContractTemplate(bool legalPerson) {
    ParagraphPaper paper(legalPerson ? u"Договор-поручение (юридическое лицо)"_s
                                     : u"Договор-поручение (физическое лицо)"_s);
    paper.heading(u"ДОГОВОР - ПОРУЧЕНИЕ №____"_s).right(u"г. ________________        [DateDocProp]"_s).gap();
    // The customer is the vehicle's owner under the Prod names. As in the sale contract, only a
    // private person's passport is given.
    const QString customer = legalPerson
                                 ? u"[Prod] (адрес: [ProdAdress])"_s
                                 : u"[Prod] (адрес места жительства: [ProdAdress]; паспорт [ProdPasport])"_s;
    // The head variants name the customer's head, since the head text follows `customer`.
    paper.represented(
        u"Отдел комиссионной торговли [Firm] (адрес: [Adress]), интересы которого представляет "
        u"руководитель [FIORuk] (далее — Исполнитель), с одной стороны, и "_s +
            customer,
        u" (далее — Заказчик), с другой стороны, заключили настоящий договор о нижеследующем."_s, false);
    // Section titles are bold 10 pt paragraphs rather than centred headings.
    paper.paragraph(u"1. Предмет договора"_s, true)
        .paragraph(
            u"1.1. Заказчик поручает, а Исполнитель принимает на себя обязательство от своего имени и за "
            "счёт Заказчика оформить продажу транспортного средства: марка, модель [Model]; "
            "идентификационный номер (VIN) [Vin]; кузов № [Kuzov]; год выпуска [YearCreate]; двигатель № "
            "[Dvig]; шасси № [Shassy]; рама № [RamaNo]; паспорт транспортного средства [PTS]; грузовая "
            "таможенная декларация [GTD]."_s)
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
        .columns(u"Исполнитель:\n"_s + OrganisationDetails + u"\n\n"_s + OrganisationSignature +
                     u"\n[Date]"_s,
                 u"Заказчик:\n"_s + partyDetails(u"Prod"_s, u"ProdPasport"_s) + u"\n\n"_s +
                     signature(legalPerson, u"ProdShortName"_s) + u"\n[Date]"_s);
    paper.variables(
        {u"Prod",          u"ProdAdress",    u"ProdINN",     u"ProdRS", u"ProdBank", u"ProdKS", u"ProdBik",
         u"RukDolgKlient", u"RukNameKlient", u"ProdPasport", u"Firm",   u"INN",      u"RS",     u"KS",
         u"Bank",          u"BIK",           u"Adress",      u"FIORuk", u"Vin",      u"Model",  u"Kuzov",
         u"PTS",           u"YearCreate",    u"Dvig",        u"Shassy", u"RamaNo",   u"Date",   u"GTD",
         u"DateDocProp",   u"ProdShortName"});
    return paper.take();
}

ReportTemplate applicationTemplate(bool legalPerson) {
    ParagraphPaper paper(legalPerson ? u"Заявление (юридическое лицо)"_s : u"Заявление (физическое лицо)"_s);
    // The addressee block is right-aligned lines, so an empty applicant address line is dropped.
    paper.lines(u"Начальнику РЭО ГИБДД\nЗаявитель: [Pokup]\nАдрес: [PokupAdress]"_s, HAlign::Right)
        .gap(6)
        .heading(u"ЗАЯВЛЕНИЕ"_s, 14)
        .gap(2)
        .paragraph(u"Прошу зарегистрировать транспортное средство, приобретённое "_s +
                   (legalPerson ? u"заявителем"_s : u"мною"_s) +
                   u" по справке-счёту, оформленной [Firm] (адрес: [Adress]; ИНН [INN])."_s)
        .gap(2)
        .paragraph(u"Сведения о транспортном средстве"_s, true)
        .lines(
            u"Марка, модель: [Model]\nИдентификационный номер (VIN): [Vin]\nГод выпуска: [YearCreate]\nЦвет: "
            u"[ColorA]\nДвигатель №: [Dvig]\nШасси №: [Shassy]\nКузов №: [Kuzov]\nРама №: [RamaNo]\nПаспорт "
            u"транспортного средства: [PTS]\nЦена: [Price] руб."_s)
        .gap(2)
        .columns(u"Заявитель (покупатель):\n"_s + partyDetails(u"Pokup"_s, u"PokupPassport"_s),
                 u"Прежний собственник (продавец):\n"_s + partyDetails(u"Prod"_s, u"ProdPasport"_s))
        .gap(2)
        .paragraph(u"Продавец действует в лице [RukDolgKlient] [RukNameKlient]."_s, false,
                   u"RukNameKlient <> ''"_s)
        .lines(u"Организация, оформившая продажу: [Firm]\nР/с [RS]\nБанк: [Bank]\nК/с [KS]\nБИК "
               u"[BIK]\nРуководитель: [FIORuk]"_s)
        .gap(8)
        .lines(u"[Date]\nПодпись заявителя: "_s + signature(legalPerson, u"PokupShortName"_s));
    paper.variables(
        {u"Pokup",      u"PokupAdress",   u"PokupINN", u"PokupRS",     u"PokupBank",     u"PokupKS",
         u"PokupBik",   u"PokupPassport", u"Prod",     u"ProdAdress",  u"ProdINN",       u"ProdRS",
         u"ProdBank",   u"ProdKS",        u"ProdBik",  u"ProdPasport", u"RukDolgKlient", u"RukNameKlient",
         u"Firm",       u"INN",           u"RS",       u"KS",          u"Bank",          u"BIK",
         u"Adress",     u"FIORuk",        u"Vin",      u"Model",       u"Kuzov",         u"PTS",
         u"YearCreate", u"Dvig",          u"Shassy",   u"RamaNo",      u"ColorA",        u"Date",
         u"Price",      u"PokupShortName"});
    return paper.take();
}

} // namespace mv
