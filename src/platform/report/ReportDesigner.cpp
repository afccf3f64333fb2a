/*
 * Provides a modal dialog for editing a report template: a toolbar, page tabs, rulers around a
 * canvas in a scroll area, a property panel and a status bar. Every change goes through
 * DesignerModel::edit as a named undo step, and the widgets follow the model through its
 * layoutChanged and currentPageChanged signals, while the undo stack's clean state drives the
 * title's modified marker. Saving writes the template file and marks the undo stack clean; closing
 * asks about unsaved changes, and the dialog's result is Accepted only when at least one save
 * succeeded. forTemplateFile and editTemplateFile open a file by a case-insensitive name or start
 * an empty template.
 */
#include "platform/report/ReportDesigner.h"

#include "platform/report/DesignerCanvas.h"
#include "platform/report/DesignerProperties.h"
#include "platform/report/ReportError.h"
#include "platform/report/TemplateFile.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guarded.h"
#include "platform/ui/ModalDialog.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <ranges>
#include <utility>

using namespace Qt::StringLiterals;

namespace mv::report {

namespace {

// Passed as is to dialogs_.saveFileName in saveAs.
const QString kFileFilter = u"Шаблоны отчётов (*.rkt)|*.rkt|Все файлы|*"_s;

// One decimal with a comma as separator: 12.34 gives "12,3".
QString mmText(double mm) {
    return QString::number(mm, 'f', 1).replace(u'.', u',');
}

} // namespace

ReportDesigner::ReportDesigner(ReportTemplate layout, QString fileName, DialogService &dialogs,
                               QWidget *parent)
    : QDialog(parent), model_(std::make_unique<DesignerModel>(std::move(layout))), dialogs_(dialogs),
      fileName_(std::move(fileName)) {
    // buildUi must come first: updateTitle and refreshPageTabs use the tab bar and the page action
    // it creates.
    setModal(true);
    buildUi();
    updateTitle();
    refreshPageTabs();
    canvas_->setFocus(Qt::OtherFocusReason);
}

ReportDesigner::~ReportDesigner() {
    // The widgets listen to the model, and the undo stack still signals
    // while it is cleared on destruction: both are cut off first.
    disconnect(model_->undoStack(), nullptr, this, nullptr);
    scroll_->viewport()->removeEventFilter(this);
    // Deleted while model_ still exists, since both hold references to it; nulling canvas_ turns a
    // late call of updateRulers into a no-op.
    delete std::exchange(canvas_, nullptr);
    delete std::exchange(properties_, nullptr);
}

std::unique_ptr<ReportDesigner> ReportDesigner::forTemplateFile(const QString &path, DialogService &dialogs,
                                                                QWidget *parent) {
    // "DoverUL.rkt" edits an existing "doverUL.rkt" rather than making a second file beside it.
    const QFileInfo given(path);
    // When the given spelling does not exist, the designer starts from an empty template with no
    // file name and only remembers the path as the Save As suggestion.
    const QString file = resolveFileIgnoringCase(given.path(), given.fileName());
    if (!QFileInfo::exists(file)) {
        auto designer = std::make_unique<ReportDesigner>(ReportTemplate{}, QString(), dialogs, parent);
        designer->setSuggestedFileName(path);
        return designer;
    }
    std::unique_ptr<ReportDesigner> designer;
    // If reading the file or building the dialog throws inside guarded, designer stays null and
    // callers take that as failure.
    guarded(dialogs, parent, [&] {
        designer = std::make_unique<ReportDesigner>(readTemplateFile(file), file, dialogs, parent);
    });
    return designer;
}

bool ReportDesigner::editTemplateFile(const QString &path, DialogService &dialogs, QWidget *parent) {
    const std::unique_ptr<ReportDesigner> designer = forTemplateFile(path, dialogs, parent);
    if (!designer)
        return false;
    // The file is the one its print-out reads: a missing one is made on the
    // first save, under that name, without asking.
    if (designer->fileName_.isEmpty()) {
        designer->fileName_ = path;
        designer->updateTitle();
    }
    // True only when done() accepted, which it does only after a successful save in this session.
    return execAbove(*designer, parent) == QDialog::Accepted;
}

const ReportTemplate &ReportDesigner::layout() const {
    return model_->layout();
}

QUndoStack *ReportDesigner::undoStack() const {
    return model_->undoStack();
}

bool ReportDesigner::isModified() const {
    // Undoing back to the step last saved counts as unmodified again.
    return !model_->undoStack()->isClean();
}

// --- widgets -------------------------------------------------------------

void ReportDesigner::buildUi() {
    resize(1100, 760);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The toolbar is built before the page area, because buildPageArea moves deleteAction_, which
    // addObjectActions creates, onto the canvas.
    root->addWidget(buildToolBar());

    auto *splitter = new QSplitter;
    splitter->addWidget(buildPageArea());
    splitter->addWidget(buildProperties());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({740, 360});
    root->addWidget(splitter, 1);

    root->addWidget(buildStatusBar());
    // Last, since it connects canvas_, cursorLabel_ and properties_, which must all exist by now.
    followModel();
}

QAction *ReportDesigner::addToolAction(QToolBar *toolbar, const QString &text, const QKeySequence &keys,
                                       const std::function<void()> &slot) {
    // Owned by the dialog; an empty key sequence leaves the action without a shortcut.
    auto *a = new QAction(text, this);
    if (!keys.isEmpty())
        a->setShortcut(keys);
    connect(a, &QAction::triggered, this, slot);
    toolbar->addAction(a);
    // Also added to the dialog so its shortcut works while the focus is anywhere in the dialog,
    // not only on the toolbar.
    addAction(a);
    return a;
}

QToolBar *ReportDesigner::buildToolBar() {
    auto *toolbar = new QToolBar;
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addFileActions(toolbar);
    toolbar->addSeparator();
    addUndoActions(toolbar);
    toolbar->addSeparator();
    addObjectActions(toolbar);
    toolbar->addSeparator();
    addToolAction(toolbar, u"Добавить страницу"_s, {}, [this] { addPage(); });
    // Kept so refreshPageTabs can disable it while only one page remains.
    deletePageAction_ = addToolAction(toolbar, u"Удалить страницу"_s, {}, [this] { deletePage(); });
    toolbar->addSeparator();
    addZoomBox(toolbar);
    toolbar->addSeparator();
    // close() ends in done(), which asks about unsaved changes.
    addToolAction(toolbar, u"Закрыть"_s, {}, [this] { close(); });
    return toolbar;
}

void ReportDesigner::addFileActions(QToolBar *toolbar) {
    addToolAction(toolbar, u"Сохранить"_s, QKeySequence::Save, [this] { save(); });
    // A text-only tool button drops a trailing ellipsis unless told otherwise.
    addToolAction(toolbar, u"Сохранить как..."_s, QKeySequence::SaveAs, [this] {
        saveAs();
    })->setIconText(u"Сохранить как..."_s);
}

void ReportDesigner::addUndoActions(QToolBar *toolbar) {
    QUndoStack *undo = model_->undoStack();
    // Actions made by QUndoStack enable themselves and put the next step's name into their text.
    QAction *undoAction = undo->createUndoAction(this, u"Отменить"_s);
    undoAction->setShortcut(QKeySequence::Undo);
    QAction *redoAction = undo->createRedoAction(this, u"Повторить"_s);
    redoAction->setShortcut(QKeySequence::Redo);
    // The toolbar keeps short names; the full name of the step is the tooltip.
    for (QAction *a : {undoAction, redoAction}) {
        a->setIconText(a == undoAction ? u"Отменить"_s : u"Повторить"_s);
        // Whenever the stack renames the action, the full text is copied into its tooltip.
        connect(a, &QAction::changed, a, [a] { a->setToolTip(a->text()); });
        toolbar->addAction(a);
        addAction(a);
    }
}

void ReportDesigner::addObjectActions(QToolBar *toolbar) {
    addToolAction(toolbar, u"Текст"_s, {}, [this] {
        addObject(ObjectKind::Text);
        // A new text object opens straight into text editing.
        properties_->editText();
    });
    addToolAction(toolbar, u"Линия"_s, {}, [this] { addObject(ObjectKind::Line); });
    addToolAction(toolbar, u"Прямоугольник"_s, {}, [this] { addObject(ObjectKind::Rect); });
    // This shortcut is narrowed to the canvas later, in buildPageArea.
    deleteAction_ = addToolAction(toolbar, u"Удалить"_s, QKeySequence::Delete, [this] { deleteSelection(); });
}

void ReportDesigner::addZoomBox(QToolBar *toolbar) {
    toolbar->addWidget(new QLabel(u" Масштаб "_s));
    zoomBox_ = new QComboBox;
    zoomBox_->setObjectName(u"zoom"_s);
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        zoomBox_->addItem(QString::number(percent) + u" %"_s, percent / 100.0);
    // Index 2 is the 100 % entry.
    zoomBox_->setCurrentIndex(2);
    // activated fires only on a user's choice, so setCurrentIndex inside setZoom does not call
    // back into setZoom.
    connect(zoomBox_, &QComboBox::activated, this,
            [this](int i) { setZoom(zoomBox_->itemData(i).toDouble()); });
    toolbar->addWidget(zoomBox_);
}

// The page tabs above the rulers and the page on its desk.
QWidget *ReportDesigner::buildPageArea() {
    pageTabs_ = new QTabBar;
    pageTabs_->setObjectName(u"pages"_s);
    pageTabs_->setExpanding(false);
    pageTabs_->setDrawBase(false);
    connect(pageTabs_, &QTabBar::currentChanged, this, [this](int i) {
        // updatingTabs_ blocks the tab bar's own signals while refreshPageTabs rebuilds it, so
        // removing or adding tabs does not push a page back into the model; -1 arrives when no tab
        // is left.
        if (!updatingTabs_ && i >= 0)
            model_->setCurrentPage(i);
    });

    canvas_ = new DesignerCanvas(*model_);
    scroll_ = new QScrollArea;
    scroll_->setWidget(canvas_);
    // The canvas keeps the size its zoom gives it instead of filling the viewport, and sits
    // centred when smaller.
    scroll_->setWidgetResizable(false);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setFrameShape(QFrame::NoFrame);
    QPalette desk = scroll_->palette();
    // The area around the sheet takes the desk colour through the Dark role used as the scroll
    // area's background.
    desk.setColor(QPalette::Dark, DesignerCanvas::kDeskColour);
    scroll_->setPalette(desk);
    scroll_->setBackgroundRole(QPalette::Dark);
    hRuler_ = new DesignerRuler(Qt::Horizontal);
    vRuler_ = new DesignerRuler(Qt::Vertical);
    auto *pageArea = new QWidget;
    auto *grid = new QGridLayout(pageArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Tabs span the top row, the horizontal ruler sits above the canvas column and the vertical
    // ruler left of it; the corner cell stays empty.
    grid->addWidget(pageTabs_, 0, 0, 1, 2);
    grid->addWidget(hRuler_, 1, 1);
    grid->addWidget(vRuler_, 2, 0);
    grid->addWidget(scroll_, 2, 1);
    // Moves and resizes of the canvas and the viewport reach eventFilter, which keeps the rulers
    // aligned with the page.
    canvas_->installEventFilter(this);
    scroll_->viewport()->installEventFilter(this);
    connect(canvas_, &DesignerCanvas::geometryChanged, this, &ReportDesigner::updateRulers);
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &ReportDesigner::updateRulers);
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ReportDesigner::updateRulers);

