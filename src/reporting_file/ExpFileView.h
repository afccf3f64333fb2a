#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace mv {

class DialogService;
class ExportLayout;

// "Просмотр файла отчетности": the reporting lines as they will be written,
// read-only until "Правка" is pressed; "Выгрузка" closes it. The text as it
// stands when it closes, edits included, is what the file holds. A character
// the file's code page lacks is refused where it is typed: leaving "Правка"
// or "Выгрузка" says which field holds it and keeps the text in editing.
class TFExpFileView : public QDialog {
    Q_OBJECT
public:
    explicit TFExpFileView(DialogService &dialogs, QWidget *parent = nullptr);

    // The layout the lines were formed by; it names the fields in messages.
    void setExportLayout(const ExportLayout &layout) { layout_ = &layout; }

    // Shows `lines`, read-only with "Правка" up, and the count in the status bar.
    void setLines(const QStringList &lines);
    // The lines of the text as it stands now.
    QStringList lines() const;

    // The colour of "Правка" while it is down.
    static QColor editColour();

    void toggleEditing();   // "Правка"
    void proceedToUpload(); // "Выгрузка"

    QToolBar *toolBar = nullptr;
    QToolButton *editButton = nullptr;   // "Правка"
    QToolButton *uploadButton = nullptr; // "Выгрузка"
    QPlainTextEdit *linesEdit = nullptr;
    QStatusBar *statusLine = nullptr;
    QLabel *StatusText = nullptr;

private:
    void setEditing(bool on);
    // True when every character fits the file; otherwise says where the
    // first one that does not is, and puts the cursor on it.
    bool checkCharacters();

    DialogService &dialogs_;
    const ExportLayout *layout_ = nullptr;
};

} // namespace mv
