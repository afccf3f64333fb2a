/*
 * Builds the object tab: a scrollable form of editors for the selected objects' name, text,
 * position and size, font, alignment, frame, value format, visibility condition and group. Each
 * editor's signal calls applyToObjects with a function that sets one field. The model applies that
 * function to every selected object as one undo step. Spin boxes and typed text also pass a merge
 * id and a key made of the selection and the field, so steps on one field of one selection fold
 * into one undo step. refresh() fills all editors from the first selected object, or from a
 * default object when nothing resolves, with updating_ set so the signals this raises don't write
 * back.
 */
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

ObjectPropertiesTab::ObjectPropertiesTab(DesignerModel &model) : PropertiesTab(model) {
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);

    auto *general = new QFormLayout;
    name_ = new QLineEdit;
    name_->setObjectName(u"name"_s);
    // editingFinished fires on Enter or loss of focus, so a new name costs one undo step, not one
    // per key.
    connect(name_, &QLineEdit::editingFinished, this, [this] {
        const QString v = name_->text();
        applyToObjects(u"Имя"_s, [&](ReportObject &o) { o.name = v; });
    });
    general->addRow(u"Имя"_s, name_);
    text_ = new QPlainTextEdit;
    text_->setObjectName(u"text"_s);
    text_->setMaximumHeight(80);
    // textChanged fires on every keystroke; MergeTyping with the key "text" folds a typing run
    // into a single undo step.
    connect(text_, &QPlainTextEdit::textChanged, this, [this] {
        const QString v = text_->toPlainText();
        applyToObjects(
            u"Текст"_s, [&](ReportObject &o) { o.text = v; }, DesignerModel::MergeTyping, u"text"_s);
    });
    general->addRow(u"Текст"_s, text_);
    layout->addLayout(general);

    auto *place = new QGroupBox(u"Положение и размер"_s);
    auto *placeForm = new QFormLayout(place);
    // Makes a spin box for one rect coordinate. The setter is a plain function pointer, so the
    // captureless lambdas below convert to it, and the name serves both as the widget's object
    // name and as the merge field.
    const auto placeSpin = [this](const QString &name, double min, void (*set)(QRectF &, double)) {
        return mmSpin(name, min, 2000, [this, name, set](double v) {
            applyToObjects(
                u"Положение и размер"_s, [&](ReportObject &o) { set(o.rect, v); }, DesignerModel::MergeSpin,
                name);
        });
    };
    // Left and top accept -2000..2000 and width and height 0..2000. moveLeft and moveTop shift the
    // rect and keep its size, while setWidth and setHeight keep the top-left corner where it is.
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
    // currentFontChanged also fires from refresh's setCurrentFont; applyToObjects drops it there
    // because updating_ is set.
    connect(fontFamily_, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        const QString family = f.family();
        applyToObjects(u"Шрифт"_s, [&](ReportObject &o) { o.font.family = family; });
    });
    fontForm->addRow(u"Гарнитура"_s, fontFamily_);
    fontSize_ = new DecimalBox;
    fontSize_->setObjectName(u"fontSize"_s);
    // Sizes run from 1 to 200 points in half-point steps. With keyboard tracking off, typing "12"
    // commits 12 on Enter instead of 1 and then 12.
    fontSize_->setRange(1, 200);
    fontSize_->setDecimals(2);
    fontSize_->setSingleStep(0.5);
    fontSize_->setKeyboardTracking(false);
    connect(fontSize_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToObjects(
            u"Шрифт"_s, [&](ReportObject &o) { o.font.pointSize = v; }, DesignerModel::MergeSpin,
            u"fontSize"_s);
    });
    fontForm->addRow(u"Размер"_s, fontSize_);
    bold_ = checkBox(u"Жирный"_s, u"bold"_s);
    italic_ = checkBox(u"Курсив"_s, u"italic"_s);
    underline_ = checkBox(u"Подчёркнутый"_s, u"underline"_s);
    // Member pointers let one helper wire each style box to its own FontSpec flag.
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
    hAlign_->addItems({u"По левому краю"_s, u"По центру"_s, u"По правому краю"_s, u"По ширине"_s});
    // activated fires only on a user choice, not on refresh's setCurrentIndex. The item index is
    // cast straight to HAlign, so the item order has to follow the enum's values.
    connect(hAlign_, &QComboBox::activated, this, [this](int i) {
        applyToObjects(u"Выравнивание"_s, [&](ReportObject &o) { o.hAlign = HAlign(i); });
    });
    vAlign_ = new QComboBox;
    vAlign_->setObjectName(u"vAlign"_s);
    vAlign_->addItems({u"По верхнему краю"_s, u"По центру"_s, u"По нижнему краю"_s});
    // Same index-to-enum rule as the horizontal box, here for VAlign.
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
    // The toggles below change their one flag on all selected objects, each as its own undo step
    // with no merging.
    canGrow_ = checkBox(u"Растягивать по тексту"_s, u"canGrow"_s);
    connect(canGrow_, &QCheckBox::toggled, this,
            [this](bool on) { applyToObjects(u"Растягивание"_s, [&](ReportObject &o) { o.canGrow = on; }); });
    alignForm->addRow(canGrow_);
    shrinkToFit_ = checkBox(u"Уменьшать шрифт, чтобы текст поместился"_s, u"shrinkToFit"_s);
    connect(shrinkToFit_, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(u"Уменьшение шрифта"_s, [&](ReportObject &o) { o.shrinkToFit = on; });
    });
    alignForm->addRow(shrinkToFit_);
    hideEmptyLines_ = checkBox(u"Скрывать строки с пустыми значениями"_s, u"hideEmptyLines"_s);
    connect(hideEmptyLines_, &QCheckBox::toggled, this, [this](bool on) {
        applyToObjects(u"Пустые строки"_s, [&](ReportObject &o) { o.hideEmptyLines = on; });
    });
    alignForm->addRow(hideEmptyLines_);
    layout->addWidget(alignBox);

    auto *frameBox = new QGroupBox(u"Рамка"_s);
    auto *frameForm = new QFormLayout(frameBox);
    frameLeft_ = checkBox(u"Слева"_s, u"frameLeft"_s);
    frameTop_ = checkBox(u"Сверху"_s, u"frameTop"_s);
    frameRight_ = checkBox(u"Справа"_s, u"frameRight"_s);
    frameBottom_ = checkBox(u"Снизу"_s, u"frameBottom"_s);
    // Member pointers into FrameSpec let one helper wire all four edge boxes.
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
    // Frame line width runs 0..10 mm with two decimals in place of mmSpin's one.
    frameWidth_ = mmSpin(u"frameWidth"_s, 0, 10, [this](double v) {
        applyToObjects(
            u"Рамка"_s, [&](ReportObject &o) { o.frame.lineWidth = v; }, DesignerModel::MergeSpin,
            u"frameWidth"_s);
    });
    frameWidth_->setDecimals(2);
    frameForm->addRow(u"Толщина"_s, frameWidth_);
    // lineWidth is a separate field of the object, not part of its frame, with its own merge key.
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
    formatKind_->addItems({u"Общий"_s, u"Дата"_s, u"Денежный"_s, u"Числовой"_s});
    // As with alignment, the item index becomes ValueFormat::Kind, so the items follow that enum's
    // order.
    connect(formatKind_, &QComboBox::activated, this, [this](int i) {
        applyToObjects(u"Формат значения"_s, [&](ReportObject &o) { o.format.kind = ValueFormat::Kind(i); });
    });
    formatPattern_ = new QLineEdit;
    formatPattern_->setObjectName(u"formatPattern"_s);
    formatPattern_->setPlaceholderText(u"dd mmmm yyyy"_s);
    // The pattern is committed on Enter or loss of focus, one undo step per commit.
    connect(formatPattern_, &QLineEdit::editingFinished, this, [this] {
        const QString v = formatPattern_->text();
        applyToObjects(u"Формат значения"_s, [&](ReportObject &o) { o.format.pattern = v; });
    });
    formatDecimals_ = new QSpinBox;
    formatDecimals_->setObjectName(u"formatDecimals"_s);
    formatDecimals_->setRange(0, 10);
    // Tracking is off so typed digits commit once; steps by arrow merge under the key "decimals".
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
    connect(visibleIf_, &QLineEdit::editingFinished, this, [this] {
        // Leading and trailing spaces are dropped before the condition is stored.
        const QString v = visibleIf_->text().trimmed();
        applyToObjects(u"Условие видимости"_s, [&](ReportObject &o) { o.visibleIf = v; });
    });
    showForm->addRow(u"Условие видимости"_s, visibleIf_);
    group_ = new QComboBox;
    group_->setObjectName(u"group"_s);
    connect(group_, &QComboBox::activated, this, [this](int i) {
        // Item 0 is the blank entry refresh puts first and clears the group; any other item stores
        // that group's name.
        const QString v = i <= 0 ? QString() : group_->itemText(i);
        applyToObjects(u"Группа"_s, [&](ReportObject &o) { o.group = v; });
    });
    showForm->addRow(u"Группа"_s, group_);
    layout->addLayout(showForm);
    layout->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

