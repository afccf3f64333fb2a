/*
 * Turns a report template, its variables, its data and page offsets into finished sheets. Report
 * collects the set-up; start() copies it into a RunImpl, whose constructor compiles every page's
 * texts, conditions and aggregates before the first page begins, so every aggregate slot exists
 * from the start. For each template page the coroutine walk() yields band printings in order
 * (titles, sections of group headers, data rows and footers, summaries), and place() lays each one
 * out at the cursor, opening new sheets on overflow, splitting breakable bands between lines of
 * text and repeating marked group headers. Expressions evaluate through Context, which looks names
 * and aggregate values up in the run; step() keeps advancing until a sheet is finished or the run
 * ends.
 */
#include "platform/report/ReportEngine.h"

#include "platform/data/DataSet.h"
#include "platform/report/Expression.h"
#include "platform/report/Generator.h"
#include "platform/report/TemplateFile.h"
#include "platform/report/TextLayout.h"
#include "platform/report/ValueFormatting.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace mv::report {

// ------------------------------------------------------------ report data

namespace {

// Wraps a DataSet by reference, so the DataSet must outlive the data object and every run that
// uses it; a row out of range or an unknown field reads as a null Value.
class DataSetData : public ReportData {
public:
    explicit DataSetData(const DataSet &ds) : ds_(ds) {}
    int rowCount() const override { return ds_.recordCount(); }
    bool hasField(const QString &name) const override { return index(name) >= 0; }
    Value value(int row, const QString &field) const override {
        const int f = index(field);
        if (f < 0 || row < 0 || row >= ds_.recordCount())
            return Value();
        return ds_.valueAt(row, f);
    }

private:
    const DataSet &ds_;
    // Caches fieldIndex per exact spelling, misses included as -1, and is mutable because index()
    // is const.
    mutable QHash<QString, int> fields_;

    int index(const QString &name) const {
        const auto it = fields_.constFind(name);
        if (it != fields_.cend())
            return *it;
        const int f = ds_.fieldIndex(name);
        fields_.insert(name, f);
        return f;
    }
};

// Holds its own rows with case-folded field names; cells past the end of a short row read as null,
// and of two names that fold alike the later column wins.
class TableData : public ReportData {
public:
    TableData(QStringList fields, std::vector<std::vector<Value>> rows) : rows_(std::move(rows)) {
        for (qsizetype i = 0; i < fields.size(); ++i)
            fields_.insert(fields[i].toCaseFolded(), static_cast<int>(i));
    }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    bool hasField(const QString &name) const override { return index(name) >= 0; }
    Value value(int row, const QString &field) const override {
        const int f = index(field);
        if (f < 0 || row < 0 || static_cast<std::size_t>(row) >= rows_.size())
            return Value();
        const std::vector<Value> &r = rows_[static_cast<std::size_t>(row)];
        return static_cast<std::size_t>(f) < r.size() ? r[static_cast<std::size_t>(f)] : Value();
    }

private:
    QHash<QString, int> fields_;
    std::vector<std::vector<Value>> rows_;

    // The exact spelling hits only when it is already folded; any other spelling is folded and
    // tried again.
    int index(const QString &name) const {
        auto it = fields_.constFind(name);
        if (it == fields_.cend())
            it = fields_.constFind(name.toCaseFolded());
        return it == fields_.cend() ? -1 : *it;
    }
};

} // namespace

std::unique_ptr<ReportData> dataSetReportData(const DataSet &dataSet) {
    return std::make_unique<DataSetData>(dataSet);
}

std::unique_ptr<ReportData> tableReportData(QStringList fields, std::vector<std::vector<Value>> rows) {
    return std::make_unique<TableData>(std::move(fields), std::move(rows));
}

// ------------------------------------------------------------------ report

struct Report::Impl {
    ReportTemplate layout;
    QString fileName;
    QHash<QString, Value> variables; // case-folded name → value
    // Keyed by folded name. Shared pointers let each started run share the same data objects and
    // keep them alive while it runs.
    QHash<QString, std::shared_ptr<ReportData>> data;
    QDate printDate;
    // Page index to an offset in mm, added to every item printed from that template page.
    std::map<int, QPointF> offsets;
};

Report::Report() : d_(std::make_unique<Impl>()) {}
Report::~Report() = default;
Report::Report(Report &&) noexcept = default;
Report &Report::operator=(Report &&) noexcept = default;

void Report::clear() {
    *d_ = Impl{};
}

bool Report::loadTemplate(const QString &path) {
    // Clearing first means a path that finds no file leaves an empty report and returns false.
    clear();
    // "DoverUL.rkt" finds "doverUL.rkt": template names are written in
    // more than one spelling.
    const QFileInfo info(path);
    const QString found = info.isFile() ? path : resolveFileIgnoringCase(info.path(), info.fileName());
    if (!QFileInfo(found).isFile())
        return false;
    d_->layout = readTemplateFile(found);
    d_->fileName = found;
    return true;
}

void Report::setTemplate(ReportTemplate layout, QString fileName) {
    d_->layout = std::move(layout);
    d_->fileName = std::move(fileName);
}

const ReportTemplate &Report::layout() const {
    return d_->layout;
}
ReportTemplate &Report::layout() {
    return d_->layout;
}
const QString &Report::fileName() const {
    return d_->fileName;
}

void Report::setVariable(const QString &name, const Value &value) {
    d_->variables.insert(name.toCaseFolded(), value);
}

namespace {

// A declared default turned into a typed value: text as written, a date read by
// DateTime::fromRussian from the trimmed text, an integer by toLongLong; " 7 " gives 7, while an
// unreadable date or number gives a null Value.
Value declaredValue(const VariableDecl &decl) {
    switch (decl.kind) {
    case VariableDecl::Kind::Text:
        return Value(decl.defaultValue);
    case VariableDecl::Kind::Date:
        if (const std::optional<DateTime> d = DateTime::fromRussian(decl.defaultValue.trimmed()))
            return Value(*d);
        return Value();
    case VariableDecl::Kind::Integer: {
        bool ok = false;
        const qlonglong n = decl.defaultValue.trimmed().toLongLong(&ok);
        return ok ? Value(std::int64_t{n}) : Value();
    }
    }
    return Value();
}

} // namespace

