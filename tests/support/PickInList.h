#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace mv::test {

// Drops the list of `box` down (F4) and clicks the item `text` in its
// popup, as a user picks a choice; then lets queued work run. (A list
// dropped by a click ignores a second click within the double-click time.)
inline void pickInList(QComboBox *box, const QString &text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_F4);
    QAbstractItemView *view = box->view();
    ASSERT_TRUE(view->isVisible()) << "the list did not drop down";
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    const QModelIndex index = view->model()->index(row, box->modelColumn());
    view->scrollTo(index);
    // The item's row, inside the viewport (an item may be wider than it).
    const QRect item = view->visualRect(index);
    const QPoint at(std::min(item.center().x(), view->viewport()->width() / 2), item.center().y());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(view->isVisible()) << "the list closes on the click";
    QCoreApplication::processEvents();
}

} // namespace mv::test
