/*
 * Keeps a chosen integer key beside the text of an editable combo box. The key changes in three
 * ways: typing matches the text against the list (matchText), picking a row takes that row's key
 * (onActivated), and setKey sets it directly. All of these go through changeKey, which emits
 * keyChanged only on a real change. setTextQuietly shows a text without touching the key. The save
 * and restore handlers connected to the model keep the shown text when the list is reset or rows
 * are inserted or removed.
 */
#include "platform/ui/LookupBox.h"

#include "platform/ui/ControlIcons.h"

#include <QAction>
#include <QLineEdit>
#include <QStandardItemModel>

namespace mv {

LookupBox::LookupBox(QWidget *parent) : QComboBox(parent), ownModel_(new QStandardItemModel(this)) {
    setEditable(true);
    // NoInsert keeps typed texts out of the list: a text matching no entry stays in the box with
    // key 0.
    setInsertPolicy(QComboBox::NoInsert);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    ownModel_->setColumnCount(2);
    // The owned model keeps keys in column 0 and shown texts in column 1.
    setListModel(ownModel_, 0, 1);

    minus_ = lineEdit()->addAction(icons::minus(), QLineEdit::TrailingPosition);
    ellipsis_ = lineEdit()->addAction(icons::ellipsis(), QLineEdit::TrailingPosition);
    minus_->setVisible(false);
    ellipsis_->setVisible(false);
    connect(ellipsis_, &QAction::triggered, this, &LookupBox::ellipsisClicked);
    connect(minus_, &QAction::triggered, this, &LookupBox::minusClicked);

    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        // This flag tells editingFinished whether the text was typed; setKey, setText, showText
        // and onActivated clear it so that no stale match runs.
        userEdited_ = true;
        matchText(text);
    });
    // Inline completion fills in the rest of an entry's text without an
    // edit signal: the text is matched again when the user is done.
    connect(lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (userEdited_)
            matchText(text());
        userEdited_ = false;
    });
    connect(this, &QComboBox::activated, this, &LookupBox::onActivated);
}

void LookupBox::setItems(const QList<LookupItem> &items) {
    const QString shown = text();
    // Clearing the rows makes the combo box pick a row of its own, so the text read above is put
    // back at the end; the key is left as it was.
    ownModel_->setRowCount(0);
    for (const LookupItem &item : items) {
        auto *keyItem = new QStandardItem;
        // The key goes in as an int under EditRole, which is where keyAt reads it.
        keyItem->setData(item.key, Qt::EditRole);
        ownModel_->appendRow({keyItem, new QStandardItem(item.text)});
    }
    if (model() != ownModel_)
        setListModel(ownModel_, 0, 1);
    setTextQuietly(shown);
}

void LookupBox::setListModel(QAbstractItemModel *model, int keyColumn, int textColumn) {
    if (QComboBox::model() != model) {
        // This drops every connection from the old model to the box, including the save and
        // restore handlers below, so a model that has been replaced no longer moves the text.
        if (QComboBox::model())
            disconnect(QComboBox::model(), nullptr, this, nullptr);
        const QString shown = text();
        setModel(model);
        // The combo box picks a row of its own when a list is filled or
        // re-read; the box keeps its text and key instead.
        const auto save = [this] {
            savedText_ = text();
        };
        const auto restore = [this] {
            setTextQuietly(savedText_);
        };
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, save);
        connect(model, &QAbstractItemModel::modelReset, this, restore);
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, save);
        connect(model, &QAbstractItemModel::rowsInserted, this, restore);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, save);
        connect(model, &QAbstractItemModel::rowsRemoved, this, restore);
        setTextQuietly(shown);
    }
    keyColumn_ = keyColumn;
    setModelColumn(textColumn);
}

int LookupBox::keyAt(int row) const {
    // A cell that holds no int reads as 0, the same as no choice.
    return model()->index(row, keyColumn_, rootModelIndex()).data(Qt::EditRole).toInt();
}

int LookupBox::rowOfKey(int key) const {
    // This is a linear scan; with duplicate keys the first row wins, and a missing key gives -1.
    for (int row = 0; row < count(); ++row)
        if (keyAt(row) == key)
            return row;
    return -1;
}

int LookupBox::rowOfText(const QString &text) const {
    // An empty text never matches, so clearing the box gives key 0 even if some entry's text is
    // empty.
    if (text.isEmpty())
        return -1;
    for (int row = 0; row < count(); ++row)
        if (itemText(row).compare(text, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

void LookupBox::setKey(int key) {
    userEdited_ = false;
    // Key 0 skips the lookup and empties the box, yet changeKey still records 0.
    const int row = key != 0 ? rowOfKey(key) : -1;
    setTextQuietly(row >= 0 ? itemText(row) : QString());
    changeKey(key);
}

void LookupBox::setText(const QString &text) {
    userEdited_ = false;
    setTextQuietly(text);
    matchText(text);
}

void LookupBox::showText(const QString &text) {
    userEdited_ = false;
    const int row = key_ != 0 ? rowOfKey(key_) : -1;
    // The row is selected only when the current key's entry has exactly this text; otherwise no
    // row is current, and the key stays.
    setCurrentIndex(row >= 0 && itemText(row) == text ? row : -1);
    lineEdit()->setText(text);
    showFromTheBeginning();
}

void LookupBox::setEllipsisButtonVisible(bool visible) {
    ellipsis_->setVisible(visible);
}
void LookupBox::setMinusButtonVisible(bool visible) {
    minus_->setVisible(visible);
}

void LookupBox::matchText(const QString &text) {
    const int row = rowOfText(text);
    // A text that matches no entry makes the key 0.
    changeKey(row >= 0 ? keyAt(row) : 0);
}

void LookupBox::onActivated(int row) {
    // Two entries may share a text: the one clicked decides the key.
    userEdited_ = false;
    if (row >= 0)
        changeKey(keyAt(row));
}

void LookupBox::changeKey(int key) {
    // Setting the same key again emits nothing.
    if (key == key_)
        return;
    key_ = key;
    Q_EMIT keyChanged(key_);
}

void LookupBox::showFromTheBeginning() {
    // A long text set from outside shows its beginning, not its end.
    if (!lineEdit()->hasFocus())
        lineEdit()->setCursorPosition(0);
}

void LookupBox::setTextQuietly(const QString &text) {
    const int row = rowOfText(text);
    // The row is selected only on an exact, case-sensitive match: "abc" against an entry "ABC"
    // finds the row but leaves no row current. The text is set after setCurrentIndex because
    // selecting a row writes that row's text into the line edit.
    setCurrentIndex(row >= 0 && itemText(row) == text ? row : -1);
    lineEdit()->setText(text);
    showFromTheBeginning();
}

} // namespace mv