// A variable set by the print-out wins over the template's declaration; among declarations the
// first with the same folded name is used.
Value Report::variable(const QString &name) const {
    const QString folded = name.toCaseFolded();
    if (const auto it = d_->variables.constFind(folded); it != d_->variables.cend())
        return *it;
    for (const VariableDecl &decl : d_->layout.variables)
        if (decl.name.toCaseFolded() == folded)
            return declaredValue(decl);
    return Value();
}

void Report::setData(const QString &name, std::unique_ptr<ReportData> data) {
    d_->data.insert(name.toCaseFolded(), std::shared_ptr<ReportData>(std::move(data)));
}

void Report::setPrintDate(const QDate &date) {
    d_->printDate = date;
}

void Report::setPageOffset(int pageIndex, QPointF offsetMm) {
    d_->offsets[pageIndex] = offsetMm;
}

// --------------------------------------------------------------------- run

namespace {

// Points into the run's own layout_, which no code changes after the constructor, so the pointer
// stays valid for the whole run.
struct CompiledObject {
    const ReportObject *object = nullptr;
    std::optional<TextTemplate> text;
    std::vector<TextTemplate> lines; // objects that hide their empty lines: line by line
    std::optional<Expression> visibleIf;
    // Decoded once when compiling; a picture that is not valid PNG gives a null image.
    QImage picture;
};

struct CompiledBand {
    const Band *band = nullptr;
    std::vector<CompiledObject> objects;
    std::optional<Expression> condition;
};

// A data band with the group headers directly above it and the group
// footers directly below it; or a lone band printed once.
struct Section {
    // -1 for a lone header or footer, which prints once without rows.
    int data = -1;
    std::vector<int> headers; // outermost first
    std::vector<int> footers; // as laid out: innermost first
};

// A running count and sum for one aggregate in an expression. A slot tied to a group footer counts
// only rows of the section holding that footer and is zeroed when its group starts; a slot with -1
// counts every data row of the template page.
struct AggregateSlot {
    AggregateKind kind = AggregateKind::Count;
    std::shared_ptr<const ExprNode> argument;
    int footerBand = -1; // the group footer it belongs to; -1: the whole page
    Value sum;
    std::int64_t count = 0;
};

// One printing of a band with the row it prints. Plain data on purpose: it
// crosses the generator's suspension points, where only trivially
// destructible values are safe with every compiler we build with.
struct Emission {
    int band = -1;
    const ReportData *data = nullptr;
    int row = -1;
    // The 1-based row number within the section; lone bands and summaries get the number of the
    // last row printed.
    int line = 0;
    int section = -1; // the section of the page's flow, -1 for titles and summaries
};
static_assert(std::is_trivially_destructible_v<Emission>);

class RunImpl;

class Context : public EvalContext {
public:
    // Every Context in this file is given a non-null emission, though lookup also accepts null.
    Context(const RunImpl &run, const Emission *emission) : run_(run), emission_(emission) {}
    Value name(const QString &qualifier, const QString &foldedName) const override;
    Value aggregate(int slot) const override;

private:
    const RunImpl &run_;
    const Emission *emission_;
};

// A parse failure propagates as thrown; Report::start puts the template's file name into a
// ReportError's message.
Expression compileCondition(const QString &text) {
    return Expression::parse(text);
}

class RunImpl : public Report::Run {
public:
    RunImpl(ReportTemplate layout, QHash<QString, Value> variables,
            QHash<QString, std::shared_ptr<ReportData>> data, QDate printDate, std::map<int, QPointF> offsets,
            QString title)
        : layout_(std::move(layout)), variables_(std::move(variables)), data_(std::move(data)),
          printDate_(printDate.isValid() ? printDate : QDate::currentDate()), offsets_(std::move(offsets)) {
        prepared_.title = std::move(title);
        for (const VariableDecl &decl : layout_.variables) {
            const QString folded = decl.name.toCaseFolded();
            // Only the first declaration of a folded name counts, matching Report::variable.
            if (!declared_.contains(folded))
                declared_.insert(folded, declaredValue(decl));
        }
        pages_.reserve(layout_.pages.size());
        // All pages are compiled before the first one begins, because beginPage copies allSlots_,
        // which compiling fills.
        for (const ReportPage &page : layout_.pages)
            pages_.push_back(compilePage(page));
        // With no template pages the run is at its end straight away and prepares no sheet.
        if (!pages_.empty())
            beginPage(0);
    }

    // pageIndex_ moves past the last template page only once that page's final sheet is closed.
    bool atEnd() const override { return pageIndex_ >= static_cast<int>(pages_.size()); }

    // One call adds at least one sheet unless the run ends first; a band split over several sheets
    // can add more than one.
    void step() override {
        const std::size_t before = prepared_.pages.size();
        while (!atEnd() && prepared_.pages.size() == before)
            advance();
    }

    const PreparedReport &prepared() const override { return prepared_; }

