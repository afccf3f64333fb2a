/*
 * The bands tab of the designer's properties shows a list of the current page's bands, with
 * buttons to add, delete and move them, and a form of editors for the chosen band. Each change
 * goes through model_.edit under a title for the edit. The add, delete and move steps also
 * renumber the bands in the selection, so selected objects stay with their band. refresh rebuilds
 * the list and loads the editors while updating_ is set, so the signals that loading fires do not
 * write back. currentBand_ is -1 when the page has no bands.
 */
#include "platform/reportui/DesignerProperties.h"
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

// The order here is the combo box's order: the kind editor's items are added in it, a chosen index
// is mapped back through it, and refresh finds a band's index in it.
constexpr std::array kBandKinds{BandKind::ReportTitle, BandKind::PageHeader,  BandKind::GroupHeader,
                                BandKind::Data,        BandKind::GroupFooter, BandKind::Summary,
                                BandKind::PageFooter};

// For example, a named band reads as its kind text, then ": ", then its name; an unnamed band
// shows only its kind.
QString bandLabel(const Band &band) {
    QString label = bandKindText(band.kind);
    if (!band.name.isEmpty())
        label += u": "_s + band.name;
    return label;
}

} // namespace

BandsPropertiesTab::BandsPropertiesTab(DesignerModel &model) : PropertiesTab(model) {
    currentBand_ = model_.page().bands.empty() ? -1 : 0;
    auto *layout = new QVBoxLayout(this);
    bands_ = new QListWidget;
    bands_->setObjectName(u"bands"_s);
    // The list fires this while refresh clears and refills it, with row -1 after clearing; the
    // updating_ guard keeps those rows out of currentBand_ and stops refresh from calling itself.
    connect(bands_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_)
            return;
        currentBand_ = row;
        refresh();
    });
    layout->addWidget(bands_);
    auto *buttons = new QHBoxLayout;
    // The helper captures the local button layout by reference, so it may only be used inside this
    // constructor.
    const auto button = [&](const QString &text, const QString &name, auto slot) {
        auto *b = new QPushButton(text);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    button(u"Добавить"_s, u"addBand"_s, [this] { addBand(); });
    button(u"Удалить"_s, u"deleteBand"_s, [this] { deleteBand(); });
    button(u"Выше"_s, u"bandUp"_s, [this] { moveBand(-1); });
    button(u"Ниже"_s, u"bandDown"_s, [this] { moveBand(1); });
    layout->addLayout(buttons);

    bandEditors_ = new QWidget;
    auto *form = new QFormLayout(bandEditors_);
    form->setContentsMargins(0, 0, 0, 0);
    bandKind_ = new QComboBox;
    bandKind_->setObjectName(u"bandKind"_s);
    for (BandKind kind : kBandKinds)
        bandKind_->addItem(bandKindText(kind));
    // activated fires only on the user's choice, not on refresh's setCurrentIndex. The check
    // boxes' toggled does fire on setChecked, and applyToBand's updating_ check ignores it.
    connect(bandKind_, &QComboBox::activated, this, [this](int i) {
        applyToBand(u"Вид полосы"_s, [&](Band &b) { b.kind = kBandKinds[size_t(i)]; });
    });
    form->addRow(u"Вид"_s, bandKind_);
    bandName_ = new QLineEdit;
    bandName_->setObjectName(u"bandName"_s);
    connect(bandName_, &QLineEdit::editingFinished, this, [this] {
        const QString v = bandName_->text();
        applyToBand(u"Имя полосы"_s, [&](Band &b) { b.name = v; });
    });
    form->addRow(u"Имя"_s, bandName_);
    // The spin box passes MergeSpin and the field "height", which become part of the key that
    // applyToBand hands to the model for merging edits.
    bandHeight_ = mmSpin(u"bandHeight"_s, 0, 2000, [this](double v) {
        applyToBand(
            u"Высота полосы"_s, [&](Band &b) { b.height = v; }, DesignerModel::MergeSpin, u"height"_s);
    });
    form->addRow(u"Высота"_s, bandHeight_);
    bandDataSet_ = new QLineEdit;
    bandDataSet_->setObjectName(u"bandDataSet"_s);
    connect(bandDataSet_, &QLineEdit::editingFinished, this, [this] {
        // The data set and the condition are trimmed; the band name is stored as typed.
        const QString v = bandDataSet_->text().trimmed();
        applyToBand(u"Набор данных"_s, [&](Band &b) { b.dataSet = v; });
    });
    form->addRow(u"Набор данных"_s, bandDataSet_);
    bandCondition_ = new QLineEdit;
    bandCondition_->setObjectName(u"bandCondition"_s);
    connect(bandCondition_, &QLineEdit::editingFinished, this, [this] {
        const QString v = bandCondition_->text().trimmed();
        applyToBand(u"Условие полосы"_s, [&](Band &b) { b.condition = v; });
    });
    form->addRow(u"Условие"_s, bandCondition_);
    bandNewPage_ = checkBox(u"С новой страницы"_s, u"bandNewPage"_s);
    connect(bandNewPage_, &QCheckBox::toggled, this,
            [this](bool on) { applyToBand(u"С новой страницы"_s, [&](Band &b) { b.startNewPage = on; }); });
    form->addRow(bandNewPage_);
    bandCanGrow_ = checkBox(u"Растягивать по содержимому"_s, u"bandCanGrow"_s);
    connect(bandCanGrow_, &QCheckBox::toggled, this,
            [this](bool on) { applyToBand(u"Растягивание полосы"_s, [&](Band &b) { b.canGrow = on; }); });
    form->addRow(bandCanGrow_);
    bandCanBreak_ = checkBox(u"Переносить на следующую страницу"_s, u"bandCanBreak"_s);
    connect(bandCanBreak_, &QCheckBox::toggled, this,
            [this](bool on) { applyToBand(u"Разрыв полосы"_s, [&](Band &b) { b.canBreak = on; }); });
    form->addRow(bandCanBreak_);
    bandRepeat_ = checkBox(u"Повторять на каждой странице"_s, u"bandRepeat"_s);
    connect(bandRepeat_, &QCheckBox::toggled, this, [this](bool on) {
        applyToBand(u"Повтор заголовка"_s, [&](Band &b) { b.repeatOnEveryPage = on; });
    });
    form->addRow(bandRepeat_);
    layout->addWidget(bandEditors_);
    layout->addStretch();
}

