/*
 * Builds the page tab, which edits the current page's name, paper size, orientation and four
 * margins, each through applyToPage as an undo step. Paper comes from a short list of named sizes
 * plus a final custom entry, and the width and height boxes are enabled only for custom. refresh()
 * picks the combo entry by matching the page's size against the list, unless customPaper_ holds a
 * custom choice made by the user. pageChanged() clears that flag when the current page switches.
 */
#include "platform/reportui/DesignerPropertyTabs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace mv::report {

namespace {

struct Paper {
    QString name;
    QSizeF size;
};

const std::array<Paper, 2> &papers() {
    // Sizes are in millimetres, width by height, and their order sets the combo's item order.
    static const std::array<Paper, 2> list{{{u"A4"_s, {210, 297}}, {u"A5"_s, {148, 210}}}};
    return list;
}

bool sameSize(QSizeF a, QSizeF b) {
    // A tolerance of 0.05 mm per side, e.g. 210.02×297 still matches the first entry while
    // 210.1×297 does not.
    return std::abs(a.width() - b.width()) < 0.05 && std::abs(a.height() - b.height()) < 0.05;
}

} // namespace

PagePropertiesTab::PagePropertiesTab(DesignerModel &model) : PropertiesTab(model) {
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    pageName_ = new QLineEdit;
    pageName_->setObjectName(u"pageName"_s);
    // The name is committed on Enter or loss of focus, once per commit.
    connect(pageName_, &QLineEdit::editingFinished, this, [this] {
        const QString v = pageName_->text();
        applyToPage(u"Имя страницы"_s, [&](ReportPage &p) { p.name = v; });
    });
    form->addRow(u"Имя"_s, pageName_);
    paper_ = new QComboBox;
    paper_->setObjectName(u"paper"_s);
    for (const Paper &p : papers())
        paper_->addItem(p.name);
    // The custom entry sits right after the named papers, so its index equals papers().size().
    paper_->addItem(u"Другой"_s);
    // activated fires only on a user choice, not when refresh sets the index.
    connect(paper_, &QComboBox::activated, this, [this] { applyPaper(); });
    form->addRow(u"Размер бумаги"_s, paper_);
    // Width and height take 10..2000 mm, and each box changes only its own side of the paper.
    paperWidth_ = mmSpin(u"paperWidth"_s, 10, 2000, [this](double v) {
        applyToPage(
            u"Размер бумаги"_s, [&](ReportPage &p) { p.paperSize.setWidth(v); }, DesignerModel::MergeSpin,
            u"paperWidth"_s);
    });
    paperHeight_ = mmSpin(u"paperHeight"_s, 10, 2000, [this](double v) {
        applyToPage(
            u"Размер бумаги"_s, [&](ReportPage &p) { p.paperSize.setHeight(v); }, DesignerModel::MergeSpin,
            u"paperHeight"_s);
    });
    form->addRow(u"Ширина"_s, paperWidth_);
    form->addRow(u"Высота"_s, paperHeight_);
    orientation_ = new QComboBox;
    orientation_->setObjectName(u"orientation"_s);
    orientation_->addItems({u"Книжная"_s, u"Альбомная"_s});
    // The item index is cast to Orientation, so the item order follows that enum.
    connect(orientation_, &QComboBox::activated, this, [this](int i) {
        applyToPage(u"Ориентация"_s, [&](ReportPage &p) { p.orientation = Orientation(i); });
    });
    form->addRow(u"Ориентация"_s, orientation_);
    layout->addLayout(form);

    auto *marginsBox = new QGroupBox(u"Поля"_s);
    auto *marginsForm = new QFormLayout(marginsBox);
    // One helper per margin: a 0..500 mm spin box whose member pointer picks the ReportPage field
    // and whose name is the merge field.
    const auto margin = [this](const QString &name, double ReportPage::*field) {
        return mmSpin(name, 0, 500, [this, name, field](double v) {
            applyToPage(
                u"Поля"_s, [&](ReportPage &p) { p.*field = v; }, DesignerModel::MergeSpin, name);
        });
    };
    marginLeft_ = margin(u"marginLeft"_s, &ReportPage::marginLeft);
    marginTop_ = margin(u"marginTop"_s, &ReportPage::marginTop);
    marginRight_ = margin(u"marginRight"_s, &ReportPage::marginRight);
    marginBottom_ = margin(u"marginBottom"_s, &ReportPage::marginBottom);
    marginsForm->addRow(u"Левое"_s, marginLeft_);
    marginsForm->addRow(u"Верхнее"_s, marginTop_);
    marginsForm->addRow(u"Правое"_s, marginRight_);
    marginsForm->addRow(u"Нижнее"_s, marginBottom_);
    layout->addWidget(marginsBox);
    layout->addStretch();
}

void PagePropertiesTab::applyPaper() {
    const int i = paper_->currentIndex();
    // A chosen "custom" stays so while its size is typed, even through a
    // size that happens to be a named paper's.
    customPaper_ = i == int(papers().size());
    // A named paper writes its size, and the later refresh finds it in the list again.
    if (i >= 0 && size_t(i) < papers().size()) {
        const QSizeF size = papers()[size_t(i)].size;
        applyToPage(u"Размер бумаги"_s, [&](ReportPage &p) { p.paperSize = size; });
    }
    // "Custom" keeps the size and opens the two boxes for it.
    refresh();
}

void PagePropertiesTab::refresh() {
    const ReportPage &page = model_.page();
    const bool was = updating_;
    updating_ = true;
    pageName_->setText(page.name);
    // Starts at the custom index and takes a named entry only on a size match, e.g. 210×297 picks
    // entry 0 and 200×300 stays custom; with customPaper_ set it always stays custom.
    int paper = int(papers().size());
    for (size_t i = 0; i < papers().size(); ++i)
        if (!customPaper_ && sameSize(page.paperSize, papers()[i].size))
            paper = int(i);
    paper_->setCurrentIndex(paper);
    const bool custom = paper_->currentIndex() == int(papers().size());
    // The boxes are filled even when disabled, so they show the size of a named paper.
    paperWidth_->setEnabled(custom);
    paperHeight_->setEnabled(custom);
    paperWidth_->setValue(page.paperSize.width());
    paperHeight_->setValue(page.paperSize.height());
    orientation_->setCurrentIndex(int(page.orientation));
    marginLeft_->setValue(page.marginLeft);
    marginTop_->setValue(page.marginTop);
    marginRight_->setValue(page.marginRight);
    marginBottom_->setValue(page.marginBottom);
    updating_ = was;
}

void PagePropertiesTab::pageChanged() {
    // A custom choice holds only for the page it was made on; another page goes back to matching
    // sizes.
    customPaper_ = false;
}

} // namespace mv::report
