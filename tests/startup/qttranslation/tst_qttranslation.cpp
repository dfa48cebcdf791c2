/*
 * Checks the texts Qt supplies for its own widgets, with a Chinese translation installed and with
 * none to be found. Real widgets are built without being shown, and the strings they carry are
 * gathered into one list. The translator has to be in place before that, since the widgets take
 * their texts as they are built.
 */
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include "startup/qttranslation.h"

namespace {

bool hasChinese(const QString &text)
{
    // One Han character is enough, so a text mixed with Latin, such as a shortcut letter, still
    // passes.
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// The texts Qt itself shows that a member meets: the line edits' menu, the
// standard buttons, the folder dialog's labels and buttons.
QStringList qtTexts(const QString &what)
{
    // An unknown name leaves this empty, which the callers' isEmpty checks turn into a failure
    // rather than a loop that tests nothing.
    QStringList texts;
    if (what == QLatin1String("line edit menu")) {
        QLineEdit edit;
        // The caller owns this menu; declared after the edit, it is deleted first.
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                texts << action->text();
        }
    } else if (what == QLatin1String("standard buttons")) {
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes
                             | QDialogButtonBox::No | QDialogButtonBox::Save);
        for (const QAbstractButton *button : box.buttons())
            texts << button->text();
    } else if (what == QLatin1String("folder dialog")) {
        QFileDialog dialog(nullptr, QStringLiteral("请选择文件夹"), QDir::tempPath());
        // The labels and buttons looked up below are children of Qt's own dialog; a native one
        // would not offer them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
            texts << dialog.findChild<QLabel *>(QLatin1String(name))->text();
        for (const QAbstractButton *button : dialog.findChild<QDialogButtonBox *>()->buttons())
            texts << button->text();
    }
    return texts;
}

} // namespace

class tst_QtTranslation : public QObject
{
    Q_OBJECT

private slots:
    void qtTextsInChinese_data();
    void qtTextsInChinese();
    void missingFileLeavesEnglish();

private:
    void rows();
};

void tst_QtTranslation::rows()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("line edit menu") << "line edit menu";
    QTest::newRow("standard buttons") << "standard buttons";
    QTest::newRow("folder dialog") << "folder dialog";
}

void tst_QtTranslation::qtTextsInChinese_data()
{
    rows();
}

void tst_QtTranslation::qtTextsInChinese()
{
    QFETCH(QString, what);
    if (!QFileInfo::exists(QtTranslation::systemFolder() + QStringLiteral("/qtbase_zh_CN.qm")))
        QSKIP("Qt's Chinese translation is not installed (qttranslations5-l10n)");
    // Held until the function ends: deleting a QTranslator also removes it from the application,
    // so no row leaves its translation to the next.
    const std::unique_ptr<QTranslator> translator(QtTranslation::install());
    QVERIFY(translator);
    const QStringList texts = qtTexts(what);
    QVERIFY(!texts.isEmpty());
    for (const QString &text : texts)
        QVERIFY2(hasChinese(text), qPrintable(text));
}

void tst_QtTranslation::missingFileLeavesEnglish()
{
    // Without the package the program runs on, says why once, and Qt's
    // texts show as Qt wrote them.
    QTemporaryDir empty;
    QVERIFY(empty.isValid());
    // Must come before install(): it swallows one matching warning, and the test fails if none
    // arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qtbase_zh_CN.*qttranslations5-l10n")));
    const std::unique_ptr<QTranslator> translator(QtTranslation::install(empty.path()));
    QVERIFY(!translator);
    const QStringList texts = qtTexts(QStringLiteral("line edit menu"));
    QVERIFY(!texts.isEmpty());
    // Contains rather than equals, because the action's text also carries a mnemonic mark.
    QVERIFY(texts.first().contains(QLatin1String("Undo")));
    for (const QString &text : texts)
        QVERIFY2(!hasChinese(text), qPrintable(text));
}

QTEST_MAIN(tst_QtTranslation)
#include "tst_qttranslation.moc"