void BandsPropertiesTab::setCurrentBand(int band) {
    currentBand_ = band;
    refresh();
}

void BandsPropertiesTab::addBand() {
    // The new band goes after the current one, or at the end when none is chosen. For example,
    // with band 2 current it is inserted at 3, and selected objects in bands 3 and up are
    // renumbered one higher.
    const int at = currentBand_ < 0 ? int(model_.page().bands.size()) : currentBand_ + 1;
    Band band;
    // The number comes from the band count, so after a deletion it can repeat an existing name.
    band.name = u"Полоса"_s + QString::number(model_.page().bands.size() + 1);
    band.height = 10.0;
    model_.edit(u"Добавление полосы"_s, [&](DesignerState &s) {
        auto &bands = s.layout.pages[size_t(s.page)].bands;
        bands.insert(bands.begin() + at, band);
        // Selected band objects after the new band move one place down.
        for (ObjectRef &ref : s.selection)
            if (ref.band >= at)
                ++ref.band;
    });
    setCurrentBand(at);
}

void BandsPropertiesTab::deleteBand() {
    const int band = currentBand_;
    if (band < 0 || size_t(band) >= model_.page().bands.size())
        return;
    model_.edit(u"Удаление полосы"_s, [&](DesignerState &s) {
        auto &bands = s.layout.pages[size_t(s.page)].bands;
        bands.erase(bands.begin() + band);
        // Objects selected in the deleted band leave the selection, and later bands' references
        // shift down by one.
        std::erase_if(s.selection, [&](ObjectRef ref) { return ref.band == band; });
        for (ObjectRef &ref : s.selection)
            if (ref.band > band)
                --ref.band;
    });
    // The band that moved into the deleted place is chosen, or the new last one. Deleting index 4
    // of five bands chooses 3, and an emptied page gives -1.
    setCurrentBand(std::min(band, int(model_.page().bands.size()) - 1));
}

void BandsPropertiesTab::moveBand(int by) {
    const int from = currentBand_;
    const int to = from + by;
    // Moving the first band up or the last one down does nothing.
    if (from < 0 || to < 0 || size_t(to) >= model_.page().bands.size())
        return;
    model_.edit(u"Порядок полос"_s, [&](DesignerState &s) {
        auto &bands = s.layout.pages[size_t(s.page)].bands;
        std::swap(bands[size_t(from)], bands[size_t(to)]);
        for (ObjectRef &ref : s.selection)
            ref.band = ref.band == from ? to : ref.band == to ? from : ref.band;
        // Swapping band numbers can break the selection's order, so it is sorted again.
        std::sort(s.selection.begin(), s.selection.end());
    });
    setCurrentBand(to);
}

void BandsPropertiesTab::refresh() {
    const auto &bands = model_.page().bands;
    // The current index is clamped when the page now has fewer bands than before.
    if (currentBand_ >= int(bands.size()))
        currentBand_ = int(bands.size()) - 1;
    // The previous flag is restored at the end, so a nested refresh does not clear an outer one.
    const bool was = updating_;
    updating_ = true;
    bands_->clear();
    for (const Band &band : bands)
        bands_->addItem(bandLabel(band));
    bands_->setCurrentRow(currentBand_);
    bandEditors_->setEnabled(currentBand_ >= 0);
    // With no band chosen, a default band fills the editors, which are then disabled.
    const Band blank;
    const Band &b = currentBand_ >= 0 ? bands[size_t(currentBand_)] : blank;
    const auto kind = std::find(kBandKinds.begin(), kBandKinds.end(), b.kind);
    bandKind_->setCurrentIndex(int(kind - kBandKinds.begin()));
    bandName_->setText(b.name);
    bandHeight_->setValue(b.height);
    bandDataSet_->setText(b.dataSet);
    bandCondition_->setText(b.condition);
    bandNewPage_->setChecked(b.startNewPage);
    bandCanGrow_->setChecked(b.canGrow);
    bandCanBreak_->setChecked(b.canBreak);
    bandRepeat_->setChecked(b.repeatOnEveryPage);
    updating_ = was;
}

void BandsPropertiesTab::pageChanged() {
    // Only the index is reset here; the list and the editors change on the next refresh.
    currentBand_ = model_.page().bands.empty() ? -1 : 0;
}

void BandsPropertiesTab::applyToBand(const QString &what, const std::function<void(Band &)> &change,
                                     int mergeId, const QString &field) {
    // Edits are ignored while refresh loads the editors, or when no band on the page matches the
    // current index.
    if (updating_ || currentBand_ < 0 || size_t(currentBand_) >= model_.page().bands.size())
        return;
    // For page 0, band 2 and the field "height" the key is "0#band2#height"; editors that pass no
    // field give "0#band2#".
    const int band = currentBand_;
    model_.edit(
        what, [&](DesignerState &s) { change(s.layout.pages[size_t(s.page)].bands[size_t(band)]); }, mergeId,
        QString::number(model_.currentPage()) + u"#band"_s + QString::number(band) + u'#' + field);
}

} // namespace mv::report
