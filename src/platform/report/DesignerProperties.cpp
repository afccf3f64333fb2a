/*
 * Builds the designer's property panel: four tabs that show and edit the selected objects, the
 * current page, the page's object groups and its bands. When the user changes a widget, the change
 * goes through applyToObjects, applyToPage or applyToBand. Each wraps it in one DesignerModel edit
 * whose merge key names what is edited, so repeated spins of one field fold into a single undo
 * step. The model's signals drive the way back: layoutChanged refreshes every tab,
 * selectionChanged refreshes only the object tab, and a page switch also resets the custom-paper
 * choice and the current band. The refresh methods hold updating_ while they write values into the
 * widgets, so the widgets' own change signals do not record those writes as new edits.
 */
#include "platform/report/DesignerProperties.h"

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

// A named paper size in millimetres, width by height.
struct Paper {
    QString name;
    QSizeF size;
};

// The named paper sizes offered in the paper box. The box adds one more entry after them for a
// custom size, so index papers().size() means custom.
const std::array<Paper, 2> &papers() {
    static const std::array<Paper, 2> list{{{u"A4"_s, {210, 297}}, {u"A5"_s, {148, 210}}}};
    return list;
}

// The band kinds in the order of the band-kind box. A box index maps to a kind through this array
// and back through std::find, so the enum's own values need not match positions.
constexpr std::array kBandKinds{BandKind::ReportTitle, BandKind::PageHeader,  BandKind::GroupHeader,
                                BandKind::Data,        BandKind::GroupFooter, BandKind::Summary,
                                BandKind::PageFooter};

// Sizes match within 0.05 mm on each side, so a stored 210.04 by 297 still shows as the first
// named paper rather than as a custom size.
bool sameSize(QSizeF a, QSizeF b) {
    return std::abs(a.width() - b.width()) < 0.05 && std::abs(a.height() - b.height()) < 0.05;
}

// The list entry for a band: the kind's text, followed by ": " and the band's name when it has
// one.
QString bandLabel(const Band &band) {
    QString label = bandKindText(band.kind);
    if (!band.name.isEmpty())
        label += u": "_s + band.name;
    return label;
}

// Visits the page objects first, then the objects of each band in order. Group rename and delete
// use it to update every reference to a group inside the same edit.
void forEachObject(ReportPage &page, const std::function<void(ReportObject &)> &f) {
    for (ReportObject &o : page.objects)
        f(o);
    for (Band &band : page.bands)
        for (ReportObject &o : band.objects)
            f(o);
}

// A check box with the given label and object name; the caller connects its signal.
QCheckBox *checkBox(const QString &text, const QString &name) {
    auto *box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

} // namespace

// Display text for each band kind; a value outside the switch yields an empty string.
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

// All tabs are built before any connection or refresh, since the refresh methods write into the
// widgets that the builders create.
DesignerProperties::DesignerProperties(DesignerModel &model, QWidget *parent)
    : QTabWidget(parent), model_(model) {
    objectTab_ = buildObjectTab();
    addTab(objectTab_, u"Объект"_s);
    addTab(buildPageTab(), u"Страница"_s);
    addTab(buildGroupsTab(), u"Группы"_s);
    addTab(buildBandsTab(), u"Полосы"_s);
    connect(&model_, &DesignerModel::layoutChanged, this, &DesignerProperties::refresh);
    connect(&model_, &DesignerModel::selectionChanged, this, &DesignerProperties::refreshObject);
    // A new page may have other bands and its own paper, so the custom-paper choice is dropped and
    // the page's first band, or none, becomes current before the refresh.
    connect(&model_, &DesignerModel::currentPageChanged, this, [this] {
        customPaper_ = false;
        currentBand_ = model_.page().bands.empty() ? -1 : 0;
        refresh();
    });
    currentBand_ = model_.page().bands.empty() ? -1 : 0;
    refresh();
}

// A millimetre spin box for one field, stepping by 0.1 mm and showing one decimal. Its value
// changes reach `apply` only while the panel is not refreshing itself, so the setValue calls made
// by the refresh methods record nothing.
QDoubleSpinBox *DesignerProperties::mmSpin(const QString &name, double min, double max,
                                           const std::function<void(double)> &apply) {
    auto *spin = new QDoubleSpinBox;
    spin->setObjectName(name);
    spin->setRange(min, max);
    spin->setDecimals(1);
    spin->setSingleStep(0.1);
    spin->setSuffix(u" мм"_s);
    // Typing changes the layout once, on Enter or on leaving the box.
    spin->setKeyboardTracking(false);
    connect(spin, &QDoubleSpinBox::valueChanged, this, [this, apply](double v) {
        if (!updating_)
            apply(v);
    });
    return spin;
}

