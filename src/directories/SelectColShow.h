#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QLabel;
class QListWidget;
class QToolButton;

namespace mv {

// One entry of the column chooser's list: a column title and its check mark.
using ColumnCheck = std::pair<QString, bool>;

// The visibility of grid columns after the chooser closes: the list is
// walked in order, and every column whose title equals an entry's text
// exactly takes that entry's mark. Columns named by no entry keep
// `visible`; a title listed twice follows its last entry.
std::vector<bool> columnVisibilityFromChecks(const QStringList &columnTitles, std::vector<bool> visible,
                                             const std::vector<ColumnCheck> &checks);

// The column chooser: a small modal window with a heading line naming the
// grid, three buttons that tick, untick or invert every entry, and a check
// list of column titles. The caller fills it before every use and reads
// the marks after it closes, however it was closed.
class TFSelectColShow : public QDialog {
    Q_OBJECT
public:
    explicit TFSelectColShow(QWidget *parent = nullptr);

    void setHeading(const QString &text);
    QString heading() const;

    void clearItems();
    void addItem(const QString &text, bool checked);
    int count() const;
    QString itemText(int index) const;
    bool isChecked(int index) const;
    void setChecked(int index, bool checked);
    std::vector<ColumnCheck> checks() const;

    // The heading line's buttons.
    void SelectAll();
    void UnselectAll();
    void InvertSelection();

    QLabel *headingLabel = nullptr; // the heading line
    QToolButton *selectAllButton = nullptr;
    QToolButton *unselectAllButton = nullptr;
    QToolButton *invertButton = nullptr;
    QListWidget *columnList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace mv
