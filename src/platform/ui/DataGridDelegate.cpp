/*
 * Styles each cell from its grid column's design and builds, fills and reads back the in-place
 * editor chosen by the column's editor kind and the field's type. createEditor wraps makeEditor so
 * that every editor it actually returns is reported to the grid, which then holds the row for it.
 * setEditorData loads the editor from the model's EditRole value, and setModelData writes the
 * editor's value back through the model's setData with EditRole. Model columns are taken as the
 * grid's design indexes and checked against gridColumnCount before the column list is read.
 */
#include "platform/ui/DataGridDelegate.h"

#include "platform/data/DataSet.h"
#include "platform/ui/CalculatorEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace mv {

DataGridDelegate::DataGridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), grid_(grid) {}

void DataGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // The model column is used directly as the design index; a column beyond the designed ones, as
    // a model showing every field may have, keeps Qt's default look.
    const int c = index.column();
    if (c < 0 || c >= grid_->gridColumnCount())
        return;
    const DataGridColumn &col = grid_->columns()[static_cast<std::size_t>(c)];
    if (col.color.isValid())
        option->backgroundBrush = col.color;
    if (col.bold)
        option->font.setBold(true);
    // The design alignment always replaces the default, so even a column left at its default gets
    // exactly left and vertically centred.
    option->displayAlignment = col.alignment;
}

QWidget *DataGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const {
    QWidget *editor = makeEditor(parent, option, index);
    // A null editor, as for a read-only cell, is not reported, so no row is held for an edit that
    // never opens.
    if (editor != nullptr)
        grid_->cellEditorOpened(editor);
    return editor;
}

QWidget *DataGridDelegate::makeEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                      const QModelIndex &index) const {
    const int c = index.column();
    // A cell the model does not flag editable gets no editor, so read-only rules live in the model
    // alone.
    if (!(index.flags() & Qt::ItemIsEditable) || c < 0 || c >= grid_->gridColumnCount())
        return nullptr;
    const DataGridColumn &col = grid_->columns()[static_cast<std::size_t>(c)];
    const DataSet *ds = grid_->dataSet();
    const int field = grid_->dataModel()->fieldIndex(c);
    // def stays null when there is no data set or the column names no field; the editor is then
    // chosen by the column's design kind alone.
    const FieldDef *def = ds && field >= 0 ? &ds->field(field) : nullptr;
    switch (col.editor) {
    case DataGridColumn::Editor::PickList: {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        // NoInsert: text typed that is not in the list is still taken as the edit text but never
        // added to the drop-down.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(col.pickList);
        box->setFont(option.font);
        return box;
    }
    case DataGridColumn::Editor::Calendar: {
        auto *date = new QDateEdit(parent);
        date->setCalendarPopup(true);
        date->setDisplayFormat(u"dd.MM.yyyy"_s);
        return date;
    }
    case DataGridColumn::Editor::Calculator: {
        auto *edit = new CalculatorEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return edit;
    }
    case DataGridColumn::Editor::Text:
        break;
    }
    // Only a Text column reaches here; its field type decides between the date line editor and the
    // framed-less plain one.
    if (def && def->type == FieldType::DateTime) {
        // A plain editor keeps a date cell clearable; the calendar kind cannot be empty.
        return new QLineEdit(parent);
    }
    auto *edit = new QLineEdit(parent);
    edit->setFrame(false);
    // Only text fields with a positive size are limited; with size 20, typing stops at the 20th
    // character.
    if (def && def->type == FieldType::Text && def->size > 0)
        edit->setMaxLength(def->size);
    return edit;
}

void DataGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const QVariant v = index.data(Qt::EditRole);
    if (auto *date = qobject_cast<QDateEdit *>(editor)) {
        // A null or invalid date opens the calendar editor on today, because a QDateEdit always
        // holds some date.
        date->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
    } else if (auto *box = qobject_cast<QComboBox *>(editor)) {
        box->setEditText(v.toString());
    } else if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        // Dates come as QDate for the calendar editor; show them as typed.
        edit->setText(v.typeId() == QMetaType::QDate ? v.toDate().toString(u"dd.MM.yyyy"_s) : v.toString());
    } else {
        // Any other editor kind falls back to Qt's loading through the editor's user property.
        QStyledItemDelegate::setEditorData(editor, index);
    }
}

void DataGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
    // A QDateEdit posts a QDate and the other kinds their text; all go with EditRole, the only
    // role the model's setData accepts.
    if (auto *date = qobject_cast<QDateEdit *>(editor))
        model->setData(index, date->date(), Qt::EditRole);
    else if (auto *box = qobject_cast<QComboBox *>(editor))
        model->setData(index, box->currentText(), Qt::EditRole);
    else if (auto *edit = qobject_cast<QLineEdit *>(editor))
        model->setData(index, edit->text(), Qt::EditRole);
    else
        QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace mv
