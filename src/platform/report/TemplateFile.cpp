/*
 * Reads and writes report templates as XML. Writer walks a ReportTemplate and writes each element
 * with its attributes, leaving out those equal to the model's defaults. TemplateReader walks the
 * XML back, filling those same defaults for missing attributes, checking every number, flag and
 * name, and throwing ReportError with the file name and line on the first problem. One Names table
 * per enum serves both directions. The file-level functions add a size limit, turn file errors
 * into ReportError and find a template whose file name differs only in case.
 */
#include "platform/report/TemplateFile.h"

#include "platform/system/FileErrors.h"
#include "platform/system/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

// The file, element by element (attributes in this order; an attribute
// left out has the value in brackets):
//
//   <report-template version="1" title="">
//     <variable name="DateDoc" kind="text|date|integer" default=""/>
//     <page name="" paper="210x297" orientation="portrait|landscape"
//           margins="left top right bottom">
//       <group name="Block1" visibleIf="Vis = 1"/>
//       <object .../>                  page objects, absolute on the sheet
//       <band kind="title|page-header|group-header|data|group-footer|summary|page-footer"
//             name="" height="5" dataSet="" condition="" newPage="1" grow="1"
//             break="1" repeat="1">
//         <object .../>                band objects, from the band's corner
//       </band>
//     </page>
//   </report-template>
//
//   <object kind="text|line|rect|picture" name="" left="" top="" width="" height=""
//           font="Arial" size="10" bold="1" italic="1" underline="1"
//           align="left|center|right|justify" valign="top|center|bottom" wrap="0"
//           grow="1" shrink="1" hideEmpty="1"
//           frame="left top right bottom" frameWidth="0.2"
//           format="general|date|money|number" pattern="" decimals="2" thousands="1"
//           lineWidth="0.2" visibleIf="" group="">TEXT or base64 PNG</object>
namespace mv::report {

namespace {

// Name of the root element, written first and required on reading.
const QString RootElement = u"report-template"_s;

// Shortest form with at most three decimals: 78.4, 10, 8.25.
QString number(double value) {
    // NaN and infinity would fail parseNumber on reading, so they are written as 0.
    if (!std::isfinite(value))
        value = 0;
    // Examples: 78.4 gives "78.400" and ends as "78.4"; 10 gives "10.000", "10." and then "10";
    // -0.0001 rounds to "-0.000" and ends as "0".
    QString s = QString::number(value, 'f', 3);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    if (s == u"-0")
        s = u"0"_s;
    return s;
}

// Pairs an enum value with its attribute text.
template <typename E> struct Names {
    E value;
    const char16_t *name;
};

constexpr Names<BandKind> BandKinds[] = {
    {BandKind::ReportTitle, u"title"},        {BandKind::PageHeader, u"page-header"},
    {BandKind::GroupHeader, u"group-header"}, {BandKind::Data, u"data"},
    {BandKind::GroupFooter, u"group-footer"}, {BandKind::Summary, u"summary"},
    {BandKind::PageFooter, u"page-footer"},
};
constexpr Names<ObjectKind> ObjectKinds[] = {{ObjectKind::Text, u"text"},
                                             {ObjectKind::Line, u"line"},
                                             {ObjectKind::Rect, u"rect"},
                                             {ObjectKind::Picture, u"picture"}};
constexpr Names<HAlign> HAligns[] = {{HAlign::Left, u"left"},
                                     {HAlign::Center, u"center"},
                                     {HAlign::Right, u"right"},
                                     {HAlign::Justify, u"justify"}};
constexpr Names<VAlign> VAligns[] = {
    {VAlign::Top, u"top"}, {VAlign::Center, u"center"}, {VAlign::Bottom, u"bottom"}};
constexpr Names<Orientation> Orientations[] = {{Orientation::Portrait, u"portrait"},
                                               {Orientation::Landscape, u"landscape"}};
constexpr Names<ValueFormat::Kind> FormatKinds[] = {{ValueFormat::Kind::General, u"general"},
                                                    {ValueFormat::Kind::Date, u"date"},
                                                    {ValueFormat::Kind::Money, u"money"},
                                                    {ValueFormat::Kind::Number, u"number"}};
constexpr Names<VariableDecl::Kind> VariableKinds[] = {{VariableDecl::Kind::Text, u"text"},
                                                       {VariableDecl::Kind::Date, u"date"},
                                                       {VariableDecl::Kind::Integer, u"integer"}};

// A value missing from the table is written with the table's first name.
template <typename E, std::size_t N> QString nameOf(const Names<E> (&table)[N], E value) {
    for (const auto &n : table)
        if (n.value == value)
            return QString::fromUtf16(n.name);
    return QString::fromUtf16(table[0].name);
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    // Indented output, two spaces per level.
    explicit Writer(QByteArray *out) : xml_(out) {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(2);
    }

    void write(const ReportTemplate &t) {
        xml_.writeStartDocument();
        xml_.writeStartElement(RootElement);
        // The version is always written, since the reader refuses a file without it.
        xml_.writeAttribute(u"version"_s, QString::number(kTemplateFormatVersion));
        optional(u"title"_s, t.title);
        for (const VariableDecl &v : t.variables) {
            xml_.writeEmptyElement(u"variable"_s);
            xml_.writeAttribute(u"name"_s, v.name);
            xml_.writeAttribute(u"kind"_s, nameOf(VariableKinds, v.kind));
            optional(u"default"_s, v.defaultValue);
        }
        for (const ReportPage &p : t.pages)
            writePage(p);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    QXmlStreamWriter xml_;

    // An empty string is left out; the reader's attr() gives an empty string for a missing
    // attribute, so the value reads back the same.
    void optional(const QString &name, const QString &value) {
        if (!value.isEmpty())
            xml_.writeAttribute(name, value);
    }
    // Only true flags are written; every flag the reader reads through flagAttr falls back to
    // false when absent.
    void flag(const QString &name, bool value) {
        if (value)
            xml_.writeAttribute(name, u"1"_s);
    }

    void writePage(const ReportPage &p) {
        xml_.writeStartElement(u"page"_s);
        optional(u"name"_s, p.name);
        // Paper as "WxH" and margins as four space-separated numbers, the forms readPage splits.
        xml_.writeAttribute(u"paper"_s, number(p.paperSize.width()) + u'x' + number(p.paperSize.height()));
        xml_.writeAttribute(u"orientation"_s, nameOf(Orientations, p.orientation));
        xml_.writeAttribute(u"margins"_s, QStringList{number(p.marginLeft), number(p.marginTop),
                                                      number(p.marginRight), number(p.marginBottom)}
                                              .join(u' '));
        for (const ObjectGroup &g : p.groups) {
            xml_.writeEmptyElement(u"group"_s);
            xml_.writeAttribute(u"name"_s, g.name);
            optional(u"visibleIf"_s, g.visibleIf);
        }
        // Groups, then page objects, then bands; the reader accepts them in any order and keeps
        // the order within each kind.
        for (const ReportObject &o : p.objects)
            writeObject(o);
        for (const Band &b : p.bands) {
            xml_.writeStartElement(u"band"_s);
            xml_.writeAttribute(u"kind"_s, nameOf(BandKinds, b.kind));
            optional(u"name"_s, b.name);
            xml_.writeAttribute(u"height"_s, number(b.height));
            optional(u"dataSet"_s, b.dataSet);
            optional(u"condition"_s, b.condition);
            flag(u"newPage"_s, b.startNewPage);
            flag(u"grow"_s, b.canGrow);
            flag(u"break"_s, b.canBreak);
            flag(u"repeat"_s, b.repeatOnEveryPage);
            for (const ReportObject &o : b.objects)
                writeObject(o);
            xml_.writeEndElement();
        }
        xml_.writeEndElement();
    }

    void writeObject(const ReportObject &o) {
        // A default object: attributes equal to its values are omitted, and the reader falls back
        // to the same defaults, so they read back unchanged.
        const ReportObject d;
        xml_.writeStartElement(u"object"_s);
        xml_.writeAttribute(u"kind"_s, nameOf(ObjectKinds, o.kind));
        optional(u"name"_s, o.name);
        xml_.writeAttribute(u"left"_s, number(o.rect.left()));
        xml_.writeAttribute(u"top"_s, number(o.rect.top()));
        xml_.writeAttribute(u"width"_s, number(o.rect.width()));
        xml_.writeAttribute(u"height"_s, number(o.rect.height()));
        // Font, alignment, wrap, growth and padding are written only for text objects; for other
        // kinds they read back as defaults.
        if (o.kind == ObjectKind::Text) {
            if (o.font.family != d.font.family)
                xml_.writeAttribute(u"font"_s, o.font.family);
            if (o.font.pointSize != d.font.pointSize)
                xml_.writeAttribute(u"size"_s, number(o.font.pointSize));
            flag(u"bold"_s, o.font.bold);
            flag(u"italic"_s, o.font.italic);
            flag(u"underline"_s, o.font.underline);
            if (o.hAlign != d.hAlign)
                xml_.writeAttribute(u"align"_s, nameOf(HAligns, o.hAlign));
            if (o.vAlign != d.vAlign)
                xml_.writeAttribute(u"valign"_s, nameOf(VAligns, o.vAlign));
            // Wrap defaults to on, so the attribute appears only when it is off.
            if (o.wordWrap != d.wordWrap)
                xml_.writeAttribute(u"wrap"_s, o.wordWrap ? u"1"_s : u"0"_s);
            flag(u"grow"_s, o.canGrow);
            flag(u"shrink"_s, o.shrinkToFit);
            flag(u"hideEmpty"_s, o.hideEmptyLines);
            if (o.padding != d.padding)
                xml_.writeAttribute(u"padding"_s, number(o.padding));
        }
        // The set edges, space-separated in the order left, top, right, bottom; a frame with no
        // edges writes no attribute.
        if (o.frame.any()) {
            QStringList edges;
            if (o.frame.left)
                edges << u"left"_s;
            if (o.frame.top)
                edges << u"top"_s;
            if (o.frame.right)
                edges << u"right"_s;
            if (o.frame.bottom)
                edges << u"bottom"_s;
            xml_.writeAttribute(u"frame"_s, edges.join(u' '));
        }
        if (o.frame.lineWidth != d.frame.lineWidth)
            xml_.writeAttribute(u"frameWidth"_s, number(o.frame.lineWidth));
        // Frame width, format and line width are written for objects of every kind.
        if (o.format.kind != ValueFormat::Kind::General)
            xml_.writeAttribute(u"format"_s, nameOf(FormatKinds, o.format.kind));
        optional(u"pattern"_s, o.format.pattern);
        if (o.format.decimals != d.format.decimals)
            xml_.writeAttribute(u"decimals"_s, QString::number(o.format.decimals));
        flag(u"thousands"_s, o.format.thousandsSeparator);
        if (o.lineWidth != d.lineWidth)
            xml_.writeAttribute(u"lineWidth"_s, number(o.lineWidth));
        optional(u"visibleIf"_s, o.visibleIf);
        optional(u"group"_s, o.group);
        // A picture's PNG bytes are written as base64 text content; other objects write their
        // text, if any.
        if (o.kind == ObjectKind::Picture && !o.picture.isEmpty())
            xml_.writeCharacters(QString::fromLatin1(o.picture.toBase64()));
        else if (!o.text.isEmpty())
            xml_.writeCharacters(o.text);
        xml_.writeEndElement();
    }
};

// ---------------------------------------------------------------- reading

class TemplateReader {
public:
    // Parses the whole byte array; file_ serves only to name the file in messages.
    TemplateReader(const QByteArray &bytes, const QString &fileName) : xml_(bytes), file_(fileName) {}

    ReportTemplate read() {
        ReportTemplate t;
        // The first start element must be the root; an empty document or another root fails before
        // any attribute is read.
        if (!xml_.readNextStartElement())
            fail(u"нет корневого элемента"_s);
        if (xml_.name() != RootElement)
            fail(u"это не шаблон отчёта (корневой элемент «%1»)"_s.arg(xml_.name()));
        const QString versionText = attr(u"version"_s);
        bool ok = false;
        const int version = versionText.toInt(&ok);
        // The version must be an integer of at least 1 and no newer than kTemplateFormatVersion:
        // "abc" or "0" fail as missing, a higher number as too new.
        if (!ok || version < 1)
            fail(u"не указана версия формата"_s);
        if (version > kTemplateFormatVersion)
            fail(u"версия формата %1 новее, чем эта программа понимает (%2)"_s.arg(version).arg(
                kTemplateFormatVersion));
        t.title = attr(u"title"_s);
        // The root's children are variables and pages only; they may interleave and each kind
        // keeps its file order.
        while (xml_.readNextStartElement()) {
            counted();
            if (xml_.name() == u"variable") {
                VariableDecl v;
                v.name = required(u"name"_s);
                v.kind = enumAttr(u"kind"_s, VariableKinds, VariableDecl::Kind::Text);
                v.defaultValue = attr(u"default"_s);
                t.variables.push_back(std::move(v));
                skipEmpty();
            } else if (xml_.name() == u"page") {
                t.pages.push_back(readPage());
            } else {
                unexpected();
            }
        }
        finish();
        return t;
    }

private:
    QXmlStreamReader xml_;
    QString file_;
    // Elements counted so far across the whole template; the root itself is not counted.
    int elements_ = 0;

    // Counts one more element of the template against its bound.
    void counted() {
        // Incremented before the check, so exactly kMaxTemplateElements elements pass and one more
        // fails.
        if (++elements_ > kMaxTemplateElements)
            fail(u"слишком много объектов (больше %1)"_s.arg(kMaxTemplateElements));
    }

    // Every reading problem ends here, with the file, the reason and the XML line the reader is
    // at. Being [[noreturn]], it lets callers such as flagAttr and enumAttr end without a return.
    [[noreturn]] void fail(const QString &why) {
        throw ReportError(u"Не удалось прочитать шаблон отчёта «%1»: %2 (строка %3)"_s.arg(file_, why)
                              .arg(xml_.lineNumber()));
    }
    [[noreturn]] void unexpected() { fail(u"неизвестный элемент «%1»"_s.arg(xml_.name())); }

    // The XML reader's fault in Russian (its own text is English).
    [[noreturn]] void failXml() {
        // No case needs a break because fail() never returns.
        switch (xml_.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            fail(u"файл обрывается раньше конца: он записан не полностью или повреждён"_s);
        case QXmlStreamReader::UnexpectedElementError:
            fail(u"неожиданный элемент разметки"_s);
        default:
            fail(u"нарушена разметка XML, столбец %1"_s.arg(xml_.columnNumber()));
        }
    }

    // Ends reading: the XML must be well-formed to its very end.
    void finish() {
        // An error the reader already met is reported first; the rest of the document is then read
        // so that a second top-level element or broken markup after the root is caught.
        if (xml_.hasError())
            failXml();
        while (!xml_.atEnd()) {
            xml_.readNext();
            if (xml_.isStartElement())
                unexpected();
        }
        if (xml_.hasError())
            failXml();
    }

    // readNextStartElement returns false both at an end element and on an error, so every loop
    // over children is followed by this check.
    void checkXml() {
        if (xml_.hasError())
            failXml();
    }

    // A missing attribute reads as an empty string; has() tells the two apart.
    QString attr(const QString &name) const { return xml_.attributes().value(name).toString(); }
    bool has(const QString &name) const { return xml_.attributes().hasAttribute(name); }
    // Fails only when the attribute is absent; an empty value is accepted.
    QString required(const QString &name) {
        if (!has(name))
            fail(u"у элемента «%1» нет атрибута «%2»"_s.arg(xml_.name(), name));
        return attr(name);
    }

    // Absent gives the fallback; a present attribute must hold a valid number, so an empty value
    // fails rather than defaulting.
    double numberAttr(const QString &name, double fallback, bool allowNegative = false) {
        if (!has(name))
            return fallback;
        return parseNumber(attr(name), name, allowNegative);
    }
    double parseNumber(const QString &text, const QString &what, bool allowNegative) {
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(v) || (!allowNegative && v < 0) || std::fabs(v) > 100000.0)
            fail(u"неверное число «%1» в «%2»"_s.arg(text, what));
        return v;
    }
    // Only "1" and "0" are flags; "true" or "yes" fail.
    bool flagAttr(const QString &name, bool fallback) {
        if (!has(name))
            return fallback;
        const QString v = attr(name);
        if (v == u"1")
            return true;
        if (v == u"0")
            return false;
        fail(u"неверное значение «%1» в «%2»"_s.arg(v, name));
    }
    template <typename E, std::size_t N>
    E enumAttr(const QString &name, const Names<E> (&table)[N], E fallback) {
        if (!has(name))
            return fallback;
        const QString v = attr(name);
        for (const auto &n : table)
            if (v == QStringView(n.name))
                return n.value;
        fail(u"неверное значение «%1» в «%2»"_s.arg(v, name));
    }

    // For elements that may have no children (variable, group): the first child start element
    // fails, and checkXml tells a clean end of the element from an error.
    void skipEmpty() {
        while (xml_.readNextStartElement())
            unexpected();
        checkXml();
    }

    ReportPage readPage() {
        ReportPage p;
        p.name = attr(u"name"_s);
        if (has(u"paper"_s)) {
            // "210x297" splits on 'x' into exactly two numbers; "210" alone fails, as does any
            // side below 1 mm, such as "0x297".
            const QStringList parts = attr(u"paper"_s).split(u'x');
            if (parts.size() != 2)
                fail(u"неверный размер бумаги «%1»"_s.arg(attr(u"paper"_s)));
            p.paperSize =
                QSizeF(parseNumber(parts[0], u"paper"_s, false), parseNumber(parts[1], u"paper"_s, false));
            if (p.paperSize.width() < 1 || p.paperSize.height() < 1)
                fail(u"неверный размер бумаги «%1»"_s.arg(attr(u"paper"_s)));
        }
        p.orientation = enumAttr(u"orientation"_s, Orientations, Orientation::Portrait);
        if (has(u"margins"_s)) {
            // Runs of blanks are skipped, so "10  10 10 10" still gives four margins; three or
            // five numbers fail.
            const QStringList parts = attr(u"margins"_s).split(u' ', Qt::SkipEmptyParts);
            if (parts.size() != 4)
                fail(u"неверные поля страницы «%1»"_s.arg(attr(u"margins"_s)));
            p.marginLeft = parseNumber(parts[0], u"margins"_s, false);
            p.marginTop = parseNumber(parts[1], u"margins"_s, false);
            p.marginRight = parseNumber(parts[2], u"margins"_s, false);
            p.marginBottom = parseNumber(parts[3], u"margins"_s, false);
        }
        while (xml_.readNextStartElement()) {
            counted();
            if (xml_.name() == u"group") {
                ObjectGroup g;
                g.name = required(u"name"_s);
                g.visibleIf = attr(u"visibleIf"_s);
                p.groups.push_back(std::move(g));
                skipEmpty();
            } else if (xml_.name() == u"object") {
                p.objects.push_back(readObject());
            } else if (xml_.name() == u"band") {
                p.bands.push_back(readBand());
            } else {
                unexpected();
            }
        }
        checkXml();
        return p;
    }

    Band readBand() {
        Band b;
        b.kind = enumAttr(u"kind"_s, BandKinds, BandKind::Data);
        b.name = attr(u"name"_s);
        // A missing height keeps the model's default; a present one must not be negative.
        b.height = numberAttr(u"height"_s, b.height);
        b.dataSet = attr(u"dataSet"_s);
        b.condition = attr(u"condition"_s);
        b.startNewPage = flagAttr(u"newPage"_s, false);
        b.canGrow = flagAttr(u"grow"_s, false);
        b.canBreak = flagAttr(u"break"_s, false);
        b.repeatOnEveryPage = flagAttr(u"repeat"_s, false);
        while (xml_.readNextStartElement()) {
            counted();
            if (xml_.name() == u"object")
                b.objects.push_back(readObject());
            else
                unexpected();
        }
        checkXml();
        return b;
    }

    ReportObject readObject() {
        ReportObject o;
        o.kind = enumAttr(u"kind"_s, ObjectKinds, ObjectKind::Text);
        o.name = attr(u"name"_s);
        // Left and top may be negative (partly outside the band or sheet); width and height may
        // not.
        o.rect = QRectF(numberAttr(u"left"_s, 0, true), numberAttr(u"top"_s, 0, true),
                        numberAttr(u"width"_s, 0), numberAttr(u"height"_s, 0));
        if (has(u"font"_s))
            o.font.family = attr(u"font"_s);
        // Font attributes are read for objects of every kind. The size must lie above 0 and at
        // most 1000 points; a missing size keeps the default.
        o.font.pointSize = numberAttr(u"size"_s, o.font.pointSize);
        if (o.font.pointSize <= 0 || o.font.pointSize > 1000)
            fail(u"неверный размер шрифта «%1»"_s.arg(attr(u"size"_s)));
        o.font.bold = flagAttr(u"bold"_s, false);
        o.font.italic = flagAttr(u"italic"_s, false);
        o.font.underline = flagAttr(u"underline"_s, false);
        o.hAlign = enumAttr(u"align"_s, HAligns, HAlign::Left);
        o.vAlign = enumAttr(u"valign"_s, VAligns, VAlign::Top);
        o.wordWrap = flagAttr(u"wrap"_s, true);
        o.canGrow = flagAttr(u"grow"_s, false);
        o.shrinkToFit = flagAttr(u"shrink"_s, false);
        o.hideEmptyLines = flagAttr(u"hideEmpty"_s, false);
        o.padding = numberAttr(u"padding"_s, 0);
        // Padding is limited to 0–50 mm.
        if (o.padding < 0 || o.padding > 50)
            fail(u"неверный внутренний отступ «%1»"_s.arg(attr(u"padding"_s)));
        if (has(u"frame"_s)) {
            // Any subset of the four edge names in any order; an unknown name fails and a repeated
            // one changes nothing.
            for (const QString &edge : attr(u"frame"_s).split(u' ', Qt::SkipEmptyParts)) {
                if (edge == u"left")
                    o.frame.left = true;
                else if (edge == u"top")
                    o.frame.top = true;
                else if (edge == u"right")
                    o.frame.right = true;
                else if (edge == u"bottom")
                    o.frame.bottom = true;
                else
                    fail(u"неверная сторона рамки «%1»"_s.arg(edge));
            }
        }
        o.frame.lineWidth = numberAttr(u"frameWidth"_s, o.frame.lineWidth);
        o.format.kind = enumAttr(u"format"_s, FormatKinds, ValueFormat::Kind::General);
        o.format.pattern = attr(u"pattern"_s);
        // Decimals must be an integer from 0 to 4.
        if (has(u"decimals"_s)) {
            bool ok = false;
            o.format.decimals = attr(u"decimals"_s).toInt(&ok);
            if (!ok || o.format.decimals < 0 || o.format.decimals > 4)
                fail(u"неверное число знаков «%1»"_s.arg(attr(u"decimals"_s)));
        }
        o.format.thousandsSeparator = flagAttr(u"thousands"_s, false);
        o.lineWidth = numberAttr(u"lineWidth"_s, o.lineWidth);
        o.visibleIf = attr(u"visibleIf"_s);
        o.group = attr(u"group"_s);
        // Reads the element's text and leaves the reader at its end element; a child element
        // inside an object makes the reader report an error, caught just below.
        const QString content = xml_.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        checkXml();
        if (o.kind == ObjectKind::Picture) {
            // The trimmed content is decoded as strict base64, so invalid base64 fails; empty
            // content gives an empty picture, and non-empty bytes must load as a PNG image.
            const auto decoded = QByteArray::fromBase64Encoding(content.trimmed().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded || (!decoded.decoded.isEmpty() && QImage::fromData(*decoded, "PNG").isNull()))
                fail(u"картинка «%1» повреждена"_s.arg(o.name));
            o.picture = *decoded;
        } else {
            // Other kinds keep the content untrimmed, so the leading blanks of a text survive.
            o.text = content;
        }
        return o;
    }
};

} // namespace

namespace {

// Rejects sizes above kMaxTemplateFileSize; the message gives the size in MB with one decimal
// (5767168 bytes gives "5.5") and the limit in whole MB.
void checkTemplateSize(qint64 size, const QString &fileName) {
    if (size > kMaxTemplateFileSize)
        throw ReportError(u"Шаблон отчёта «%1» слишком велик: %2 МБ, допускается не больше %3 МБ"_s.arg(
            fileName, QString::number(double(size) / (1024.0 * 1024.0), 'f', 1),
            QString::number(kMaxTemplateFileSize / (qint64{1024} * 1024))));
}

} // namespace

ReportTemplate readTemplate(const QByteArray &bytes, const QString &fileNameForMessages) {
    // The limit is checked here as well, since bytes passed in need not come from
    // readTemplateFile.
    checkTemplateSize(bytes.size(), fileNameForMessages);
    return TemplateReader(bytes, fileNameForMessages).read();
}

ReportTemplate readTemplateFile(const QString &path) {
    QFile file(path);
    // An open failure names the path and the problem, with the device's error text as detail.
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(u"Не удалось открыть шаблон отчёта «%1»: %2"_s.arg(path, fileReadProblem(path)),
                          file.errorString());
    // Checked against the reported size before reading, so an oversized file is rejected without
    // being loaded.
    checkTemplateSize(file.size(), path);
    // Reading at most one byte over the limit bounds memory and still lets readTemplate's check
    // reject a file that grew past the limit.
    const QByteArray bytes = file.read(kMaxTemplateFileSize + 1); // the file may grow meanwhile
    if (file.error() != QFileDevice::NoError)
        throw ReportError(u"Не удалось прочитать шаблон отчёта «%1»: %2"_s.arg(path, fileReadProblem(path)),
                          file.errorString());
    return readTemplate(bytes, path);
}

QByteArray writeTemplate(const ReportTemplate &layout) {
    QByteArray out;
    // The Writer is a temporary that writes through its pointer into out.
    Writer(&out).write(layout);
    return out;
}

void writeTemplateFile(const ReportTemplate &layout, const QString &path) {
    // The XML is built whole in memory before the file is touched.
    const QByteArray bytes = writeTemplate(layout);
    try {
        writeFileWhole(path, bytes);
    } catch (const FileError &e) {
        // File errors reach the caller as ReportError with the same user message and detail.
        throw ReportError(e.userMessage(), e.detail());
    }
}

// Returns the path of the file in folder whose name matches fileName. An exact name, blanks
// trimmed, is tried first; otherwise every file, hidden and system ones included, is compared with
// blanks trimmed and case ignored, so "REPORT.XML" finds "report.xml", and the first match in
// listing order wins. With no match the path is built from fileName as given, untrimmed, for the
// caller to test for existence.
QString resolveFileIgnoringCase(const QString &folder, const QString &fileName) {
    const QDir dir(folder);
    const QString wanted = fileName.trimmed();
    if (QFileInfo::exists(dir.filePath(wanted)))
        return dir.filePath(wanted);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : entries) {
        if (entry.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(fileName);
}

} // namespace mv::report