    // Delete works on objects only while the page has the focus, so the key
    // still deletes characters in the property editors.
    deleteAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Taken off the dialog and attached to the canvas, so the widget-with-children context refers
    // to the canvas.
    removeAction(deleteAction_);
    canvas_->addAction(deleteAction_);
    return pageArea;
}

QWidget *ReportDesigner::buildProperties() {
    properties_ = new DesignerProperties(*model_);
    properties_->setMinimumWidth(360);
    return properties_;
}

QWidget *ReportDesigner::buildStatusBar() {
    auto *status = new QStatusBar;
    status->setSizeGripEnabled(false);
    status->addWidget(
        new QLabel(u"Стрелки — сдвиг на 1 мм, Ctrl+стрелки — на 0,1 мм, Shift+стрелки — изменение размера"_s),
        1);
    cursorLabel_ = new QLabel;
    status->addPermanentWidget(cursorLabel_);
    return status;
}

void ReportDesigner::followModel() {
    connect(canvas_, &DesignerCanvas::cursorMoved, this, [this](QPointF mm) {
        // For a cursor at (12.34, 5) mm the label reads "X: 12,3 мм  Y: 5,0 мм".
        cursorLabel_->setText(u"X: "_s + mmText(mm.x()) + u" мм  Y: "_s + mmText(mm.y()) + u" мм"_s);
    });
    connect(canvas_, &DesignerCanvas::objectActivated, this, [this] { properties_->editText(); });
    connect(model_.get(), &DesignerModel::layoutChanged, this, &ReportDesigner::refreshPageTabs);
    connect(model_.get(), &DesignerModel::currentPageChanged, this, &ReportDesigner::refreshPageTabs);
    connect(model_->undoStack(), &QUndoStack::cleanChanged, this, &ReportDesigner::updateTitle);
}

