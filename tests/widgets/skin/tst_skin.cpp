/*
 * Runs the Skin class against throwaway skin folders and compares what its getters return with the
 * files put there, or with the built-in skin under :/default. A test first writes its skin files
 * and the skin path setting, then creates the Skin, because the files are looked up from that
 * stored path while the object is being made. Warnings are announced before that step too, since
 * they are logged during it. The fixture holds one environment and one Skin at a time, and both
 * are replaced between tests and between data rows.
 */
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <utility>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "../widgettestenv.h"
#include "qmmp.h"
#include "widgets/skin.h"

namespace {

// While alive, this thread loses the right to read past file permissions,
// so that a chmod 000 file is unreadable even when the tests run as root.
class NoReadOverride
{
public:
    // Saves the thread's capability sets in m_saved, then installs a copy with two rights removed.
    // If reading them fails, m_active stays false and the destructor leaves the thread alone.
    NoReadOverride()
    {
        // Version 3 of this interface passes 64-bit sets as two 32-bit halves, which is why
        // m_saved and the reduced copy have two elements.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        // Pid 0 means the calling thread, so other threads of the process keep their rights.
        m_header.pid = 0;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct reduced[2] = {m_saved[0], m_saved[1]};
        // Both capability numbers are below 32, so their bits lie in element 0. Just the effective
        // set is cut: the permitted set still holds them, which is what lets the destructor raise
        // them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = syscall(SYS_capset, &m_header, reduced) == 0;
    }
    // Runs on each way out of the scope, also when a QVERIFY or QSKIP returns early, so later
    // tests get the former rights back.
    ~NoReadOverride()
    {
        if (m_active)
            syscall(SYS_capset, &m_header, m_saved);
    }

private:
    __user_cap_header_struct m_header;
    __user_cap_data_struct m_saved[2] = {};
    bool m_active = false;
};

// In the order of viscolor.txt: index 0 background, 1 dots, 2 to 17 analyzer, 18 to 22
// oscilloscope, 23 peak. Tests compare the whole list, so a change of order fails as well as a
// change of colour.
const QList<QColor> kBuiltInVisColors = {
    {152, 152, 152}, {152, 152, 152}, {255, 128, 0}, {240, 128, 16}, {225, 128, 32}, {210, 128, 48},
    {195, 128, 64},  {180, 128, 80},  {165, 128, 96}, {150, 128, 112}, {128, 128, 128}, {110, 110, 110},
    {92, 92, 92},    {74, 74, 74},    {56, 56, 56},  {38, 38, 38},    {20, 20, 20},    {2, 2, 2},
    {2, 2, 2},       {20, 20, 20},    {20, 20, 20},  {38, 38, 38},    {38, 38, 38},    {208, 208, 208}};

// Replaces the file's former content; the bytes are on disk once the local QFile is destroyed on
// return. A failed QVERIFY2 leaves just this helper: the failure is recorded, but the calling test
// runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
}

// A 209 x 19 number sheet of one colour.
void writeSheet(const QString &path, const QColor &colour, const char *format = "PNG")
{
    // 209 is eleven cells of 19 pixels. With one colour throughout, whichever glyph is sampled
    // tells which sheet was loaded.
    QImage sheet(209, 19, QImage::Format_RGB32);
    sheet.fill(colour);
    QVERIFY(sheet.save(path, format));
}

// Samples the middle of a 19 x 19 glyph. A null glyph yields an invalid colour, which differs from
// the colours the tests expect.
QColor glyphColour(Skin *skin, uint n)
{
    return skin->getNumberGlyph(n).toImage().pixelColor(9, 9);
}

// Call this before the Skin is made. The local QSettings writes its value out when it is destroyed
// on return, so a Skin created afterwards finds the path in the file.
void useSkinFolder(const QString &path)
{
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("Skinned/skin_path"), path);
}

} // namespace

// QtTest calls init() before and cleanup() after each test function, and again for each data row,
// so no row sees the settings or skin files of another.
class tst_Skin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void builtInSkin();
    void homeSkinsFolder();
    void instanceMadeOnDemand();
    void skinFolderPath_data();
    void skinFolderPath();
    void listValues_data();
    void listValues();
    void visColors_data();
    void visColors();
    void numberSheets_data();
    void numberSheets();
    void linksAndCase();
    void unreadableSkinFilesFallBack();
    void oversizedSkinFilesFallBack();
    void listSheetAndCursors();
    void setSkinReplacesEverything();