    // Name lookup for expressions: the row's field, a variable set by the
    // print-out, one declared by the template, a built-in value.
    Value lookup(const QString &qualifier, const QString &name, const Emission *e) const {
        if (qualifier.isEmpty()) {
            if (e && e->data && e->data->hasField(name))
                return e->data->value(e->row, name);
            if (const auto it = variables_.constFind(name); it != variables_.cend())
                return *it;
            if (const auto it = declared_.constFind(name); it != declared_.cend())
                return *it;
            if (name == u"line" || name == u"line#")
                return e ? Value(e->line) : Value(0);
            if (name == u"date")
                return Value(printDate_);
            if (name == u"page" || name == u"page#")
                return Value(static_cast<int>(prepared_.pages.size()) + 1);
            return Value();
        }
        const auto it = data_.constFind(qualifier);
        if (it == data_.cend() || !*it)
            return Value();
        const ReportData *data = it->get();
        int row = 0;
        if (e && e->data == data)
            row = e->row;
        else if (const auto r = lastRow_.constFind(data); r != lastRow_.cend())
            row = *r;
        if (row < 0 || row >= data->rowCount() || !data->hasField(name))
            return Value();
        return data->value(row, name);
    }

    // Count yields the count; Sum yields the sum, or 0 while nothing has been added; an unknown
    // slot yields a null Value.
    Value aggregateValue(int slot) const {
        if (slot < 0 || static_cast<std::size_t>(slot) >= slots_.size())
            return Value();
        const AggregateSlot &s = slots_[static_cast<std::size_t>(slot)];
        if (s.kind == AggregateKind::Count)
            return Value(s.count);
        return s.sum.isNull() ? Value(0) : s.sum;
    }

private:
    struct CompiledPage {
        const ReportPage *page = nullptr;
        std::vector<CompiledObject> objects;
        QHash<QString, std::optional<Expression>> groups; // folded name → condition
        std::vector<CompiledBand> bands;
        // The page's bands in printing order, built once by flowOf.
        std::vector<Section> flow;
    };

    ReportTemplate layout_;
    QHash<QString, Value> variables_;
    // Declared defaults evaluated once, in the constructor.
    QHash<QString, Value> declared_;
    QHash<QString, std::shared_ptr<ReportData>> data_;
    QDate printDate_;
    std::map<int, QPointF> offsets_;
    PreparedReport prepared_;
    std::vector<CompiledPage> pages_;

    // Walking state of the current template page.
    int pageIndex_ = 0;
    // A per-page copy of allSlots_, so each template page counts from zero.
    std::vector<AggregateSlot> slots_;
    QHash<const ReportData *, int> lastRow_; // the row each data set was last on
    // Carries the last row number into lone bands and summaries that follow a list.
    int lastLine_ = 0;

    // Pagination state.
    std::optional<PreparedPage> sheet_;
    // cursor_ is where the next band goes, in mm from the sheet's top; bottom_ is as far down as
    // bands may reach, above the space kept for page footers.
    double cursor_ = 0;
    double bottom_ = 0;
    // Whether a band or a repeated head is already on the sheet: a band that overflows a sheet
    // holding nothing stays there rather than moving on without end.
    bool sheetHasBands_ = false;
    // The page header waits until the first band that is not a report title, so the title prints
    // above it on the first sheet.
    bool headerPending_ = false;
    // The row context for page objects, the page header and the page footer: the emission placed
    // last.
    Emission lastEmission_;

    // ---------------------------------------------------------- compiling

    CompiledObject compileObject(const ReportObject &o, int footerBand) {
        CompiledObject c;
        c.object = &o;
        if (o.kind == ObjectKind::Text) {
            c.text = TextTemplate::parse(o.text);
            for (TextTemplate::Segment &s : c.text->segments())
                if (s.expression)
                    registerAggregates(*s.expression, footerBand);
            if (o.hideEmptyLines) {
                for (const QString &line : o.text.split(u'\n')) {
                    c.lines.push_back(TextTemplate::parse(line));
                    for (TextTemplate::Segment &s : c.lines.back().segments())
                        if (s.expression)
                            registerAggregates(*s.expression, footerBand);
                }
            }
        }
        if (!o.visibleIf.trimmed().isEmpty()) {
            c.visibleIf = compileCondition(o.visibleIf);
            registerAggregates(*c.visibleIf, footerBand);
        }
        if (o.kind == ObjectKind::Picture && !o.picture.isEmpty())
            c.picture = QImage::fromData(o.picture, "PNG");
        return c;
    }

    // Slots are numbered across the whole report; each page resets its own.
    std::vector<AggregateSlot> allSlots_;

    // Writes a fresh slot number into each aggregate of the expression, so evaluating it later
    // reads slots_ at that number; numbers run on across all pages.
    void registerAggregates(Expression &e, int footerBand) {
        for (Aggregate &a : e.aggregates()) {
            a.slot = static_cast<int>(allSlots_.size());
            AggregateSlot s;
            s.kind = a.kind;
            s.argument = a.argument;
            s.footerBand = footerBand;
            allSlots_.push_back(std::move(s));
        }
    }

    // Group visibility conditions count over the whole page; a group header's condition is its
    // group key and registers no aggregates here; objects in a group footer tie their aggregates
    // to that footer's index.
    CompiledPage compilePage(const ReportPage &page) {
        CompiledPage c;
        c.page = &page;
        for (const ObjectGroup &g : page.groups) {
            std::optional<Expression> cond;
            if (!g.visibleIf.trimmed().isEmpty()) {
                cond = compileCondition(g.visibleIf);
                registerAggregates(*cond, -1);
            }
            c.groups.insert(g.name.toCaseFolded(), cond);
        }
        for (const ReportObject &o : page.objects)
            c.objects.push_back(compileObject(o, -1));
        for (std::size_t i = 0; i < page.bands.size(); ++i) {
            const Band &b = page.bands[i];
            CompiledBand cb;
            cb.band = &b;
            const int footer = b.kind == BandKind::GroupFooter ? static_cast<int>(i) : -1;
            for (const ReportObject &o : b.objects)
                cb.objects.push_back(compileObject(o, footer));
            if (b.kind == BandKind::GroupHeader && !b.condition.trimmed().isEmpty())
                cb.condition = compileCondition(b.condition);
            c.bands.push_back(std::move(cb));
        }
        c.flow = flowOf(page);
        return c;
    }

