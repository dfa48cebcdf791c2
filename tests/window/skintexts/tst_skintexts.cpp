#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include "../windowtestsupport.h"
#include "../../support/readability.h"
#include "playback/foldersmodel.h"
#include "player/foldermanager.h"
#include "widgets/folderlistview.h"
#include "widgets/listviewstate.h"
#include "window/mainleftmiddlewidget.h"
#include "window/mainleftwidget.h"

// The texts of the left column's lower pane (the local lists, the caption,
// the tab strip and the pages beside them) written on the window's skin,
// on every skin the skin chooser offers.
class tst_SkinTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void paneTextsStandOutOnEverySkin_data();
    void paneTextsStandOutOnEverySkin();
    void paneGroundDarkenedOnLightSkinsOnly_data();
    void paneGroundDarkenedOnLightSkinsOnly();

private:
    MainLeftMiddleWidget *pane() const { return m_window->leftWidget()->middleWidget(); }
    void showSkin(const QString &skin);
    // How the text of a label or button stands out from what is behind
    // it: the strongest contrast between the window with the text and
    // without it (the widget's text made see-through), pixel by pixel.
    double textContrast(QWidget *text) const;
    // The same for an entry of the local-list column, its icon aside.
    double entryContrast(int row) const;
    // Every label and button text shown in the pane stands out at least
    // 3 to 1.
    void checkPaneTexts(const QString &skin, const QString &state) const;

    std::unique_ptr<WindowTest::Environment> m_env;
    std::unique_ptr<MainWidget> m_window;
};

void tst_SkinTexts::initTestCase()
{
    m_env.reset(new WindowTest::Environment);
    QVERIFY(m_env->isValid());
    WindowTest::resetSettings();
    // The program's style sheet colours the tab strip.
    QFile sheet(QStringLiteral(":/qss/sonvi"));
    QVERIFY(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    m_window = WindowTest::makeWindow();
}

void tst_SkinTexts::cleanupTestCase()
{
    m_window.reset();
    qApp->setStyleSheet(QString());
}

void tst_SkinTexts::showSkin(const QString &skin)
{
    if (skin.contains(QLatin1String("/color")))
        m_window->changeColorSkin(skin);
    else
        m_window->changeSkin(skin);
    QCOMPARE(m_window->backgroundPicture(), skin + QStringLiteral("_big"));
}

namespace {
double strongestChange(const QImage &with, const QImage &without, const QRect &area)
{
    double best = 1.0;
    const QRect inside = area & with.rect() & without.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                best = qMax(best, Readability::contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
        }
    }
    return best;
}
} // namespace

double tst_SkinTexts::textContrast(QWidget *text) const
{
    const QRect area(text->mapTo(m_window.get(), QPoint(0, 0)), text->size());
    const QImage with = m_window->grab(area).toImage();
    const QString sheet = text->styleSheet();
    text->setStyleSheet(sheet.contains(QLatin1Char('{'))
                            ? sheet + QStringLiteral(" QLabel, QAbstractButton { color: transparent; }")
                            : sheet + QStringLiteral(";color: transparent;"));
    const QImage without = m_window->grab(area).toImage();
    text->setStyleSheet(sheet);
    return strongestChange(with, without, with.rect());
}

double tst_SkinTexts::entryContrast(int row) const
{
    FolderListView *view = pane()->listColumn();
    const QRect area(view->mapTo(m_window.get(), QPoint(0, row * ListViewState::Pitch)),
                     QSize(view->width(), ListViewState::Pitch));
    const QImage with = m_window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
    // The column hidden in its place, and the current entry's band laid
    // where it was.
    const QSizePolicy policy = view->sizePolicy();
    QSizePolicy kept = policy;
    kept.setRetainSizeWhenHidden(true);
    view->setSizePolicy(kept);
    view->hide();
    QImage without = m_window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
    view->show();
    view->setSizePolicy(policy);
    if (FolderManager::instance()->selectedPlayList()->currentIndex() == row) {
        QPainter painter(&without);
        painter.fillRect(QRect(1, 0, without.width(), ListViewState::RowHeight + 1), QColor(0, 0, 0, 50));
    }
    // The text starts 20 pixels in, right of the entry's icon; the list's
    // scroll bar lies over the last ten.
    return strongestChange(with, without, QRect(19, 0, with.width() - 29, with.height()));
}

void tst_SkinTexts::checkPaneTexts(const QString &skin, const QString &state) const
{
    QList<QWidget *> texts;
    for (QLabel *label : pane()->findChildren<QLabel *>())
        texts << label;
    for (QAbstractButton *button : pane()->findChildren<QAbstractButton *>())
        texts << button;
    int checked = 0;
    for (QWidget *text : texts) {
        const QString words = text->property("text").toString().trimmed();
        if (words.isEmpty() || !text->isVisibleTo(m_window.get()))
            continue;
        ++checked;
        const double contrast = textContrast(text);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1, %2: \"%3\" at %4")
                                                 .arg(skin, state, words)
                                                 .arg(contrast, 0, 'f', 2)));
    }
    QVERIFY2(checked >= 5, qPrintable(state));
}

