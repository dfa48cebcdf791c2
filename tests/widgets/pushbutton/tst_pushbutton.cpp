#include <QEnterEvent>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "../../connectionguard.h"
#include "widgets/pushbutton.h"

// Each picture of the test family is one solid colour, so a grab of the
// button tells which state it painted.
class tst_PushButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stateTable_data();
    void stateTable();
    void sizeFollowsBasePicture();
    void setPicNameChangesLookAtOnce();
    void missingPicturesDrawNothing();
    void clearingSelectedWhileHoveredShowsNormal();
    void inheritedSignalsAndTextStayQuiet();
    void builtInFamilies();
    void focusRingWhileFocused();

private:
    QString writeFamily(const QString &name, const QSize &size, bool withSelected = true);
    static QColor paintedColour(QWidget *w);

    QTemporaryDir m_dir;
    QString m_family;
};

static const QColor kNormal(200, 0, 0);
static const QColor kHover(0, 200, 0);
static const QColor kPressed(0, 0, 200);
static const QColor kSelected(200, 200, 0);

QString tst_PushButton::writeFamily(const QString &name, const QSize &size, bool withSelected)
{
    const QString base = m_dir.filePath(name);
    // No extensions: the loader recognises the format from the content.
    auto write = [&](const QString &suffix, const QColor &colour, const QSize &s) {
        QImage image(s, QImage::Format_ARGB32);
        image.fill(colour);
        QVERIFY(image.save(base + suffix, "PNG"));
    };
    write(QString(), kNormal, size);
    // The other states are bigger on purpose: only N fixes the size.
    write(QStringLiteral("_hover"), kHover, size * 2);
    write(QStringLiteral("_pressed"), kPressed, size);
    if (withSelected)
        write(QStringLiteral("_selected"), kSelected, size);
    return base;
}

QColor tst_PushButton::paintedColour(QWidget *w)
{
    const QImage image = w->grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

void tst_PushButton::initTestCase()
{
    ConnectionGuard::install();
    QVERIFY(m_dir.isValid());
    m_family = writeFamily(QStringLiteral("btn"), QSize(30, 20));
}

static void enter(QWidget *w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

static void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

void tst_PushButton::stateTable_data()
{
    // Steps: e enter, l leave, p left press inside, r left release inside,
    // o left release outside, P right press, R right release, s select,
    // u unselect.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("clicks");

    QTest::newRow("untouched") << "" << 0 << kNormal << 0;
    QTest::newRow("enter") << "e" << 1 << kHover << 0;
    QTest::newRow("enter, leave") << "el" << 0 << kNormal << 0;
    QTest::newRow("press inside") << "ep" << 2 << kPressed << 0;
    QTest::newRow("press, release inside") << "epr" << 1 << kHover << 1;
    QTest::newRow("press, release outside") << "epo" << 2 << kPressed << 0;
    QTest::newRow("release outside keeps pressed until leave") << "epol" << 0 << kNormal << 0;
    QTest::newRow("release outside, come back, release inside") << "epoer" << 1 << kHover << 1;
    QTest::newRow("release without press") << "er" << 1 << kHover << 0;
    QTest::newRow("right press and release") << "ePR" << 1 << kHover << 0;
    QTest::newRow("right release after left press clicks") << "epR" << 1 << kHover << 1;
    QTest::newRow("two clicks") << "eprpr" << 1 << kHover << 2;
    QTest::newRow("selected") << "s" << 4 << kSelected << 0;
    QTest::newRow("selected under the pointer") << "se" << 4 << kSelected << 0;
    QTest::newRow("selected while pressed") << "sep" << 4 << kSelected << 0;
    QTest::newRow("selected, clicked") << "sepr" << 4 << kSelected << 1;
    QTest::newRow("selected, then cleared") << "seu" << 0 << kNormal << 0;
    QTest::newRow("selected, cleared, enter") << "seue" << 1 << kHover << 0;
}

void tst_PushButton::stateTable()
{
    QFETCH(QString, steps);
    QFETCH(int, state);
    QFETCH(QColor, colour);
    QFETCH(int, clicks);

    PushButton button;
    button.setPicName(m_family);
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QSignalSpy pressed(&button, &QAbstractButton::pressed);
    QSignalSpy released(&button, &QAbstractButton::released);
    const QPoint inside(10, 10);
    const QPoint outside(button.width() + 15, 10);

    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'e': enter(&button); break;
        case 'l': leave(&button); break;
        case 'p': QTest::mousePress(&button, Qt::LeftButton, {}, inside); break;
        case 'r': QTest::mouseRelease(&button, Qt::LeftButton, {}, inside); break;
        case 'o': QTest::mouseRelease(&button, Qt::LeftButton, {}, outside); break;
        case 'P': QTest::mousePress(&button, Qt::RightButton, {}, inside); break;
        case 'R': QTest::mouseRelease(&button, Qt::RightButton, {}, inside); break;
        case 's': button.setSelected(true); break;
        case 'u': button.setSelected(false); break;
        }
        // Paint after every step, as the screen would: painting is what
        // turns a selected button's state into 4.
        button.grab();
    }

    QCOMPARE(paintedColour(&button), colour);
    QCOMPARE(button.state(), state);
    QCOMPARE(clicked.count(), clicks);
    for (const QList<QVariant> &args : qAsConst(clicked))
        QCOMPARE(args.at(0).toBool(), false);
    // The inherited press handling never runs for the mouse.
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(released.count(), 0);
    QVERIFY(!button.isDown());
}