    // Bands in layout order form sections. For Title, GroupHeader a, GroupHeader b, Data,
    // GroupFooter b, GroupFooter a, PageFooter, GroupFooter x the flow is one section with headers
    // 1 and 2, data 3 and footers 4 and 5, then a lone footer section for 7; titles, page headers,
    // page footers and summaries never enter the flow.
    static std::vector<Section> flowOf(const ReportPage &page) {
        std::vector<Section> flow;
        const int n = static_cast<int>(page.bands.size());
        auto kind = [&](int i) {
            return page.bands[static_cast<std::size_t>(i)].kind;
        };
        // Marks footers already claimed by a data band, so they are not taken again as lone
        // footers.
        std::vector<bool> used(static_cast<std::size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            const BandKind k = kind(i);
            if (k == BandKind::ReportTitle || k == BandKind::PageHeader || k == BandKind::PageFooter ||
                k == BandKind::Summary || used[static_cast<std::size_t>(i)])
                continue;
            Section s;
            if (k == BandKind::GroupHeader) {
                int j = i;
                while (j < n && kind(j) == BandKind::GroupHeader)
                    ++j;
                if (j < n && kind(j) == BandKind::Data) {
                    for (int h = i; h < j; ++h)
                        s.headers.push_back(h);
                    i = j;
                } else {
                    s.data = -1;
                    // Only the first header goes into this section; each further header in the run
                    // gets its own lone section on later turns of the loop.
                    s.headers.push_back(i); // a lone header prints once
                    flow.push_back(std::move(s));
                    continue;
                }
            }
            if (kind(i) == BandKind::Data) {
                s.data = i;
                int j = i + 1;
                while (j < n && kind(j) == BandKind::GroupFooter) {
                    s.footers.push_back(j);
                    used[static_cast<std::size_t>(j)] = true;
                    ++j;
                }
            } else {
                s.footers.push_back(i); // a lone footer prints once
            }
            flow.push_back(std::move(s));
        }
        return flow;
    }

    // ------------------------------------------------------------ walking

    const CompiledPage &page() const { return pages_[static_cast<std::size_t>(pageIndex_)]; }

    std::vector<int> bandsOf(BandKind k) const {
        std::vector<int> out;
        const auto &bands = page().page->bands;
        for (std::size_t i = 0; i < bands.size(); ++i)
            if (bands[i].kind == k)
                out.push_back(static_cast<int>(i));
        return out;
    }

    // Zeroes every slot tied to one group footer, when that footer's group starts over.
    void resetSlots(int footerBand) {
        for (AggregateSlot &s : slots_) {
            if (s.footerBand == footerBand) {
                s.sum = Value();
                s.count = 0;
            }
        }
    }

    // A row counts in each page-wide slot and in each slot whose footer belongs to this section; a
    // Sum slot also adds its argument evaluated on the row.
    void accumulate(const Section &section, const Emission &row) {
        const Context ctx(*this, &row);
        for (AggregateSlot &s : slots_) {
            if (s.footerBand >= 0 && std::find(section.footers.begin(), section.footers.end(),
                                               s.footerBand) == section.footers.end())
                continue;
            ++s.count;
            if (s.kind == AggregateKind::Sum && s.argument)
                s.sum = addValues(s.sum, Expression::evaluate(*s.argument, ctx));
        }
    }

    Value groupKey(int band, const Emission &row) const {
        const CompiledBand &b = page().bands[static_cast<std::size_t>(band)];
        // A header without a condition gives a null key.
        if (!b.condition)
            return Value();
        return b.condition->evaluate(Context(*this, &row));
    }

    // The data a data band lists: null when it names none or data that was
    // not handed over; `rows` is 1 for a band without data, which prints once.
    const ReportData *bandData(int band, int &rows) const {
        const Band &b = *page().bands[static_cast<std::size_t>(band)].band;
        rows = 1;
        if (b.dataSet.trimmed().isEmpty())
            return nullptr;
        const auto it = data_.constFind(b.dataSet.trimmed().toCaseFolded());
        const ReportData *data = it == data_.cend() ? nullptr : it->get();
        // A data set that is named but not handed over gives 0 rows, so the band never prints.
        rows = data ? data->rowCount() : 0;
        return data;
    }

    // Headers are outermost first and footers innermost first, so header level g pairs with footer
    // number headers-1-g. Headers h0, h1 with footers f1, f0: level 0 pairs with f0, level 1 with
    // f1; a level beyond the footers has none and gets -1.
    int footerOf(const Section &section, std::size_t level) const {
        // Headers pair with footers from the inside out.
        const std::size_t k = section.headers.size() - 1 - level;
        return k < section.footers.size() ? section.footers[k] : -1;
    }

