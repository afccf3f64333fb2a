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

    void ToolButton1Click(); // "Правка"
    void ToolButton2Click(); // "Выгрузка"

    QToolBar *ToolBar1 = nullptr;
    QToolButton *ToolButton1 = nullptr; // "Правка"
    QToolButton *ToolButton2 = nullptr; // "Выгрузка"
    QPlainTextEdit *Memo1 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusText = nullptr;

private:
    void setEditing(bool on);
};

} // namespace mv