bool ReportDesigner::eventFilter(QObject *watched, QEvent *event) {
    // Reacts to any watched object and still hands every event on, so nothing is swallowed.
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        updateRulers();
    return QDialog::eventFilter(watched, event);
}

void ReportDesigner::updateRulers() {
    // Signals can arrive before buildPageArea has made the rulers or after the destructor has
    // nulled canvas_.
    if (hRuler_ == nullptr || canvas_ == nullptr)
        return;
    // The pixel position of the page's 0,0 mm point in viewport coordinates: the canvas's offset
    // inside the viewport plus the page corner within the canvas.
    const QPointF corner = canvas_->pos() + canvas_->toPixels(QPointF(0, 0));
    const QSizeF sheet = model_->page().size();
    hRuler_->setScale(corner.x(), canvas_->pixelsPerMm(), sheet.width());
    vRuler_->setScale(corner.y(), canvas_->pixelsPerMm(), sheet.height());
}

void ReportDesigner::refreshPageTabs() {
    updatingTabs_ = true;
    const auto &pages = model_->layout().pages;
    // The tabs are matched to the pages: surplus tabs go from the end, existing ones are renamed,
    // missing ones appended; an unnamed page shows as "Страница n" with n counted from 1.
    while (pageTabs_->count() > int(pages.size()))
        pageTabs_->removeTab(pageTabs_->count() - 1);
    for (size_t i = 0; i < pages.size(); ++i) {
        const QString text =
            pages[i].name.isEmpty() ? u"Страница "_s + QString::number(i + 1) : pages[i].name;
        if (int(i) < pageTabs_->count())
            pageTabs_->setTabText(int(i), text);
        else
            pageTabs_->addTab(text);
    }
    // Set only after the count matches the pages, so the model's current index exists as a tab.
    pageTabs_->setCurrentIndex(model_->currentPage());
    // The grid around the page gives a tab bar no height of its own accord.
    pageTabs_->setFixedHeight(pageTabs_->sizeHint().height());
    // The last remaining page cannot be deleted; deletePage checks this again.
    deletePageAction_->setEnabled(pages.size() > 1);
    updatingTabs_ = false;
    updateRulers();
}