    // The order of band printings of the current page. Only plain values
    // live across co_yield (see Emission).
    Generator<Emission> walk() {
        const std::vector<int> titles = bandsOf(BandKind::ReportTitle);
        for (const int title : titles)
            co_yield Emission{title, nullptr, -1, 0};
        const std::size_t sections = page().flow.size();
        for (std::size_t si = 0; si < sections; ++si) {
            const Section &section = page().flow[si];
            if (section.data < 0) {
                for (const int header : section.headers)
                    co_yield Emission{header, nullptr, -1, lastLine_, static_cast<int>(si)};
                for (const int footer : section.footers)
                    co_yield Emission{footer, nullptr, -1, lastLine_, static_cast<int>(si)};
                continue;
            }
            int rows = 0;
            const ReportData *data = bandData(section.data, rows);
            const std::size_t nh = section.headers.size();
            // The previous row's key for each header level.
            std::vector<Value> keys(nh);
            Emission previous;
            for (int r = 0; r < rows; ++r) {
                const Emission current{section.data, data, data ? r : -1, r + 1, static_cast<int>(si)};
                // The first row returns level 0, so every header prints above it.
                const std::size_t level = changedGroup(section, current, keys, r == 0);
                if (r > 0) {
                    // The post-decrement form runs g from nh-1 down to level.
                    for (std::size_t g = nh; g-- > level;) {
                        const int f = footerOf(section, g);
                        if (f >= 0)
                            co_yield Emission{f, data, previous.row, previous.line, static_cast<int>(si)};
                    }
                }
                for (std::size_t g = level; g < nh; ++g) {
                    const int f = footerOf(section, g);
                    if (f >= 0)
                        resetSlots(f);
                    co_yield Emission{section.headers[g], data, current.row, current.line,
                                      static_cast<int>(si)};
                }
                if (data) {
                    // Counted before the data band is yielded, so the band's own aggregates
                    // already include its row.
                    accumulate(section, current);
                    lastRow_.insert(data, r);
                }
                lastLine_ = current.line;
                co_yield current;
                previous = current;
            }
            if (rows > 0) {
                for (std::size_t g = nh; g-- > 0;) {
                    const int f = footerOf(section, g);
                    if (f >= 0)
                        co_yield Emission{f, data, previous.row, previous.line, static_cast<int>(si)};
                }
                // Footers without a header close the whole list.
                for (std::size_t k = nh; k < section.footers.size(); ++k)
                    co_yield Emission{section.footers[k], data, previous.row, previous.line,
                                      static_cast<int>(si)};
            }
        }
        const std::vector<int> summaries = bandsOf(BandKind::Summary);
        for (const int summary : summaries)
            co_yield Emission{summary, nullptr, -1, lastLine_};
    }

    // The outermost group whose condition changed with `row` (every group
    // inside it starts anew too); the number of groups when none changed.
    std::size_t changedGroup(const Section &section, const Emission &row, std::vector<Value> &keys,
                             bool first) const {
        const std::size_t nh = section.headers.size();
        std::size_t level = first ? 0 : nh;
        for (std::size_t g = 0; g < nh; ++g) {
            Value key = groupKey(section.headers[g], row);
            if (level == nh && compareValues(key, keys[g], false) != 0)
                level = g;
            keys[g] = std::move(key);
        }
        return level;
    }

    // --------------------------------------------------------- paginating

    void beginPage(int index) {
        // Resets the per-page walking state; a page with no bands gets an empty generator and so
        // prints only its page objects, on one sheet.
        pageIndex_ = index;
        slots_ = allSlots_;
        lastRow_.clear();
        lastLine_ = 0;
        lastEmission_ = Emission{};
        sheet_.reset();
        if (page().page->bands.empty()) {
            walker_ = Generator<Emission>();
            return;
        }
        walker_ = walk();
    }

    // Places one emission per call; when the walk ends it closes the sheet, opening one first if
    // nothing was placed, so each template page yields at least one sheet.
    void advance() {
        if (!walker_) {
            // Only page objects: one sheet.
            openSheet();
            closeSheet();
            nextPage();
            return;
        }
        if (!walker_.next()) {
            if (!sheet_)
                openSheet();
            closeSheet();
            nextPage();
            return;
        }
        place(walker_.value());
    }

    void nextPage() {
        // The finished coroutine is dropped before the next page's walk replaces it.
        walker_ = Generator<Emission>();
        if (pageIndex_ + 1 < static_cast<int>(pages_.size()))
            beginPage(pageIndex_ + 1);
        else
            pageIndex_ = static_cast<int>(pages_.size());
    }

    QPointF offset() const {
        const auto it = offsets_.find(pageIndex_);
        return it == offsets_.end() ? QPointF() : it->second;
    }

    // Page objects go on first in sheet coordinates, evaluated against the last emission. Bands
    // may reach down to the height less the bottom margin and every page footer: 297 mm, margin
    // 10, footers 15 give 272.
    void openSheet() {
        const ReportPage &p = *page().page;
        sheet_.emplace();
        sheet_->size = p.size();
        sheet_->orientation = p.orientation;
        sheetHasBands_ = false;
        const Context ctx(*this, &lastEmission_);
        for (const CompiledObject &o : page().objects)
            emitObject(o, QPointF(0, 0), ctx, -1, -1);
        cursor_ = p.marginTop;
        double footers = 0;
        for (int b : bandsOf(BandKind::PageFooter))
            footers += page().bands[static_cast<std::size_t>(b)].band->height;
        bottom_ = p.size().height() - p.marginBottom - footers;
        // The page header follows the report title on the first sheet.
        headerPending_ = true;
    }

    void printPageHeader(const Context &ctx) {
        // At most once per sheet; openSheet arms it again.
        if (!headerPending_)
            return;
        headerPending_ = false;
        for (int b : bandsOf(BandKind::PageHeader))
            printBand(b, ctx);
    }

    // A sheet that got no band still receives its page header here; page footers start at bottom_,
    // wherever the last band ended.
    void closeSheet() {
        if (!sheet_)
            return;
        const Context ctx(*this, &lastEmission_);
        printPageHeader(ctx);
        cursor_ = bottom_;
        for (int b : bandsOf(BandKind::PageFooter))
            printBand(b, ctx);
        prepared_.pages.push_back(std::move(*sheet_));
        sheet_.reset();
    }

    // A band's printing laid out before it is placed: items measured from
    // the band's top, and the height it takes with its grown objects.
    struct LaidBand {
        std::vector<PreparedItem> items;
        double height = 0;
    };