private:
    // Destroys the Skin of the previous call, so pointers returned earlier are dangling after it.
    Skin *makeSkin();

    // Supplies the temporary root under which the tests put their files.
    std::unique_ptr<WidgetTestEnv> m_env;
    // Exists as an empty folder from init() on, but has no effect until a test passes it to
    // useSkinFolder() or setSkin().
    QString m_skinDir;
    // Owned by the fixture through a plain pointer; null while no Skin exists, which makes the
    // deletes in makeSkin() and cleanup() harmless.
    Skin *m_skin = nullptr;
};

void tst_Skin::init()
{
    // cleanup() has already emptied m_env, so the old environment is gone before the new one is
    // built.
    m_env.reset(new WidgetTestEnv);
    m_skinDir = m_env->path() + QStringLiteral("/myskin");
    QDir().mkpath(m_skinDir);
}

void tst_Skin::cleanup()
{
    // The Skin goes first, while the environment it was created in still exists.
    delete m_skin;
    // The fixture object lives on into the next test, where makeSkin() would otherwise delete the
    // same pointer a second time.
    m_skin = nullptr;
    m_env.reset();
}

Skin *tst_Skin::makeSkin()
{
    delete m_skin;
    m_skin = new Skin;
    return m_skin;
}

void tst_Skin::builtInSkin()
{
    // The precondition of a first start: no settings file, hence no configured skin path.
    QVERIFY(!QFile::exists(Qmmp::configFile()));
    // Announcing a message does more than silence it: the test fails if it never arrives. It must
    // come before makeSkin(), because the constructor logs it.
    QTest::ignoreMessage(QtDebugMsg, "Skin: using :/default");
    Skin *skin = makeSkin();

    QCOMPARE(skin->skinPath(), QStringLiteral(":/default"));
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    // The path chosen as the default is also written back, so the setting exists after the first
    // start.
    QCOMPARE(settings.value(QStringLiteral("Skinned/skin_path")).toString(), QStringLiteral(":/default"));

    // mbfg is #ffffff although normal is #A8AEAE, so it is the built-in list's own value and not
    // the copy of normal that listValues() checks for lists lacking mbfg.
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"normal", "#A8AEAE"}, {"current", "#ffffff"}, {"normalbg", "#000000"}, {"selectedbg", "#525555"},
        {"font", "Sans"}, {"mbbg", "#000000"}, {"mbfg", "#ffffff"}};
    for (const auto &kv : expected)
        QCOMPARE(skin->getListValue(kv.first), kv.second);
    // A section heading such as [Text] must not turn up as a key.
    QCOMPARE(skin->getListValue("[text]"), QByteArray());

    QCOMPARE(skin->getVisualColors(), kBuiltInVisColors);
    // Each line of the file names its role after the colour, so that a skin
    // author copying it sees what each line paints.
    {
        QFile file(QStringLiteral(":/default/viscolor.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList roles;
        for (const QByteArray &line : file.readAll().split('\n')) {
            // The marker is five characters long, so "152,152,152, // Bg" leaves "Bg". On a line
            // without the marker indexOf gives -1 and the text from position 4 is taken, which
            // then fails the comparison. The piece after the last newline is empty and skipped.
            if (!line.isEmpty())
                roles << QString::fromLatin1(line.mid(line.indexOf(", // ") + 5));
        }
        // 1 + 1 + 16 + 5 + 1 makes 24 roles, one for each entry of kBuiltInVisColors.
        QStringList expectedRoles{QStringLiteral("Bg"), QStringLiteral("Dots")};
        for (int i = 0; i < 16; ++i)
            expectedRoles << QStringLiteral("Analyzer");
        for (int i = 0; i < 5; ++i)
            expectedRoles << QStringLiteral("Osc");
        expectedRoles << QStringLiteral("Peak");
        QCOMPARE(roles, expectedRoles);
    }
    // Glyphs 0 to 10 fill the sheet, 11 x 19 = 209 pixels; number 11 would start at its right edge
    // and gives a null pixmap.
    for (uint n = 0; n <= 10; ++n)
        QCOMPARE(skin->getNumberGlyph(n).size(), QSize(19, 19));
    QVERIFY(skin->getNumberGlyph(11).isNull());

    // The built-in pictures have the sizes the skin format fixes.
    QCOMPARE(QPixmap(QStringLiteral(":/default/numbers")).size(), QSize(209, 19));
    QCOMPARE(QPixmap(QStringLiteral(":/default/logo")).size(), QSize(48, 48));
    QCOMPARE(QPixmap(QStringLiteral(":/default/cbuttons")).size(), QSize(137, 37));
    QCOMPARE(QPixmap(QStringLiteral(":/default/posbar")).size(), QSize(372, 16));
    QCOMPARE(QPixmap(QStringLiteral(":/default/text")).size(), QSize(155, 18));
    QCOMPARE(QPixmap(QStringLiteral(":/main/pledit")).size(), QSize(280, 112));
    QCOMPARE(QPixmap(QStringLiteral(":/main/titlebar")).size(), QSize(302, 58));
}

void tst_Skin::homeSkinsFolder()
{
    // Without ~/.sonvi nothing is made; with it, "skins" appears inside.
    const QString home = QDir::homePath();
    // The home folder has no .sonvi yet, so this first Skin shows that the program does not create
    // it by itself.
    makeSkin();
    QVERIFY(!QFileInfo::exists(home + QStringLiteral("/.sonvi")));
    QVERIFY(QDir(home).mkdir(QStringLiteral(".sonvi")));
    makeSkin();
    QVERIFY(QFileInfo(home + QStringLiteral("/.sonvi/skins")).isDir());
}

void tst_Skin::instanceMadeOnDemand()
{
    // Setting and sheet must be in place before the first instance() call, since that call builds
    // the Skin and loads them.
    useSkinFolder(m_skinDir);
    writeSheet(m_skinDir + QStringLiteral("/numbers.png"), QColor(1, 2, 3));
    Skin *skin = Skin::instance();
    QVERIFY(skin);
    // Without a parent nothing in Qt deletes the object, so the test has to.
    QCOMPARE(skin->parent(), nullptr);
    QCOMPARE(Skin::instance(), skin);
    QCOMPARE(skin->skinPath(), m_skinDir);
    QCOMPARE(glyphColour(skin, 4), QColor(1, 2, 3));
    m_skin = skin; // deleted by cleanup(), which clears the singleton
    delete m_skin;
    m_skin = nullptr;
    // Only non-null is checked: a new object may land at the old address, so comparing the
    // pointers would prove nothing.
    Skin *again = Skin::instance();
    QVERIFY(again);
    m_skin = again;
}

void tst_Skin::skinFolderPath_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("used");

    // %1 stands for the environment's folder, known only while the row runs. With /tmp/x as root,
    // "%1/./myskin/" is configured as /tmp/x/./myskin/ and must be reported as /tmp/x/myskin.
    QTest::newRow("dot and trailing slash are cleaned") << "%1/./myskin/" << "%1/myskin";
    QTest::newRow("dot-dot is cleaned") << "%1/myskin/../myskin" << "%1/myskin";
    QTest::newRow("missing folder") << "%1/nothere" << ":/default";
    QTest::newRow("empty") << "" << ":/default";
}

