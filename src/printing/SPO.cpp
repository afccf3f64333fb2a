/*
 * Runs the dialog that prints five period documents and forms the reporting file, each picked from
 * a six-item tree with one stacked page per item. A single set of period dates, the city row and
 * the view button are moved by onItemChanged into empty slot layouts on the selected page, so
 * every page shares their values. For items 0–4, showDocument fills an OutputRequest and passes
 * the matching Report either to the preview or to the presenter set for tests. For item 5,
 * formReportingFile builds the lines with a progress bar, shows them in the viewer, closes this
 * dialog and opens the upload window; setReportingFile must be called first or "Создать" stays
 * disabled.
 */
#include "printing/SPO.h"

#include "database/DMAuto.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"
#include "reporting_file/ExpFileOutput.h"
#include "reporting_file/ExpFileView.h"
#include "reporting_file/ReportingFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Pairs the tree label with the page caption; an item's position in Items is its index everywhere
// else, including the document choice in showDocument.
struct Item {
    const char16_t *tree;
    const char16_t *page;
};
constexpr Item Items[TFSPO::ItemCount] = {
    {u"Список справок-счетов", u"Список"},
    {u"Об использовании справок-счетов", u"Об использовании"},
    {u"Акт анулированных справок-счетов", u"АКТ аннулирования"},
    {u"Журнал учета справок счетов", u"Журнал"},
    {u"Отчет для бухгалтерии", u"Отчет для бухгалтерии"},
    {u"Формирование файла отчетности в ГАИ", u"Формирование файла"},
};
// ActItem is the only page with the act number field; FileItem is the last item, the one without
// "Просмотр" that showDocument refuses.
constexpr int ActItem = 2;
constexpr int FileItem = 5;

// Only items 1 and 2 carry the city row, so selecting item 2 shows it and selecting item 0 hides
// it.
bool hasAddressee(int index) {
    return index == 1 || index == ActItem;
}

} // namespace

TFSPO::TFSPO(DialogService &dialogs, TDMA &dma, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), dma_(dma) {
    setObjectName(u"FSPO"_s);
    setWindowTitle(u"Выходные документы"_s);
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    auto *header = new QLabel(u"Формирование оперативных и аналитических данных (документов)"_s, this);
    header->setObjectName(u"Panel1"_s);
    QFont headerFont = header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.2);
    header->setFont(headerFont);
    header->setAlignment(Qt::AlignCenter);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Raised);
    header->setMinimumHeight(32);
    layout->addWidget(header);

    auto *body = new QHBoxLayout;
    layout->addLayout(body, 1);
    itemTree = new QTreeWidget(this);
    itemTree->setObjectName(u"TreeView1"_s);
    itemTree->setHeaderHidden(true);
    itemTree->setRootIsDecorated(false);
    itemTree->setMinimumWidth(290);
    for (const Item &item : Items)
        itemTree->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromUtf16(item.tree)}));
    body->addWidget(itemTree);

    // period_ and cityRow_ are given no layout here; onItemChanged places them on the current
    // page.
    period_ = new QWidget(this);
    period_->setObjectName(u"PeriodPanel"_s);
    auto *periodLayout = new QVBoxLayout(period_);
    periodLayout->setContentsMargins(0, 0, 0, 0);
    periodLayout->addWidget(new QLabel(u"Формировать за период"_s, period_));
    auto *dates = new QHBoxLayout;
    periodStart = new DateBox(period_);
    periodStart->setObjectName(u"LS1"_s);
    periodEnd = new DateBox(period_);
    periodEnd->setObjectName(u"LPO1"_s);
    dates->addWidget(new QLabel(u"C"_s, period_));
    dates->addWidget(periodStart);
    dates->addSpacing(12);
    dates->addWidget(new QLabel(u"ПО"_s, period_));
    dates->addWidget(periodEnd);
    dates->addStretch(1);
    periodLayout->addLayout(dates);

    cityRow_ = new QWidget(this);
    auto *cityLayout = new QHBoxLayout(cityRow_);
    cityLayout->setContentsMargins(0, 0, 0, 0);
    cityLayout->addWidget(new QLabel(u"Город ГИБДД в адресе (г.)"_s, cityRow_));
    EditCity = new QLineEdit(cityRow_);
    EditCity->setObjectName(u"EditCity"_s);
    EditCity->setMaxLength(60);
    cityLayout->addWidget(EditCity, 1);
    // Routed through guarded so that a failure to store the city is shown through dialogs_.
    connect(EditCity, &QLineEdit::editingFinished, this,
            [this] { guarded(dialogs_, this, [this] { saveCity(); }); });

    viewButton = new QPushButton(u"Просмотр"_s, this);
    viewButton->setObjectName(u"BitBtn1"_s);
    connect(viewButton, &QPushButton::clicked, this, [this] { showDocument(); });

    pages = new QStackedWidget(this);
    pages->setObjectName(u"PageControl1"_s);
    // Pages are added in item order, so the stacked index equals the tree index that onItemChanged
    // passes to setCurrentIndex.
    for (int i = 0; i < ItemCount; ++i)
        pages->addWidget(buildPage(i));
    body->addWidget(pages, 1);

    // Connected before selectItem(0), so the first selection already moves the shared controls
    // onto page 0.
    connect(itemTree, &QTreeWidget::currentItemChanged, this, [this] { onItemChanged(); });
    selectItem(0);
    resize(820, 360);
}

