#pragma once

#include "platform/report/ReportModel.h"

#include <QObject>
#include <QRectF>
#include <QString>
#include <QUndoCommand>
#include <QUndoStack>

#include <compare>
#include <functional>
#include <vector>

// The designer's document: the layout being edited, the page shown and the
// objects selected on it. Every change of the layout goes through edit(),
// which records it on the undo stack as one step.
namespace mv::report {

// An object of the current page: a page object (band < 0) or an object of
// band `band`.
struct ObjectRef {
    int band = -1;
    int index = 0;
    // NOLINTNEXTLINE(modernize-use-nullptr): the checker misreads the defaulted comparison
    auto operator<=>(const ObjectRef &) const = default;
};

using Selection = std::vector<ObjectRef>;

// What an undo step restores: the layout together with the page shown and
// the selection, so undoing a move shows the moved objects again.
struct DesignerState {
    ReportTemplate layout;
    int page = 0;
    Selection selection;
    bool operator==(const DesignerState &) const = default;
};

class DesignerModel : public QObject {
    Q_OBJECT
public:
    // Ids of the edits whose repetitions fold into one undo step.
    enum MergeId { NoMerge = -1, MergeKeyMove = 1, MergeKeyResize, MergeTyping, MergeSpin };

    // A layout without pages gets one empty A4 page.
    explicit DesignerModel(ReportTemplate layout, QObject *parent = nullptr);

    const ReportTemplate &layout() const { return state_.layout; }
    QUndoStack *undoStack() { return &undo_; }

    int currentPage() const { return state_.page; }
    void setCurrentPage(int page);
    const ReportPage &page() const { return state_.layout.pages[size_t(state_.page)]; }

    const Selection &selection() const { return state_.selection; }
    void setSelection(Selection selection);
    bool isSelected(ObjectRef ref) const;

    // Null for a reference that is not on the current page.
    const ReportObject *object(ObjectRef ref) const;
    // Every object of the current page: band objects first, page objects last
    // (page objects are painted over the bands and hit first).
    std::vector<ObjectRef> allObjects() const;
    // Top of band `band` on the sheet: bands stack from the top margin.
    double bandTop(int band) const;
    // Where the object's coordinates start on the sheet.
    QPointF origin(ObjectRef ref) const;
    // The object's box on the sheet.
    QRectF sheetRect(ObjectRef ref) const;
    // The band whose strip holds `sheetY`, or -1.
    int bandAt(double sheetY) const;

    // Applies `change` to a copy of the state and records the result as one
    // undo step named `text`. Nothing is recorded when nothing changed.
    // Consecutive edits with the same merge id and key fold into one step.
    void edit(const QString &text, const std::function<void(DesignerState &)> &change, int mergeId = NoMerge,
              const QString &mergeKey = {});
    // Editing helpers over the selected objects of the current page.
    void editSelected(const QString &text, const std::function<void(ReportObject &)> &change,
                      int mergeId = NoMerge, const QString &mergeKey = {});

    // Called by the undo commands.
    void restore(const DesignerState &state);

    static ReportObject *find(DesignerState &state, ObjectRef ref);
    // A text key that identifies the selection, for merging edits of it.
    QString selectionKey() const;

Q_SIGNALS:
    void layoutChanged();
    void selectionChanged();
    void currentPageChanged();

private:
    DesignerState state_;
    QUndoStack undo_;
};

// One recorded change: the state before and after it.
class DesignerCommand : public QUndoCommand {
public:
    DesignerCommand(DesignerModel &model, const QString &text, DesignerState before, DesignerState after,
                    int mergeId, QString mergeKey);
    void undo() override;
    void redo() override;
    int id() const override { return mergeId_; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    DesignerModel &model_;
    DesignerState before_;
    DesignerState after_;
    int mergeId_;
    QString mergeKey_;
};

} // namespace mv::report