void tst_Skin::skinFolderPath()
{
    QFETCH(QString, configured);
    QFETCH(QString, used);
    const QString root = m_env->path();
    // arg() on a text without a marker logs a warning, so the empty path and :/default are passed
    // on unchanged.
    useSkinFolder(configured.contains(QLatin1String("%1")) ? configured.arg(root) : configured);
    const QString expected = used.contains(QLatin1String("%1")) ? used.arg(root) : used;

    Skin *skin = makeSkin();
    QCOMPARE(skin->skinPath(), expected);
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    // The cleaned or replaced path is stored, not the one that was configured, so the next start
    // reads the corrected value.
    QCOMPARE(settings.value(QStringLiteral("Skinned/skin_path")).toString(), expected);
}

void tst_Skin::listValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("CR LF line end is trimmed") << QByteArray("[Text]\r\nNormalBG=#A0B0C0\r\n") << QByteArray("normalbg") << QByteArray("#A0B0C0");
    // The line is split at = before trimming: the value loses its blanks, while the key stays
    // "normalbg " with the trailing one. The plain key therefore finds nothing here, and the next
    // row finds the colour.
    QTest::newRow("blanks around = stay in the key") << QByteArray("NormalBG = #A0B0C0\n") << QByteArray("normalbg") << QByteArray();
    QTest::newRow("blanks around =, key with its blank") << QByteArray("NormalBG = #A0B0C0\n") << QByteArray("normalbg ") << QByteArray("#A0B0C0");
    QTest::newRow("a second = skips the line") << QByteArray("NormalBG=#111111=x\n") << QByteArray("normalbg") << QByteArray();
    // Keys are compared in lower case, so both lines set the same one. The last line also counts
    // without a newline at its end.
    QTest::newRow("later line wins") << QByteArray("NormalBG=#111111\nNORMALBG=#222222") << QByteArray("normalbg") << QByteArray("#222222");
    // The two colours differ so that a mix-up shows: mbbg must follow normalbg and mbfg must
    // follow normal.
    QTest::newRow("mbbg taken from normalbg") << QByteArray("NormalBG=#123456\nNormal=#654321\n") << QByteArray("mbbg") << QByteArray("#123456");
    QTest::newRow("mbfg taken from normal") << QByteArray("NormalBG=#123456\nNormal=#654321\n") << QByteArray("mbfg") << QByteArray("#654321");
    QTest::newRow("own mbbg kept") << QByteArray("NormalBG=#123456\nmbBG=#0000ff\n") << QByteArray("mbbg") << QByteArray("#0000ff");
    QTest::newRow("no source for mbbg: empty") << QByteArray("Normal=#654321\n") << QByteArray("mbbg") << QByteArray();
    // A skin's own list replaces the built-in one as a whole; selectedbg does not fall back to
    // #525555.
    QTest::newRow("no built-in values mixed in") << QByteArray("Normal=#654321\n") << QByteArray("selectedbg") << QByteArray();
}