void ObjectPropertiesTab::applyToObjects(const QString &what,
                                         const std::function<void(ReportObject &)> &change, int mergeId,
                                         const QString &field) {
    // Writes caused by refresh filling the editors are dropped here.
    if (updating_)
        return;
    // E.g. page 0 with ref (1,2) selected and field "left" gives the key "0/1:2#left", so a new
    // selection or another field starts a new undo step even in the middle of a spin run.
    model_.editSelected(what, change, mergeId, model_.selectionKey() + u'#' + field);
}

void ObjectPropertiesTab::editText() {
    // Focuses the text editor and selects all of it, so typing replaces the whole text.
    text_->setFocus(Qt::OtherFocusReason);
    text_->selectAll();
}

void ObjectPropertiesTab::refresh() {
    const Selection &selection = model_.selection();
    // Only the first selected object is shown; edits made from the form still apply to every
    // selected object.
    const ReportObject *o = selection.empty() ? nullptr : model_.object(selection.front());
    setEnabled(o != nullptr);
    const bool single = selection.size() == 1;
    // Name and text need exactly one selected object, and text also needs a text object.
    name_->setEnabled(single);
    text_->setEnabled(single && o != nullptr && o->kind == ObjectKind::Text);

    const bool was = updating_;
    updating_ = true;
    // A default-constructed object supplies the values when nothing is selected, so every editor
    // is reset rather than left stale.
    const ReportObject blank;
    const ReportObject &v = o != nullptr ? *o : blank;
    name_->setText(v.name);
    // Each keystroke's edit comes back here through layoutChanged. Setting equal text again would
    // reset the cursor while the user types.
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
    canGrow_->setChecked(v.canGrow);
    shrinkToFit_->setChecked(v.shrinkToFit);
    hideEmptyLines_->setChecked(v.hideEmptyLines);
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
    // The group list is rebuilt each time because the page's groups may have changed; the first
    // entry is the blank "no group".
    group_->clear();
    group_->addItem(QString());
    for (const ObjectGroup &g : model_.page().groups)
        group_->addItem(g.name);
    // findText returns -1 for an empty or unknown group name, which max turns into the blank
    // entry.
    group_->setCurrentIndex(std::max(0, group_->findText(v.group)));
    updating_ = was;
}

} // namespace mv::report
