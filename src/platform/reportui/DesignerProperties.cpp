/*
 * Assembles the properties panel as four tabs over one DesignerModel and keeps them in step with
 * it. A layout change refreshes all four tabs, a selection change refreshes only the object tab,
 * and a page switch first tells the page and bands tabs, then refreshes all four. PropertiesTab
 * holds what the tabs share: the model reference, the updating_ guard, helpers that build check
 * boxes and millimetre spin boxes, and applyToPage, which turns a change to the current page into
 * a model edit.
 */
#include "platform/reportui/DesignerProperties.h"

#include "platform/reportui/DesignerPropertyTabs.h"
#include "platform/ui/DecimalBox.h"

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

// Gives the display name of each band kind; a value outside the listed kinds gives an empty
// string.
QString bandKindText(BandKind kind) {
    switch (kind) {
    case BandKind::ReportTitle:
        return u"Заголовок отчёта"_s;
    case BandKind::PageHeader:
        return u"Верхний колонтитул"_s;
    case BandKind::GroupHeader:
        return u"Заголовок группы"_s;
    case BandKind::Data:
        return u"Данные"_s;
    case BandKind::GroupFooter:
        return u"Итог группы"_s;
    case BandKind::Summary:
        return u"Итог отчёта"_s;
    case BandKind::PageFooter:
        return u"Нижний колонтитул"_s;
    }
    return {};
}

DesignerProperties::DesignerProperties(DesignerModel &model, QWidget *parent)
    : QTabWidget(parent), model_(model) {
    objectTab_ = new ObjectPropertiesTab(model_);
    pageTab_ = new PagePropertiesTab(model_);
    groupsTab_ = new GroupsPropertiesTab(model_);
    bandsTab_ = new BandsPropertiesTab(model_);
    addTab(objectTab_, u"Объект"_s);
    addTab(pageTab_, u"Страница"_s);
    addTab(groupsTab_, u"Группы"_s);
    addTab(bandsTab_, u"Полосы"_s);
    connect(&model_, &DesignerModel::layoutChanged, this, &DesignerProperties::refresh);
    connect(&model_, &DesignerModel::selectionChanged, objectTab_, &ObjectPropertiesTab::refresh);
    // pageChanged runs before refresh, so tabs drop per-page state such as the custom paper choice
    // before they refill.
    connect(&model_, &DesignerModel::currentPageChanged, this, [this] {
        pageTab_->pageChanged();
        bandsTab_->pageChanged();
        refresh();
    });
    // Fills every tab once at construction, before any model signal arrives.
    refresh();
}

void DesignerProperties::editText() {
    setCurrentWidget(objectTab_);
    objectTab_->editText();
}

int DesignerProperties::currentBand() const {
    return bandsTab_->currentBand();
}

void DesignerProperties::setCurrentBand(int band) {
    bandsTab_->setCurrentBand(band);
}

void DesignerProperties::refresh() {
    objectTab_->refresh();
    pageTab_->refresh();
    groupsTab_->refresh();
    bandsTab_->refresh();
}

PropertiesTab::PropertiesTab(DesignerModel &model) : model_(model) {}

QCheckBox *PropertiesTab::checkBox(const QString &text, const QString &name) {
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

QDoubleSpinBox *PropertiesTab::mmSpin(const QString &name, double min, double max,
                                      const std::function<void(double)> &apply) {
    auto *spin = new DecimalBox;
    spin->setObjectName(name);
    spin->setRange(min, max);
    // The range is in millimetres, with one decimal and 0.1 steps; callers may raise the decimals
    // afterwards.
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    spin->setSuffix(u" мм"_s);
    // Typing changes the layout once, on Enter or on leaving the box.
    spin->setKeyboardTracking(false);
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, apply](double v) {
        // The updating_ check lets refresh set values without writing them back into the model.
        if (!updating_)
            apply(v);
    });
    return spin;
}

void PropertiesTab::applyToPage(const QString &what, const std::function<void(ReportPage &)> &change,
                                int mergeId, const QString &field) {
    if (updating_)
        return;
    // s.page is the copy's current page, which the model keeps in range. The key joins the page
    // number, "#page#" and the field, e.g. "0#page#marginLeft", so spin steps on another page or
    // field don't merge.
    model_.edit(
        what, [&](DesignerState &s) { change(s.layout.pages[size_t(s.page)]); }, mergeId,
        QString::number(model_.currentPage()) + u"#page#"_s + field);
}

} // namespace mv::report
