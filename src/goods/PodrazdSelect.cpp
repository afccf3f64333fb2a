/*
 * Builds the department choice dialog: a drawn warehouse picture beside a heading and a
 * one-column, read-only grid bound to the data module's department source. A non-spontaneous show
 * moves the department table to its first row and focuses the grid. A mouse release on the grid's
 * viewport, caught by this dialog's event filter, opens the goods register above the dialog. Both
 * handlers run through guarded with the dialog service. The grid and the opener share the data
 * module's department table, so the register is opened with whichever row is current at the
 * release.
 */
#include "goods/PodrazdSelect.h"

#include "database/DMAuto.h"
#include "goods/BazaMat.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guarded.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// A warehouse: a roofed store with boxes before its gate.
QPixmap warehousePicture() {
    // Fixed 180×220 canvas; every coordinate below is in these pixels, and the sky gradient spans
    // the same 220-pixel height.
    QPixmap pixmap(180, 220);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 220);
    sky.setColorAt(0, QColor(200, 225, 250));
    sky.setColorAt(1, QColor(245, 248, 255));
    // The gradient covers the whole pixmap, so the white fill only shows where painting leaves
    // gaps.
    p.fillRect(pixmap.rect(), sky);
    p.setPen(QPen(QColor(70, 70, 90), 2));
    p.setBrush(QColor(170, 60, 50));
    QPainterPath roof;
    // The roof's apex x of 90 is half the 180-pixel width, and its base at y 95 is where the walls
    // begin.
    roof.moveTo(15, 95);
    roof.lineTo(90, 45);
    roof.lineTo(165, 95);
    roof.closeSubpath();
    p.drawPath(roof);
    p.setBrush(QColor(225, 215, 190));
    p.drawRect(28, 95, 124, 80);
    p.setBrush(QColor(120, 130, 145));
    p.drawRect(62, 120, 56, 55);
    // Horizontal slats every 8 pixels across the door (x 62 to 118), at y 128, 136, 144, 152, 160
    // and 168; all stay above the door's bottom edge at 175.
    for (int y = 128; y < 175; y += 8)
        p.drawLine(62, y, 118, y);
    p.setBrush(QColor(200, 150, 80));
    p.drawRect(20, 182, 34, 26);
    p.drawRect(58, 190, 26, 18);
    p.drawRect(124, 178, 38, 30);
    // A line across the first and last boxes, drawn with the same pen as their outlines.
    p.drawLine(20, 195, 54, 195);
    p.drawLine(124, 193, 162, 193);
    return pixmap;
}

} // namespace

TFPodrazdSelect::TFPodrazdSelect(TDMA &dm, DialogService &dialogs, TFBazaMat &goods, QWidget *parent)
    : QDialog(parent), dm_(dm), dialogs_(dialogs), goods_(goods) {
    setObjectName(u"FPodrazdSelect"_s);
    setWindowTitle(u"Реализация товаров, складской учет"_s);

    picture = new QLabel(this);
    picture->setPixmap(warehousePicture());
    picture->setAlignment(Qt::AlignTop);

    heading = new QLabel(u"Места храниния"_s, this);
    QFont headingFont = heading->font();
    headingFont.setPointSize(headingFont.pointSize() + 4);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->setStyleSheet(u"color: #000080"_s);

    // The grid reads the data module's department source, so moving its cursor moves the shared
    // department table.
    departmentGrid = new DataGrid(dialogs_, this);
    departmentGrid->setObjectName(u"DBGridEh1"_s);
    departmentGrid->setDataSource(&dm_.DSPodrazd);
    DataGridColumn name;
    name.field = u"NamePodrazd"_s;
    name.title = u"Наименование"_s;
    name.width = 330;
    name.bold = true;
    name.readOnly = true;
    name.sortable = false;
    // With editing, insertion, appending and mouse-opened editors all off, a click only changes
    // the current row.
    departmentGrid->setDesignRowHeight(30);
    departmentGrid->setColumns({name});
    departmentGrid->setEditingEnabled(false);
    departmentGrid->setInsertKeyInserts(false);
    departmentGrid->setAppendAtEnd(false);
    departmentGrid->setMouseOpensEditor(false);
    departmentGrid->horizontalHeader()->hide();
    departmentGrid->verticalHeader()->hide();
    departmentGrid->setShowGrid(false);
    departmentGrid->setFrameShape(QFrame::NoFrame);
    // Stretching makes the single column fill the dialog even though its design width is 330.
    departmentGrid->horizontalHeader()->setStretchLastSection(true);
    QFont large = departmentGrid->font();
    large.setPointSize(large.pointSize() + 6);
    large.setBold(true);
    departmentGrid->setFont(large);
    // Mouse events arrive at the viewport, not the grid widget, so the filter must watch the
    // viewport.
    departmentGrid->viewport()->installEventFilter(this);

    auto *right = new QVBoxLayout;
    right->addWidget(heading);
    right->addWidget(departmentGrid, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(picture);
    layout->addLayout(right, 1);
    resize(560, 260);
}

void TFPodrazdSelect::FormShow() {
    // Checked first because an inactive table has no rows to move to; focus is set either way.
    if (dm_.ADOTSprPodrazd.isActive())
        dm_.ADOTSprPodrazd.first();
    departmentGrid->setFocus();
}

void TFPodrazdSelect::openChosenDepartment() {
    // With no current department there is nothing to open, so the register stays closed.
    if (!dm_.ADOTSprPodrazd.isActive() || dm_.ADOTSprPodrazd.isEmpty())
        return;
    goods_.openAbove(this);
}

void TFPodrazdSelect::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore; only shows the program
    // asks for reset the list to its first department.
    if (!event->spontaneous())
        guarded(dialogs_, this, [this] { FormShow(); });
}

bool TFPodrazdSelect::eventFilter(QObject *watched, QEvent *event) {
    // The press that came before this release has already made the clicked row current. A release
    // anywhere on the viewport, even below the last row, opens the department current at that
    // moment.
    if (watched == departmentGrid->viewport() && event->type() == QEvent::MouseButtonRelease)
        guarded(dialogs_, this, [this] { openChosenDepartment(); });
    // The event is passed to the base filter, not swallowed, so the grid still receives the
    // release.
    return QDialog::eventFilter(watched, event);
}

} // namespace mv