    // Opens a sheet if none is open, clears the repeated heads when a new section starts and
    // prints a pending page header before any band but a title. A band marked to start a new page,
    // or one that overflows, moves to a fresh sheet unless the sheet is empty or it may be split
    // here; it is laid out again there so values such as the page number match the new sheet.
    void place(const Emission &e) {
        const CompiledBand &b = page().bands[static_cast<std::size_t>(e.band)];
        const bool title = b.band->kind == BandKind::ReportTitle;
        const Context ctx(*this, &e);
        if (!sheet_)
            openSheet();
        if (e.section != section_) {
            section_ = e.section;
            repeating_.clear();
        }
        if (!title)
            printPageHeader(ctx);
        LaidBand laid = layBand(e.band, ctx);
        // 0,001 mm of slack for rounding in the sums of heights.
        constexpr double Tolerance = 0.001;
        const bool overflows = cursor_ + laid.height > bottom_ + Tolerance;
        const bool splitHere = b.band->canBreak && !b.band->startNewPage && overflows && cut(laid) > 0;
        if (sheetHasBands_ && !splitHere && (b.band->startNewPage || overflows)) {
            lastEmission_ = e;
            // A group header moving to a new sheet does not bring the repeated heads above it.
            newSheet(ctx, title, b.band->kind != BandKind::GroupHeader);
            laid = layBand(e.band, ctx);
        }
        lastEmission_ = e;
        // Counts this band's printings on the template page; every part of a split band carries
        // the same number.
        const int run = bandRuns_[{pageIndex_, e.band}]++;
        // A breaking band fills the page and continues on the next ones.
        bool fresh = !sheetHasBands_;
        while (b.band->canBreak && cursor_ + laid.height > bottom_ + Tolerance) {
            const double at = cut(laid);
            if (at <= 0 && fresh)
                break; // not one line fits an empty page: printed as it is
            // When nothing fits a sheet that already holds bands, nothing is emitted and the whole
            // band moves on.
            if (at > 0) {
                LaidBand rest = splitOff(laid, at);
                emitLaid(std::move(laid), e.band, run);
                laid = std::move(rest);
            }
            newSheet(ctx, title, true);
            fresh = true;
        }
        emitLaid(std::move(laid), e.band, run);
        sheetHasBands_ = true;
        // Recorded once per section after its first printing, and printed again above the rows
        // continuing on each new sheet.
        if (b.band->kind == BandKind::GroupHeader && b.band->repeatOnEveryPage &&
            std::find(repeating_.begin(), repeating_.end(), e.band) == repeating_.end())
            repeating_.push_back(e.band);
    }

    // Closes the sheet and opens the next one with its page header and, when
    // rows continue on it, the heads repeated above them.
    void newSheet(const Context &ctx, bool title, bool withHeads) {
        closeSheet();
        openSheet();
        if (!title)
            printPageHeader(ctx);
        if (withHeads) {
            for (int h : repeating_)
                printBand(h, ctx);
            // Repeated heads count as content, so a band that still overflows below them may move
            // on once more.
            if (!repeating_.empty())
                sheetHasBands_ = true;
        }
    }

    // Where a band that overflows the page may be cut: at most the room left,
    // and never through a line of text. 0 when nothing fits.
    double cut(const LaidBand &laid) const {
        double at = bottom_ - cursor_;
        if (at <= 0)
            return 0;
        for (bool moved = true; moved;) {
            moved = false;
            for (const PreparedItem &item : laid.items) {
                if (item.lines.empty())
                    continue;
                const LineExtent extent = lineExtent(item.font);
                for (const PreparedLine &line : item.lines) {
                    const double top = line.baseline.y() - extent.ascent;
                    const double bottom = line.baseline.y() + extent.descent;
                    // Lines touch their neighbours: only a line that is
                    // really cut in two moves the cut above it.
                    constexpr double Overlap = 0.1;
                    if (top < at - Overlap && bottom > at + Overlap) {
                        at = top;
                        moved = true;
                    }
                }
            }
        }
        return std::max(0.0, at);
    }

    // Splits `laid` at `at` mm from its top: what lies above stays in `laid`,
    // the rest is returned, moved up to start at its own top.
    static LaidBand splitOff(LaidBand &laid, double at) {
        LaidBand rest;
        rest.height = std::max(0.0, laid.height - at);
        std::vector<PreparedItem> first;
        for (PreparedItem &item : laid.items) {
            if (item.rect.bottom() <= at + 0.001) {
                first.push_back(std::move(item));
                continue;
            }
            if (item.rect.top() >= at - 0.001 || item.lines.empty()) {
                if (item.rect.top() < at)
                    item.rect.setTop(at); // a frame across the cut goes on with the rest
                item.rect.translate(0, -at);
                for (PreparedLine &line : item.lines)
                    line.baseline.ry() -= at;
                rest.items.push_back(std::move(item));
                continue;
            }
            // Text across the cut: its lines above go with this page.
            PreparedItem lower = item;
            lower.lines.clear();
            lower.rect.setTop(at);
            lower.rect.translate(0, -at);
            PreparedItem upper = std::move(item);
            std::vector<PreparedLine> lines = std::move(upper.lines);
            upper.lines.clear();
            upper.rect.setBottom(at);
            QStringList above, below;
            for (PreparedLine &line : lines) {
                if (line.baseline.y() < at) {
                    above << line.text;
                    upper.lines.push_back(std::move(line));
                } else {
                    below << line.text;
                    line.baseline.ry() -= at;
                    lower.lines.push_back(std::move(line));
                }
            }
            upper.text = above.join(u' ');
            lower.text = below.join(u' ');
            // Neither part holds the whole value any more, so both lose it.
            upper.value = lower.value = Value();
            first.push_back(std::move(upper));
            rest.items.push_back(std::move(lower));
        }
        laid.items = std::move(first);
        laid.height = at;
        return rest;
    }
    // Page headers, page footers and repeated heads are emitted at the cursor without any overflow
    // check.
    void printBand(int band, const Context &ctx) {
        const int run = bandRuns_[{pageIndex_, band}]++;
        emitLaid(layBand(band, ctx), band, run);
    }