// Sends `change` to the model for every selected object. The merge key joins the selection key and
// the field name with '#'. Three steps of the left spin on one selection therefore fold into one
// undo step, while a switch to another field or another selection starts a new step.
void DesignerProperties::applyToObjects(const QString &what,
                                        const std::function<void(ReportObject &)> &change, int mergeId,
                                        const QString &field) {
    if (updating_)
        return;
    model_.editSelected(what, change, mergeId, model_.selectionKey() + u'#' + field);
}

// Changes the current page through one model edit. The merge key holds the page number and the
// field, for example "2#page#marginLeft", so spins of one margin on one page merge, but the same
// margin on another page does not.
void DesignerProperties::applyToPage(const QString &what, const std::function<void(ReportPage &)> &change,
                                     int mergeId, const QString &field) {
    if (updating_)
        return;
    model_.edit(
        what, [&](DesignerState &s) { change(s.layout.pages[size_t(s.page)]); }, mergeId,
        QString::number(model_.currentPage()) + u"#page#"_s + field);
}

// Changes the current band and does nothing when no band is current or the index lies past the
// page's bands. The index is copied into `band` so that both the edit and its merge key use the
// value checked here.
void DesignerProperties::applyToBand(const QString &what, const std::function<void(Band &)> &change,
                                     int mergeId, const QString &field) {
    if (updating_ || currentBand_ < 0 || size_t(currentBand_) >= model_.page().bands.size())
        return;
    const int band = currentBand_;
    model_.edit(
        what, [&](DesignerState &s) { change(s.layout.pages[size_t(s.page)].bands[size_t(band)]); }, mergeId,
        QString::number(model_.currentPage()) + u"#band"_s + QString::number(band) + u'#' + field);
}

// --- object tab ----------------------------------------------------------

