/*
 * Drives the report designer the way a user would: through mouse and key events on the canvas,
 * editors in the properties panel found by object name, and page tabs. Each test checks the
 * resulting layout, selection, undo stack and saved file. `open` writes a template to a temporary
 * file and opens a designer on it, so saves land on a file the test can read back. Dialogs go
 * through a scripted service: tests queue the answers in advance, and `TearDown` requires all of
 * them to be used. `blankForm` supplies free-standing page objects, and `bandedList` supplies
 * bands, a group and one page-level object.
 */
#include "platform/reportui/ReportDesigner.h"

#include "platform/report/TemplateFile.h"
#include "platform/reportui/DesignerCanvas.h"
#include "platform/reportui/DesignerProperties.h"

#include "support/ScriptedDialogService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace mv::report {
namespace {

using Answer = DialogService::Answer;

// Every object made here uses a bold 8.25-point Arial font. The properties test relies on that
// bold staying set.
ReportObject namedText(const QString &name, const QString &content, QRectF rect) {
    ReportObject o;
    o.name = name;
    o.text = content;
    o.rect = rect;
    o.font = FontSpec{u"Arial"_s, 8.25, true, false, false};
    return o;
}

// The front of a certificate-invoice blank: values only, at the places of
// the printed captions.
ReportTemplate blankForm() {
    ReportPage page;
    // 148 by 210 millimetres, which the page test expects the paper box to show as A5.
    page.paperSize = {148, 210};
    page.objects = {
        namedText(u"FirmName"_s, u"[FirmName]"_s, {78.4, 40.2, 59.1, 4.8}),
        namedText(u"FirmAdress"_s, u"[FirmAdress]"_s, {78.4, 45.2, 59.1, 4.8}),
        namedText(u"FirmTel"_s, u"[FirmTel]"_s, {78.4, 49.2, 59.1, 4.8}),
        namedText(u"DateDoc"_s, u"[DateDoc]"_s, {80.4, 57.2, 50.0, 4.8}),
        namedText(u"Pokup"_s, QString(20, u' ') + u"[Pokup]"_s, {21.4, 65.2, 114.0, 10.9}),
        namedText(u"Adress"_s, u"[Adress]"_s, {43.4, 82.5, 91.7, 7.8}),
        namedText(u"PassportSer"_s, u"[PassportSer]"_s, {55.4, 90.5, 24.9, 4.8}),
        namedText(u"PassportNo"_s, u"[PassportNo]"_s, {81.4, 90.5, 54.0, 4.8}),
        namedText(u"PassportVid"_s, u"[PassportVid]"_s, {51.4, 99.3, 83.3, 7.6}),
        namedText(u"Model"_s, u"[Model]"_s, {41.4, 112.0, 93.7, 4.8}),
    };
    // Index 3 is DateDoc. Its date format is checked after a save to show that moves keep
    // unrelated properties.
    page.objects[3].format = ValueFormat{ValueFormat::Kind::Date, u"dd mmmm yyyy"_s, 2, false};
    ReportTemplate t;
    t.title = u"Справка-счёт"_s;
    t.pages.push_back(page);
    return t;
}

// A flowing list: a title band and a data band with its own object.
ReportTemplate bandedList() {
    ReportPage page;
    Band title;
    title.kind = BandKind::ReportTitle;
    title.name = u"Title"_s;
    title.height = 20;
    title.objects.push_back(namedText(u"Heading"_s, u"Список"_s, {0, 5, 80, 8}));
    Band data;
    data.kind = BandKind::Data;
    data.name = u"Rows"_s;
    data.dataSet = u"Goods"_s;
    data.height = 8;
    data.objects.push_back(namedText(u"GoodsName"_s, u"[Name]"_s, {2, 1, 60, 5}));
    page.bands = {title, data};
    // Note is the page's only free-standing object, index 0, and it belongs to Block1. The group
    // tests check that renaming or deleting the group carries over to it.
    page.groups.push_back({u"Block1"_s, u"Vis = 1"_s});
    page.objects.push_back(namedText(u"Note"_s, u"x"_s, {150, 250, 30, 5}));
    page.objects.back().group = u"Block1"_s;
    ReportTemplate t;
    t.pages.push_back(page);
    return t;
}

class DesignerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ScriptedDialogService dialogs;
    std::unique_ptr<ReportDesigner> designer;

    // Fails the test if any queued dialog answer was never asked for.
    void TearDown() override { dialogs.expectAllConsumed(); }

    QString path(const QString &name = u"Schet.rkt"_s) const { return dir.filePath(name); }

