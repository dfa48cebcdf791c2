// The core areas (utility, database, playback, service, player) and the
// download engine build and run without widgets: none of them may bring QtWidgets or QtWebKit into a
// program that links it, nor GStreamer except through the engine, whose
// public headers keep it hidden. The probes are empty programs, one per area
// (see CMakeLists.txt); this test walks their shared-library trees.

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The libraries a file names as NEEDED, in its own order.
QStringList neededLibraries(const QString &file)
{
    static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    QStringList names;
    auto it = needed.globalMatch(run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file}));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

// Where the dynamic loader finds each library of the whole tree.
QHash<QString, QString> resolvedPaths(const QString &file)
{
    static const QRegularExpression line(QStringLiteral("^\\s*(\\S+) => (/\\S+)"),
                                         QRegularExpression::MultilineOption);
    QHash<QString, QString> paths;
    auto it = line.globalMatch(run(QStringLiteral("ldd"), {file}));
    while (it.hasNext()) {
        const auto match = it.next();
        paths.insert(match.captured(1), match.captured(2));
    }
    return paths;
}

// Walks the tree from the probe breadth first, not entering the libraries
// that match skip, and returns the chain to the first library that matches
// forbidden ("probe -> libA -> libB"), or nothing.
QString firstForbidden(const QString &probe, const QRegularExpression &forbidden,
                       const QRegularExpression &skip)
{
    const QHash<QString, QString> paths = resolvedPaths(probe);
    QSet<QString> seen;
    QList<QPair<QString, QString>> queue; // (file, chain so far)
    queue.append({probe, QStringLiteral("probe")});
    while (!queue.isEmpty()) {
        const auto [file, chain] = queue.takeFirst();
        for (const QString &name : neededLibraries(file)) {
            const QString here = chain + QStringLiteral(" -> ") + name;
            if (forbidden.match(name).hasMatch())
                return here;
            if (seen.contains(name) || skip.match(name).hasMatch())
                continue;
            seen.insert(name);
            if (paths.contains(name))
                queue.append({paths.value(name), here});
        }
    }
    return QString();
}

} // namespace

class tst_LinkClosure : public QObject
{
    Q_OBJECT

private slots:
    void areaLinksNoForbiddenLibrary_data();
    void areaLinksNoForbiddenLibrary();
};

void tst_LinkClosure::areaLinksNoForbiddenLibrary_data()
{
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("forbidden");
    QTest::addColumn<QString>("skip");

    // Nothing skipped: not even the engine may bring widgets.
    const QString widgets = QStringLiteral("^libQt5(Widgets|WebKit|WebKitWidgets)\\.so");
    // GStreamer is the engine's business; the areas reach it only through
    // libsonvi_core, never on their own link line.
    const QString gstreamer = QStringLiteral("^libgst");
    const QString engine = QStringLiteral("^libsonvi_core\\.so");
    const QString nothing = QStringLiteral("(?!)");

    const QStringList rows = QStringLiteral(SONVI_LINK_PROBES).split(QLatin1Char(','));
    QVERIFY(!rows.isEmpty());
    for (const QString &row : rows) {
        const QString area = row.section(QLatin1Char('='), 0, 0);
        const QString probe = row.section(QLatin1Char('='), 1);
        QTest::addRow("%s widgets", qPrintable(area)) << probe << widgets << nothing;
        QTest::addRow("%s gstreamer", qPrintable(area)) << probe << gstreamer << engine;
    }
}

void tst_LinkClosure::areaLinksNoForbiddenLibrary()
{
    QFETCH(QString, probe);
    QFETCH(QString, forbidden);
    QFETCH(QString, skip);

    // An empty answer from the tools must not pass as a clean tree.
    QVERIFY2(!neededLibraries(probe).isEmpty(), qPrintable(probe + " has no NEEDED entries (readelf missing?)"));
    QVERIFY2(!resolvedPaths(probe).isEmpty(), qPrintable(probe + ": ldd gave nothing"));

    const QString chain = firstForbidden(probe, QRegularExpression(forbidden), QRegularExpression(skip));
    QVERIFY2(chain.isEmpty(), qPrintable(QStringLiteral("linked in: ") + chain));
}

QTEST_GUILESS_MAIN(tst_LinkClosure)
#include "tst_linkclosure.moc"