void tst_Skin::listValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    writeFile(m_skinDir + QStringLiteral("/pledit.txt"), file);
    useSkinFolder(m_skinDir);

    Skin *skin = makeSkin();
    QCOMPARE(skin->getListValue(key), value);
}

void tst_Skin::visColors_data()
{
    QTest::addColumn<QByteArray>("file");
    // Number of leading entries that come from the file; the rest up to 24 must be black.
    QTest::addColumn<int>("ownColours");
    QTest::addColumn<bool>("warns");
    QTest::addColumn<QColor>("first");

    QByteArray thirty;
    for (int i = 0; i < 30; ++i)
        thirty += QByteArray::number(i) + ",1,2, // Analyzer\n";
    QByteArray twentyThenBlank;
    for (int i = 0; i < 20; ++i)
        twentyThenBlank += "9,9,9\n";
    // Thirty lines in all, of which 20 hold colours: the line count alone does not satisfy the
    // parser, and the warning is still due.
    twentyThenBlank += QByteArray(10, '\n');

    QTest::newRow("three lines padded with black") << QByteArray("1,2,3\n4,5,6\n7,8,9\n") << 3 << true << QColor(1, 2, 3);
    QTest::newRow("thirty lines: first 24") << thirty << 24 << false << QColor(0, 1, 2);
    QTest::newRow("blank lines count toward 24") << twentyThenBlank << 20 << true << QColor(9, 9, 9);
    // The two-part line leaves no black entry behind, so the first colour comes from the second
    // line, whose fourth part is ignored.
    QTest::newRow("two parts add nothing") << QByteArray("10,20\n10,20,30,40\n") << 1 << true << QColor(10, 20, 30);
    QTest::newRow("CR LF and comments") << QByteArray("  11, 22, 33, // Bg\r\n") << 1 << true << QColor(11, 22, 33);
    // The length must be given, as the constructor would otherwise stop at the NUL: 5 characters,
    // the NUL and "99" with its newline make 9.
    QTest::newRow("text up to a NUL byte") << QByteArray("5,6,7\0" "99\n", 9) << 1 << true << QColor(5, 6, 7);
    QTest::newRow("no number reads 0, values clamped") << QByteArray("x,300,-4\n") << 1 << true << QColor(0, 255, 0);
}