    // Writes the layout to `path()` first, so the designer has a real file to save back to.
    ReportDesigner &open(const ReportTemplate &layout) {
        writeTemplateFile(layout, path());
        return openFile(path());
    }
    // Replaces any designer from an earlier call, so one test can open several in turn. The window
    // is made active and the canvas focused so that later key clicks reach the canvas.
    ReportDesigner &openFile(const QString &file) {
        designer = ReportDesigner::forTemplateFile(file, dialogs);
        // `forTemplateFile` returns null for an unreadable template, and throwing stops the test
        // there.
        if (!designer)
            throw std::runtime_error("the designer did not open");
        designer->show();
        QApplication::setActiveWindow(designer.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(designer.get()));
        designer->canvas()->setFocus();
        return *designer;
    }

    DesignerCanvas &canvas() const { return *designer->canvas(); }
    DesignerModel &model() const { return designer->model(); }
    const ReportPage &page() const { return model().page(); }
    QRectF rectOf(ObjectRef ref) const { return model().object(ref)->rect; }
    // Converts sheet millimetres to canvas pixels at the current zoom.
    QPoint pixel(QPointF mm) const { return canvas().toPixels(mm).toPoint(); }
    // Uses `sheetRect`, the position on the sheet. For band objects this adds the margins and the
    // bands above to the band-relative `rect`.
    QPoint centre(ObjectRef ref) const {
        return canvas().toPixels(model().sheetRect(ref)).center().toPoint();
    }
    // Shift adds the object to the selection and Control toggles it, as the selection test shows.
    void click(ObjectRef ref, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(&canvas(), Qt::LeftButton, modifiers, centre(ref));
    }
    // The halfway move makes the canvas see motion before the release, as a real drag would.
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, from);
        QTest::mouseMove(&canvas(), (from + to) / 2);
        QTest::mouseMove(&canvas(), to);
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, to);
    }
    // Finds the properties editor by object name. Throwing keeps a renamed or missing editor from
    // passing silently.
    template <typename T> T *editor(const QString &name) const {
        T *w = designer->properties()->findChild<T *>(name);
        if (w == nullptr)
            throw std::runtime_error("no editor " + name.toStdString());
        return w;
    }
    // What the mouse moves, on tenths of a millimetre.
    double mmFor(int pixels) const { return std::round(pixels / canvas().pixelsPerMm() * 10) / 10; }
};

// Band -1 names page-level objects. The second number indexes `blankForm`'s object list.
constexpr ObjectRef kFirmName{-1, 0};
constexpr ObjectRef kFirmAdress{-1, 1};
constexpr ObjectRef kFirmTel{-1, 2};

// The 0.001 mm tolerance absorbs floating error from repeated 0.1 mm steps.
void expectRect(const QRectF &actual, const QRectF &expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 0.001);
    EXPECT_NEAR(actual.y(), expected.y(), 0.001);
    EXPECT_NEAR(actual.width(), expected.width(), 0.001);
    EXPECT_NEAR(actual.height(), expected.height(), 0.001);
}

// "Закрыть" stays on the bar, not behind the overflow button, at any width.
TEST_F(DesignerTest, CloseStaysInSightOnANarrowWindow) {
    // 640 pixels is narrow enough for the toolbar to overflow. `processEvents` lets the layout
    // settle before the button is looked for.
    open(blankForm());
    designer->resize(640, 500);
    QApplication::processEvents();
    auto *closeAction = designer->findChild<QAction *>(u"closeAction"_s);
    ASSERT_NE(closeAction, nullptr);
    QToolButton *button = nullptr;
    // `widgetForAction` returns a widget only on the bar that actually shows the action.
    for (QToolBar *bar : designer->findChildren<QToolBar *>())
        if (auto *shown = qobject_cast<QToolButton *>(bar->widgetForAction(closeAction)))
            button = shown;
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    const QRect inWindow(button->mapTo(designer.get(), QPoint(0, 0)), button->size());
    EXPECT_TRUE(designer->rect().contains(inWindow));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(designer->isVisible());
}

