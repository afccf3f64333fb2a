/*
 * Holds the settings dialog's rules that need no widget: the fixed table of templates with their
 * own buttons, the list of every other template, the check that marks reporting-file rows, the
 * removal of a saved grid layout, the printer calibration sheet and the choice of the database
 * path to remember. The functions share no state. otherTemplates reads templateCommands so that a
 * file with its own button is not listed twice. calibrationTemplate builds one zero-margin page
 * from private helpers that add lines and text boxes measured in millimetres.
 */
#include "shell/OptionsRules.h"

#include "platform/report/TemplateBuilder.h"
#include "platform/report/TemplateFile.h"
#include "platform/storage/Database.h"
#include "platform/storage/PostgresUri.h"
#include "platform/values/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mv {

const std::vector<TemplateCommand> &templateCommands() {
    // Built once, on the first call, as a static local, so the returned reference stays valid for
    // the rest of the program. The three plain buttons, whose menu item is empty, come first; each
    // paper after them comes as a company row followed by a private-person row.
    static const std::vector<TemplateCommand> commands{
        {u"LMDButton5"_s, u"Справка-счет"_s, {}, u"Schet.rkt"_s},
        {u"LMDButton6"_s, u"Транзит"_s, {}, u"Tranzit.rkt"_s},
        {u"LMDButton7"_s, u"ПТС"_s, {}, u"PTS.rkt"_s},
        {u"MenuItem5"_s, u"Заявление"_s, u"Юридическое лицо"_s, u"ZayavUL.rkt"_s},
        {u"MenuItem6"_s, u"Заявление"_s, u"Физическое лицо"_s, u"ZayavFL.rkt"_s},
        {u"N1"_s, u"Доверенность"_s, u"Юридическое лицо"_s, u"DoverUL.rkt"_s},
        {u"N2"_s, u"Доверенность"_s, u"Физическое лицо"_s, u"DoverFL.rkt"_s},
        {u"MenuItem1"_s, u"Договор купли-продажи"_s, u"Юридическое лицо"_s, u"DogovProdUL.rkt"_s},
        {u"MenuItem2"_s, u"Договор купли-продажи"_s, u"Физическое лицо"_s, u"DogovProdFL.rkt"_s},
        {u"MenuItem3"_s, u"Договор-поручение"_s, u"Юридическое лицо"_s, u"DogovPoruchUL.rkt"_s},
        {u"MenuItem4"_s, u"Договор-поручение"_s, u"Физическое лицо"_s, u"DogovPoruchFL.rkt"_s},
    };
    return commands;
}

std::vector<OtherTemplate> otherTemplates(const std::vector<DefaultTemplateFile> &templates) {
    const std::vector<TemplateCommand> &own = templateCommands();
    std::vector<OtherTemplate> others;
    // Keeps the first occurrence of each file in input order. A file named like a button's file is
    // skipped, so "schet.RKT" is dropped because of "Schet.rkt". A repeat of a file already
    // collected is also skipped. A title that is blank after trimming falls back to the file name.
    for (const DefaultTemplateFile &t : templates) {
        const auto sameFile = [&t](const QString &name) {
            return name.compare(t.fileName, Qt::CaseInsensitive) == 0;
        };
        if (std::any_of(own.begin(), own.end(),
                        [&](const TemplateCommand &c) { return sameFile(c.fileName); }))
            continue;
        if (std::any_of(others.begin(), others.end(),
                        [&](const OtherTemplate &o) { return sameFile(o.fileName); }))
            continue;
        const QString title = t.layout.title.trimmed();
        others.push_back({t.fileName, title.isEmpty() ? t.fileName : title});
    }
    return others;
}

std::vector<int> rowsNamingNoColumn(const std::vector<ExportLayoutRow> &rows, const QStringList &columns) {
    // The status and date rows are recognised by their code, so they are never marked, whatever
    // their value holds.
    const QString status = QString::fromUtf16(ExportLayout::StatusCode);
    const QString date = QString::fromUtf16(ExportLayout::DateCode);
    std::vector<int> unknown;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ExportLayoutRow &row = rows[i];
        if (row.code == status || row.code == date)
            continue;
        // An empty value is always marked, before the column list is consulted. The result holds
        // positions in `rows`: for rows {status, "Fam", "", "x"} and columns {"FAM"}, it is {2,
        // 3}.
        if (row.value.isEmpty() || !columns.contains(row.value, Qt::CaseInsensitive))
            unknown.push_back(static_cast<int>(i));
    }
    return unknown;
}

void removeGridLayout(const QString &dataDir, const QString &fileName) {
    // The name is resolved inside dataDir without regard to case, so the saved file is found even
    // when its name differs from fileName only in letter case.
    const QString path = report::resolveFileIgnoringCase(dataDir, fileName);
    QFile file(path);
    // No saved layout means there is nothing to reset, and that is not an error.
    if (!file.exists())
        return;
    // The Error carries two texts: a user message with the bare file name and the folder in native
    // separators, and a detail with the full path and QFile's reason.
    if (!file.remove())
        throw Error(u"Не удалось удалить файл «%1»: проверьте права на запись в папку «%2»."_s.arg(
                        QFileInfo(path).fileName(), QDir::toNativeSeparators(dataDir)),
                    path + u": "_s + file.errorString());
}