QWidget *DesignerProperties::buildObjectTab() {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);

    auto *general = new QFormLayout;
    name_ = new QLineEdit;
    name_->setObjectName(u"name"_s);
    // The name is applied once, when editing ends, not on each keystroke; refreshObject enables
    // the box only for a single selected object.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        const QString v = name_->text();
        applyToObjects(u"Имя"_s, [&](ReportObject &o) { o.name = v; });
    });
    general->addRow(u"Имя"_s, name_);
    text_ = new QPlainTextEdit;
    text_->setObjectName(u"text"_s);
    text_->setMaximumHeight(80);
    // textChanged fires on every keystroke, and each one becomes an edit; MergeTyping with the
    // "text" key folds a run of typing into one undo step.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        const QString v = text_->toPlainText();
        applyToObjects(
            u"Текст"_s, [&](ReportObject &o) { o.text = v; }, DesignerModel::MergeTyping, u"text"_s);
    });
    general->addRow(u"Текст"_s, text_);
    layout->addLayout(general);

    auto *place = new QGroupBox(u"Положение и размер"_s);
    auto *placeForm = new QFormLayout(place);
    // Builds the spin for one side of the rectangle: `set` moves or resizes the object's rect. The
    // spin's name is also the merge field, so left and width spins never merge with each other.
    // Positions may go down to -2000 mm, sizes not below zero, and all stop at 2000.
    const auto placeSpin = [this](const QString &name, double min, void (*set)(QRectF &, double)) {
        return mmSpin(name, min, 2000, [this, name, set](double v) {
            applyToObjects(
                u"Положение и размер"_s, [&](ReportObject &o) { set(o.rect, v); }, DesignerModel::MergeSpin,
                name);
        });
    };
    left_ = placeSpin(u"left"_s, -2000, [](QRectF &r, double v) { r.moveLeft(v); });
    top_ = placeSpin(u"top"_s, -2000, [](QRectF &r, double v) { r.moveTop(v); });
    width_ = placeSpin(u"width"_s, 0, [](QRectF &r, double v) { r.setWidth(v); });
    height_ = placeSpin(u"height"_s, 0, [](QRectF &r, double v) { r.setHeight(v); });
    placeForm->addRow(u"Слева"_s, left_);
    placeForm->addRow(u"Сверху"_s, top_);
    placeForm->addRow(u"Ширина"_s, width_);
    placeForm->addRow(u"Высота"_s, height_);
    layout->addWidget(place);

    auto *fontBox = new QGroupBox(u"Шрифт"_s);
    auto *fontForm = new QFormLayout(fontBox);
    fontFamily_ = new QFontComboBox;
    fontFamily_->setObjectName(u"fontFamily"_s);
    // Only the family is stored; the rest of the chosen QFont is not used.
    connect(fontFamily_, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        const QString family = f.family();
        applyToObjects(u"Шрифт"_s, [&](ReportObject &o) { o.font.family = family; });
    });
    fontForm->addRow(u"Гарнитура"_s, fontFamily_);
    fontSize_ = new QDoubleSpinBox;
    fontSize_->setObjectName(u"fontSize"_s);
    fontSize_->setRange(1, 200);
    fontSize_->setDecimals(2);
    fontSize_->setSingleStep(0.5);
    fontSize_->setKeyboardTracking(false);
    // The size is in points, not millimetres, so this box is built by hand instead of with mmSpin;
    // the updating_ check happens inside applyToObjects.
    connect(fontSize_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToObjects(
            u"Шрифт"_s, [&](ReportObject &o) { o.font.pointSize = v; }, DesignerModel::MergeSpin,
            u"fontSize"_s);
    });
    fontForm->addRow(u"Размер"_s, fontSize_);
    bold_ = checkBox(u"Жирный"_s, u"bold"_s);
    italic_ = checkBox(u"Курсив"_s, u"italic"_s);
    underline_ = checkBox(u"Подчёркнутый"_s, u"underline"_s);
    // Connects one style check box to the FontSpec flag named by the member pointer, so the three
    // boxes share one handler.
    const auto fontFlag = [this](QCheckBox *box, bool FontSpec::*flag) {
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            applyToObjects(u"Шрифт"_s, [&](ReportObject &o) { o.font.*flag = on; });
        });
    };
    fontFlag(bold_, &FontSpec::bold);
    fontFlag(italic_, &FontSpec::italic);
    fontFlag(underline_, &FontSpec::underline);
    auto *styles = new QHBoxLayout;
    styles->addWidget(bold_);
    styles->addWidget(italic_);
    styles->addWidget(underline_);
    fontForm->addRow(styles);
    layout->addWidget(fontBox);

    auto *alignBox = new QGroupBox(u"Выравнивание"_s);
    auto *alignForm = new QFormLayout(alignBox);
    hAlign_ = new QComboBox;
    hAlign_->setObjectName(u"hAlign"_s);
    // The item order must follow HAlign: the chosen index is cast straight to HAlign, and
    // refreshObject casts the value back to an index.
    hAlign_->addItems({u"По левому краю"_s, u"По центру"_s, u"По правому краю"_s, u"По ширине"_s});
    // activated fires only on a user choice, not on the setCurrentIndex calls made by a refresh.
    connect(hAlign_, &QComboBox::activated, this, [this](int i) {
        applyToObjects(u"Выравнивание"_s, [&](ReportObject &o) { o.hAlign = HAlign(i); });
    });
    vAlign_ = new QComboBox;
    vAlign_->setObjectName(u"vAlign"_s);
    // The item order must follow VAlign, for the same reason as the horizontal box.
    vAlign_->addItems({u"По верхнему краю"_s, u"По центру"_s, u"По нижнему краю"_s});
    connect(vAlign_, &QComboBox::activated, this, [this](int i) {
        applyToObjects(u"Выравнивание"_s, [&](ReportObject &o) { o.vAlign = VAlign(i); });
    });
    wordWrap_ = checkBox(u"Переносить по словам"_s, u"wordWrap"_s);
    connect(wordWrap_, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(u"Перенос по словам"_s, [&](ReportObject &o) { o.wordWrap = on; });
    });
    alignForm->addRow(u"По горизонтали"_s, hAlign_);
    alignForm->addRow(u"По вертикали"_s, vAlign_);
    alignForm->addRow(wordWrap_);
    layout->addWidget(alignBox);

    auto *frameBox = new QGroupBox(u"Рамка"_s);
    auto *frameForm = new QFormLayout(frameBox);
    frameLeft_ = checkBox(u"Слева"_s, u"frameLeft"_s);
    frameTop_ = checkBox(u"Сверху"_s, u"frameTop"_s);
    frameRight_ = checkBox(u"Справа"_s, u"frameRight"_s);
    frameBottom_ = checkBox(u"Снизу"_s, u"frameBottom"_s);
    // Connects one edge check box to the FrameSpec flag named by the member pointer, in the same
    // way as the font style boxes.
    const auto edge = [this](QCheckBox *box, bool FrameSpec::*flag) {
        connect(box, &QCheckBox::toggled, this, [this, flag](bool on) {
            applyToObjects(u"Рамка"_s, [&](ReportObject &o) { o.frame.*flag = on; });
        });
    };
    edge(frameLeft_, &FrameSpec::left);
    edge(frameTop_, &FrameSpec::top);
    edge(frameRight_, &FrameSpec::right);
    edge(frameBottom_, &FrameSpec::bottom);
    auto *edges = new QGridLayout;
    edges->addWidget(frameLeft_, 0, 0);
    edges->addWidget(frameTop_, 0, 1);
    edges->addWidget(frameRight_, 1, 0);
    edges->addWidget(frameBottom_, 1, 1);
    frameForm->addRow(edges);
    // Frame line width from 0 to 10 mm, shown with two decimals instead of mmSpin's one.
    frameWidth_ = mmSpin(u"frameWidth"_s, 0, 10, [this](double v) {
        applyToObjects(
            u"Рамка"_s, [&](ReportObject &o) { o.frame.lineWidth = v; }, DesignerModel::MergeSpin,
            u"frameWidth"_s);
    });
    frameWidth_->setDecimals(2);
    frameForm->addRow(u"Толщина"_s, frameWidth_);
    lineWidth_ = mmSpin(u"lineWidth"_s, 0, 10, [this](double v) {
        applyToObjects(
            u"Толщина линии"_s, [&](ReportObject &o) { o.lineWidth = v; }, DesignerModel::MergeSpin,
            u"lineWidth"_s);
    });
    lineWidth_->setDecimals(2);
    frameForm->addRow(u"Толщина линии"_s, lineWidth_);
    layout->addWidget(frameBox);

    auto *formatBox = new QGroupBox(u"Формат значения"_s);
    auto *formatForm = new QFormLayout(formatBox);
    formatKind_ = new QComboBox;
    formatKind_->setObjectName(u"formatKind"_s);
    // The item order must follow ValueFormat::Kind, since the index is cast to it.
    formatKind_->addItems({u"Общий"_s, u"Дата"_s, u"Денежный"_s, u"Числовой"_s});
    connect(formatKind_, &QComboBox::activated, this, [this](int i) {
        applyToObjects(u"Формат значения"_s, [&](ReportObject &o) { o.format.kind = ValueFormat::Kind(i); });
    });
    formatPattern_ = new QLineEdit;
    formatPattern_->setObjectName(u"formatPattern"_s);
    formatPattern_->setPlaceholderText(u"dd mmmm yyyy"_s);
    connect(formatPattern_, &QLineEdit::editingFinished, this, [this] {
        const QString v = formatPattern_->text();
        applyToObjects(u"Формат значения"_s, [&](ReportObject &o) { o.format.pattern = v; });
    });
    formatDecimals_ = new QSpinBox;
    formatDecimals_->setObjectName(u"formatDecimals"_s);
    formatDecimals_->setRange(0, 10);
    formatDecimals_->setKeyboardTracking(false);
    connect(formatDecimals_, &QSpinBox::valueChanged, this, [this](int v) {
        applyToObjects(
            u"Формат значения"_s, [&](ReportObject &o) { o.format.decimals = v; }, DesignerModel::MergeSpin,
            u"decimals"_s);
    });
    formatThousands_ = checkBox(u"Разделитель тысяч"_s, u"formatThousands"_s);
    connect(formatThousands_, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(u"Формат значения"_s, [&](ReportObject &o) { o.format.thousandsSeparator = on; });
    });
    formatForm->addRow(u"Вид"_s, formatKind_);
    formatForm->addRow(u"Шаблон"_s, formatPattern_);
    formatForm->addRow(u"Знаков после запятой"_s, formatDecimals_);
    formatForm->addRow(formatThousands_);
    layout->addWidget(formatBox);

    auto *showForm = new QFormLayout;
    visibleIf_ = new QLineEdit;
    visibleIf_->setObjectName(u"visibleIf"_s);
    visibleIf_->setPlaceholderText(u"Vis = 2"_s);
    // The condition is stored trimmed, so spaces around it do not count as a change.
    connect(visibleIf_, &QLineEdit::editingFinished, this, [this] {
        const QString v = visibleIf_->text().trimmed();
        applyToObjects(u"Условие видимости"_s, [&](ReportObject &o) { o.visibleIf = v; });
    });
    showForm->addRow(u"Условие видимости"_s, visibleIf_);
    group_ = new QComboBox;
    group_->setObjectName(u"group"_s);
    // Item 0 is the empty "no group" entry that refreshObject adds, so index 0 or -1 clears the
    // group; any other index stores that group's name.
    connect(group_, &QComboBox::activated, this, [this](int i) {
        const QString v = i <= 0 ? QString() : group_->itemText(i);
        applyToObjects(u"Группа"_s, [&](ReportObject &o) { o.group = v; });
    });
    showForm->addRow(u"Группа"_s, group_);
    layout->addLayout(showForm);
    layout->addStretch();

    // The tall form sits in a scroll area that scrolls only vertically. objectTab_ holds this
    // scroll area, so enabling or disabling it covers every editor on the tab.
    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Shows the object tab and puts the cursor in the text box with all text selected, so typing
