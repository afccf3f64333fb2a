#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// The layout of a report: pages, bands and the objects printed on them.
// All lengths are millimetres; every position is measured from the top-left
// corner of what holds the object (the sheet for page objects, the band for
// band objects). The model is plain data: the template file reads and writes
// it, the designer edits it and the engine prepares pages from it.
namespace mv::report {

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec &) const = default;
};

enum class HAlign { Left, Center, Right, Justify };
enum class VAlign { Top, Center, Bottom };

// Frame lines drawn on the edges of an object's box.
struct FrameSpec {
    bool left = false;
    bool top = false;
    bool right = false;
    bool bottom = false;
    double lineWidth = 0.2; // mm
    bool any() const { return left || top || right || bottom; }
    bool operator==(const FrameSpec &) const = default;
};

// How the values inside a text object are written. Applies to every value
// in square brackets of the object's text; literal text is left alone.
struct ValueFormat {
    enum class Kind {
        General, // dates dd.MM.yyyy, money with two decimals, numbers as they are
        Date,    // `pattern` in the report notation: "dd mmmm yyyy", "dd.mm.yyyy"
        Money,   // `decimals` decimals, decimal comma, optional thousands separator
        Number,  // a plain number with `decimals` decimals
    };
    Kind kind = Kind::General;
    QString pattern;
    int decimals = 2;
    bool thousandsSeparator = false;
    bool operator==(const ValueFormat &) const = default;
};

enum class ObjectKind { Text, Line, Rect, Picture };

struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    // The object's box. For a line: from the top-left to the bottom-right
    // corner of the box (a zero width or height gives a vertical or
    // horizontal line).
    QRectF rect;
    // Text objects: literal text with expressions in square brackets,
    // "[Model]", "[ModelDvig] [DvigNo]", "[Line]", "[SUM(Price)]". Leading
    // blanks are kept, so a first line can start after a caption printed
    // on the blank while further lines use the full width.
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Top;
    bool wordWrap = true;
    // Text objects in bands: the box grows downward until every line of its
    // text fits, pushing the objects below it in the band down as far.
    bool canGrow = false;
    // Text objects: when the text does not fit the box whole, the font is
    // made smaller until it does; the box keeps its place and size.
    bool shrinkToFit = false;
    // Text objects: a line of the text whose values in brackets all print
    // empty is left out ("ИНН [INN]" without an INN).
    bool hideEmptyLines = false;
    // Text objects: the room (mm) kept free between the box's edges and its
    // text on every side, so text never touches a frame or the next cell.
    double padding = 0;
    FrameSpec frame;
    ValueFormat format;
    double lineWidth = 0.2; // lines and rectangles, mm
    QByteArray picture;     // pictures: PNG bytes
    // A condition such as "Vis = 2"; empty means always printed.
    QString visibleIf;
    // Name of the page's object group the object belongs to (empty: none).
    QString group;
    bool operator==(const ReportObject &) const = default;
};

// A named set of objects that is shown or hidden together.
struct ObjectGroup {
    QString name;
    QString visibleIf;
    bool operator==(const ObjectGroup &) const = default;
};

enum class BandKind {
    ReportTitle, // once, at the top of the first page
    PageHeader,  // at the top of every page
    GroupHeader, // before the first row and whenever `condition` changes
    Data,        // once per row of `dataSet` (once when it has no data set)
    GroupFooter, // after the last row of a group
    Summary,     // once, after the last data row
    PageFooter,  // at the bottom of every page
};

struct Band {
    BandKind kind = BandKind::Data;
    QString name;
    double height = 5.0;
    QString dataSet;   // data bands: the name of the data handed to the engine
    QString condition; // group headers and footers: an expression; a change starts a group
    bool startNewPage = false;
    // The band grows with its growing objects.
    bool canGrow = false;
    // A band taller than the rest of the page is split between lines of
    // its text and continues at the top of the next page.
    bool canBreak = false;
    // Group headers: printed again at the top of every further page that
    // the rows below them continue on (the heads of a list's columns).
    bool repeatOnEveryPage = false;
    std::vector<ReportObject> objects;
    bool operator==(const Band &) const = default;
};

enum class Orientation { Portrait, Landscape };

struct ReportPage {
    QString name;
    // The paper as it is fed; `size()` gives the sheet turned by the
    // orientation. A4 is 210 × 297, A5 148 × 210.
    QSizeF paperSize{210.0, 297.0};
    Orientation orientation = Orientation::Portrait;
    double marginLeft = 10.0;
    double marginTop = 10.0;
    double marginRight = 10.0;
    double marginBottom = 10.0;
    // Objects at fixed places on every sheet of this page, measured from
    // the sheet's top-left corner. Forms printed onto pre-printed blanks
    // consist of page objects only.
    std::vector<ReportObject> objects;
    std::vector<ObjectGroup> groups;
    // Flowing content, laid out between the margins, band after band.
    std::vector<Band> bands;

    QSizeF size() const { return orientation == Orientation::Portrait ? paperSize : paperSize.transposed(); }
    bool operator==(const ReportPage &) const = default;
};

// A report variable declared by the template, with the value it keeps
// when the print-out does not set it.
struct VariableDecl {
    enum class Kind { Text, Date, Integer };
    QString name;
    Kind kind = Kind::Text;
    QString defaultValue; // text; dates as dd.MM.yyyy
    bool operator==(const VariableDecl &) const = default;
};

struct ReportTemplate {
    QString title;
    std::vector<ReportPage> pages;
    std::vector<VariableDecl> variables;
    bool operator==(const ReportTemplate &) const = default;
};

} // namespace mv::report