void ReportDesigner::updateTitle() {
    const QString file = fileName_.isEmpty() ? u"новый шаблон"_s : QFileInfo(fileName_).fileName();
    // Qt shows the "[*]" placeholder as a modified marker only while windowModified is set.
    setWindowTitle(u"Дизайнер отчёта — "_s + file + u"[*]"_s);
    setWindowModified(isModified());
}

void ReportDesigner::setZoom(double zoom) {
    canvas_->setZoom(zoom);
    // The box shows the zoom the canvas actually took; when that matches no entry, the box keeps
    // its previous choice.
    const int i = zoomBox_->findData(canvas_->zoom());
    if (i >= 0)
        zoomBox_->setCurrentIndex(i);
}

// --- editing -------------------------------------------------------------

ObjectRef ReportDesigner::addObject(ObjectKind kind) {
    const ReportPage &page = model_->page();
    // Near the visible top-left corner, inside the margins.
    const QPointF visible = canvas_->toMm(QPointF(-canvas_->pos()));
    // Successive objects are staggered by 0, 5, 10, 15, 20 mm and then start over, so repeated
    // additions do not land exactly on each other.
    const double step = (addedCount_++ % 5) * 5.0;
    QPointF at(std::max(visible.x() + 5.0, page.marginLeft) + step,
               std::max(visible.y() + 5.0, page.marginTop) + step);
    // Rounded to 0,1 mm. With the visible corner at (3.2, 40.07), margins of 10 and a step of 5:
    // (max(8.2, 10) + 5, max(45.07, 10) + 5) gives (15, 50.07), stored as (15.0, 50.1).
    at = {std::round(at.x() * 10) / 10, std::round(at.y() * 10) / 10};

    ReportObject object;
    object.kind = kind;
    QString stem;
    switch (kind) {
    case ObjectKind::Text:
        stem = u"Text"_s;
        object.rect = QRectF(at, QSizeF(50, 5));
        break;
    case ObjectKind::Line:
        stem = u"Line"_s;
        // A line is a rectangle of zero height: a horizontal 50 mm stroke.
        object.rect = QRectF(at, QSizeF(50, 0));
        break;
    case ObjectKind::Rect:
        stem = u"Rect"_s;
        object.rect = QRectF(at, QSizeF(40, 20));
        break;
    case ObjectKind::Picture:
        stem = u"Picture"_s;
        object.rect = QRectF(at, QSizeF(30, 30));
        break;
    }
    // Names are unique on the page, so expressions and tests can refer to them.
    QStringList names;
    for (ObjectRef ref : model_->allObjects())
        names << model_->object(ref)->name;
    // The first free number is taken: with Text1 and Text3 present, the new object becomes Text2.
    for (int n = 1;; ++n) {
        object.name = stem + QString::number(n);
        if (!names.contains(object.name))
            break;
    }

    // An object dropped on a band is stored relative to that band's left margin and top; outside
    // every band it keeps page coordinates. Its index is the position it takes once appended,
    // which becomes the selection.
    const int band = model_->bandAt(at.y());
    ObjectRef ref;
    ref.band = band;
    if (band >= 0) {
        object.rect.translate(-QPointF(page.marginLeft, model_->bandTop(band)));
        ref.index = int(page.bands[size_t(band)].objects.size());
    } else {
        ref.index = int(page.objects.size());
    }
    const QString text = kind == ObjectKind::Text   ? u"Добавление текста"_s
                         : kind == ObjectKind::Line ? u"Добавление линии"_s
                                                    : u"Добавление прямоугольника"_s;
    model_->edit(text, [&](DesignerState &s) {
        ReportPage &p = s.layout.pages[size_t(s.page)];
        (band >= 0 ? p.bands[size_t(band)].objects : p.objects).push_back(object);
        s.selection = {ref};
    });
    return ref;
}