// replaces the text.
void DesignerProperties::editText() {
    setCurrentWidget(objectTab_);
    text_->setFocus(Qt::OtherFocusReason);
    text_->selectAll();
}

// Fills the object tab from the first selected object. With several objects selected, the first
// one's values are shown and an edit goes to all of them. The name and text boxes are enabled only
// for one object, and the text box only for a text object. With nothing valid selected, the tab is
// disabled and shows a default ReportObject.
void DesignerProperties::refreshObject() {
    const Selection &selection = model_.selection();
    const ReportObject *o = selection.empty() ? nullptr : model_.object(selection.front());
    objectTab_->setEnabled(o != nullptr);
    const bool single = selection.size() == 1;
    name_->setEnabled(single);
    text_->setEnabled(single && o != nullptr && o->kind == ObjectKind::Text);

    // updating_ is saved and restored rather than cleared, because refresh calls this method and
    // the other refresh methods one after another.
    const bool was = updating_;
    updating_ = true;
    const ReportObject blank;
    const ReportObject &v = o != nullptr ? *o : blank;
    name_->setText(v.name);
    // setPlainText would replace the document and move the cursor. When the change came from this
    // box, the text already matches, and skipping the equal case keeps the cursor where the user
    // types.
    if (text_->toPlainText() != v.text)
        text_->setPlainText(v.text);
    left_->setValue(v.rect.left());
    top_->setValue(v.rect.top());
    width_->setValue(v.rect.width());
    height_->setValue(v.rect.height());
    fontFamily_->setCurrentFont(QFont(v.font.family));
    // The stored name is shown even when this machine has no such font.
    fontFamily_->setEditText(v.font.family);
    fontSize_->setValue(v.font.pointSize);
    bold_->setChecked(v.font.bold);
    italic_->setChecked(v.font.italic);
    underline_->setChecked(v.font.underline);
    hAlign_->setCurrentIndex(int(v.hAlign));
    vAlign_->setCurrentIndex(int(v.vAlign));
    wordWrap_->setChecked(v.wordWrap);
    frameLeft_->setChecked(v.frame.left);
    frameTop_->setChecked(v.frame.top);
    frameRight_->setChecked(v.frame.right);
    frameBottom_->setChecked(v.frame.bottom);
    frameWidth_->setValue(v.frame.lineWidth);
    lineWidth_->setValue(v.lineWidth);
    formatKind_->setCurrentIndex(int(v.format.kind));
    formatPattern_->setText(v.format.pattern);
    formatDecimals_->setValue(v.format.decimals);
    formatThousands_->setChecked(v.format.thousandsSeparator);
    visibleIf_->setText(v.visibleIf);
    // The group list is rebuilt each time, because groups belong to the page and may have been
    // renamed. findText yields -1 for a name that is not in the list, and std::max turns that into
    // the empty entry.
    group_->clear();
    group_->addItem(QString());
    for (const ObjectGroup &g : model_.page().groups)
        group_->addItem(g.name);
    group_->setCurrentIndex(std::max(0, group_->findText(v.group)));
    updating_ = was;
}

