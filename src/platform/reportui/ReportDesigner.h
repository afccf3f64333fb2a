#pragma once

#include "platform/report/ReportModel.h"
#include "platform/reportui/DesignerCommands.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QKeySequence;
class QTabBar;
class QToolBar;
class QUndoStack;

namespace mv {
class DialogService;
}

namespace mv::report {

class DesignerCanvas;
class DesignerProperties;
class DesignerRuler;

// The modal report designer. It edits a copy of a layout and writes it with
// writeTemplateFile on Save (Ctrl+S); a layout without a file name asks for
// one through the dialog service on its first save. Closing with unsaved
// changes asks whether to save them (Yes, No, Cancel). exec() returns
// Accepted when the layout was saved at least once while the designer was
// open, Rejected otherwise.
class ReportDesigner : public QDialog {
    Q_OBJECT
public:
    // `fileName` empty: the layout has no file yet.
    ReportDesigner(ReportTemplate layout, QString fileName, DialogService &dialogs,
                   QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // Prepares the designer for the template file `path` (the file name is
    // matched without regard to case): its layout when the file exists; for
    // a missing file one empty page, and the first save asks
    // for a name, suggesting `path`. A file that exists but cannot be read is
    // reported through the dialog service and gives nullptr, so a damaged
    // file is never overwritten by an empty layout.
    static std::unique_ptr<ReportDesigner> forTemplateFile(const QString &path, DialogService &dialogs,
                                                           QWidget *parent = nullptr);
    // forTemplateFile() run modally; returns whether the layout was saved.
    // A missing file is written under `path` on the first save.
    static bool editTemplateFile(const QString &path, DialogService &dialogs, QWidget *parent = nullptr);

    const ReportTemplate &layout() const;
    // Where Save writes; empty until the first save of a new layout.
    const QString &fileName() const { return fileName_; }
    // The name offered by the file dialog when the layout has no file yet.
    void setSuggestedFileName(const QString &path) { suggestedFileName_ = path; }
    bool isModified() const;
    bool wasSaved() const { return saved_; }

    // Both return whether the layout was written; errors are shown.
    bool save();
    bool saveAs();

    // Adds an object near the top-left corner of the visible part of the
    // sheet, into the band found there (a page object outside the bands),
    // and selects it.
    ObjectRef addObject(ObjectKind kind);
    void deleteSelection();
    // A new page after the current one, with its paper and margins.
    void addPage();
    // The current page; the last page of a layout stays.
    void deletePage();
    void setZoom(double zoom);

    DesignerModel &model() { return *model_; }
    DesignerCanvas *canvas() const { return canvas_; }
    DesignerProperties *properties() const { return properties_; }
    QUndoStack *undoStack() const;
    QTabBar *pageTabs() const { return pageTabs_; }

    // Closing (Escape, the window's close button, reject()) asks about
    // unsaved changes first and may be refused.
    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The window is built in these steps, top to bottom.
    void buildUi();
    QWidget *buildToolBar(); // the tool bar with the closing bar at its right
    QAction *addToolAction(QToolBar *toolbar, const QString &text, const QKeySequence &keys,
                           const std::function<void()> &slot);
    void addFileActions(QToolBar *toolbar);
    void addUndoActions(QToolBar *toolbar);
    void addObjectActions(QToolBar *toolbar);
    void addZoomBox(QToolBar *toolbar);
    QWidget *buildPageArea();
    QWidget *buildProperties();
    QWidget *buildStatusBar();
    void followModel();
    bool writeTo(const QString &path);
    bool confirmClose();
    void refreshPageTabs();
    void updateRulers();
    void updateTitle();

    std::unique_ptr<DesignerModel> model_;
    DialogService &dialogs_;
    QString fileName_;
    QString suggestedFileName_;
    bool saved_ = false;
    bool updatingTabs_ = false;
    int addedCount_ = 0;

    DesignerCanvas *canvas_ = nullptr;
    DesignerProperties *properties_ = nullptr;
    DesignerRuler *hRuler_ = nullptr;
    DesignerRuler *vRuler_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QTabBar *pageTabs_ = nullptr;
    QComboBox *zoomBox_ = nullptr;
    QLabel *cursorLabel_ = nullptr;
    QAction *deletePageAction_ = nullptr;
    QAction *deleteAction_ = nullptr;
};

} // namespace mv::report
