/*
 * Holds the report layout being designed, the current page and the selected objects in one
 * DesignerState, and turns every edit into an undo step that stores whole copies of the state
 * before and after. Callers pass edit() a function that changes a copy of the state. If the copy
 * differs, a DesignerCommand is pushed, and its first redo() calls restore(), which swaps the
 * state in and emits currentPageChanged, layoutChanged and selectionChanged as needed. Commands
 * with equal merge id and key fold into one, so a run of spin steps or typed characters undoes at
 * once. An ObjectRef names a band index and a position, and a negative band means the page's own
 * object list.
 */
#include "platform/reportui/DesignerCommands.h"

#include <algorithm>

namespace mv::report {

DesignerModel::DesignerModel(ReportTemplate layout, QObject *parent) : QObject(parent) {
    // A layout with no pages gets one blank page, so page index 0 names a real page from the
    // start.
    if (layout.pages.empty())
        layout.pages.emplace_back();
    state_.layout = std::move(layout);
}

void DesignerModel::setCurrentPage(int page) {
    // Out-of-range numbers go to the first or last page, e.g. 7 on a three-page layout becomes 2.
    // On a real switch the selection is cleared, because object() resolves refs against whichever
    // page is current.
    page = std::clamp(page, 0, int(state_.layout.pages.size()) - 1);
    if (page == state_.page)
        return;
    state_.page = page;
    state_.selection.clear();
    Q_EMIT currentPageChanged();
    Q_EMIT selectionChanged();
}

void DesignerModel::setSelection(Selection selection) {
    // Sorting and dropping duplicates lets isSelected binary-search and lets equal selections
    // compare equal. Refs that resolve to no object are also removed, e.g. {(0,1),(-1,5),(0,1)} on
    // a page with two loose objects becomes {(0,1)}.
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    std::erase_if(selection, [this](ObjectRef ref) { return object(ref) == nullptr; });
    if (selection == state_.selection)
        return;
    state_.selection = std::move(selection);
    Q_EMIT selectionChanged();
}

bool DesignerModel::isSelected(ObjectRef ref) const {
    // Correct only while the selection stays sorted, as setSelection leaves it.
    return std::binary_search(state_.selection.begin(), state_.selection.end(), ref);
}

const ReportObject *DesignerModel::object(ObjectRef ref) const {
    // find needs a non-const state because edit callbacks write through its pointer; here the
    // result is returned as const.
    return find(const_cast<DesignerState &>(state_), ref);
}

// Resolves against the state's own current page. A negative band reads the page's loose objects,
// otherwise the band's list. Any index out of range gives nullptr.
ReportObject *DesignerModel::find(DesignerState &state, ObjectRef ref) {
    if (state.page < 0 || size_t(state.page) >= state.layout.pages.size())
        return nullptr;
    ReportPage &page = state.layout.pages[size_t(state.page)];
    std::vector<ReportObject> *objects = &page.objects;
    if (ref.band >= 0) {
        if (size_t(ref.band) >= page.bands.size())
            return nullptr;
        objects = &page.bands[size_t(ref.band)].objects;
    }
    if (ref.index < 0 || size_t(ref.index) >= objects->size())
        return nullptr;
    return &(*objects)[size_t(ref.index)];
}

// Band objects come first, band by band, then the loose objects with band -1, all on the current
// page.
std::vector<ObjectRef> DesignerModel::allObjects() const {
    std::vector<ObjectRef> refs;
    const ReportPage &p = page();
    for (size_t b = 0; b < p.bands.size(); ++b)
        for (size_t i = 0; i < p.bands[b].objects.size(); ++i)
            refs.push_back({int(b), int(i)});
    for (size_t i = 0; i < p.objects.size(); ++i)
        refs.push_back({-1, int(i)});
    return refs;
}

// Adds the heights of all earlier bands to the top margin, e.g. marginTop 10 with bands of 20 and
// 30 gives bandTop(2) = 60; band numbers past the end stop at the full height.
double DesignerModel::bandTop(int band) const {
    const ReportPage &p = page();
    double top = p.marginTop;
    for (int b = 0; b < band && size_t(b) < p.bands.size(); ++b)
        top += p.bands[size_t(b)].height;
    return top;
}

// Band objects keep rects relative to their band's corner inside the margins, while loose objects
// keep sheet coordinates unchanged.
QPointF DesignerModel::origin(ObjectRef ref) const {
    if (ref.band < 0)
        return {0, 0};
    return {page().marginLeft, bandTop(ref.band)};
}

QRectF DesignerModel::sheetRect(ObjectRef ref) const {
    const ReportObject *o = object(ref);
    if (o == nullptr)
        return {};
    // E.g. a rect at (5,3) in band 1 with marginLeft 15 lands at (20, bandTop(1)+3) on the sheet.
    return o->rect.translated(origin(ref));
}

// Inverse of bandTop over half-open ranges [top, bottom): a point on a boundary belongs to the
// lower band, zero-height bands never match, and margins or space below the last band give -1.
int DesignerModel::bandAt(double sheetY) const {
    const ReportPage &p = page();
    double top = p.marginTop;
    for (size_t b = 0; b < p.bands.size(); ++b) {
        const double bottom = top + p.bands[b].height;
        if (sheetY >= top && sheetY < bottom)
            return int(b);
        top = bottom;
    }
    return -1;
}

QString DesignerModel::selectionKey() const {
    // E.g. page 0 with refs (1,2) then (-1,0) gives "0/1:2/-1:0". The tabs put this into merge
    // keys, so edits after a change of selection start a new undo step.
    QString key = QString::number(state_.page);
    for (ObjectRef ref : state_.selection)
        key += QLatin1Char('/') + QString::number(ref.band) + QLatin1Char(':') + QString::number(ref.index);
    return key;
}

void DesignerModel::edit(const QString &text, const std::function<void(DesignerState &)> &change, int mergeId,
                         const QString &mergeKey) {
    // The change works on a copy, so the live state only moves through the pushed command. Pages
    // are refilled and the page index is clamped as in the constructor and setCurrentPage.
    DesignerState after = state_;
    change(after);
    if (after.layout.pages.empty())
        after.layout.pages.emplace_back();
    after.page = std::clamp(after.page, 0, int(after.layout.pages.size()) - 1);
    // An unchanged copy pushes nothing, so no empty undo steps appear.
    if (after == state_)
        return;
    // The first redo() pushed by the stack applies the change.
    undo_.push(new DesignerCommand(*this, text, state_, std::move(after), mergeId, mergeKey));
}

void DesignerModel::editSelected(const QString &text, const std::function<void(ReportObject &)> &change,
                                 int mergeId, const QString &mergeKey) {
    // With nothing selected there is nothing to change and no undo step.
    if (state_.selection.empty())
        return;
    edit(
        text,
        [&](DesignerState &s) {
            // Refs that no longer resolve are skipped rather than failing.
            for (ObjectRef ref : s.selection)
                if (ReportObject *o = find(s, ref))
                    change(*o);
        },
        mergeId, mergeKey);
}

void DesignerModel::restore(const DesignerState &state) {
    // Differences are measured before assigning, so the page and selection signals fire only for
    // real changes, while layoutChanged fires on every restore.
    const bool pageChanged = state.page != state_.page;
    const bool selectionDiffers = state.selection != state_.selection;
    state_ = state;
    if (pageChanged)
        Q_EMIT currentPageChanged();
    Q_EMIT layoutChanged();
    if (selectionDiffers || pageChanged)
        Q_EMIT selectionChanged();
}

DesignerCommand::DesignerCommand(DesignerModel &model, const QString &text, DesignerState before,
                                 DesignerState after, int mergeId, QString mergeKey)
    : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)),
      mergeId_(mergeId), mergeKey_(std::move(mergeKey)) {}

void DesignerCommand::undo() {
    model_.restore(before_);
}

void DesignerCommand::redo() {
    model_.restore(after_);
}

bool DesignerCommand::mergeWith(const QUndoCommand *other) {
    // The merged command keeps its own before state and takes the newer after state, so one undo
    // returns to where the run began.
    const auto *next = static_cast<const DesignerCommand *>(other);
    if (next->mergeId_ != mergeId_ || next->mergeKey_ != mergeKey_)
        return false;
    after_ = next->after_;
    // Steps that cancel out (right, then left) leave no undo step behind.
    setObsolete(after_ == before_);
    return true;
}

} // namespace mv::report