void tst_PushButton::sizeFollowsBasePicture()
{
    PushButton button;
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    button.setPicName(m_family);
    QCOMPARE(button.size(), QSize(30, 20));
    QCOMPARE(button.minimumSize(), QSize(30, 20));
    QCOMPARE(button.maximumSize(), QSize(30, 20));
}

void tst_PushButton::setPicNameChangesLookAtOnce()
{
    const QString other = writeFamily(QStringLiteral("other"), QSize(12, 14));
    QImage blue(12, 14, QImage::Format_ARGB32);
    blue.fill(QColor(10, 20, 30));
    QVERIFY(blue.save(other, "PNG"));

    PushButton button;
    button.setPicName(m_family);
    QCOMPARE(paintedColour(&button), kNormal);
    button.setPicName(other);
    QCOMPARE(button.size(), QSize(12, 14));
    QCOMPARE(paintedColour(&button), QColor(10, 20, 30));
}

void tst_PushButton::missingPicturesDrawNothing()
{
    // No picture at all: 0 x 0 and nothing drawn.
    PushButton none;
    none.setPicName(m_dir.filePath(QStringLiteral("nothing-here")));
    QCOMPARE(none.size(), QSize(0, 0));

    // A family without a selected picture is transparent while selected:
    // rendered without the window background, nothing is left on the image.
    const QString partial = writeFamily(QStringLiteral("partial"), QSize(16, 16), false);
    PushButton button;
    button.setPicName(partial);
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(image.pixelColor(8, 8), kNormal);
    button.setSelected(true);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    QCOMPARE(qAlpha(image.pixel(8, 8)), 0);
}

void tst_PushButton::clearingSelectedWhileHoveredShowsNormal()
{
    PushButton button;
    button.setPicName(m_family);
    enter(&button);
    button.setSelected(true);
    QCOMPARE(paintedColour(&button), kSelected);
    button.setSelected(false);
    QCOMPARE(paintedColour(&button), kNormal);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(paintedColour(&button), kPressed);
}

void tst_PushButton::inheritedSignalsAndTextStayQuiet()
{
    PushButton button;
    button.setPicName(m_family);
    button.setText(QStringLiteral("never shown"));
    const QImage image = button.grab().toImage();
    // Every pixel is the normal picture: no text, frame or focus mark.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            QCOMPARE(image.pixelColor(x, y), kNormal);

    // Keyboard activation keeps the inherited behaviour.
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    QCOMPARE(clicked.count(), 1);
}

void tst_PushButton::builtInFamilies()
{
    // The two families the program names as examples: the high-quality
    // chooser has all four pictures, the dialog close button no selected one.
    for (const char *suffix : {"", "_hover", "_pressed", "_selected"})
        QVERIFY2(!QPixmap(QStringLiteral(":/sysButton/player_hq") + QLatin1String(suffix)).isNull(), suffix);
    for (const char *suffix : {"", "_hover", "_pressed"})
        QVERIFY2(!QPixmap(QStringLiteral(":/sysButton/close") + QLatin1String(suffix)).isNull(), suffix);
    QVERIFY(QPixmap(QStringLiteral(":/sysButton/close_selected")).isNull());

    PushButton button;
    button.setPicName(QStringLiteral(":/sysButton/player_hq"));
    QCOMPARE(button.size(), QPixmap(QStringLiteral(":/sysButton/player_hq")).size());
}

void tst_PushButton::focusRingWhileFocused()
{
    // A button its owner puts in the Tab chain shows a ring over its
    // picture while it holds the focus, and only then; one left at the
    // default policy is passed over by Tab.
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *skipped = new PushButton(&window);
    skipped->setPicName(m_family);
    auto *button = new PushButton(&window);
    button->setPicName(m_family);
    button->setFocusPolicy(Qt::TabFocus);
    button->move(0, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);

    const auto edgeIsPicture = [](QWidget *w) {
        const QImage image = w->grab().toImage();
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, 1) != kNormal || image.pixelColor(x, image.height() - 2) != kNormal)
                return false;
        return true;
    };
    QVERIFY(edgeIsPicture(button));

    QTest::keyClick(field, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), button);
    QVERIFY(!edgeIsPicture(button));
    QCOMPARE(paintedColour(button), kNormal); // the picture still shows inside the ring
    QVERIFY(edgeIsPicture(skipped));

    QTest::keyClick(button, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QVERIFY(edgeIsPicture(button));
}

QTEST_MAIN(tst_PushButton)
#include "tst_pushbutton.moc"
