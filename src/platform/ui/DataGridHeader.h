#pragma once

#include <QHeaderView>
#include <QStringList>

namespace mv {

// A horizontal header with two-level titles: a title "Group|Heading" shows
// its heading in the lower band and the group in the upper band, one group
// box spanning every visible neighbour (in visual order) with the same group
// text; a title without "|" fills both bands. The sort marker (ascending)
// sits at the right of one section's heading.
class DataGridHeader : public QHeaderView {
    Q_OBJECT
public:
    // What the sort marker takes from a heading's width.
    static constexpr int SortMarkerRoom = 9;

    explicit DataGridHeader(QWidget *parent = nullptr);

    // Full titles by logical section.
    void setTitles(const QStringList &titles);
    const QStringList &titles() const { return titles_; }
    // −1 for no marker.
    void setSortMarker(int logicalIndex);
    int sortMarker() const { return sortMarker_; }
    bool hasGroups() const { return hasGroups_; }

    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    QString group(int logicalIndex) const;
    void paintBox(QPainter *painter, const QRect &rect, int logicalIndex, const QString &text,
                  bool marker) const;
    int bandHeight() const;

    QStringList titles_;
    int sortMarker_ = -1;
    bool hasGroups_ = false;
};

} // namespace mv
