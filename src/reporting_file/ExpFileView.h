#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace mv {

// "Просмотр файла отчетности": the reporting lines as they will be written,
// read-only until "Правка" is pressed; "Выгрузка" closes it. The text as it
// stands when it closes, edits included, is what the file holds.
class TFExpFileView : public QDialog {
    Q_OBJECT
public:
    explicit TFExpFileView(QWidget *parent = nullptr);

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
};

} // namespace mv
