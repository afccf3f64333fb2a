/*
 * Builds the address directory from one table of per-level designs, indexed by Level, that names
 * each level's table, data source, fields and texts. Each of the four list panels shows its
 * level's names in a read-only grid. Its buttons add, rename or delete rows through the shared
 * code-and-name entry dialog. Enter or a double-click copies the current row's code and name into
 * the choice panel and moves the focus on. The choice panel also holds house, building and flat
 * boxes and the OK button that accepts. The public widget pointers are copied from levels_ only
 * after buildWidgets has created them.
 */
#include "directories/SprAdress.h"

#include "database/DMAuto.h"
#include "directories/InsertSpravWithKod.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/IntegerBox.h"
#include "platform/ui/ModalDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace Qt::StringLiterals;

namespace mv {

namespace {

// What differs between the four lists.
struct LevelDesign {
    // Pointers to members of TDMA, resolved against dm_ by table() and source(), so one design
    // serves whichever data module the window was given.
    DataSet TDMA::*table;
    DataSource TDMA::*source;
    // Field names in the level's table: the grid shows only nameField, while Choose, Add and Edit
    // read and write both.
    const char16_t *codeField;
    const char16_t *nameField;
    const char16_t *gridTitle;
    const char16_t *heading;
    const char16_t *choiceLabel;
    const char16_t *prompt;
    const char16_t *deleteQuestion;
    // Object name of the level's grid; the part after the six-letter "DBGrid" prefix also names
    // the level's buttons.
    const char16_t *gridName;
};

// Indexed by Level, so the rows must stay in enum order: Region 0, District 1, Settlement 2,
// Street 3.
constexpr LevelDesign Designs[TFSprAdress::LevelCount] = {
    {&TDMA::ADOTSprREG, &TDMA::DSSprREG, u"KodREG", u"NameREG", u"Наименования регионов", u"Регионы",
     u"Регион", u"Введите наименование региона", u"Удалить регион?", u"DBGridREG"},
    {&TDMA::ADOTSprRaion, &TDMA::DSSprRaion, u"KodRaion", u"NameRaion", u"Наименования районов", u"Районы",
     u"Район", u"Введите наименование района", u"Удалить район?", u"DBGridRaion"},
    {&TDMA::ADOTSprNasel, &TDMA::DSSprNasel, u"KodNasel", u"NameNasel", u"Наименования населенных пунктов",
     u"Населенные пункты", u"Населенный пункт", u"Введите наименование населенного пункта",
     u"Удалить населенный пункт?", u"DBGridNasel"},
    {&TDMA::ADOTSprStreet, &TDMA::DSSprStreet, u"KodStreet", u"NameStreet", u"Наименования улиц", u"Улицы",
     u"Улица", u"Введите наименование улицы", u"Удалить улицу?", u"DBGridStreet"},
};

// The code of the entry dialog as stored: an emptied box stores none.
Value codeValue(std::optional<qint64> code) {
    // An empty optional becomes a null Value; a code of 17 becomes an integer Value of 17.
    return code ? Value(std::int64_t{*code}) : Value();
}

// The buttons take no focus, so clicking one leaves the focus in the grid or box it was in.
QToolButton *levelButton(const QString &caption, const QString &hint, const QString &name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(false);
    button->setFixedSize(24, 22);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Enter in a list chooses its entry. The grid itself would pass the key on
// to the dialog, where it must not press a button.
class ChooseOnEnter : public QObject {
public:
    ChooseOnEnter(std::function<void()> choose, QObject *parent)
        : QObject(parent), choose_(std::move(choose)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Return or keypad Enter with no modifier but the keypad flag; Shift+Enter or
            // Ctrl+Enter falls through untouched.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                choose_();
                // Returning true consumes the key, so neither the grid nor the dialog sees it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> choose_;
};

} // namespace

// buildWidgets must run first: it fills levels_, from which the public per-level pointers are then
// copied.
TFSprAdress::TFSprAdress(DialogService &dialogs, TDMA &dm, TFInsertSpravWithKod &entry, QWidget *parent)
    : QDialog(parent), dialogs_(dialogs), dm_(dm), entry_(entry) {
    setObjectName(u"FSprAdress"_s);
    setWindowTitle(u"Справочник городов, районов, улиц"_s);
    buildWidgets();
    KodREG = levels_[Region].code;
    KodRaion = levels_[District].code;
    KodNasel = levels_[Settlement].code;
    KodStreet = levels_[Street].code;
    NameREG = levels_[Region].name;
    NameRaion = levels_[District].name;
    NameNasel = levels_[Settlement].name;
    NameStreet = levels_[Street].name;
    DBGridREG = levels_[Region].grid;
    DBGridRaion = levels_[District].grid;
    DBGridNasel = levels_[Settlement].grid;
    DBGridStreet = levels_[Street].grid;
}

void TFSprAdress::buildWidgets() {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    // The left column stacks the region, district and settlement lists; the right column holds the
    // street list above the choice panel.
    auto *columns = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, columns);
    auto *right = new QSplitter(Qt::Vertical, columns);
    for (Level level : {Region, District, Settlement})
        left->addWidget(buildListPanel(level));
    right->addWidget(buildListPanel(Street));
    right->addWidget(buildChoicePanel());
    // No pane can be dragged shut, so every list and the choice panel stay reachable.
    for (QSplitter *s : {columns, left, right})
        s->setChildrenCollapsible(false);
    // Extra height in the right column goes to the street list; the choice panel keeps its own
    // height.
    right->setStretchFactor(0, 1);
    right->setStretchFactor(1, 0);
    columns->addWidget(left);
    columns->addWidget(right);
    layout->addWidget(columns);
    resize(820, 620);
}

QWidget *TFSprAdress::buildListPanel(Level level) {
    const LevelDesign &d = Designs[level];
    LevelWidgets &w = levels_[level];
    auto *panel = new QWidget(this);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(2, 2, 2, 2);
    box->setSpacing(2);

    auto *bar = new QHBoxLayout;
    w.heading = new QLabel(QString::fromUtf16(d.heading), panel);
    QFont bold = w.heading->font();
    bold.setBold(true);
    w.heading->setFont(bold);
    bar->addWidget(w.heading);
    bar->addStretch();
    // For example "DBGridREG".mid(6) gives "REG", so the buttons are named BtnAddREG, BtnEditREG
    // and BtnDelREG.
    const QString suffix = QString::fromUtf16(d.gridName).mid(6); // REG, Raion, Nasel, Street
    w.add = levelButton(u"+"_s, u"Добавить"_s, u"BtnAdd"_s + suffix, panel);
    w.edit = levelButton(u"v"_s, u"Изменить"_s, u"BtnEdit"_s + suffix, panel);
    w.remove = levelButton(u"-"_s, u"Удалить"_s, u"BtnDel"_s + suffix, panel);
    for (QToolButton *b : {w.add, w.edit, w.remove})
        bar->addWidget(b);
    box->addLayout(bar);

    w.grid = new DataGrid(dialogs_, panel);
    w.grid->setObjectName(QString::fromUtf16(d.gridName));
    w.grid->setDataSource(&source(level));
    // A single read-only name column with editing off, so the list changes only through the "+",
    // "v" and "-" buttons.
    DataGridColumn name{QString::fromUtf16(d.nameField), QString::fromUtf16(d.gridTitle)};
    name.readOnly = true;
    w.grid->setColumns({name});
    w.grid->setEditingEnabled(false);
    w.grid->setIncrementalSearch(DataGrid::IncrementalSearch::NotEditing);
    w.grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    w.grid->horizontalHeader()->setStretchLastSection(true);
    w.grid->setMinimumHeight(110);
    // The filter is parented to the grid, so it is deleted with it, and it captures the level so
    // that level's list is chosen.
    w.grid->installEventFilter(new ChooseOnEnter([this, level] { ChooseClick(level); }, w.grid));
    // Only a double-click on a row chooses; one on the empty space below the rows gives an invalid
    // index and is ignored.
    connect(w.grid, &QAbstractItemView::doubleClicked, this, [this, level](const QModelIndex &index) {
        if (index.isValid())
            ChooseClick(level);
    });
    box->addWidget(w.grid, 1);

    connect(w.add, &QToolButton::clicked, this, [this, level] { AddClick(level); });
    connect(w.edit, &QToolButton::clicked, this, [this, level] { EditClick(level); });
    connect(w.remove, &QToolButton::clicked, this, [this, level] { DeleteClick(level); });
    return panel;
}

// One row per level in Level order: the label in column 0, the code in 1, the name spanning
// columns 2 to 6 and the clear button in 7. The house row and the OK row follow.
QWidget *TFSprAdress::buildChoicePanel() {
    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setHorizontalSpacing(4);
    int row = 0;
    for (Level level : {Region, District, Settlement, Street}) {
        const LevelDesign &d = Designs[level];
        LevelWidgets &w = levels_[level];
        // "NameREG".mid(4) gives "REG", so the boxes are named KodREG and NameREG and the clear
        // button BtnClearREG.
        const QString field = QString::fromUtf16(d.nameField).mid(4); // REG, Raion, Nasel, Street
        w.code = new IntegerBox(panel);
        w.code->setObjectName(u"Kod"_s + field);
        // Codes are whole numbers from 0 up (the box's own range).
        w.code->setValue(0);
        w.code->setFixedWidth(64);
        w.name = new QLineEdit(panel);
        w.name->setObjectName(QString::fromUtf16(d.nameField));
        w.name->setMinimumWidth(180);
        w.clear = levelButton(u"×"_s, u"Очистить"_s, u"BtnClear"_s + field, panel);
        connect(w.clear, &QToolButton::clicked, this, [this, level] { ClearClick(level); });
        grid->addWidget(new QLabel(QString::fromUtf16(d.choiceLabel), panel), row, 0);
        grid->addWidget(w.code, row, 1);
        grid->addWidget(w.name, row, 2, 1, 5);
        grid->addWidget(w.clear, row, 7);
        ++row;
    }
    Home = new QLineEdit(panel);
    Home->setObjectName(u"Home"_s);
    Korpus = new QLineEdit(panel);
    Korpus->setObjectName(u"Korpus"_s);
    Kv = new QLineEdit(panel);
    Kv->setObjectName(u"Kv"_s);
    grid->addWidget(new QLabel(u"Дом"_s, panel), row, 0);
    grid->addWidget(Home, row, 1);
    grid->addWidget(new QLabel(u"корпус"_s, panel), row, 2, Qt::AlignRight);
    grid->addWidget(Korpus, row, 3);
    grid->addWidget(new QLabel(u"кв."_s, panel), row, 4, Qt::AlignRight);
    grid->addWidget(Kv, row, 5);
    for (QLineEdit *e : {Home, Korpus, Kv})
        e->setFixedWidth(64);
    // Column 6, the tail of the name span, takes the extra width, so the house, building and flat
    // boxes keep their fixed 64 pixels.
    grid->setColumnStretch(6, 1);
    ++row;

    OK = new QPushButton(u"ОК"_s, panel);
    OK->setObjectName(u"OK"_s);
    // Enter in a box must not close the directory.
    OK->setAutoDefault(false);
    OK->setMinimumWidth(90);
    connect(OK, &QPushButton::clicked, this, &TFSprAdress::OKClick);
    grid->addWidget(OK, row, 5, 1, 3, Qt::AlignRight);
    // An empty stretching row under OK keeps the boxes packed at the top when the panel grows.
    grid->setRowStretch(row + 1, 1);
    return panel;
}

// Resolves the level's member pointer against the data module given to the constructor.
DataSet &TFSprAdress::table(Level level) const {
    return dm_.*(Designs[level].table);
}

DataSource &TFSprAdress::source(Level level) const {
    return dm_.*(Designs[level].source);
}

// The entry dialog opens with code 0 and an empty name; a cancel or an empty name adds nothing.
void TFSprAdress::AddClick(Level level) {
    const LevelDesign &d = Designs[level];
    entry_.setWindowTitle(QString::fromUtf16(d.prompt));
    entry_.setCodeReadOnly(false);
    entry_.setCode(0);
    entry_.nameEdit()->clear();
    if (execAbove(entry_, this) != QDialog::Accepted || entry_.text().isEmpty())
        return;
    DataSet &ds = table(level);
    // stored tells whether the append, both values and the post all went through.
    const bool stored = guarded(dialogs_, this, [&] {
        ds.append();
        // An emptied code box stores a null code rather than 0.
        ds.setValue(QString::fromUtf16(d.codeField), codeValue(entry_.code()));
        ds.setValue(QString::fromUtf16(d.nameField), Value(entry_.text()));
        ds.post();
    });
    // A row the database refuses is not kept half-entered in a list the
    // user cannot edit in place.
    if (!stored && ds.state() == DataSetState::Insert)
        ds.cancel();
}

void TFSprAdress::EditClick(Level level) {
    const LevelDesign &d = Designs[level];
    DataSet &ds = table(level);
    // With no entry there is nothing to rename (an edit there would start a
    // new row instead).
    if (!ds.isActive() || ds.isEmpty())
        return;
    entry_.setWindowTitle(QString::fromUtf16(d.prompt));
    entry_.setCodeReadOnly(false);
    // The dialog starts from the current row's code and name, with the same title and editable
    // code box as Add.
    entry_.setCode(ds.value(QString::fromUtf16(d.codeField)).toInt());
    entry_.nameEdit()->setText(ds.value(QString::fromUtf16(d.nameField)).toString());
    if (execAbove(entry_, this) != QDialog::Accepted || entry_.text().isEmpty())
        return;
    const bool stored = guarded(dialogs_, this, [&] {
        ds.edit();
        ds.setValue(QString::fromUtf16(d.codeField), codeValue(entry_.code()));
        ds.setValue(QString::fromUtf16(d.nameField), Value(entry_.text()));
        ds.post();
    });
    // As in Add, a refused change is dropped so the row keeps its stored values.
    if (!stored && ds.state() == DataSetState::Edit)
        ds.cancel();
}

void TFSprAdress::DeleteClick(Level level) {
    levels_[level].grid->deleteCurrent(QString::fromUtf16(Designs[level].deleteQuestion));
}

void TFSprAdress::ChooseClick(Level level) {
    const LevelDesign &d = Designs[level];
    DataSet &ds = table(level);
    // An empty or inactive list leaves the choice unchanged.
    if (!ds.isActive() || ds.isEmpty())
        return;
    levels_[level].code->setValue(ds.value(QString::fromUtf16(d.codeField)).toInt());
    levels_[level].name->setText(ds.value(QString::fromUtf16(d.nameField)).toString());
    // level + 1 is reached only below Street, so it stays within the four levels. Choosing a
    // region focuses the district list, and choosing a street focuses the house box.
    if (level == Street)
        Home->setFocus();
    else
        levels_[level + 1].grid->setFocus();
}

void TFSprAdress::ClearClick(Level level) {
    // Code 0 and an empty name are the values the choice panel is built with.
    levels_[level].code->setValue(0);
    levels_[level].name->clear();
}

void TFSprAdress::OKClick() {
    // Accepted is the only result that tells the caller to take the panel's values.
    accept();
}

void TFSprAdress::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Runs after the base class has shown the window, so every opening starts in the region list.
    DBGridREG->setFocus();
}

} // namespace mv