TFSPO::~TFSPO() = default;

QWidget *TFSPO::buildPage(int index) {
    auto *page = new QWidget(this);
    page->setObjectName(u"TabSheet%1"_s.arg(index + 1));
    auto *layout = new QVBoxLayout(page);
    auto *caption = new QLabel(QString::fromUtf16(Items[index].page), page);
    QFont font = caption->font();
    font.setBold(true);
    caption->setFont(font);
    layout->addWidget(caption);
    // Each page gets three empty slots, for the period, the city and the button. The act field
    // goes between the first two and "Создать" between the last two, which keeps the on-screen
    // order the same on every page.
    periodSlots_[static_cast<std::size_t>(index)] = new QVBoxLayout;
    layout->addLayout(periodSlots_[static_cast<std::size_t>(index)]);
    if (index == ActItem) {
        auto *act = new QHBoxLayout;
        act->addWidget(new QLabel(u"АКТ №"_s, page));
        actNumberEdit = new QLineEdit(page);
        actNumberEdit->setObjectName(u"Edit1"_s);
        act->addWidget(actNumberEdit);
        act->addStretch(1);
        layout->addLayout(act);
    }
    citySlots_[static_cast<std::size_t>(index)] = new QVBoxLayout;
    layout->addLayout(citySlots_[static_cast<std::size_t>(index)]);
    // createButton and progress exist only on this page; FormShow and formReportingFile use them,
    // and they are never null because the constructor builds every page.
    if (index == FileItem) {
        // Disabled until the reporting file's windows are given.
        createButton = new QPushButton(u"Создать"_s, page);
        createButton->setObjectName(u"BitBtn2"_s);
        createButton->setEnabled(false);
        connect(createButton, &QPushButton::clicked, this, [this] { formReportingFile(); });
        progress = new QProgressBar(page);
        progress->setObjectName(u"ProgressBar1"_s);
        progress->hide();
        layout->addWidget(createButton, 0, Qt::AlignLeft);
        layout->addWidget(progress);
    }
    buttonSlots_[static_cast<std::size_t>(index)] = new QVBoxLayout;
    layout->addLayout(buttonSlots_[static_cast<std::size_t>(index)]);
    layout->addStretch(1);
    return page;
}

int TFSPO::currentItem() const {
    // Gives -1 when no item is current.
    return itemTree->indexOfTopLevelItem(itemTree->currentItem());
}

void TFSPO::selectItem(int index) {
    // Out-of-range indexes are ignored and leave the selection as it was.
    if (index >= 0 && index < ItemCount)
        itemTree->setCurrentItem(itemTree->topLevelItem(index));
}

void TFSPO::onItemChanged() {
    const int index = currentItem();
    if (index < 0)
        return;
    const auto slot = static_cast<std::size_t>(index);
    pages->setCurrentIndex(index);
    // Adding the widget to a layout on another page reparents it, so it leaves the page it was on.
    periodSlots_[slot]->addWidget(period_);
    period_->show(); // moving a widget to another parent hides it
    if (hasAddressee(index)) {
        citySlots_[slot]->addWidget(cityRow_);
        cityRow_->show();
    } else {
        // The hidden row stays in the previous page's layout until an addressee item is selected
        // again.
        cityRow_->hide();
    }
    if (index != FileItem) {
        buttonSlots_[slot]->addWidget(viewButton, 0, Qt::AlignLeft);
        viewButton->show();
    } else {
        viewButton->hide();
    }
}

void TFSPO::FormShow() {
    // Hides a bar left over from an earlier run and reloads the city from the setting stored for
    // DataDir.
    progress->hide();
    guarded(dialogs_, this, [this] { EditCity->setText(outputCity(dma_.DataDir())); });
}

void TFSPO::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Only shows started by the program reload the form; a show the window system sends, such as a
    // restore, keeps the typed values.
    if (!event->spontaneous())
        FormShow();
}