// --- page tab ------------------------------------------------------------

QWidget *DesignerProperties::buildPageTab() {
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    auto *form = new QFormLayout;
    pageName_ = new QLineEdit;
    pageName_->setObjectName(u"pageName"_s);
    connect(pageName_, &QLineEdit::editingFinished, this, [this] {
        const QString v = pageName_->text();
        applyToPage(u"Имя страницы"_s, [&](ReportPage &p) { p.name = v; });
    });
    form->addRow(u"Имя"_s, pageName_);
    paper_ = new QComboBox;
    paper_->setObjectName(u"paper"_s);
    for (const Paper &p : papers())
        paper_->addItem(p.name);
    // The entry after the named papers stands for a custom size.
    paper_->addItem(u"Другой"_s);
    connect(paper_, &QComboBox::activated, this, [this] { applyPaper(); });
    form->addRow(u"Размер бумаги"_s, paper_);
    // Paper width and height range from 10 to 2000 mm; refreshPage enables these boxes only for a
    // custom paper.
    paperWidth_ = mmSpin(u"paperWidth"_s, 10, 2000, [this](double v) {
        applyToPage(
            u"Размер бумаги"_s, [&](ReportPage &p) { p.paperSize.setWidth(v); }, DesignerModel::MergeSpin,
            u"paperWidth"_s);
    });
    paperHeight_ = mmSpin(u"paperHeight"_s, 10, 2000, [this](double v) {
        applyToPage(
            u"Размер бумаги"_s, [&](ReportPage &p) { p.paperSize.setHeight(v); }, DesignerModel::MergeSpin,
            u"paperHeight"_s);
    });
    form->addRow(u"Ширина"_s, paperWidth_);
    form->addRow(u"Высота"_s, paperHeight_);
    orientation_ = new QComboBox;
    orientation_->setObjectName(u"orientation"_s);
    orientation_->addItems({u"Книжная"_s, u"Альбомная"_s});
    // The index is cast to Orientation, so the item order follows that enum.
    connect(orientation_, &QComboBox::activated, this, [this](int i) {
        applyToPage(u"Ориентация"_s, [&](ReportPage &p) { p.orientation = Orientation(i); });
    });
    form->addRow(u"Ориентация"_s, orientation_);
    layout->addLayout(form);

    auto *marginsBox = new QGroupBox(u"Поля"_s);
    auto *marginsForm = new QFormLayout(marginsBox);
    // Makes one margin spin for the ReportPage field chosen by the member pointer, from 0 to 500
    // mm. The spin's name is the merge field, so each margin merges only with itself.
    const auto margin = [this](const QString &name, double ReportPage::*field) {
        return mmSpin(name, 0, 500, [this, name, field](double v) {
            applyToPage(
                u"Поля"_s, [&](ReportPage &p) { p.*field = v; }, DesignerModel::MergeSpin, name);
        });
    };
    marginLeft_ = margin(u"marginLeft"_s, &ReportPage::marginLeft);
    marginTop_ = margin(u"marginTop"_s, &ReportPage::marginTop);
    marginRight_ = margin(u"marginRight"_s, &ReportPage::marginRight);
    marginBottom_ = margin(u"marginBottom"_s, &ReportPage::marginBottom);
    marginsForm->addRow(u"Левое"_s, marginLeft_);
    marginsForm->addRow(u"Верхнее"_s, marginTop_);
    marginsForm->addRow(u"Правое"_s, marginRight_);
    marginsForm->addRow(u"Нижнее"_s, marginBottom_);
    layout->addWidget(marginsBox);
    layout->addStretch();
    return tab;
}

