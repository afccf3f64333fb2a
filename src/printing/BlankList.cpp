/*
 * Sets up one blank-form register window on top of DirectoryWindow. It has a fixed grid of dates
 * and form ranges, a bold heading placed above the grid, and a "Добавить" action that aims the
 * shared entry dialog at this register.
 */
#include "printing/BlankList.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/ModalDialog.h"

#include <QBoxLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// Date gets a calendar editor, and the count gets a calculator editor with right alignment. The
// series and number columns use plain editing.
DirectoryWindow::Design blankListDesign(const BlankList::Texts &texts) {
    DirectoryWindow::Design d;
    d.objectName = texts.objectName;
    d.caption = texts.caption;
    DataGridColumn date{u"Date"_s, u"Дата"_s, 90};
    date.editor = DataGridColumn::Editor::Calendar;
    DataGridColumn count{u"KolVo"_s, u"Справки|Кол-во"_s, 70};
    count.editor = DataGridColumn::Editor::Calculator;
    count.alignment = Qt::AlignRight | Qt::AlignVCenter;
    d.columns = {date,
                 {u"Ser"_s, u"Справки|Серия"_s, 60},
                 {u"NoS"_s, u"Справки|№ с"_s, 90},
                 {u"NoPo"_s, u"Справки|№ по"_s, 90},
                 count};
    d.addItem = true;
    return d;
}

} // namespace

BlankList::BlankList(DialogService &dialogs, DataSource &source, TFInsInputOs &entry,
                     TFInsInputOs::Target target, const Texts &texts, QWidget *parent)
    : DirectoryWindow(dialogs, source, blankListDesign(texts), parent), entry_(entry), target_(target) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    heading_ = new QLabel(texts.heading, this);
    heading_->setObjectName(u"Label1"_s);
    heading_->setAlignment(Qt::AlignCenter);
    QFont font = heading_->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    heading_->setFont(font);
    heading_->setContentsMargins(0, 6, 0, 6);
    // The heading goes above the grid only when the inherited layout is a box layout.
    if (auto *box = qobject_cast<QBoxLayout *>(layout()))
        box->insertWidget(0, heading_);
    resize(460, 400);
}

// The entry dialog is shared, so the target is set before the dialog opens and reset to None on
// cancel. After an accepted entry, focus returns to the grid.
void BlankList::AddClick() {
    entry_.setTarget(target_);
    if (execAbove(entry_, this) == QDialog::Accepted)
        grid()->setFocus();
    else
        entry_.setTarget(TFInsInputOs::Target::None);
}

} // namespace mv