void tst_Skin::visColors()
{
    QFETCH(QByteArray, file);
    QFETCH(int, ownColours);
    QFETCH(bool, warns);
    QFETCH(QColor, first);
    writeFile(m_skinDir + QStringLiteral("/viscolor.txt"), file);
    useSkinFolder(m_skinDir);

    // Announced just for rows with fewer than 24 colours; in the thirty-line row the missing
    // message would itself fail the test.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, "Skin: cannot parse viscolor.txt");
    Skin *skin = makeSkin();
    const QList<QColor> colours = skin->getVisualColors();
    QCOMPARE(colours.size(), 24);
    QCOMPARE(colours.first(), first);
    for (int i = ownColours; i < 24; ++i)
        QCOMPARE(colours.at(i), QColor(0, 0, 0));
    // Guards against padding that starts too early: with three lines, entry 2 must still be 7,8,9
    // and not black.
    if (ownColours < 24)
        QVERIFY(colours.at(ownColours - 1) != QColor(0, 0, 0));
}

void tst_Skin::numberSheets_data()
{
    // The part after = is a colour, or one of the words junk, wide and tall, which numberSheets()
    // turns into files that cannot be used.
    QTest::addColumn<QStringList>("files");   // name=colour name
    QTest::addColumn<QString>("expected");    // colour name, or "built-in"

    QTest::newRow("nums_ex before numbers") << QStringList{"numbers.png=red", "nums_ex.png=blue"} << "blue";
    QTest::newRow("first by name: bmp before png") << QStringList{"numbers.png=red", "numbers.bmp=green"} << "green";
    QTest::newRow("upper-case name, no extension") << QStringList{"NUMBERS=yellow"} << "yellow";
    QTest::newRow("upper-case extension") << QStringList{"Numbers.PNG=cyan"} << "cyan";
    QTest::newRow("no sheet: built-in") << QStringList{} << "built-in";
    // Lookup goes by the name without its extension, so even a .txt file is tried as the number
    // sheet and has to fail as a picture.
    QTest::newRow("a sheet that is no picture: built-in") << QStringList{"numbers.txt=junk"} << "built-in";
    QTest::newRow("broken nums_ex falls to numbers") << QStringList{"nums_ex.png=junk", "numbers.png=red"} << "red";
    // Such a sheet in its full size would take gigabytes to decode.
    QTest::newRow("a sheet far too wide: built-in") << QStringList{"numbers.png=wide"} << "built-in";
    QTest::newRow("a sheet far too tall falls to numbers") << QStringList{"nums_ex.png=tall", "numbers.png=red"} << "red";
}