// Handles a choice in the paper box. A named paper sets the page size in one edit; custom records
// no edit. refreshPage then updates the box and enables or disables the size spins.
void DesignerProperties::applyPaper() {
    const int i = paper_->currentIndex();
    // A chosen "custom" stays so while its size is typed, even through a
    // size that happens to be a named paper's.
    customPaper_ = i == int(papers().size());
    if (i >= 0 && size_t(i) < papers().size()) {
        const QSizeF size = papers()[size_t(i)].size;
        applyToPage(u"Размер бумаги"_s, [&](ReportPage &p) { p.paperSize = size; });
    }
    // "Custom" keeps the size and opens the two boxes for it.
    refreshPage();
}

// Chooses the paper entry from the page size: the named paper it matches, or custom when none
// matches or customPaper_ is set. For example, a 200 by 300 page shows custom with both size spins
// enabled, and a 148 by 210 page shows the second named paper with them disabled.
void DesignerProperties::refreshPage() {
    const ReportPage &page = model_.page();
    const bool was = updating_;
    updating_ = true;
    pageName_->setText(page.name);
    int paper = int(papers().size());
    for (size_t i = 0; i < papers().size(); ++i)
        if (!customPaper_ && sameSize(page.paperSize, papers()[i].size))
            paper = int(i);
    paper_->setCurrentIndex(paper);
    const bool custom = paper_->currentIndex() == int(papers().size());
    paperWidth_->setEnabled(custom);
    paperHeight_->setEnabled(custom);
    // The size spins always show the page's size, even while they are disabled.
    paperWidth_->setValue(page.paperSize.width());
    paperHeight_->setValue(page.paperSize.height());
    orientation_->setCurrentIndex(int(page.orientation));
    marginLeft_->setValue(page.marginLeft);
    marginTop_->setValue(page.marginTop);
    marginRight_->setValue(page.marginRight);
    marginBottom_->setValue(page.marginBottom);
    updating_ = was;
}

// --- groups tab ----------------------------------------------------------

QWidget *DesignerProperties::buildGroupsTab() {
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    // Two columns, the group name and its visibility condition, edited in place; cellChanged
    // passes every cell edit to groupEdited.
    groups_ = new QTableWidget(0, 2);
    groups_->setObjectName(u"groups"_s);
    groups_->setHorizontalHeaderLabels({u"Имя"_s, u"Условие видимости"_s});
    groups_->horizontalHeader()->setStretchLastSection(true);
    groups_->verticalHeader()->hide();
    groups_->setSelectionBehavior(QAbstractItemView::SelectRows);
    groups_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(groups_, &QTableWidget::cellChanged, this, &DesignerProperties::groupEdited);
    layout->addWidget(groups_);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(u"Добавить"_s);
    add->setObjectName(u"addGroup"_s);
    connect(add, &QPushButton::clicked, this, &DesignerProperties::addGroup);
    deleteGroup_ = new QPushButton(u"Удалить"_s);
    deleteGroup_->setObjectName(u"deleteGroup"_s);
    connect(deleteGroup_, &QPushButton::clicked, this, &DesignerProperties::deleteGroup);
    buttons->addWidget(add);
    buttons->addWidget(deleteGroup_);
    buttons->addStretch();
    layout->addLayout(buttons);
    return tab;
}

