/*
 * Implements the column-chooser dialog and the rule that turns its ticks into column visibility.
 * The dialog shows a navy heading with three icon buttons over a list of checkable column titles.
 * The caller fills it with clearItems and addItem, shows it, then reads checks();
 * columnVisibilityFromChecks matches those checks back to titles by text. The bulk buttons and
 * callers all read and write checkboxes through isChecked and setChecked.
 */
#include "directories/SelectColShow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace mv {

std::vector<bool> columnVisibilityFromChecks(const QStringList &columnTitles, std::vector<bool> visible,
                                             const std::vector<ColumnCheck> &checks) {
    // Titles beyond the given flags default to visible, and surplus flags are cut off. For
    // example, three titles with flags {false} give {false, true, true} before any check applies.
    visible.resize(static_cast<std::size_t>(columnTitles.size()), true);
    // Each check is compared by text with every title, so duplicate titles all take its state. A
    // check naming no title is ignored, and when two checks name one title the later one wins.
    for (const auto &[text, checked] : checks)
        for (qsizetype i = 0; i < columnTitles.size(); ++i)
            if (columnTitles.at(i) == text)
                visible[static_cast<std::size_t>(i)] = checked;
    return visible;
}

namespace {

// The pictures of the three buttons: a ticked box, an empty box, and a
// box half ticked for the inversion.
enum class Mark { All, None, Invert };

// Draws each 16 by 16 icon at run time. The half-pixel rectangle origins put the one-pixel frame
// lines on pixel centres under antialiasing.
QIcon markIcon(Mark mark) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The tick runs from the box's left middle down to near its bottom centre, then up to its top
    // right, inset by a pixel or two.
    const auto tick = [&p](QRectF box) {
        p.setPen(QPen(QColor(0, 110, 0), 1.8));
        p.drawPolyline(QPolygonF{QPointF(box.left() + 2, box.center().y()),
                                 QPointF(box.center().x() - 0.5, box.bottom() - 2),
                                 QPointF(box.right() - 1.5, box.top() + 2)});
    };
    const QPen frame(QColor(60, 60, 60), 1);
    // The inversion picture is two 7-pixel boxes side by side, with only the left one ticked.
    if (mark == Mark::Invert) {
        const QRectF left(1.5, 4.5, 7, 7);
        const QRectF right(8.5, 4.5, 7, 7);
        p.setPen(frame);
        p.setBrush(Qt::white);
        p.drawRect(left);
        p.drawRect(right);
        tick(left);
    } else {
        const QRectF box(2.5, 2.5, 11, 11);
        p.setPen(frame);
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (mark == Mark::All)
            tick(box);
    }
    return QIcon(pixmap);
}

QToolButton *markButton(QWidget *parent, Mark mark, const QString &hint) {
    auto *button = new QToolButton(parent);
    button->setIcon(markIcon(mark));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFixedSize(22, 22);
    return button;
}

} // namespace

TFSelectColShow::TFSelectColShow(QWidget *parent) : QDialog(parent) {
    setObjectName(u"FSelectColShow"_s);
    setWindowTitle(u"Выбор отображаемых колонок"_s);
    // Closed only through the title bar's close button: no help or size grip.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(300, 420);

    auto *heading = new QWidget(this);
    heading->setAutoFillBackground(true);
    QPalette headingPalette = heading->palette();
    headingPalette.setColor(QPalette::Window, QColor(0, 0, 128));
    headingPalette.setColor(QPalette::WindowText, Qt::white);
    heading->setPalette(headingPalette);
    auto *headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(4, 2, 2, 2);
    headingLayout->setSpacing(1);
    headingLabel = new QLabel(heading);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);
    headingLayout->addWidget(headingLabel, 1);
    selectAllButton = markButton(heading, Mark::All, u"Выбрать все"_s);
    unselectAllButton = markButton(heading, Mark::None, u"Отменить все"_s);
    invertButton = markButton(heading, Mark::Invert, u"Инвертировать выбор"_s);
    // Each button is filled with the dialog's own button colour, so it stands as a plain patch on
    // the navy heading.
    for (QToolButton *button : {selectAllButton, unselectAllButton, invertButton}) {
        QPalette buttonPalette = button->palette();
        buttonPalette.setColor(QPalette::Button, palette().color(QPalette::Button));
        button->setPalette(buttonPalette);
        button->setAutoFillBackground(true);
        headingLayout->addWidget(button);
    }

    columnList = new QListWidget(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading);
    layout->addWidget(columnList, 1);

    connect(selectAllButton, &QToolButton::clicked, this, [this] { SelectAll(); });
    connect(unselectAllButton, &QToolButton::clicked, this, [this] { UnselectAll(); });
    connect(invertButton, &QToolButton::clicked, this, [this] { InvertSelection(); });
}

void TFSelectColShow::setHeading(const QString &text) {
    headingLabel->setText(text);
}

QString TFSelectColShow::heading() const {
    return headingLabel->text();
}

void TFSelectColShow::clearItems() {
    columnList->clear();
}

void TFSelectColShow::addItem(const QString &text, bool checked) {
    auto *item = new QListWidgetItem(text, columnList);
    // Items are checkable but not editable, so a title cannot be changed in the list; checks()
    // relies on that text matching the grid's titles.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TFSelectColShow::count() const {
    return columnList->count();
}

QString TFSelectColShow::itemText(int index) const {
    // The index must lie in 0 to count()-1, since item() returns null outside that range;
    // isChecked and setChecked share this precondition.
    return columnList->item(index)->text();
}

bool TFSelectColShow::isChecked(int index) const {
    return columnList->item(index)->checkState() == Qt::Checked;
}

void TFSelectColShow::setChecked(int index, bool checked) {
    columnList->item(index)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

std::vector<ColumnCheck> TFSelectColShow::checks() const {
    std::vector<ColumnCheck> result;
    result.reserve(static_cast<std::size_t>(count()));
    for (int i = 0; i < count(); ++i)
        result.emplace_back(itemText(i), isChecked(i));
    return result;
}

void TFSelectColShow::SelectAll() {
    for (int i = 0; i < count(); ++i)
        setChecked(i, true);
}

void TFSelectColShow::UnselectAll() {
    for (int i = 0; i < count(); ++i)
        setChecked(i, false);
}

// Each item flips on its own, so a mixed list becomes its reverse rather than all on or all off.
void TFSelectColShow::InvertSelection() {
    for (int i = 0; i < count(); ++i)
        setChecked(i, !isChecked(i));
}

void TFSelectColShow::showEvent(QShowEvent *event) {
    // Centred over the window that opened it.
    QWidget *owner = QApplication::activeWindow();
    if (!owner || owner == this)
        owner = parentWidget() ? parentWidget()->window() : nullptr;
    // The move happens before the base showEvent, so the dialog first appears already in place.
    // The centre of its client rect is put on the owner's frame centre.
    if (owner)
        move(owner->frameGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

} // namespace mv