TEST_F(DesignerTest, ArrowKeysMoveOrResizeTheSelection) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QRectF change; // dx, dy, dw, dh
    };
    // Plain arrows move by 1 mm and Control makes the step 0.1 mm. Shift resizes instead of
    // moving, changing width for left/right and height for up/down.
    const Case cases[] = {
        {Qt::Key_Right, {}, {1, 0, 0, 0}},
        {Qt::Key_Left, {}, {-1, 0, 0, 0}},
        {Qt::Key_Up, {}, {0, -1, 0, 0}},
        {Qt::Key_Down, {}, {0, 1, 0, 0}},
        {Qt::Key_Right, Qt::ControlModifier, {0.1, 0, 0, 0}},
        {Qt::Key_Up, Qt::ControlModifier, {0, -0.1, 0, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {0, 0, 1, 0}},
        {Qt::Key_Up, Qt::ShiftModifier, {0, 0, 0, -1}},
        {Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier, {0, 0, 0, 0.1}},
    };
    open(blankForm());
    click(kFirmName);
    // FirmAdress lies between the two selected objects but is not selected. It must stay at its
    // original rectangle through every case.
    click(kFirmTel, Qt::ShiftModifier);
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(int(c.key) | int(c.modifiers)).toString().toStdString());
        // Cases run one after another on the same objects, so each case measures from where the
        // previous one left off.
        const QRectF before = rectOf(kFirmName);
        const QRectF otherBefore = rectOf(kFirmTel);
        QTest::keyClick(&canvas(), c.key, c.modifiers);
        const QRectF want(before.x() + c.change.x(), before.y() + c.change.y(),
                          before.width() + c.change.width(), before.height() + c.change.height());
        expectRect(rectOf(kFirmName), want);
        EXPECT_NEAR(rectOf(kFirmTel).x() - otherBefore.x(), c.change.x(), 0.001)
            << "both selected objects move";
        expectRect(rectOf(kFirmAdress), {78.4, 45.2, 59.1, 4.8});
    }
}

// Three Right presses and one Ctrl+Down give 78.4 + 3 = 81.4 and 40.2 + 0.1 = 40.3. All of them
// merge into a single undo command.
TEST_F(DesignerTest, KeyMovesOfOneSelectionAreOneUndoStep) {
    open(blankForm());
    click(kFirmName);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Down, Qt::ControlModifier);
    expectRect(rectOf(kFirmName), {81.4, 40.3, 59.1, 4.8});
    EXPECT_EQ(designer->undoStack()->count(), 1);

    click(kFirmAdress);
    QTest::keyClick(&canvas(), Qt::Key_Right);
    EXPECT_EQ(designer->undoStack()->count(), 2) << "another selection starts another step";

    designer->undoStack()->undo();
    designer->undoStack()->undo();
    expectRect(rectOf(kFirmName), {78.4, 40.2, 59.1, 4.8});
    expectRect(rectOf(kFirmAdress), {78.4, 45.2, 59.1, 4.8});
    // Undoing every step returns to the state at opening, which counts as unmodified.
    EXPECT_FALSE(designer->isModified());
    EXPECT_EQ(model().selection(), Selection{kFirmName}) << "undo shows what it changed";
}

// A move and its reverse must leave no undo step and no modified flag.
TEST_F(DesignerTest, KeyMovesThatCancelOutLeaveNoStep) {
    open(blankForm());
    click(kFirmName);
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Left);
    EXPECT_EQ(designer->undoStack()->count(), 0);
    EXPECT_FALSE(designer->isModified());
}

TEST_F(DesignerTest, MovesByKeysAndMouseAreSavedToTheFile) {
    open(blankForm());
    // At zoom 2 each pixel is half as many millimetres. `mmFor` converts the dragged pixels,
    // rounded to the 0.1 mm grid.
    designer->setZoom(2.0);
    click(kFirmName);
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Down, Qt::ControlModifier);
    const QPoint from = centre(kFirmName);
    drag(from, from + QPoint(57, -30));
    // Ctrl+S is sent to the designer window, not to the canvas.
    QTest::keyClick(designer.get(), Qt::Key_S, Qt::ControlModifier);

    EXPECT_FALSE(designer->isModified());
    const ReportTemplate saved = readTemplateFile(path());
    const QRectF r = saved.pages[0].objects[0].rect;
    // 78.4, plus 1 mm from the Right key, plus the mouse move. The 0.05 tolerance allows for the
    // 0.1 mm rounding.
    EXPECT_NEAR(r.x(), 78.4 + 1 + mmFor(57), 0.05);
    EXPECT_NEAR(r.y(), 40.2 + 0.1 + mmFor(-30), 0.05);
    EXPECT_NEAR(r.width(), 59.1, 0.05);
    EXPECT_EQ(saved.pages[0].objects[1], blankForm().pages[0].objects[1]) << "others stay where they were";
    EXPECT_EQ(saved.pages[0].objects[3].format.pattern, u"dd mmmm yyyy"_s);
}