namespace {

using report::ObjectKind;
using report::ReportObject;

QString mm(double value) {
    return QString::number(value, 'f', 1).replace(u'.', u',');
}

ReportObject rulerLine(double x1, double y1, double x2, double y2, double width = 0.15) {
    return report::build::lineObject(x1, y1, x2, y2, width);
}

ReportObject calibrationText(const QString &content, const QRectF &rect, double points,
                             report::HAlign align = report::HAlign::Left, bool bold = false) {
    return report::build::textObject(content, rect, points, bold, align);
}

constexpr int RulerHalf = 20; // mm either side of the origin

// A cross at (x, y) with a millimetre scale along both of its arms.
void addMark(std::vector<ReportObject> &objects, double x, double y) {
    objects.push_back(rulerLine(x - RulerHalf, y, x + RulerHalf, y, 0.25));
    objects.push_back(rulerLine(x, y - RulerHalf, x, y + RulerHalf, 0.25));
    // Tick lengths are 4 mm at multiples of 10, 2.5 mm at other multiples of 5 and 1.5 mm
    // elsewhere. Skipping zero leaves 40 ticks per arm. Horizontal-arm ticks point down and
    // vertical-arm ticks point right, so each tick starts on its arm.
    for (int i = -RulerHalf; i <= RulerHalf; ++i) {
        if (i == 0)
            continue;
        const double tick = i % 10 == 0 ? 4.0 : i % 5 == 0 ? 2.5 : 1.5;
        objects.push_back(rulerLine(x + i, y, x + i, y + tick));
        objects.push_back(rulerLine(x, y + i, x + tick, y + i));
        if (i % 10 == 0) {
            const QString number = QString::number(i);
            // Labels appear only at -20, -10, 10 and 20. Each 8 mm box is centred under its tick
            // on the horizontal arm; on the vertical arm it sits to the right of the tick.
            objects.push_back(
                calibrationText(number, {x + i - 4, y + 4.2, 8, 3.5}, 6, report::HAlign::Center));
            objects.push_back(calibrationText(number, {x + 4.5, y + i - 1.7, 8, 3.5}, 6));
        }
    }
}

} // namespace

report::ReportTemplate calibrationTemplate(const PrintOffsets &o) {
    struct Mark {
        QString caption;
        QString shift;
        double x;
        double y;
        double dx;
        double dy;
    };
    // Each mark has a nominal origin (x, y) and a shift (dx, dy). The invoice sides move only
    // down, the transit form only right, and the vehicle passport both ways.
    const Mark marks[] = {
        {u"Справка-счет, лицевая сторона"_s, u"вниз %1 мм"_s.arg(mm(o.topSchetPage1)), 50, 80, 0,
         o.topSchetPage1},
        {u"Справка-счет, оборотная сторона"_s, u"вниз %1 мм"_s.arg(mm(o.topSchetPage2)), 150, 80, 0,
         o.topSchetPage2},
        {u"Транзит"_s, u"вправо %1 мм"_s.arg(mm(o.leftTranzit)), 50, 190, o.leftTranzit, 0},
        {u"ПТС"_s, u"вниз %1 мм, вправо %2 мм"_s.arg(mm(o.topPTSPage1), mm(o.leftPTSPage1)), 150, 190,
         o.leftPTSPage1, o.topPTSPage1},
    };
    report::ReportPage page;
    page.name = u"Калибровка"_s;
    // With zero margins, object coordinates are distances from the sheet's edges, which is what
    // the printed instructions and the centre lines state.
    page.marginLeft = page.marginTop = page.marginRight = page.marginBottom = 0;
    std::vector<ReportObject> &objects = page.objects;
    objects.push_back(calibrationText(u"Калибровочный лист смещения печати"_s, {15, 12, 180, 7}, 13,
                                      report::HAlign::Center, true));
    objects.push_back(calibrationText(
        u"Центр каждого креста стоит на указанном расстоянии от краев листа, сдвинутый на смещение своего "
        u"бланка. Измерьте линейкой, насколько крест на отпечатке отстоит от этого места, и исправьте "
        u"смещение на эту величину (положительное — вниз или вправо)."_s,
        {15, 21, 180, 15}, 9));
    for (const Mark &m : marks) {
        // Only the cross moves with the offset; the captions stay at the nominal origin. With
        // topSchetPage1 = 3, the first cross lands at (50, 83) and its line reads "50,0 мм ...
        // 83,0 мм".
        const double x = m.x + m.dx;
        const double y = m.y + m.dy;
        objects.push_back(
            calibrationText(m.caption, {m.x - 40, m.y - 36, 80, 5}, 10, report::HAlign::Center, true));
        objects.push_back(calibrationText(u"смещение: "_s + m.shift, {m.x - 40, m.y - 31, 80, 5}, 9,
                                          report::HAlign::Center));
        objects.push_back(
            calibrationText(u"центр: %1 мм от левого края, %2 мм от верхнего"_s.arg(mm(x), mm(y)),
                            {m.x - 45, m.y + 26, 90, 5}, 8, report::HAlign::Center));
        addMark(objects, x, y);
    }
    report::ReportTemplate layout;
    layout.title = u"Калибровочный лист"_s;
    layout.pages.push_back(std::move(page));
    return layout;
}

QString pathToRemember(const QString &shown, const QString &stored) {
    // The stored value is kept only when it is a server target and the box still shows exactly
    // that target's displayed form. Any edit, or a stored local path, makes the shown text win.
    return isServerTarget(stored) && shown == shownTarget(stored) ? stored : shown;
}

} // namespace mv