// Names the new group with the shared prefix and the first free number, starting from the group
// count plus one. With groups numbered 1 and 3 the count is 2, so 3 is tried, found taken, and 4
// is used. The new group then becomes the current row.
void DesignerProperties::addGroup() {
    const auto &groups = model_.page().groups;
    QString name;
    for (int n = int(groups.size()) + 1;; ++n) {
        name = u"Группа"_s + QString::number(n);
        if (std::none_of(groups.begin(), groups.end(), [&](const ObjectGroup &g) { return g.name == name; }))
            break;
    }
    applyToPage(u"Добавление группы"_s, [&](ReportPage &p) { p.groups.push_back({name, {}}); });
    groups_->setCurrentCell(int(model_.page().groups.size()) - 1, 0);
}

// Deletes the group in the current row, if there is one. Removing the group and clearing its
// members happen in one edit, so a single undo brings back both.
void DesignerProperties::deleteGroup() {
    const int row = groups_->currentRow();
    if (row < 0 || size_t(row) >= model_.page().groups.size())
        return;
    applyToPage(u"Удаление группы"_s, [&](ReportPage &p) {
        const QString name = p.groups[size_t(row)].name;
        p.groups.erase(p.groups.begin() + row);
        // Members of a deleted group simply belong to no group.
        forEachObject(p, [&](ReportObject &o) {
            if (o.group == name)
                o.group.clear();
        });
    });
}

// Applies a cell typed in the groups table. The updating_ check drops the cellChanged signals that
// refreshGroups raises while it writes the items.
void DesignerProperties::groupEdited(int row, int column) {
    if (updating_ || row < 0 || size_t(row) >= model_.page().groups.size())
        return;
    const QString value = groups_->item(row, column)->text().trimmed();
    // Copied before the edit, since the rename needs the old name to find the group's members.
    const QString oldName = model_.page().groups[size_t(row)].name;
    if (column == 0) {
        const auto &groups = model_.page().groups;
        // Compares by address to skip the row being renamed, so keeping a group's own name does
        // not count as taken.
        const bool taken = std::any_of(groups.begin(), groups.end(), [&](const ObjectGroup &g) {
            return &g != &groups[size_t(row)] && g.name == value;
        });
        // Two groups of one name could not be told apart: the edit is undone.
        if (value.isEmpty() || taken) {
            refreshGroups();
            return;
        }
        // The rename and the rewriting of every member's group reference form one undo step.
        // Renaming a group to its current name changes nothing, so the model records nothing.
        applyToPage(u"Имя группы"_s, [&](ReportPage &p) {
            p.groups[size_t(row)].name = value;
            forEachObject(p, [&](ReportObject &o) {
                if (o.group == oldName)
                    o.group = value;
            });
        });
    } else {
        applyToPage(u"Условие группы"_s, [&](ReportPage &p) { p.groups[size_t(row)].visibleIf = value; });
    }
}

// Writes the page's groups into the table, keeps the current row while it still exists, and
// disables Delete when there are no groups.
void DesignerProperties::refreshGroups() {
    const auto &groups = model_.page().groups;
    const bool was = updating_;
    updating_ = true;
    const int row = groups_->currentRow();
    // setRowCount drops rows past the group count and adds empty rows, which the loop below fills
    // with new items.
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
    deleteGroup_->setEnabled(!groups.empty());
    updating_ = was;
}

// --- bands tab -----------------------------------------------------------

