// The two tables of the transfer dialog and their painting stencils: the
// hover tint, the check toggle and the checked rows, the delete click, the
// check box centred in its cell and the label cell that shows a picture
// instead of its text.

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include "../../widgets/widgettestenv.h"
#include "transfer/musicconnecttransferingtablewidget.h"
#include "transfer/musicconnecttransfertablewidget.h"
#include "transfer/musiclabeldelegate.h"
#include "transfer/musicquerytabledelegate.h"
#include "transfer/musicutils.h"

namespace {

// Gives every cell a new item with a text such as "r2c1" for row 2, column 1. The column count
// comes from the table itself, so its constructor must have set it. The table owns the items and
// deletes an old one when its cell is filled again.
void fill(QTableWidget &table, int rows)
{
    table.setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < table.columnCount(); ++column)
            table.setItem(row, column, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    }
}

// Needs an item in the cell. One that never got a background yields an invalid colour, which
// equals neither the tint nor the transparent white, so the hover checks can tell "restored" from
// "never touched".
QColor background(const QTableWidget &table, int row, int column = 1)
{
    return table.item(row, column)->data(Qt::BackgroundRole).value<QColor>();
}

// Runs a delegate without a view. The image starts transparent, so pixels the delegate leaves
// alone keep alpha 0, which the scan in labelCell relies on. The cell sits at the origin, so image
// and cell coordinates are the same.
QImage paintCell(const QItemDelegate &delegate, const QModelIndex &index, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(QPoint(0, 0), size);
    option.state = QStyle::State_Enabled;
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

// Each test builds its own tables, models and delegates; what they share is the environment in
// m_env and the application, whose style sheet one test changes for a while.
class tst_TransferKit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_env.reset(new WidgetTestEnv); }

    void layout_data()
    {
        QTest::addColumn<bool>("queue");
        QTest::addColumn<QList<int>>("widths");
        // The widths also fix the number of columns: four here, six for the queue, whose widths
        // add up to 465.
        QTest::newRow("local tracks") << false << QList<int>{30, 245, 35, 73};
        QTest::newRow("phone queue") << true << QList<int>{30, 225, 35, 70, 70, 35};
    }
    void layout()
    {
        QFETCH(bool, queue);
        QFETCH(QList<int>, widths);
        // The cast gives both branches a common type; the two table classes are unrelated pointers
        // to the conditional operator otherwise.
        QScopedPointer<MusicAbstractTableWidget> table(queue ? static_cast<MusicAbstractTableWidget *>(new MusicConnectTransferingTableWidget)
                                                             : new MusicConnectTransferTableWidget);
        // Compared first, because a failed QCOMPARE leaves the test and the loop then never asks
        // for a column that is not there.
        QCOMPARE(table->columnCount(), widths.size());
        for (int column = 0; column < widths.size(); ++column)
            QCOMPARE(table->columnWidth(column), widths.at(column));
        QVERIFY(table->horizontalHeader()->isHidden());
        QVERIFY(table->verticalHeader()->isHidden());
        QVERIFY(!table->showGrid());
        QCOMPARE(table->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!table->testAttribute(Qt::WA_TranslucentBackground));
        // Without tracking, a QTableWidget reports entered cells only while a mouse button is
        // down, and the hover tint would not follow the pointer.
        QVERIFY(table->hasMouseTracking());
    }

    // Calls the slot directly, so no window or real pointer is needed. The table remembers the row
    // entered last, and each step checks how that memory meets the new row.
    void hoverTint()
    {
        MusicConnectTransferTableWidget table;
        fill(table, 8);
        // A row that is left gets this fully transparent white, not an unset background.
        const QColor clear(255, 255, 255, 0);
        const QColor tint = MusicAbstractTableWidget::hoverTint();

        // Within one row: the row stays tinted.
        table.listCellEntered(3, 1);
        // Old and new row are both 3 here, so a table that restored the old row after tinting the
        // new one would fail.
        table.listCellEntered(3, 2);
        QCOMPARE(background(table, 3), tint);
        QCOMPARE(background(table, 3, 0), tint);
        // From row 3 to row 5.
        table.listCellEntered(5, 1);
        QCOMPARE(background(table, 3), clear);
        QCOMPARE(background(table, 5), tint);

        // Cleared and refilled with fewer rows: the old row index no longer
        // exists, the entered row is tinted all the same.
        table.clear();
        fill(table, 2);
        table.listCellEntered(1, 1);
        QCOMPARE(background(table, 1), tint);
        // Refilled again: the remembered row 1 exists and is restored.
        table.clear();
        fill(table, 4);
        // The refilled items have no background, so the tint is put on by hand to give the next
        // call something to undo.
        table.setRowColor(1, tint);
        table.listCellEntered(2, 0);
        QCOMPARE(background(table, 1), clear);
        QCOMPARE(background(table, 2), tint);
    }

    // A click on a row checks it and a second click unchecks it, with one signal for each click.
    // The first half uses real mouse clicks, which also proves that the click is wired to the
    // slot; the second calls the slot itself.
    void checkToggle()
    {
        MusicConnectTransferTableWidget table;
        QVERIFY(table.getSelectedItems().isEmpty());
        fill(table, 8);
        QVERIFY(table.getSelectedItems().isEmpty());
        QSignalSpy clicks(&table, &MusicFillItemTableWidget::signal_cell_click);

        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QRect name = table.visualItemRect(table.item(2, 1));
        // Item views take mouse events on their viewport, and visualItemRect is in viewport
        // coordinates, so the point fits only there.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(table.getSelectedItems(), QList<int>{2});
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, name.center());
        QCOMPARE(clicks.count(), 2);
        QVERIFY(table.getSelectedItems().isEmpty());

        // Checked in the order 7, 0, 2 but expected back as 0, 2, 7: the list is sorted by row.
        // Column 3 shows that the name column is not the only one that toggles.
        for (int row : {7, 0, 2})
            table.listCellClicked(row, 3);
        QCOMPARE(table.getSelectedItems(), QList<int>({0, 2, 7}));
    }

    void deleteClick_data()
    {
        // The column to click and how many delete signals that click must give.
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("emitted");
        QTest::newRow("delete column") << 5 << 1;
        QTest::newRow("status column") << 4 << 0;
        QTest::newRow("name column") << 1 << 0;
    }
    void deleteClick()
    {
        QFETCH(int, column);
        QFETCH(int, emitted);
        MusicConnectTransferingTableWidget table;
        fill(table, 4);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy deletes(&table, &MusicTransferItemTableWidget::signal_delete_click);
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, table.visualItemRect(table.item(2, column)).center());
        QCOMPARE(deletes.count(), emitted);
        // The signal carries the row, then the column.
        if (emitted)
            QCOMPARE(deletes.at(0), QList<QVariant>({2, 5}));
    }

    // A 30 x 25 cell: the check box, 25 x 25, starts 7 pixels in, so the
    // first seven columns look the same checked or not.
    void checkBoxCell()
    {
        QStandardItemModel model(1, 1);
        MusicQueryTableDelegate delegate;
        const QModelIndex index = model.index(0, 0);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 30, 25);
        QCOMPARE(delegate.sizeHint(option, index), QSize(30, 25));

        model.setData(index, false, Qt::UserRole + 1);
        const QImage unchecked = paintCell(delegate, index, QSize(30, 25));
        model.setData(index, true, Qt::UserRole + 1);
        const QImage checked = paintCell(delegate, index, QSize(30, 25));
        // Checked first, since the comparison of the left strips would also hold if the delegate
        // painted nothing at all.
        QVERIFY(checked != unchecked);
        QCOMPARE(checked.copy(0, 0, 7, 25), unchecked.copy(0, 0, 7, 25));

        // The same box as a 25 x 25 check box drawn 7 pixels to the right.
        QCheckBox box;
        box.resize(25, 25);
        box.setChecked(true);
        QImage expected(30, 25, QImage::Format_ARGB32);
        // White, although paintCell starts transparent: the delegate has to supply the white
        // ground around the box itself.
        expected.fill(Qt::white);
        QPainter painter(&expected);
        // Without the DrawWindowBackground flag the box adds no ground of its own. From x = 7 only
        // 23 of its 25 columns fit into the 30 pixel cell, hence the width compared below.
        box.render(&painter, QPoint(7, 0), QRegion(), QWidget::DrawChildren);
        painter.end();
        QCOMPARE(checked.copy(7, 0, 23, 25), expected.copy(7, 0, 23, 25));
    }

    // A label cell with a picture shows the picture only; without one it
    // shows its text, as plain text.
    void labelCell()
    {
        QStandardItemModel model(1, 2);
        const QModelIndex withText = model.index(0, 0);
        const QModelIndex empty = model.index(0, 1);
        model.setData(withText, QStringLiteral("<b>x</b>"), Qt::UserRole + 5);

        MusicLabelDelegate text;
        // The cell without data is the baseline: a difference means that the text was really
        // drawn.
        QVERIFY(paintCell(text, withText, QSize(70, 25)) != paintCell(text, empty, QSize(70, 25)));
        // Plain text: as wide as the literal tags, not a bold "x".
        const QImage painted = paintCell(text, withText, QSize(120, 25));
        // Start values outside the image on either side. If nothing is painted they stay, the
        // width comes out as -1 - 120 + 1 = -120, and the check below fails.
        int left = 120;
        int right = -1;
        for (int y = 0; y < painted.height(); ++y) {
            for (int x = 0; x < painted.width(); ++x) {
                // Any trace of alpha counts, so the soft edges of the letters belong to the
                // measured width.
                if (qAlpha(painted.pixel(x, y)) > 0) {
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
            }
        }
        // Measured in the default option font, the same one that paintCell passes on, since it
        // sets no font.
        const int literal = QFontMetrics(QStyleOptionViewItem().font).horizontalAdvance(QStringLiteral("<b>x</b>"));
        // Four pixels of slack, because a text's advance includes space beside the letters that
        // has no ink.
        QVERIFY2(right - left + 1 >= literal - 4, qPrintable(QStringLiteral("%1 of %2").arg(right - left + 1).arg(literal)));
        // Centred.
        QVERIFY(qAbs((left + right) / 2 - 60) <= 2);

        // A second delegate, because the picture belongs to the delegate and not to the cell; the
        // first one stays usable as the baseline without a picture.
        MusicLabelDelegate picture;
        picture.setImage(QStringLiteral(":/sysButton/down_delete_hover"));
        const QImage shown = paintCell(picture, withText, QSize(35, 25));
        // Equal with and without text means the text is not drawn; the check after it makes sure
        // that the picture is.
        QCOMPARE(shown, paintCell(picture, empty, QSize(35, 25)));
        QVERIFY(shown != paintCell(text, empty, QSize(35, 25)));
    }

    // In the queue table the number, the status and the delete picture are
    // painted into their cells.
    void queueTablePaintsLabels()
    {
        MusicConnectTransferingTableWidget table;
        // The sum of the six column widths, so that the delete column at the right end is in the
        // grabbed picture too.
        table.resize(465, 100);
        table.setRowCount(2);
        // Row 0 receives data below, while row 1 keeps bare items and serves as the empty row to
        // compare with.
        for (int column = 0; column < 6; ++column) {
            table.setItem(0, column, new QTableWidgetItem);
            table.setItem(1, column, new QTableWidgetItem);
        }
        table.item(0, 0)->setData(Qt::UserRole + 5, QStringLiteral("1"));
        table.item(0, 4)->setData(Qt::UserRole + 5, QStringLiteral("等待中"));
        table.item(0, 5)->setData(Qt::UserRole + 5, QStringLiteral("key"));
        QFile sheet(QStringLiteral(":/qss/sonvi"));
        QVERIFY(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QImage shot = table.viewport()->grab().toImage();
        // Taken off before the comparisons, since a failing one returns at once and would leave
        // the sheet on for the tests that follow.
        qApp->setStyleSheet(QString());
        for (int column : {0, 4}) {
            const QRect filled = table.visualItemRect(table.item(0, column));
            const QRect empty = table.visualItemRect(table.item(1, column));
            QVERIFY2(shot.copy(filled) != shot.copy(empty), qPrintable(QString::number(column)));
        }
        // The delete picture in every row.
        const QImage picture = shot.copy(table.visualItemRect(table.item(1, 5)));
        QImage blank(picture.size(), picture.format());
        // A cell of one flat colour would equal this image, so a difference shows that something
        // is painted, even in row 1, which has no data.
        blank.fill(picture.pixel(0, 0));
        QVERIFY(picture != blank);
    }

    void elidedText()
    {
        const QFont font;
        const QString text = QStringLiteral("A rather long title that cannot fit");
        const QString cut = MusicUtils::Widget::elidedText(font, text, Qt::ElideRight, 60);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        // The 60 pixels include the ellipsis, not just the letters kept before it.
        QVERIFY(QFontMetrics(font).horizontalAdvance(cut) <= 60);
        QCOMPARE(MusicUtils::Widget::elidedText(font, QStringLiteral("ab"), Qt::ElideRight, 200), QStringLiteral("ab"));
    }

private:
    QScopedPointer<WidgetTestEnv> m_env;
};

// Supplies main with a QApplication, which the widgets need. The moc include must follow because
// the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(tst_TransferKit)
#include "tst_transferkit.moc"