TEST_F(DesignerTest, MouseSelectsByClickModifiersAndRubberBand) {
    open(blankForm());
    click(kFirmName);
    EXPECT_EQ(model().selection(), Selection{kFirmName});
    click(kFirmTel, Qt::ShiftModifier);
    EXPECT_EQ(model().selection(), (Selection{kFirmName, kFirmTel}));
    click(kFirmName, Qt::ControlModifier);
    EXPECT_EQ(model().selection(), Selection{kFirmTel});
    // A click on empty paper near the corner clears the selection.
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, pixel({5, 5}));
    EXPECT_TRUE(model().selection().empty());

    // From empty paper left of the firm block down across its first two lines.
    drag(pixel({70, 38}), pixel({100, 47}));
    EXPECT_EQ(model().selection(), (Selection{kFirmName, kFirmAdress}));
    // Selecting changes nothing in the layout, so it leaves no undo step.
    EXPECT_EQ(designer->undoStack()->count(), 0) << "selecting changes nothing";
}

TEST_F(DesignerTest, HandlesResizeAndStopAtZeroSize) {
    open(blankForm());
    designer->setZoom(2.0);
    click(kFirmName);
    const QRectF box = canvas().toPixels(model().sheetRect(kFirmName));
    // The bottom-right corner of the selected box is a resize handle, so dragging it grows width
    // and height instead of moving the object.
    drag(box.bottomRight().toPoint(), box.bottomRight().toPoint() + QPoint(20, 15));
    expectRect(rectOf(kFirmName), {78.4, 40.2, 59.1 + mmFor(20), 4.8 + mmFor(15)});

    const QRectF grown = canvas().toPixels(model().sheetRect(kFirmName));
    const QPoint leftHandle(int(grown.left()), int(grown.center().y()));
    // Drags the left handle 200 pixels beyond the right edge. The width stops at zero, and the
    // right edge stays where the first resize put it.
    drag(leftHandle, leftHandle + QPoint(int(grown.width()) + 200, 0));
    EXPECT_NEAR(rectOf(kFirmName).width(), 0, 0.001) << "an edge dragged past the other stops there";
    EXPECT_NEAR(rectOf(kFirmName).right(), 78.4 + 59.1 + mmFor(20), 0.001);
    // One undo step for each drag.
    EXPECT_EQ(designer->undoStack()->count(), 2);
}

TEST_F(DesignerTest, AddDeleteUndoRedo) {
    open(blankForm());
    const ObjectRef line = designer->addObject(ObjectKind::Line);
    const ObjectRef box = designer->addObject(ObjectKind::Rect);
    const ObjectRef memo = designer->addObject(ObjectKind::Text);
    // `blankForm` has 10 objects, and three are added.
    ASSERT_EQ(page().objects.size(), 13u);
    EXPECT_EQ(model().object(line)->kind, ObjectKind::Line);
    EXPECT_EQ(model().object(box)->kind, ObjectKind::Rect);
    EXPECT_EQ(model().object(memo)->name, u"Text1"_s);
    EXPECT_EQ(model().selection(), Selection{memo});

    click(kFirmName);
    click(kFirmTel, Qt::ShiftModifier);
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    // Deleting FirmName (0) and FirmTel (2) leaves 11. FirmAdress shifts to index 0 and DateDoc
    // from 3 to 1.
    ASSERT_EQ(page().objects.size(), 11u);
    EXPECT_EQ(page().objects[0].name, u"FirmAdress"_s);
    EXPECT_EQ(page().objects[1].name, u"DateDoc"_s);

    QUndoStack &undo = *designer->undoStack();
    undo.undo();
    // Undoing the delete puts both objects back at their old indices.
    EXPECT_EQ(page().objects[0], blankForm().pages[0].objects[0]);
    EXPECT_EQ(page().objects[2], blankForm().pages[0].objects[2]);
    undo.redo();
    EXPECT_EQ(page().objects.size(), 11u);
    // Unwinding everything, including the three additions, must give back exactly `blankForm`,
    // unmodified.
    while (undo.canUndo())
        undo.undo();
    EXPECT_EQ(designer->layout(), blankForm());
    EXPECT_FALSE(designer->isModified());
}

// With focus in a line edit, Delete removes a character from the text. The object count stays 10.
TEST_F(DesignerTest, DeleteKeyInAnEditorEditsTheText) {
    open(blankForm());
    click(kFirmName);
    auto *name = editor<QLineEdit>(u"name"_s);
    name->setFocus();
    name->setCursorPosition(0);
    QTest::keyClick(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), u"irmName"_s);
    EXPECT_EQ(page().objects.size(), 10u);
}

TEST_F(DesignerTest, NewObjectsGoIntoTheBandUnderThem) {
    open(bandedList());
    // The first free place below the margins falls inside the title band, so the new object joins
    // that band.
    const ObjectRef ref = designer->addObject(ObjectKind::Text);
    EXPECT_EQ(ref.band, 0) << "the first place below the margins is in the title band";
    EXPECT_EQ(page().bands[0].objects.size(), 2u);
    const QRectF sheet = model().sheetRect(ref);
    EXPECT_GE(sheet.top(), page().marginTop);
    EXPECT_LT(rectOf(ref).top(), page().bands[0].height) << "band objects are placed relative to their band";
}

