/*
 * Lists the records of a second data set, watched by listSource_, and writes the chosen record's
 * key into the bound field. keys_ runs parallel to the combo items by index. rebuild() refills
 * both from the list, then refresh() selects the item whose key equals the field's value.
 * refreshing_ guards against re-entry, so clearing or selecting items never writes. Only
 * activated(), which comes from the user, writes.
 */
#include "platform/ui/DbLookupCombo.h"

#include "platform/data/DataSet.h"
#include "platform/ui/DbFieldLink.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace mv {

DbLookupCombo::DbLookupCombo(DialogService &dialogs, QWidget *parent)
    : QComboBox(parent), link_(new DbFieldLink(
                             dialogs, [this] { refresh(); }, this)) {
    // A non-editable combo can only choose listed keys.
    setEditable(false);
    connect(this, &QComboBox::activated, this, &DbLookupCombo::onActivated);
    // Any new data set or record change in the list rebuilds the items.
    connect(&listSource_, &DataSource::dataSetChanged, this, &DbLookupCombo::rebuild);
    connect(&listSource_, &DataSource::recordChanged, this, &DbLookupCombo::rebuild);
}

void DbLookupCombo::setDataField(DataSource *source, const QString &keyField) {
    link_->bind(source, keyField);
}

void DbLookupCombo::setListSource(DataSet *list, const QString &listKeyField, const QString &displayFields) {
    listSource_.setDataSet(list);
    listKeyField_ = listKeyField;
    displayFields_.clear();
    // Splits on ';' or ',' and trims each name, so "Name; City" gives "Name" and "City".
    for (const QString &f : displayFields.split(QRegularExpression(u"[;,]"_s), Qt::SkipEmptyParts))
        displayFields_ << f.trimmed();
    rebuild();
}

void DbLookupCombo::setShowCode(bool show) {
    showCode_ = show;
    rebuild();
}

void DbLookupCombo::rebuild() {
    refreshing_ = true;
    clear();
    keys_.clear();
    const DataSet *list = listSource_.dataSet();
    // An inactive list, or one without the key field, leaves the combo empty.
    const int keyField = list && list->isActive() ? list->fieldIndex(listKeyField_) : -1;
    if (keyField >= 0) {
        std::vector<int> shown;
        for (const QString &f : std::as_const(displayFields_)) {
            const int i = list->fieldIndex(f);
            // Display fields the list lacks are skipped.
            if (i >= 0)
                shown.push_back(i);
        }
        for (int r = 0; r < list->recordCount(); ++r) {
            QStringList parts;
            if (showCode_)
                parts << list->displayTextAt(r, keyField);
            for (int f : shown)
                parts << list->displayTextAt(r, f);
            // Each item is the key (when showCode_ is set) followed by the display fields, joined
            // by spaces.
            addItem(parts.join(u' '));
            keys_.push_back(list->valueAt(r, keyField));
        }
    }
    // Cleared before refresh(), because refresh() returns early while it is set.
    refreshing_ = false;
    refresh();
}

void DbLookupCombo::refresh() {
    if (refreshing_)
        return;
    refreshing_ = true;
    setEnabled(link_->canModify());
    const Value key = link_->value();
    int found = -1;
    // A null key, or one found in no item, leaves the index at −1, so no item is selected. The
    // first equal key wins.
    if (!key.isNull()) {
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            if (compareValues(keys_[i], key) == 0) {
                found = static_cast<int>(i);
                break;
            }
        }
    }
    setCurrentIndex(found);
    refreshing_ = false;
}

Value DbLookupCombo::currentKey() const {
    const int i = currentIndex();
    return i >= 0 && i < static_cast<int>(keys_.size()) ? keys_[static_cast<std::size_t>(i)] : Value();
}

bool DbLookupCombo::chooseKey(const Value &key) {
    // Lets code set the key without the combo; it returns false when the field cannot be set.
    if (!link_->canModify())
        return false;
    return link_->write(key);
}

void DbLookupCombo::onActivated(int index) {
    if (refreshing_ || index < 0 || index >= static_cast<int>(keys_.size()))
        return;
    // A refused key puts the combo back on the key stored in the record.
    if (!link_->write(keys_[static_cast<std::size_t>(index)]))
        refresh();
}

} // namespace mv