void TFSPO::saveCity() {
    // Writes only when the simplified text differs from the stored city, so leaving the field
    // unchanged writes nothing.
    if (EditCity->text().simplified() != outputCity(dma_.DataDir()))
        setOutputCity(dma_.DataDir(), EditCity->text());
}

void TFSPO::showReport(report::Report &report) {
    // A presenter set for tests takes the report instead of the preview.
    if (presenter_) {
        presenter_(report);
        return;
    }
    report::ReportPreview preview(dialogs_, this);
    report::PreviewOptions options;
    options.initialZoom = report::PreviewOptions::Zoom::PageWidth;
    preview.setOptions(options);
    // Falls back to "Просмотр" when the layout has no title.
    preview.setWindowTitle(report.layout().title.isEmpty() ? u"Просмотр"_s : report.layout().title);
    preview.setReport(report.start());
    execAbove(preview, this);
}

void TFSPO::showDocument() {
    const int index = currentItem();
    // Rejects the reporting-file item as well as a missing selection, because the reports array
    // below has only five entries.
    if (index < 0 || index >= FileItem)
        return;
    guarded(dialogs_, this, [&] {
        if (!dma_.isConnected())
            throw Error(u"База данных не открыта."_s, u"no connection"_s);
        // Stores the city before it is read into the request, so the setting and the printed
        // document agree.
        saveCity();
        OutputRequest request;
        // The item index is used directly as the OutputDocument value and as the index into
        // reports, so the order of Items, this array and that enum must agree.
        request.document = static_cast<OutputDocument>(index);
        request.from = periodStart->date();
        request.to = periodEnd->date();
        request.actNumber = actNumberEdit->text();
        request.city = EditCity->text().simplified();
        report::Report *reports[] = {&RSpisok, &ROutput, &RAnulir, &RGurnal, &RGurOnBuh};
        report::Report &report = *reports[index];
        setUpOutputDocument(report, *dma_.ADOConnection(), readFirmDetails(dma_.ADOTFirm), dma_.DataDir(),
                            request);
        showReport(report);
    });
}

void TFSPO::setReportingFile(const ExportLayout &layout, TFExpFileView &viewer, TFExpFileOutput &output) {
    layout_ = &layout;
    viewer_ = &viewer;
    output_ = &output;
    createButton->setEnabled(true);
}

void TFSPO::formReportingFile() {
    // A press is refused while a run is going or before setReportingFile has supplied the layout
    // and both windows.
    if (forming_ || !layout_ || !viewer_ || !output_)
        return;
    forming_ = true;
    createButton->setEnabled(false);
    QStringList lines;
    // formed is false when the lambda threw; in that case the method stops after the button is
    // enabled again, and the viewer does not open.
    const bool formed = guarded(dialogs_, this, [&] {
        if (!dma_.isConnected())
            throw Error(u"База данных не открыта."_s, u"no connection"_s);
        // A 0..1 range shows an empty bar until the first progress callback arrives.
        progress->setRange(0, 1);
        progress->setValue(0);
        progress->show();
        // The bar is repainted a few times a second, not once per row.
        QElapsedTimer sinceRepaint;
        sinceRepaint.start();
        lines = formReportingLines(*dma_.ADOConnection(), *layout_, periodStart->date(), periodEnd->date(),
                                   [&](qsizetype done, qsizetype total) {
                                       // max(total, 1) keeps the range non-empty, so a run with
                                       // total 0 gets the range 0..1.
                                       progress->setRange(0, static_cast<int>(std::max<qsizetype>(total, 1)));
                                       progress->setValue(static_cast<int>(done));
                                       // Events are processed at most every 50 ms and once at the
                                       // last row; a 2-second run of 10000 rows therefore repaints
                                       // about 40 times. Clicks delivered here reach "Создать",
                                       // and forming_ refuses them.
                                       if (sinceRepaint.elapsed() >= 50 || done == total) {
                                           QCoreApplication::processEvents();
                                           sinceRepaint.restart();
                                       }
                                   });
    });
    // Cleared whatever the outcome, so a failed run can be started again.
    forming_ = false;
    createButton->setEnabled(true);
    if (!formed)
        return;
    const qsizetype documents = lines.size();
    viewer_->setLines(lines);
    // The viewer now holds the lines, so this copy is released.
    lines.clear();
    viewer_->setWindowState(viewer_->windowState() | Qt::WindowMaximized);
    // The viewer is modal; the output window later receives whatever lines the viewer holds after
    // it closes.
    execAbove(*viewer_, this);
    // Kept so the upload window opens above this dialog's parent, because done() closes this
    // dialog first.
    QWidget *opener = parentWidget();
    output_->setReport(viewer_->lines(), documents);
    done(QDialog::Accepted);
    execAbove(*output_, opener);
}

} // namespace mv