// 12 is the 10 mm left margin plus x 2. 31 is the 10 mm top margin, plus the 20 mm title band,
// plus y 1.
TEST_F(DesignerTest, BandObjectsAreDrawnAndHitBelowTheBandsAbove) {
    open(bandedList());
    const ObjectRef goods{1, 0};
    // Data band starts at the top margin (10) plus the title band (20).
    expectRect(model().sheetRect(goods), {12, 31, 60, 5});
    // Point (20, 33) lies inside that sheet rectangle.
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, pixel({20, 33}));
    EXPECT_EQ(model().selection(), Selection{goods});
    QTest::keyClick(&canvas(), Qt::Key_Down);
    // `rect` stays band-relative, so the Down key takes y from 1 to 2.
    expectRect(rectOf(goods), {2, 2, 60, 5});
}

TEST_F(DesignerTest, ObjectPropertiesApplyToTheSelectionAndUndo) {
    open(blankForm());
    click(kFirmName);
    click(kFirmAdress, Qt::ShiftModifier);

    // Eight editors are changed, each giving one undo step that applies to both selected objects.
    editor<QDoubleSpinBox>(u"fontSize"_s)->setValue(12);
    editor<QCheckBox>(u"italic"_s)->setChecked(true);
    auto *hAlign = editor<QComboBox>(u"hAlign"_s);
    hAlign->setCurrentIndex(2);
    // Setting a combo box index from code does not emit `activated`, so the test emits it to act
    // as the user. Line edits likewise need `editingFinished` emitted.
    Q_EMIT hAlign->activated(2);
    editor<QCheckBox>(u"wordWrap"_s)->setChecked(false);
    editor<QCheckBox>(u"frameBottom"_s)->setChecked(true);
    editor<QDoubleSpinBox>(u"frameWidth"_s)->setValue(0.5);
    auto *visible = editor<QLineEdit>(u"visibleIf"_s);
    visible->setText(u"Vis = 2"_s);
    Q_EMIT visible->editingFinished();
    editor<QDoubleSpinBox>(u"left"_s)->setValue(30);

    for (ObjectRef ref : {kFirmName, kFirmAdress}) {
        const ReportObject &o = *model().object(ref);
        EXPECT_EQ(o.font.pointSize, 12);
        EXPECT_TRUE(o.font.italic);
        EXPECT_TRUE(o.font.bold) << "untouched parts of the font stay";
        EXPECT_EQ(o.hAlign, HAlign::Right);
        EXPECT_FALSE(o.wordWrap);
        EXPECT_TRUE(o.frame.bottom);
        EXPECT_FALSE(o.frame.top);
        EXPECT_EQ(o.frame.lineWidth, 0.5);
        EXPECT_EQ(o.visibleIf, u"Vis = 2"_s);
        EXPECT_EQ(o.rect.left(), 30);
    }
    // Index 2, FirmTel, is not selected and must not change.
    EXPECT_EQ(page().objects[2], blankForm().pages[0].objects[2]);
    EXPECT_EQ(designer->undoStack()->count(), 8);
    while (designer->undoStack()->canUndo())
        designer->undoStack()->undo();
    EXPECT_EQ(designer->layout(), blankForm());
    EXPECT_EQ(editor<QDoubleSpinBox>(u"fontSize"_s)->value(), 8.25) << "the panel follows undo";
}

TEST_F(DesignerTest, TypedTextIsOneStepAndDoubleClickOpensIt) {
    open(blankForm());
    // The double-click opens the text editor focused, with its text selected.
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, centre(kFirmTel));
    auto *textBox = editor<QPlainTextEdit>(u"text"_s);
    EXPECT_TRUE(textBox->hasFocus());
    // Typed character by character; QTest's key helpers know only Latin keys.
    for (QChar c : u"Тел. [FirmTel]"_s) {
        // A key code of 0 carrying the text delivers Cyrillic characters that `QTest` cannot type.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(textBox, &press);
    }
    EXPECT_EQ(page().objects[2].text, u"Тел. [FirmTel]"_s) << "typing replaced the selected text";
    // All the typed characters merge into one undo step.
    EXPECT_EQ(designer->undoStack()->count(), 1);
    designer->undoStack()->undo();
    EXPECT_EQ(page().objects[2].text, u"[FirmTel]"_s);
    // The editor shows the text restored by undo.
    EXPECT_EQ(textBox->toPlainText(), u"[FirmTel]"_s);
}