void tst_Skin::numberSheets()
{
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    for (const QString &entry : files) {
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString colour = entry.section(QLatin1Char('='), 1);
        const QString path = m_skinDir + QLatin1Char('/') + name;
        if (colour == QLatin1String("junk")) {
            writeFile(path, "this is no picture");
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skin: unable to read the picture")));
        } else if (colour == QLatin1String("wide") || colour == QLatin1String("tall")) {
            // Small enough to write in a test, about 380 kB of pixels for 5000 x 19, yet already
            // past the size that is accepted.
            QImage sheet(colour == QLatin1String("wide") ? QSize(5000, 19) : QSize(209, 5000), QImage::Format_RGB32);
            sheet.fill(Qt::magenta);
            QVERIFY(sheet.save(path, "PNG"));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skin: unable to read the picture")));
        } else {
            // The format is passed explicitly because a name such as NUMBERS has no extension to
            // derive it from.
            writeSheet(path, QColor(colour), name.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG");
        }
    }
    useSkinFolder(m_skinDir);

    Skin *skin = makeSkin();
    QColor want;
    if (expected == QLatin1String("built-in")) {
        // Glyph 4 starts at x = 4 x 19 = 76. Both images are converted to one format, as images of
        // different formats may compare unequal despite equal pixels.
        const QImage builtIn = QImage(QStringLiteral(":/default/numbers")).copy(4 * 19, 0, 19, 19);
        want = builtIn.pixelColor(9, 9);
        QCOMPARE(skin->getNumberGlyph(4).toImage().convertToFormat(QImage::Format_ARGB32),
                 builtIn.convertToFormat(QImage::Format_ARGB32));
    } else {
        want = QColor(expected);
        QCOMPARE(glyphColour(skin, 4), want);
    }
    QCOMPARE(skin->getNumberGlyph(10).size(), QSize(19, 19));
}

void tst_Skin::linksAndCase()
{
    // A symbolic link named pledit.txt is not a skin file: the built-in
    // values are read. A real file in other case is found.
    const QString elsewhere = m_env->path() + QStringLiteral("/elsewhere.txt");
    writeFile(elsewhere, "NormalBG=#ABCDEF\n");
    QVERIFY(QFile::link(elsewhere, m_skinDir + QStringLiteral("/pledit.txt")));
    writeSheet(m_env->path() + QStringLiteral("/sheet.png"), QColor(Qt::magenta));
    QVERIFY(QFile::link(m_env->path() + QStringLiteral("/sheet.png"), m_skinDir + QStringLiteral("/numbers.png")));
    useSkinFolder(m_skinDir);

    Skin *skin = makeSkin();
    QCOMPARE(skin->getListValue("normalbg"), QByteArray("#000000"));
    QVERIFY(glyphColour(skin, 4) != QColor(Qt::magenta));

    // Takes away the link itself and leaves elsewhere.txt in place.
    QFile::remove(m_skinDir + QStringLiteral("/pledit.txt"));
    writeFile(m_skinDir + QStringLiteral("/Pledit.TXT"), "NormalBG=#ABCDEF\n");
    writeFile(m_skinDir + QStringLiteral("/.hidden"), "not looked at");
    skin = makeSkin();
    QCOMPARE(skin->getListValue("normalbg"), QByteArray("#ABCDEF"));
    // The result carries the name as spelled on disk, not as asked for, so it can be opened on a
    // file system that tells case apart.
    QCOMPARE(skin->findFile(QStringLiteral("pledit.txt"), QDir(m_skinDir)), m_skinDir + QStringLiteral("/Pledit.TXT"));
    QCOMPARE(skin->findFile(QStringLiteral(".hidden"), QDir(m_skinDir)), m_skinDir + QStringLiteral("/.hidden"));
    QCOMPARE(skin->findFile(QStringLiteral("absent.txt"), QDir(m_skinDir)), QString());
}

void tst_Skin::unreadableSkinFilesFallBack()
{
    const QString pledit = m_skinDir + QStringLiteral("/pledit.txt");
    const QString viscolor = m_skinDir + QStringLiteral("/viscolor.txt");
    const QString sheet = m_skinDir + QStringLiteral("/nums_ex.png");
    writeFile(pledit, "NormalBG=#ABCDEF\n");
    writeFile(viscolor, "1,2,3\n");
    writeSheet(sheet, QColor(Qt::magenta));
    // Runs after the contents are written, since the files cannot be opened for writing once their
    // permissions are gone.
    for (const QString &path : {pledit, viscolor, sheet})
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    useSkinFolder(m_skinDir);

    // Must follow the file setup and precede makeSkin(). As a local it restores the rights before
    // cleanup() runs.
    NoReadOverride noOverride;
    // Tests the effect rather than the system calls: if the rights could not be dropped, the
    // fallback would not happen and the checks below would mean nothing.
    if (QFile(pledit).open(QIODevice::ReadOnly))
        QSKIP("this process can read a file without read permission");

    // Each unreadable file is passed over with a warning; the program goes
    // on with the built-in copy instead of stopping.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Skin: unable to open %1, using the built-in copy").arg(pledit)));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Skin: unable to read the picture \"nums_ex\"")));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Skin: unable to open %1, using the built-in copy").arg(viscolor)));
    Skin *skin = makeSkin();
    // The fallback works file by file: the folder stays the current skin although none of its
    // three files could be read.
    QCOMPARE(skin->skinPath(), m_skinDir);
    QCOMPARE(skin->getListValue("normalbg"), QByteArray("#000000"));
    QCOMPARE(skin->getVisualColors(), kBuiltInVisColors);
    QVERIFY(glyphColour(skin, 4) != QColor(Qt::magenta));
    QCOMPARE(skin->getNumberGlyph(4).size(), QSize(19, 19));
}

void tst_Skin::oversizedSkinFilesFallBack()
{
    // A text file with a good first line and then one endless line of
    // nothing: passed over as a whole rather than read into memory.
    const QString pledit = m_skinDir + QStringLiteral("/pledit.txt");
    const QString viscolor = m_skinDir + QStringLiteral("/viscolor.txt");
    for (const auto &file : {std::make_pair(pledit, QByteArray("NormalBG=#ABCDEF\n")),
                             std::make_pair(viscolor, QByteArray("1,2,3\n"))}) {
        writeFile(file.first, file.second);
        QFile grown(file.first);
        // The file grows to 67108864 bytes, the added part reading as zeros.
        QVERIFY(grown.resize(qint64(64) * 1024 * 1024)); // sparse: no disk taken
    }
    useSkinFolder(m_skinDir);

    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Skin: %1 is too large, using the built-in copy").arg(pledit)));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Skin: %1 is too large, using the built-in copy").arg(viscolor)));
    Skin *skin = makeSkin();
    // #ABCDEF here would mean that the good first line had been used before the size was noticed.
    QCOMPARE(skin->getListValue("normalbg"), QByteArray("#000000"));
    QCOMPARE(skin->getVisualColors(), kBuiltInVisColors);
}