QWidget *DesignerProperties::buildBandsTab() {
    auto *tab = new QWidget;
    auto *layout = new QVBoxLayout(tab);
    bands_ = new QListWidget;
    bands_->setObjectName(u"bands"_s);
    // A user click makes that row the current band; rows that refreshBands sets itself are ignored
    // through updating_.
    connect(bands_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (updating_)
            return;
        currentBand_ = row;
        refreshBands();
    });
    layout->addWidget(bands_);
    auto *buttons = new QHBoxLayout;
    // Adds one button to the row. The lambda captures the local layout by reference and is used
    // only while the tab is built.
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
    // The index goes through kBandKinds to a kind, the reverse of the lookup in refreshBands.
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
    // Band height from 0 to 2000 mm; spins of one band's height merge into one step.
    bandHeight_ = mmSpin(u"bandHeight"_s, 0, 2000, [this](double v) {
        applyToBand(
            u"Высота полосы"_s, [&](Band &b) { b.height = v; }, DesignerModel::MergeSpin, u"height"_s);
    });
    form->addRow(u"Высота"_s, bandHeight_);
    bandDataSet_ = new QLineEdit;
    bandDataSet_->setObjectName(u"bandDataSet"_s);
    connect(bandDataSet_, &QLineEdit::editingFinished, this, [this] {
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
    layout->addWidget(bandEditors_);
    layout->addStretch();
    return tab;
}

// Makes `band` current and refills the bands tab; -1 means no band.
void DesignerProperties::setCurrentBand(int band) {
    currentBand_ = band;
    refreshBands();
}

// Inserts a new 10 mm band right after the current one, or at the end when none is current, and
// makes it current. With bands 0, 1 and 2 and band 1 current, the new band lands at 2, and a
// selected object of the old band 2 becomes band 3. Page objects (band -1) are never shifted,
// because `at` is never negative.
void DesignerProperties::addBand() {
    const int at = currentBand_ < 0 ? int(model_.page().bands.size()) : currentBand_ + 1;
    Band band;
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

// Removes the current band in one edit. The same edit drops the selected objects of that band and
// moves references to later bands up by one.
void DesignerProperties::deleteBand() {
    const int band = currentBand_;
    if (band < 0 || size_t(band) >= model_.page().bands.size())
        return;
    model_.edit(u"Удаление полосы"_s, [&](DesignerState &s) {
        auto &bands = s.layout.pages[size_t(s.page)].bands;
        bands.erase(bands.begin() + band);
        std::erase_if(s.selection, [&](ObjectRef ref) { return ref.band == band; });
        for (ObjectRef &ref : s.selection)
            if (ref.band > band)
                --ref.band;
    });
    // The page is read after the edit, so this counts the remaining bands. Deleting band 2 of
    // three makes band 1 current; deleting the only band leaves -1.
    setCurrentBand(std::min(band, int(model_.page().bands.size()) - 1));
}

// Swaps the current band with the band above it (by -1) or below it (by 1) and does nothing at
// either end. The swap and the selection remap form one edit, and the moved band stays current.
void DesignerProperties::moveBand(int by) {
    const int from = currentBand_;
    const int to = from + by;
    if (from < 0 || to < 0 || size_t(to) >= model_.page().bands.size())
        return;
    model_.edit(u"Порядок полос"_s, [&](DesignerState &s) {
        auto &bands = s.layout.pages[size_t(s.page)].bands;
        std::swap(bands[size_t(from)], bands[size_t(to)]);
        // References follow their band: with from 2 and to 1, references to band 2 become band 1
        // and references to band 1 become band 2.
        for (ObjectRef &ref : s.selection)
            ref.band = ref.band == from ? to : ref.band == to ? from : ref.band;
        // The swap can break the order of the selection; sorting restores the band-then-index
        // order that ObjectRef's defaulted <=> defines.
        std::sort(s.selection.begin(), s.selection.end());
    });
    setCurrentBand(to);
}

// Refills the band list and the band editors. currentBand_ is first pulled back inside the list,
// so after an undo removes the last band, the band before it becomes current. With no bands,
// currentBand_ becomes -1 and the editors are disabled and show a default Band.
void DesignerProperties::refreshBands() {
    const auto &bands = model_.page().bands;
    if (currentBand_ >= int(bands.size()))
        currentBand_ = int(bands.size()) - 1;
    const bool was = updating_;
    updating_ = true;
    bands_->clear();
    for (const Band &band : bands)
        bands_->addItem(bandLabel(band));
    // This runs under updating_, so the currentRowChanged signal it raises does not call back into
    // this method.
    bands_->setCurrentRow(currentBand_);
    bandEditors_->setEnabled(currentBand_ >= 0);
    const Band blank;
    const Band &b = currentBand_ >= 0 ? bands[size_t(currentBand_)] : blank;
    const auto kind = std::find(kBandKinds.begin(), kBandKinds.end(), b.kind);
    bandKind_->setCurrentIndex(int(kind - kBandKinds.begin()));
    bandName_->setText(b.name);
    bandHeight_->setValue(b.height);
    bandDataSet_->setText(b.dataSet);
    bandCondition_->setText(b.condition);
    bandNewPage_->setChecked(b.startNewPage);
    updating_ = was;
}

// Refreshes all four tabs; the constructor connects this method to layoutChanged.
void DesignerProperties::refresh() {
    refreshObject();
    refreshPage();
    refreshGroups();
    refreshBands();
}

} // namespace mv::report