TEST_F(DesignerTest, PagePaperOrientationMarginsAndPages) {
    open(blankForm());
    auto *paper = editor<QComboBox>(u"paper"_s);
    EXPECT_EQ(paper->currentText(), u"A5"_s);
    // A named paper size fixes the dimensions, so the width box is disabled.
    EXPECT_FALSE(editor<QDoubleSpinBox>(u"paperWidth"_s)->isEnabled());

    // Index 0 sets 210 by 297 mm paper. Landscape at 598 swaps the two sides.
    paper->setCurrentIndex(0);
    Q_EMIT paper->activated(0);
    EXPECT_EQ(page().paperSize, QSizeF(210, 297));
    auto *orientation = editor<QComboBox>(u"orientation"_s);
    orientation->setCurrentIndex(1);
    Q_EMIT orientation->activated(1);
    EXPECT_EQ(page().size(), QSizeF(297, 210));
    // The canvas is as wide as the sheet in pixels, rounded up, plus padding on both sides.
    EXPECT_EQ(canvas().width(), int(std::ceil(297 * canvas().pixelsPerMm())) + 2 * DesignerCanvas::kPadding);

    // Index 2 unlocks the width box and keeps the current height of 297.
    paper->setCurrentIndex(2);
    Q_EMIT paper->activated(2);
    ASSERT_TRUE(editor<QDoubleSpinBox>(u"paperWidth"_s)->isEnabled());
    editor<QDoubleSpinBox>(u"paperWidth"_s)->setValue(100);
    EXPECT_EQ(page().paperSize, QSizeF(100, 297));
    editor<QDoubleSpinBox>(u"marginTop"_s)->setValue(8.5);
    EXPECT_EQ(page().marginTop, 8.5);

    // The new page becomes current and copies the previous page's paper size.
    designer->addPage();
    EXPECT_EQ(designer->pageTabs()->count(), 2);
    EXPECT_EQ(model().currentPage(), 1);
    EXPECT_TRUE(page().objects.empty());
    EXPECT_EQ(page().paperSize, QSizeF(100, 297)) << "a new page takes the paper of the one before";
    designer->pageTabs()->setCurrentIndex(0);
    EXPECT_EQ(model().currentPage(), 0);
    // Deletes page 0. The blank new page becomes the only one.
    designer->deletePage();
    EXPECT_EQ(designer->layout().pages.size(), 1u);
    EXPECT_TRUE(designer->layout().pages[0].objects.empty()) << "the first page went";
    // Deleting the last remaining page is refused.
    designer->deletePage();
    EXPECT_EQ(designer->layout().pages.size(), 1u) << "the last page stays";
    // The single undo reverses the first deletion, since the refused one made no step. The
    // original page with its 10 objects returns at index 0.
    designer->undoStack()->undo();
    EXPECT_EQ(designer->pageTabs()->count(), 2);
    EXPECT_EQ(model().currentPage(), 0);
    EXPECT_EQ(page().objects.size(), 10u);
}

TEST_F(DesignerTest, GroupsRenameAndDeleteCarryTheirMembers) {
    open(bandedList());
    auto *table = editor<QTableWidget>(u"groups"_s);
    ASSERT_EQ(table->rowCount(), 1);
    // Renaming a group in the table renames it on the page and in every member's `group` field.
    table->item(0, 0)->setText(u"Block2"_s);
    EXPECT_EQ(page().groups[0].name, u"Block2"_s);
    EXPECT_EQ(page().objects[0].group, u"Block2"_s);
    table->item(0, 1)->setText(u"Vis = 2"_s);
    EXPECT_EQ(page().groups[0].visibleIf, u"Vis = 2"_s);

    editor<QPushButton>(u"addGroup"_s)->click();
    ASSERT_EQ(page().groups.size(), 2u);
    // A name already in use is refused, and the cell goes back to the generated name.
    table->item(1, 0)->setText(u"Block2"_s);
    EXPECT_EQ(page().groups[1].name, u"Группа2"_s) << "a taken name is refused";
    EXPECT_EQ(table->item(1, 0)->text(), u"Группа2"_s);

    table->setCurrentCell(0, 0);
    // Deleting a group clears the group of its members.
    editor<QPushButton>(u"deleteGroup"_s)->click();
    ASSERT_EQ(page().groups.size(), 1u);
    EXPECT_TRUE(page().objects[0].group.isEmpty());
}

