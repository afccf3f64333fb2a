/*
 * Shows the current page's object groups in a two-column table of name and visibility condition,
 * with buttons to add and delete a group. Every change goes through applyToPage and so becomes one
 * undo step on the model; refresh() then rewrites the table from the page. The updating_ flag is
 * set while refresh() writes cells, so the cellChanged signals it raises are not taken as user
 * edits. Renaming or deleting a group also rewrites the group field of each object on the page
 * that named it.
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

// Visits the loose objects first, then each band's objects, all on one page.
void forEachObject(ReportPage &page, const std::function<void(ReportObject &)> &f) {
    for (ReportObject &o : page.objects)
        f(o);
    for (Band &band : page.bands)
        for (ReportObject &o : band.objects)
            f(o);
}

} // namespace

GroupsPropertiesTab::GroupsPropertiesTab(DesignerModel &model) : PropertiesTab(model) {
    auto *layout = new QVBoxLayout(this);
    groups_ = new QTableWidget(0, 2);
    groups_->setObjectName(u"groups"_s);
    groups_->setHorizontalHeaderLabels({u"Имя"_s, u"Условие видимости"_s});
    groups_->horizontalHeader()->setStretchLastSection(true);
    groups_->verticalHeader()->hide();
    groups_->setSelectionBehavior(QAbstractItemView::SelectRows);
    groups_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(groups_, &QTableWidget::cellChanged, this, &GroupsPropertiesTab::groupEdited);
    layout->addWidget(groups_);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(u"Добавить"_s);
    add->setObjectName(u"addGroup"_s);
    connect(add, &QPushButton::clicked, this, &GroupsPropertiesTab::addGroup);
    deleteGroup_ = new QPushButton(u"Удалить"_s);
    deleteGroup_->setObjectName(u"deleteGroup"_s);
    connect(deleteGroup_, &QPushButton::clicked, this, &GroupsPropertiesTab::deleteGroup);
    buttons->addWidget(add);
    buttons->addWidget(deleteGroup_);
    buttons->addStretch();
    layout->addLayout(buttons);
}

void GroupsPropertiesTab::addGroup() {
    const auto &groups = model_.page().groups;
    QString name;
    // Counting starts at the group count plus one and skips taken names, e.g. with two groups
    // ending in 2 and 3 it tries 3, finds it taken and settles on 4.
    for (int n = int(groups.size()) + 1;; ++n) {
        name = u"Группа"_s + QString::number(n);
        if (std::none_of(groups.begin(), groups.end(), [&](const ObjectGroup &g) { return g.name == name; }))
            break;
    }
    applyToPage(u"Добавление группы"_s, [&](ReportPage &p) { p.groups.push_back({name, {}}); });
    // The table has already been refilled through the model's layoutChanged, so the new last row
    // exists here.
    groups_->setCurrentCell(int(model_.page().groups.size()) - 1, 0);
}

void GroupsPropertiesTab::deleteGroup() {
    const int row = groups_->currentRow();
    // The row is checked against the model's groups, which are what the edit indexes into.
    if (row < 0 || size_t(row) >= model_.page().groups.size())
        return;
    applyToPage(u"Удаление группы"_s, [&](ReportPage &p) {
        // The name is copied before erase, which would destroy the string it came from.
        const QString name = p.groups[size_t(row)].name;
        p.groups.erase(p.groups.begin() + row);
        // Members of a deleted group simply belong to no group.
        forEachObject(p, [&](ReportObject &o) {
            if (o.group == name)
                o.group.clear();
        });
    });
}

void GroupsPropertiesTab::groupEdited(int row, int column) {
    // Cell writes from refresh itself, and rows the page no longer has, are ignored.
    if (updating_ || row < 0 || size_t(row) >= model_.page().groups.size())
        return;
    const QString value = groups_->item(row, column)->text().trimmed();
    const QString oldName = model_.page().groups[size_t(row)].name;
    if (column == 0) {
        const auto &groups = model_.page().groups;
        const bool taken = std::any_of(groups.begin(), groups.end(), [&](const ObjectGroup &g) {
            // Comparing addresses keeps a row's own current name from counting as taken.
            return &g != &groups[size_t(row)] && g.name == value;
        });
        // Two groups of one name could not be told apart: the edit is undone.
        if (value.isEmpty() || taken) {
            // Rewrites the cell with the stored name.
            refresh();
            return;
        }
        applyToPage(u"Имя группы"_s, [&](ReportPage &p) {
            p.groups[size_t(row)].name = value;
            forEachObject(p, [&](ReportObject &o) {
                if (o.group == oldName)
                    o.group = value;
            });
        });
    } else {
        // The condition is stored trimmed and unchecked; only names must be unique.
        applyToPage(u"Условие группы"_s, [&](ReportPage &p) { p.groups[size_t(row)].visibleIf = value; });
    }
}

void GroupsPropertiesTab::refresh() {
    const auto &groups = model_.page().groups;
    // The flag is saved and restored rather than cleared, so a nested call leaves an outer guard
    // in place.
    const bool was = updating_;
    updating_ = true;
    // The current row is read before setRowCount can drop rows, and it is put back only if it
    // still exists.
    const int row = groups_->currentRow();
    groups_->setRowCount(int(groups.size()));
    // Items are updated in place: this runs inside the signal of an edited item.
    for (size_t i = 0; i < groups.size(); ++i) {
        for (int column : {0, 1}) {
            const QString &value = column == 0 ? groups[i].name : groups[i].visibleIf;
            if (QTableWidgetItem *item = groups_->item(int(i), column))
                item->setText(value);
            else
                groups_->setItem(int(i), column, new QTableWidgetItem(value));
        }
    }
    if (row >= 0 && row < int(groups.size()))
        groups_->setCurrentCell(row, 0);
    // Delete stays disabled while the page has no groups.
    deleteGroup_->setEnabled(!groups.empty());
    updating_ = was;
}

} // namespace mv::report