    // Places a laid-out band at the cursor and moves the cursor below it.
    void emitLaid(LaidBand laid, int band, int run) {
        for (PreparedItem &item : laid.items) {
            item.rect.translate(0, cursor_);
            for (PreparedLine &line : item.lines)
                line.baseline.ry() += cursor_;
            item.band = band;
            item.bandRun = run;
            sheet_->items.push_back(std::move(item));
        }
        cursor_ += laid.height;
    }

    // Hidden objects are skipped; in a band that keeps its height, growth stops at the band's
    // bottom. In a growing band, objects below a grown one move down and the band stretches.
    // Heights are in mm from the band's top; the left margin and page offset are added at the end.
    LaidBand layBand(int band, const Context &ctx) const {
        const CompiledBand &b = page().bands[static_cast<std::size_t>(band)];
        const ReportPage &p = *page().page;
        const double height = std::max(0.0, b.band->height);
        LaidBand laid;
        laid.height = height;
        struct Grown {
            QRectF original;
            double growth = 0; // how much taller the object became
            double shift = 0;  // how far it was pushed down
        };
        std::vector<Grown> grown;
        std::vector<std::size_t> objectIndex; // of each laid item, into the band's objects
        for (const CompiledObject &o : b.objects) {
            if (!visible(o, ctx))
                continue;
            objectIndex.push_back(static_cast<std::size_t>(&o - b.objects.data()));
            PreparedItem item = makeItem(o, ctx, b.band->canGrow ? -1.0 : height);
            grown.push_back({o.object->rect, item.rect.height() - o.object->rect.height(), 0});
            laid.items.push_back(std::move(item));
        }
        // Objects below a grown one move down by its growth (and by what
        // moved it); the band grows to hold the lowest of them. Objects are
        // taken from the top down, so a shift is known before it is passed on.
        std::vector<std::size_t> order(grown.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&grown](std::size_t l, std::size_t r) {
            return grown[l].original.top() < grown[r].original.top();
        });
        // An object wholly above another passes on its growth plus its own shift. A at 0..5 grows
        // by 3: B at 5..10 shifts 3, and C at 12..15 also shifts 3 through A, because B did not
        // grow.
        for (std::size_t i : order) {
            for (std::size_t j : order) {
                if (i != j && grown[j].growth > 0.001 &&
                    grown[j].original.bottom() <= grown[i].original.top() + 0.001)
                    grown[i].shift = std::max(grown[i].shift, grown[j].shift + grown[j].growth);
            }
        }
        double lowest = 0;
        double lowestOriginal = 0;
        for (std::size_t i = 0; i < grown.size(); ++i) {
            PreparedItem &item = laid.items[i];
            if (b.band->canGrow && grown[i].shift > 0) {
                item.rect.translate(0, grown[i].shift);
                for (PreparedLine &line : item.lines)
                    line.baseline.ry() += grown[i].shift;
            }
            lowest = std::max(lowest, item.rect.bottom());
            lowestOriginal = std::max(lowestOriginal, grown[i].original.bottom());
        }
        if (b.band->canGrow)
            laid.height = std::max(height, lowest + std::max(0.0, height - lowestOriginal));
        // Growing objects that reach down to the band's bottom keep reaching
        // it: the cells of a table row all take the height of the tallest.
        if (b.band->canGrow && laid.height > height + 0.001) {
            for (std::size_t i = 0; i < grown.size(); ++i) {
                PreparedItem &item = laid.items[i];
                if (!b.objects[objectIndex[i]].object->canGrow || grown[i].original.bottom() < height - 0.01)
                    continue;
                const double extra = laid.height - item.rect.bottom();
                if (extra <= 0.001)
                    continue;
                // The box is stretched to the new bottom and its lines move by the alignment: half
                // the extra height when centred, all of it at the bottom.
                item.rect.setBottom(laid.height);
                const double down = item.vAlign == VAlign::Center   ? extra / 2
                                    : item.vAlign == VAlign::Bottom ? extra
                                                                    : 0.0;
                for (PreparedLine &line : item.lines)
                    line.baseline.ry() += down;
            }
        }
        // A growing band whose every object is hidden takes no room: it
        // holds an optional paragraph.
        if (b.band->canGrow && !b.objects.empty() && laid.items.empty())
            laid.height = 0;
        // Only horizontal placement here; the vertical position comes from the cursor in emitLaid.
        const QPointF origin = QPointF(p.marginLeft, 0) + offset();
        for (PreparedItem &item : laid.items) {
            item.rect.translate(origin);
            for (PreparedLine &line : item.lines)
                line.baseline += origin;
        }
        return laid;
    }

    // The object's own condition first, then its group's; an unknown group or a group without a
    // condition hides nothing.
    bool visible(const CompiledObject &o, const Context &ctx) const {
        if (o.visibleIf && !o.visibleIf->test(ctx))
            return false;
        if (!o.object->group.isEmpty()) {
            const auto it = page().groups.constFind(o.object->group.toCaseFolded());
            if (it != page().groups.cend() && *it && !(*it)->test(ctx))
                return false;
        }
        return true;
    }

    void emitObject(const CompiledObject &c, QPointF origin, const Context &ctx, int band, int run) {
        if (!visible(c, ctx))
            return;
        // Page objects have no band height to respect, so limit is -1.
        PreparedItem item = makeItem(c, ctx, -1.0, true, origin + offset());
        item.band = band;
        item.bandRun = run;
        sheet_->items.push_back(std::move(item));
    }

