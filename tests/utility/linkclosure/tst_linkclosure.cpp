// The core areas (utility, database, playback, service, player), the
// download engine, the phone link and the cloud favourites build and run without widgets: none of them may bring QtWidgets or QtWebKit into a
// program that links it, nor GStreamer except through the engine, whose
// public headers keep it hidden. Nor may the program itself bring QtWebKit:
// the web engine is a module it loads once its window is up. The probes are empty programs, one per area
// (see CMakeLists.txt); this test walks their shared-library trees. It also
// holds every library of ours to including only headers of the libraries it
// compiles against: its own, those it links, and what they link publicly;
// and every test program without a GUI (QTEST_GUILESS_MAIN) to linking no
// widgets, not even through a test helper.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QtTest>

#include <algorithm>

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

// The libraries a file names as NEEDED, in its own order. Every probe's
// tree shares most of its libraries with the others, so each file is read
// once per run: a readelf for every library of every row takes minutes
// on a machine busy with other work.
QStringList neededLibraries(const QString &file)
{
    static QHash<QString, QStringList> known;
    const auto found = known.constFind(file);
    if (found != known.cend())
        return *found;
    static const QRegularExpression needed(QStringLiteral("\\(NEEDED\\)\\s+Shared library: \\[([^\\]]+)\\]"));
    QStringList names;
    auto it = needed.globalMatch(run(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file}));
    while (it.hasNext())
        names << it.next().captured(1);
    // An empty answer (a tool that failed) is asked again next time.
    if (!names.isEmpty())
        known.insert(file, names);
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

struct Library
{
    QStringList direct;
    QStringList publicLinks;
    QStringList files;
};

// The rows of a table CMake writes, each split at "|"; none when the file
// cannot be read.
QList<QStringList> tableRows(const QString &table)
{
    QList<QStringList> rows;
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    const auto lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines)
        rows << line.split(QLatin1Char('|'));
    return rows;
}

// The table CMake writes: "name|direct links|public links|files".
QHash<QString, Library> readLibraries(const QString &table)
{
    QHash<QString, Library> libraries;
    for (const QStringList &parts : tableRows(table)) {
        if (parts.size() != 4)
            continue;
        libraries.insert(parts[0], {parts[1].split(QLatin1Char(';'), Qt::SkipEmptyParts),
                                    parts[2].split(QLatin1Char(';'), Qt::SkipEmptyParts),
                                    parts[3].split(QLatin1Char(';'), Qt::SkipEmptyParts)});
    }
    return libraries;
}

// What a library compiles against: itself, what it links, and from there
// whatever is linked publicly ("$<LINK_ONLY:x>" is linked, not compiled
// against).
QSet<QString> compiledAgainst(const QHash<QString, Library> &libraries, const QString &name)
{
    QSet<QString> reached{name};
    QStringList queue = libraries.value(name).direct;
    while (!queue.isEmpty()) {
        const QString next = queue.takeFirst();
        if (next.startsWith(QLatin1String("$<")) || reached.contains(next))
            continue;
        reached.insert(next);
        queue += libraries.value(next).publicLinks;
    }
    return reached;
}

// The table tests/CMakeLists.txt writes: "program|name|links|files" for a
// test program, "library|name|links" for a library below one.
struct LinkGraph
{
    QHash<QString, QStringList> programLinks;
    QHash<QString, QStringList> programFiles;
    QHash<QString, QStringList> libraryLinks;
};

LinkGraph readLinkGraph(const QString &table)
{
    LinkGraph graph;
    for (const QStringList &parts : tableRows(table)) {
        if (parts.size() < 3)
            continue;
        const QStringList links = parts[2].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (parts[0] == QLatin1String("program") && parts.size() == 4) {
            graph.programLinks.insert(parts[1], links);
            graph.programFiles.insert(parts[1], parts[3].split(QLatin1Char(';'), Qt::SkipEmptyParts));
        } else if (parts[0] == QLatin1String("library")) {
            graph.libraryLinks.insert(parts[1], links);
        }
    }
    return graph;
}