void ReportDesigner::deleteSelection() {
    if (model_->selection().empty())
        return;
    model_->edit(u"Удаление"_s, [](DesignerState &s) {
        // Removes every selected object from the current page in one undo step.
        ReportPage &p = s.layout.pages[size_t(s.page)];
        // From the back, so the indexes still to go stay valid.
        for (const ObjectRef &ref : std::ranges::reverse_view(s.selection)) {
            auto &objects = ref.band >= 0 ? p.bands[size_t(ref.band)].objects : p.objects;
            objects.erase(objects.begin() + ref.index);
        }
        s.selection.clear();
    });
}

void ReportDesigner::addPage() {
    // The new page takes the current page's paper, orientation and margins but no bands or
    // objects, goes right after the current page and becomes current.
    model_->edit(u"Добавление страницы"_s, [](DesignerState &s) {
        ReportPage page;
        const ReportPage &current = s.layout.pages[size_t(s.page)];
        page.paperSize = current.paperSize;
        page.orientation = current.orientation;
        page.marginLeft = current.marginLeft;
        page.marginTop = current.marginTop;
        page.marginRight = current.marginRight;
        page.marginBottom = current.marginBottom;
        s.layout.pages.insert(s.layout.pages.begin() + s.page + 1, page);
        ++s.page;
        s.selection.clear();
    });
}