TEST_F(DesignerTest, BandsAreAddedEditedAndDeleted) {
    open(bandedList());
    DesignerProperties &props = *designer->properties();
    // With band 1 current, a new band is inserted after it and becomes current.
    props.setCurrentBand(1);
    editor<QPushButton>(u"addBand"_s)->click();
    ASSERT_EQ(page().bands.size(), 3u);
    EXPECT_EQ(props.currentBand(), 2);

    auto *kind = editor<QComboBox>(u"bandKind"_s);
    // Kind index 5 selects Summary.
    kind->setCurrentIndex(5);
    Q_EMIT kind->activated(5);
    auto *name = editor<QLineEdit>(u"bandName"_s);
    name->setText(u"Total"_s);
    Q_EMIT name->editingFinished();
    editor<QDoubleSpinBox>(u"bandHeight"_s)->setValue(12.5);
    auto *dataSet = editor<QLineEdit>(u"bandDataSet"_s);
    dataSet->setText(u"Goods"_s);
    Q_EMIT dataSet->editingFinished();
    auto *condition = editor<QLineEdit>(u"bandCondition"_s);
    condition->setText(u"GrName"_s);
    Q_EMIT condition->editingFinished();
    editor<QCheckBox>(u"bandNewPage"_s)->setChecked(true);

    const Band &band = page().bands[2];
    EXPECT_EQ(band.kind, BandKind::Summary);
    EXPECT_EQ(band.name, u"Total"_s);
    EXPECT_EQ(band.height, 12.5);
    EXPECT_EQ(band.dataSet, u"Goods"_s);
    EXPECT_EQ(band.condition, u"GrName"_s);
    EXPECT_TRUE(band.startNewPage);

    props.setCurrentBand(0);
    // Moving Title below Rows puts the Rows object at sheet y 11: the 10 mm top margin plus y 1.
    editor<QPushButton>(u"bandDown"_s)->click();
    EXPECT_EQ(page().bands[0].name, u"Rows"_s);
    EXPECT_EQ(page().bands[1].name, u"Title"_s);
    expectRect(model().sheetRect({0, 0}), {12, 11, 60, 5});

    // The current band is Title, now at index 1, so Total moves up to index 1.
    editor<QPushButton>(u"deleteBand"_s)->click();
    ASSERT_EQ(page().bands.size(), 2u);
    EXPECT_EQ(page().bands[1].name, u"Total"_s);
    designer->undoStack()->undo();
    // Undo restores Title at index 1 together with its Heading object.
    EXPECT_EQ(page().bands[1].objects[0].name, u"Heading"_s);
}

TEST_F(DesignerTest, MissingFileStartsEmptyAndAsksForANameOnSave) {
    const QString missing = path(u"ZayavUL.rkt"_s);
    // A missing file opens an empty one-page layout with no file name.
    openFile(missing);
    ASSERT_EQ(designer->layout().pages.size(), 1u);
    EXPECT_TRUE(designer->fileName().isEmpty());

    designer->addObject(ObjectKind::Text);
    // An empty name stands for a cancelled save dialog.
    dialogs.queueSaveFileName(QString());
    QTest::keyClick(designer.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(QFile::exists(missing)) << "a cancelled file dialog writes nothing";
    EXPECT_TRUE(designer->isModified());
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].path, missing) << "the dialog offers the name the designer was opened with";

    const QString chosen = path(u"Zayav"_s);
    dialogs.queueSaveFileName(chosen);
    EXPECT_TRUE(designer->save());
    // The chosen name gets ".rkt" appended.
    EXPECT_EQ(designer->fileName(), chosen + u".rkt"_s);
    EXPECT_EQ(readTemplateFile(chosen + u".rkt"_s), designer->layout());

    designer->addObject(ObjectKind::Line);
    // Once a name is chosen, saving writes to it without another dialog, so no further answer is
    // queued.
    EXPECT_TRUE(designer->save()) << "later saves go to the chosen file without asking";
    EXPECT_EQ(readTemplateFile(chosen + u".rkt"_s).pages[0].objects.size(), 2u);
}

TEST_F(DesignerTest, FileNameIsMatchedWithoutRegardToCase) {
    writeTemplateFile(blankForm(), path(u"doverUL.rkt"_s));
    // Opens the file under a name that differs only in case. Saving must write back to the
    // existing file, not create a second one.
    openFile(path(u"DoverUL.rkt"_s));
    EXPECT_EQ(designer->layout(), blankForm());
    click(kFirmName);
    QTest::keyClick(&canvas(), Qt::Key_Right);
    ASSERT_TRUE(designer->save());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{u"doverUL.rkt"_s});
    // 78.4 plus 1 mm from the Right key.
    EXPECT_NEAR(readTemplateFile(path(u"doverUL.rkt"_s)).pages[0].objects[0].rect.x(), 79.4, 0.001);
}