    // An object's printing at `origin`. A growing text object grows to hold
    // its text, but not below `limit` (mm from the band's top) when the band
    // keeps its height; a shrinking one gets a font small enough for its
    // box. No box reaches past the sheet's right or bottom edge.
    PreparedItem makeItem(const CompiledObject &c, const Context &ctx, double limit, bool onSheet = false,
                          QPointF origin = QPointF()) const {
        // A text made of one expression keeps its raw value beside the formatted text. Shrinking
        // changes the item's font, which is passed by reference. Growth takes the text's height
        // but stops at limit less the object's top, never below its own box: limit 20, top 12, box
        // 5, need 14 give min(14, max(5, 8)) = 8.
        const ReportObject &o = *c.object;
        PreparedItem item;
        item.kind = o.kind;
        item.rect = o.rect.translated(origin);
        const QSizeF sheet = page().page->size();
        if (onSheet) {
            // Page objects: the sheet's edges are known here; band objects
            // are kept inside the margins by the band's width.
            if (item.rect.right() > sheet.width())
                item.rect.setRight(std::max(item.rect.left(), sheet.width()));
            if (item.rect.bottom() > sheet.height())
                item.rect.setBottom(std::max(item.rect.top(), sheet.height()));
        } else {
            // Band boxes are measured from the left margin, so this keeps them inside the sheet's
            // right edge once the margin is added.
            const double right = sheet.width() - page().page->marginLeft;
            if (item.rect.right() > right)
                item.rect.setRight(std::max(item.rect.left(), right));
        }
        item.font = o.font;
        item.hAlign = o.hAlign;
        item.vAlign = o.vAlign;
        item.frame = o.frame;
        item.lineWidth = o.lineWidth;
        if (c.text) {
            const auto &segments = c.text->segments();
            if (segments.size() == 1 && segments.front().expression) {
                item.value = segments.front().expression->evaluate(ctx);
                item.text = formatValue(item.value, o.format);
            } else {
                item.text = c.text->evaluate(ctx, o.format);
            }
            if (!c.lines.empty())
                item.text = withoutEmptyLines(c, ctx);
            QString text = item.text;
            if (o.shrinkToFit)
                text = shrunk(text, item.rect.size(), o.wordWrap, item.font);
            if (o.canGrow) {
                const double needed = textHeight(text, item.rect.width(), item.font, o.wordWrap);
                double height = std::max(item.rect.height(), needed);
                if (limit >= 0)
                    height = std::min(height, std::max(item.rect.height(), limit - o.rect.top()));
                item.rect.setHeight(height);
            }
            item.lines = layoutText(text, item.rect, item.font, o.hAlign, o.vAlign, o.wordWrap);
        }
        item.picture = c.picture;
        return item;
    }

    // The text of an object that hides its empty lines: a line with values
    // in brackets is kept when one of them prints something.
    static QString withoutEmptyLines(const CompiledObject &c, const Context &ctx) {
        QStringList kept;
        for (const TextTemplate &line : c.lines) {
            bool values = false;
            bool filled = false;
            for (const TextTemplate::Segment &s : line.segments()) {
                if (!s.expression)
                    continue;
                values = true;
                if (!formatValue(s.expression->evaluate(ctx), c.object->format).trimmed().isEmpty())
                    filled = true;
            }
            if (!values || filled)
                kept << line.evaluate(ctx, c.object->format);
        }
        return kept.join(u'\n');
    }

    // The text of a shrinking object with the font that fits its box: the
    // size is lowered in quarter points down to a floor; leading blanks are
    // multiplied so the first line still starts where it did.
    static QString shrunk(const QString &text, QSizeF box, bool wordWrap, FontSpec &font) {
        constexpr double Step = 0.25;
        constexpr double Smallest = 4.0;
        if (text.isEmpty() || textFits(text, box, font, wordWrap))
            return text;
        qsizetype blanks = 0;
        while (blanks < text.size() && text[blanks] == u' ')
            ++blanks;
        const double original = font.pointSize;
        QString candidate = text;
        // Tried from 0,25 pt below the original down to 4 pt; when none fits, the 4 pt candidate
        // is returned with the font left at that size. Four leading blanks at 10 pt become five at
        // 8 pt, since 4 × 10 / 8 = 5.
        for (double size = original - Step; size >= Smallest - 0.001; size -= Step) {
            font.pointSize = size;
            const auto scaled = static_cast<qsizetype>(std::lround(double(blanks) * original / size));
            candidate = QString(scaled, u' ') + text.mid(blanks);
            if (textFits(candidate, box, font, wordWrap))
                return candidate;
        }
        return candidate;
    }

    // Never reset between template pages; the page index in the key keeps their counts apart.
    std::map<std::pair<int, int>, int> bandRuns_; // (page, band) → printings so far
    // Used with repeating_ in place to tell when a new section begins.
    int section_ = -1;                            // the section of the band placed last
    std::vector<int> repeating_;                  // its heads printed again on each page
    Generator<Emission> walker_;                  // last: destroyed first, it refers to the rest
};

Value Context::name(const QString &qualifier, const QString &foldedName) const {
    return run_.lookup(qualifier, foldedName, emission_);
}

Value Context::aggregate(int slot) const {
    return run_.aggregateValue(slot);
}

} // namespace

// The title is the template's, else the file's complete base name: "отчёты/счёт.v2.rkt" gives
// "счёт.v2". The run gets copies of the set-up, so changing the Report afterwards does not affect
// it, though the data objects are shared.
std::unique_ptr<Report::Run> Report::start() const {
    QString title = d_->layout.title;
    if (title.isEmpty() && !d_->fileName.isEmpty())
        title = QFileInfo(d_->fileName).completeBaseName();
    try {
        return std::make_unique<RunImpl>(d_->layout, d_->variables, d_->data, d_->printDate, d_->offsets,
                                         title);
    } catch (const ReportError &e) {
        // The expressions are compiled here; say which template they are in.
        if (d_->fileName.isEmpty())
            throw;
        throw ReportError(
            u"Шаблон отчёта «%1»: %2"_s.arg(QDir::toNativeSeparators(d_->fileName), e.message()));
    }
}

PreparedReport Report::prepare() const {
    // The whole run at once: steps until the last template page is closed.
    const std::unique_ptr<Run> run = start();
    while (!run->atEnd())
        run->step();
    return run->prepared();
}

} // namespace mv::report
