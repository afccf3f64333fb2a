#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace mv {

// The design of one data-grid column. A title "Group|Heading" puts the
// column under a group heading shared with neighbouring columns of the same
// group; a title without "|" is one level high.
struct DataGridColumn {
    enum class Editor {
        Text,       // a line editor
        PickList,   // a line editor with a drop-down list of `pickList`
        Calendar,   // a date editor with a drop-down calendar
        Calculator, // a number editor with a drop-down calculator
    };

    QString field{};
    QString title{};
    int width = -1; // pixels of the design font (see DesignWidth.h); −1 takes the grid's default width
    bool visible = true;
    QColor color{}; // cell background; invalid uses the grid's own
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool bold = false;
    bool readOnly = false;
    Editor editor = Editor::Text;
    QStringList pickList{};
    bool sortable = true;
    // What a title click sorts by ("DateDoc, SerSprav, NoSprav"); empty
    // sorts by the column's own field.
    QString sortFields{};
    // A typical cell text ("01.12.2025", "2600000,00"): the column is never
    // narrower than it needs, whatever the font.
    QString sample{};

    QString group() const { return title.contains(u'|') ? title.section(u'|', 0, 0) : QString(); }
    QString heading() const { return title.contains(u'|') ? title.section(u'|', 1) : title; }
    QString sortFieldList() const { return sortFields.isEmpty() ? field : sortFields; }
};

} // namespace mv