void tst_Skin::listSheetAndCursors()
{
    // The folder is empty, so the list sheet has to come from the built-in :/main/pledit.
    useSkinFolder(m_skinDir);
    Skin *skin = makeSkin();
    const QImage sheet(QStringLiteral(":/main/pledit"));
    QCOMPARE(skin->getButtonPixmap(Skin::ListSliderNormal).size(), QSize(8, 18));
    QCOMPARE(skin->getButtonPixmap(Skin::ListSliderPressed).size(), QSize(8, 18));
    // The two handles are 8 pixels wide with one column between them: 52 + 8 = 60 is the gap and
    // the second starts at 61.
    QCOMPARE(skin->getButtonPixmap(31).toImage().convertToFormat(QImage::Format_ARGB32),
             sheet.copy(52, 53, 8, 18).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(skin->getButtonPixmap(32).toImage().convertToFormat(QImage::Format_ARGB32),
             sheet.copy(61, 53, 8, 18).convertToFormat(QImage::Format_ARGB32));
    QVERIFY(skin->getButtonPixmap(99).isNull());
    // With no cursor files in the skin, these ids must give the plain arrow.
    for (uint id : {5u, 16u, 19u, 20u})
        QCOMPARE(skin->getSkinCursor(id).shape(), Qt::ArrowCursor);
}

void tst_Skin::setSkinReplacesEverything()
{
    writeFile(m_skinDir + QStringLiteral("/pledit.txt"), "Current=#010203\n");
    writeSheet(m_skinDir + QStringLiteral("/numbers.png"), QColor(Qt::green));
    Skin *skin = makeSkin();
    // Connected after construction, so the counts below cover the setSkin() calls alone.
    QSignalSpy changed(skin, &Skin::skinChanged);

    skin->setSkin(m_skinDir);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(skin->getListValue("current"), QByteArray("#010203"));
    QCOMPARE(skin->getListValue("selectedbg"), QByteArray()); // nothing of the built-in skin survives
    QCOMPARE(glyphColour(skin, 7), QColor(Qt::green));

    // The way back must clear the folder's values too: current returns to #ffffff and the green
    // glyph disappears.
    skin->setSkin(QStringLiteral(":/default"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(skin->getListValue("current"), QByteArray("#ffffff"));
    QVERIFY(glyphColour(skin, 7) != QColor(Qt::green));
    QSettings settings(Qmmp::configFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Skinned/skin_path")).toString(), QStringLiteral(":/default"));
}

QTEST_MAIN(tst_Skin)
#include "tst_skin.moc"