TEST_F(DesignerTest, ClosingAsksAboutUnsavedChanges) {
    struct Case {
        Answer answer;
        bool closes;
        bool written;
    };
    const Case cases[] = {
        {Answer::Yes, true, true}, {Answer::No, true, false}, {Answer::Cancel, false, false}};
    // Each case opens a fresh designer on a newly written file, so earlier saves cannot leak into
    // the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.answer));
        open(blankForm());
        click(kFirmName);
        QTest::keyClick(&canvas(), Qt::Key_Right);
        dialogs.queueAnswer(c.answer, u"Сохранить изменения в шаблоне?"_s);
        designer->close();
        EXPECT_EQ(designer->isVisible(), !c.closes);
        // Only Yes writes the moved object; No and Cancel leave the original 78.4 on disk.
        EXPECT_NEAR(readTemplateFile(path()).pages[0].objects[0].rect.x(), c.written ? 79.4 : 78.4, 0.001);
        if (c.closes) {
            EXPECT_EQ(designer->result(), c.written ? QDialog::Accepted : QDialog::Rejected);
        }
    }
    // Only the first question is checked for its three buttons.
    EXPECT_EQ(dialogs.calls()[0].buttons, DialogService::Buttons::YesNoCancel);
}

TEST_F(DesignerTest, UnchangedDesignerClosesWithoutAsking) {
    open(blankForm());
    click(kFirmName);
    // Selecting changes nothing, so closing asks no question.
    designer->reject();
    EXPECT_FALSE(designer->isVisible());
    EXPECT_EQ(designer->result(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.calls().empty());
}

TEST_F(DesignerTest, FailedSaveIsShownAndKeepsTheChanges) {
    // The folder does not exist, so writing the file fails.
    ReportDesigner d(blankForm(), dir.filePath(u"no/such/folder/Schet.rkt"_s), dialogs);
    d.model().setSelection({kFirmName});
    d.canvas()->moveSelection(1, 0, true);
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    // The error box is answered without a queued answer.
    EXPECT_FALSE(d.save());
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, DialogService::Kind::Error);
    EXPECT_TRUE(d.isModified());
    // Both checks show the edit survives the failure and the designer does not count as saved.
    EXPECT_FALSE(d.wasSaved());
}

TEST_F(DesignerTest, DamagedFileIsReportedAndNotOpened) {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Content that cannot be read as a template.
    file.write("<not a template");
    file.close();
    dialogs.setAcknowledgeSingleButtonBoxes(true);
    EXPECT_EQ(ReportDesigner::forTemplateFile(path(), dialogs), nullptr);
    ASSERT_EQ(dialogs.calls().size(), 1u);
    // The error message names the file.
    EXPECT_TRUE(dialogs.calls()[0].text.contains(u"Schet.rkt"_s));
    QFile again(path());
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // A failed open leaves the damaged file byte for byte as it was.
    EXPECT_EQ(again.readAll(), QByteArray("<not a template"));
}

// Renders the designer for a look; the pictures go to MORVALIS_SHOT_DIR when set.
TEST_F(DesignerTest, RendersBlankFormAndBandedList) {
    // Pictures are written only when the variable is set. `n` numbers them.
    const QString shots = qEnvironmentVariable("MORVALIS_SHOT_DIR");
    int n = 0;
    ReportTemplate framed = bandedList();
    ReportObject &cell = framed.pages[0].bands[1].objects[0];
    cell.frame = FrameSpec{true, true, true, true, 0.3};
    cell.hAlign = HAlign::Center;
    cell.vAlign = VAlign::Center;
    ReportObject rule;
    rule.kind = ObjectKind::Line;
    rule.rect = {0, 18, 190, 0};
    rule.lineWidth = 0.5;
    framed.pages[0].bands[0].objects.push_back(rule);
    ReportObject box;
    box.kind = ObjectKind::Rect;
    box.rect = {120, 60, 70, 40};
    framed.pages[0].objects.push_back(box);
    for (const ReportTemplate &layout : {blankForm(), framed}) {
        open(layout);
        designer->resize(1200, 860);
        designer->setZoom(layout == framed ? 1.5 : 1.0);
        // In `bandedList`, `kFirmName`'s reference {-1, 0} points to the Note object, so each
        // layout shows a selection.
        click(kFirmName);
        QApplication::processEvents();
        const QImage shot = designer->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_GT(designer->pageTabs()->height(), 10) << "the page tabs are shown";
        // The sheet is white where nothing is drawn.
        EXPECT_EQ(canvas().grab().toImage().pixelColor(pixel({3, 200})), QColor(Qt::white));
        if (!shots.isEmpty())
            shot.save(QDir(shots).filePath(u"designer%1.png"_s.arg(++n)));
    }
}

} // namespace
} // namespace mv::report