void tst_SkinTexts::paneTextsStandOutOnEverySkin_data()
{
    QTest::addColumn<QString>("skin");
    for (int n = 1; n <= 8; ++n)
        QTest::addRow("skin_%d", n) << QStringLiteral(":/skin/skin_%1").arg(n);
    for (int n = 1; n <= 84; ++n)
        QTest::addRow("colour %d", n) << QStringLiteral(":/skin/color%1").arg(n);
}

// The pane writes light texts straight on the skin under its veil: the
// caption's grey, the entries, the current one's amber on its band, the
// tab buttons' white and the chosen one's amber, the pages' headers,
// hints and links. On every skin the chooser offers each stands out from
// its ground at least 3 to 1.
void tst_SkinTexts::paneTextsStandOutOnEverySkin()
{
    QFETCH(QString, skin);
    showSkin(skin);

    // The local lists as the window starts: the default list current, the
    // my-music page showing it (empty: the page's hints).
    FoldersModel *lists = FolderManager::instance()->selectedPlayList();
    QVERIFY(lists->count() >= 3);
    lists->clearSelection();
    QVERIFY(lists->setCurrent(0));
    pane()->bnt_GridItemList_Clicked();
    const QStringList entries = lists->getTitles(0, 3);
    QCOMPARE(entries.first(), QStringLiteral("默认列表"));
    QVERIFY(entries.contains(QStringLiteral("最近播放")));
    for (int row = 0; row < entries.size(); ++row) {
        const double contrast = entryContrast(row);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("%1: \"%2\" at %3")
                                                 .arg(skin, entries.at(row))
                                                 .arg(contrast, 0, 'f', 2)));
    }
    checkPaneTexts(skin, QStringLiteral("local list"));
    if (QTest::currentTestFailed())
        return;

    // Each tab chosen in turn: its button marked, its page shown.
    const QList<QPushButton *> tabs{pane()->collectButton(), pane()->radioButton(), pane()->downloadButton(),
                                    pane()->transferButton()};
    for (QPushButton *tab : tabs) {
        tab->click();
        // A page made by its first click lays itself out once its layout's
        // request is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        checkPaneTexts(skin, tab->text());
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_SkinTexts::paneGroundDarkenedOnLightSkinsOnly_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("light");
    QTest::newRow("pale yellow colour") << ":/skin/color4" << true;
    QTest::newRow("light colour of the hue circle") << ":/skin/color70" << true;
    QTest::newRow("light green colour") << ":/skin/color42" << true;
    QTest::newRow("middle grey colour") << ":/skin/color8" << false;
    QTest::newRow("dark colour of the hue circle") << ":/skin/color11" << false;
    QTest::newRow("dark picture") << ":/skin/skin_3" << false;
    QTest::newRow("another dark picture") << ":/skin/skin_6" << false;
}

// Under the pane a light skin is darkened, a dark one drawn as it is (the
// picture and the pane's veil alone); the rest of the window keeps the
// skin as it is either way.
void tst_SkinTexts::paneGroundDarkenedOnLightSkinsOnly()
{
    QFETCH(QString, skin);
    QFETCH(bool, light);
    showSkin(skin);
    // The window's frame and the pane's ground in the column, between the
    // entries and the tab buttons.
    const QPoint frame(0, m_window->height() / 2);
    const QWidget *below = pane()->listColumn();
    const QPoint ground = below->mapTo(m_window.get(), QPoint(below->width() / 2, below->height() - 2));
    QVERIFY(ground.y() > FolderManager::instance()->selectedPlayList()->count() * ListViewState::Pitch);

    QImage plain(m_window->size(), QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::transparent);
    QPainter painter(&plain);
    const QPixmap picture(skin + QStringLiteral("_big"));
    painter.drawPixmap(plain.rect(), picture, picture.rect());
    const QColor plainFrame = plain.pixelColor(frame);
    const QRect paneArea(pane()->mapTo(m_window.get(), QPoint(0, 0)), pane()->size());
    painter.fillRect(paneArea, QColor(0, 0, 0, MainLeftMiddleWidget::kVeil));
    painter.end();
    const QColor veiled = plain.pixelColor(ground);

    const QImage shot = m_window->grab().toImage();
    QCOMPARE(shot.pixelColor(frame).name(), plainFrame.name());
    const QColor seen = shot.pixelColor(ground);
    if (light)
        QVERIFY2(seen.lightness() < veiled.lightness(), qPrintable(seen.name() + QLatin1Char('/') + veiled.name()));
    else
        QCOMPARE(seen.name(), veiled.name());
}

QTEST_MAIN(tst_SkinTexts)
#include "tst_skintexts.moc"