// The chain from program to the first link that matches forbidden
// ("tst_x -> libA -> Qt5::Widgets"), or nothing.
QString forbiddenLink(const LinkGraph &graph, const QString &program, const QRegularExpression &forbidden)
{
    QSet<QString> seen;
    QList<QPair<QString, QString>> queue; // (library, chain so far)
    for (const QString &link : graph.programLinks.value(program))
        queue.append({link, program + QStringLiteral(" -> ") + link});
    while (!queue.isEmpty()) {
        const auto [library, chain] = queue.takeFirst();
        if (forbidden.match(library).hasMatch())
            return chain;
        if (seen.contains(library))
            continue;
        seen.insert(library);
        for (const QString &link : graph.libraryLinks.value(library))
            queue.append({link, chain + QStringLiteral(" -> ") + link});
    }
    return QString();
}

bool startsWithoutGui(const QString &path)
{
    static const QRegularExpression guiless(
        QStringLiteral("^\\s*(QTEST_GUILESS_MAIN|SONVI_RACE_CHECKED_GUILESS_MAIN)\\s*\\("),
        QRegularExpression::MultilineOption);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && guiless.match(QString::fromUtf8(file.readAll())).hasMatch();
}

} // namespace

class tst_LinkClosure : public QObject
{
    Q_OBJECT

private slots:
    void areaLinksNoForbiddenLibrary_data();
    void areaLinksNoForbiddenLibrary();
    void includesOnlyWhatItLinks();
    void guilessProgramsLinkNoWidgets();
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
    // The program loads the web engine's module once its window is up; its
    // own start must not read the engine's libraries.
    QTest::newRow("program web engine") << QStringLiteral(SONVI_PROGRAM)
                                        << QStringLiteral("^libQt5(WebKit|WebKitWidgets)\\.so") << nothing;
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

// An include of another library's header from a library that does not link
// it still compiles while the folders share one include path, and fails
// only when someone links the two the other way round.
void tst_LinkClosure::includesOnlyWhatItLinks()
{
    const QHash<QString, Library> libraries = readLibraries(QStringLiteral(SONVI_AREA_TABLE));
    QVERIFY2(libraries.size() > 10, "the library table is missing or short");

    QHash<QString, QString> owner; // file -> library
    for (auto it = libraries.cbegin(); it != libraries.cend(); ++it)
        for (const QString &file : it->files)
            owner.insert(file, it.key());

    const QStringList includeDirs = QStringLiteral(SONVI_INCLUDE_DIRS).split(QLatin1Char(','));
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    QStringList faults;
    for (auto it = libraries.cbegin(); it != libraries.cend(); ++it) {
        const QSet<QString> allowed = compiledAgainst(libraries, it.key());
        for (const QString &path : it->files) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
            auto match = include.globalMatch(QString::fromUtf8(file.readAll()));
            while (match.hasNext()) {
                const QString name = match.next().captured(1);
                // Where the compiler finds it: beside the file first, then
                // on the include path.
                QString found = QFileInfo(path).dir().filePath(name);
                for (int i = 0; !QFileInfo::exists(found) && i < includeDirs.size(); ++i)
                    found = QDir(includeDirs[i]).filePath(name);
                const QString library = owner.value(QDir::cleanPath(found));
                if (!library.isEmpty() && !allowed.contains(library))
                    faults << QStringLiteral("%1 includes \"%2\" of %3, which %4 does not link")
                                  .arg(path, name, library, it.key());
            }
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// A program that starts without a GUI and links widgets anyway compiles and
// passes; what it hides is the widget dependency of whatever it tests, or a
// test helper that drags widgets into every program that uses it.
void tst_LinkClosure::guilessProgramsLinkNoWidgets()
{
    const LinkGraph graph = readLinkGraph(QStringLiteral(SONVI_TEST_LINKS));
    QVERIFY2(graph.programLinks.size() > 100, "the test-program table is missing or short");

    static const QRegularExpression widgets(
        QStringLiteral("^Qt5::(Widgets|WebKitWidgets)$|libQt5(Widgets|WebKitWidgets)\\.so"));
    int guiless = 0;
    QStringList faults;
    for (auto it = graph.programFiles.cbegin(); it != graph.programFiles.cend(); ++it) {
        if (std::none_of(it->cbegin(), it->cend(), startsWithoutGui))
            continue;
        ++guiless;
        const QString chain = forbiddenLink(graph, it.key(), widgets);
        if (!chain.isEmpty())
            faults << chain;
    }
    // This program is one of them: a scan that finds none read nothing.
    QVERIFY2(guiless > 30, qPrintable(QStringLiteral("only %1 GUI-less programs found").arg(guiless)));
    faults.sort();
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("GUI-less programs linking widgets:\n") + faults.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(tst_LinkClosure)
#include "tst_linkclosure.moc"