void ReportDesigner::deletePage() {
    if (model_->layout().pages.size() <= 1)
        return;
    model_->edit(u"Удаление страницы"_s, [](DesignerState &s) {
        s.layout.pages.erase(s.layout.pages.begin() + s.page);
        // Deleting the last page moves the current page to the new last one: with 3 pages and page
        // 2 deleted, page min(2, 1) = 1 becomes current.
        s.page = std::min(s.page, int(s.layout.pages.size()) - 1);
        s.selection.clear();
    });
}

// --- saving and closing --------------------------------------------------

bool ReportDesigner::save() {
    if (fileName_.isEmpty())
        return saveAs();
    return writeTo(fileName_);
}

bool ReportDesigner::saveAs() {
    // Suggests the current file, or for a new template the path given to forTemplateFile.
    const QString suggested = fileName_.isEmpty() ? suggestedFileName_ : fileName_;
    QString path = dialogs_.saveFileName(u"Сохранить шаблон как"_s, suggested, kFileFilter, this);
    if (path.isEmpty())
        return false;
    // ".rkt" is added only when no suffix was typed: "отчёт" becomes "отчёт.rkt", "отчёт.txt"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += u".rkt"_s;
    if (!writeTo(path))
        return false;
    // The designer moves to the new name only after the write succeeded.
    fileName_ = path;
    updateTitle();
    return true;
}

bool ReportDesigner::writeTo(const QString &path) {
    // guarded gives false when writing throws; the undo stack then stays dirty, so the changes
    // still count as unsaved.
    if (!guarded(dialogs_, this, [&] { writeTemplateFile(model_->layout(), path); }))
        return false;
    model_->undoStack()->setClean();
    // Stays true for the rest of the session and decides the result done() reports.
    saved_ = true;
    updateTitle();
    return true;
}

bool ReportDesigner::confirmClose() {
    if (!isModified())
        return true;
    // Yes saves, and a cancelled Save As then keeps the dialog open; No closes without saving; any
    // other answer keeps editing.
    switch (dialogs_.message(DialogService::Kind::Confirmation, u"Сохранить изменения в шаблоне?"_s,
                             DialogService::Buttons::YesNoCancel, this)) {
    case DialogService::Answer::Yes:
        return save();
    case DialogService::Answer::No:
        return true;
    default:
        return false;
    }
}

void ReportDesigner::done(int result) {
    // Accept, reject and closing the window all end here, so the requested result is replaced by
    // whether any save succeeded.
    Q_UNUSED(result);
    if (!confirmClose())
        return;
    QDialog::done(saved_ ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace mv::report
