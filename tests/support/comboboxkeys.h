#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QTest>

// Types keys into an editable combo box as a member does: focus on the box,
// then the keys either in its field or, with inDropDown, in its opened
// drop-down. Returns once the drop-down is closed again; a failed wait
// leaves a test failure behind (QTest::currentTestFailed()).
inline void typeIntoComboBox(QComboBox *box, bool inDropDown, const QList<int> &keys)
{
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QWidget *target = box->lineEdit();
    if (inDropDown) {
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        target = box->view();
    }
    for (int key : keys)
        QTest::keyClick(target, Qt::Key(key));
    QTRY_VERIFY(!box->view()->isVisible());
}
