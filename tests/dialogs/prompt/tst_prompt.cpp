/*
 * Runs a name prompt through a table of cases and checks its two possible outcomes, a signal with
 * the prompt closed or a toast with it still open. Two folders are stored first so that the
 * duplicate check has something to find. Each case sets the global current page, optionally
 * preloads an id and name, types a text and clicks the OK button. Since the page and the toast
 * outlive a single prompt, they are set or cleared before each case.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

#include "../support/dialogtestsupport.h"
#include "database/entity_folder.h"
#include "dialogs/addfolderdialog.h"
#include "widgets/pushbutton.h"

using namespace DialogTest;

// The list-name prompt: what "确定" answers for each page, mode and name
// (a toast and the prompt left open as typed, or the signal and the prompt
// closed), and that "退出" and the close button say nothing.
class tst_Prompt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void answers_data();
    void answers();
    void leavingSaysNothing();

private:
    std::unique_ptr<WebTest::Environment> m_env;
};

void tst_Prompt::initTestCase()
{
    m_env = std::make_unique<WebTest::Environment>();
    QVERIFY(m_env->isValid());
    // The insert must return a positive value. "已有" serves the duplicate cases, and "Mix" is there
    // to be compared with the typed "mix".
    for (const QString &name : {QStringLiteral("已有"), QStringLiteral("Mix")}) {
        Entity_Folder folder;
        folder.folder_name = name;
        QVERIFY(store()->insertFolder(&folder) > 0);
    }
}

// The tests change a process-wide page value, so it is put back to the music page at the end.
void tst_Prompt::cleanupTestCase()
{
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Music;
}

void tst_Prompt::answers_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("currentName");
    QTest::addColumn<QString>("typed");
    // In each row either this or the action is filled, never both, and answers() picks its branch
    // by this one.
    QTest::addColumn<QString>("toast");     // empty: the signal is expected
    QTest::addColumn<QString>("action");

    const int music = GlobalVariables::Page_Music;
    const int collect = GlobalVariables::Page_Collect;
    const int downloads = GlobalVariables::Page_Download;
    const QString add = QStringLiteral("add");
    const QString update = QStringLiteral("update");
    const QString none;

    QTest::newRow("empty") << music << none << none << none << QStringLiteral("请输入名称。") << none;
    QTest::newRow("empty on cloud page") << collect << none << none << none << QStringLiteral("请输入名称。") << none;
    // Two spaces do not count as empty and nothing is trimmed: the signal must carry them as
    // typed, just as " 夜店 " keeps its outer spaces in the next row.
    QTest::newRow("blanks are a name, kept") << music << none << none << QStringLiteral("  ") << none << add;
    QTest::newRow("new name") << music << none << none << QStringLiteral(" 夜店 ") << none << add;
    QTest::newRow("existing local list") << music << none << none << QStringLiteral("已有")
                                         << QStringLiteral("输入的名称已经存在，请重新输入。") << none;
    QTest::newRow("existing, from downloads page") << downloads << none << none << QStringLiteral("已有")
                                                   << QStringLiteral("输入的名称已经存在，请重新输入。") << none;
    // "Mix" is stored and "mix" is accepted, so the duplicate check is case-sensitive.
    QTest::newRow("case differs") << music << none << none << QStringLiteral("mix") << none << add;
    // With an id and a current name the prompt is in update mode, where the stored names do not
    // block the answer: "已有" passes here but is refused when adding.
    QTest::newRow("rename to an existing name") << music << QStringLiteral("4") << QStringLiteral("旧")
                                                << QStringLiteral("已有") << none << update;
    QTest::newRow("rename unchanged") << music << QStringLiteral("4") << QStringLiteral("旧") << QStringLiteral("旧")
                                      << none << update;
    // The mode depends on the current name, not on the id: id "7" with an empty name still answers
    // "add", and the signal still carries "7".
    QTest::newRow("id without a name stays add") << music << QStringLiteral("7") << none << QStringLiteral("新")
                                                 << none << add;
    // The default folder's name is refused on the cloud page when adding and when renaming, while
    // the last row shows the music page accepting it.
    QTest::newRow("default folder on cloud page") << collect << none << none << QStringLiteral("默认歌单")
                                                  << QStringLiteral("请输入名称不能为默认歌单。") << none;
    QTest::newRow("default folder, rename on cloud page") << collect << QStringLiteral("12") << QStringLiteral("a")
                                                          << QStringLiteral("默认歌单")
                                                          << QStringLiteral("请输入名称不能为默认歌单。") << none;
    // The stored local names are not consulted on the cloud page, so "已有" can be added there.
    QTest::newRow("local name on cloud page") << collect << none << none << QStringLiteral("已有") << none << add;
    QTest::newRow("default folder elsewhere") << music << none << none << QStringLiteral("默认歌单") << none << add;
}

void tst_Prompt::answers()
{
    QFETCH(int, page);
    QFETCH(QString, id);
    QFETCH(QString, currentName);
    QFETCH(QString, typed);
    QFETCH(QString, toast);
    QFETCH(QString, action);

    // A toast left by the previous row would otherwise be read as this row's answer.
    hideToast();
    GlobalVariables::g_CurrentPage = page;
    AddfolderDialog prompt;
    // One filled value is enough for the call, so the row with an id but no name goes through
    // setFolderInfo too. Plain add rows skip it and test the prompt as constructed.
    if (!id.isEmpty() || !currentName.isEmpty())
        prompt.setFolderInfo(id, currentName);
    QCOMPARE(prompt.nameEdit()->text(), currentName);
    // The title stays the same when renaming; setFolderInfo does not change it.
    QCOMPARE(prompt.titleLabel()->text(), QStringLiteral("添加列表"));
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    prompt.nameEdit()->setText(typed);

    QSignalSpy answered(&prompt, &AddfolderDialog::bntOKclicked);
    QTest::mouseClick(prompt.okButton(), Qt::LeftButton);

    if (toast.isEmpty()) {
        QCOMPARE(answered.size(), 1);
        // The arguments are the id, the text exactly as typed, and the action, in that order.
        QCOMPARE(answered.first(), (QVariantList{id, typed, action}));
        QVERIFY(!prompt.isVisible());
        QCOMPARE(toastText(), QString());
    } else {
        QCOMPARE(answered.size(), 0);
        QCOMPARE(toastText(), toast);
        QVERIFY(prompt.isVisible());
        // A refusal must leave the typed text in place so that it can be corrected.
        QCOMPARE(prompt.nameEdit()->text(), typed);
    }
}

void tst_Prompt::leavingSaysNothing()
{
    GlobalVariables::g_CurrentPage = GlobalVariables::Page_Music;
    // The first round leaves by the quit button, the second by the title bar's close button, each
    // with a new prompt.
    for (bool viaClose : {false, true}) {
        AddfolderDialog prompt;
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        // A valid new name is typed first, so a silent exit cannot be explained by an empty or
        // refused text.
        prompt.nameEdit()->setText(QStringLiteral("新列表"));
        QSignalSpy answered(&prompt, &AddfolderDialog::bntOKclicked);
        // The casts give both branches of the conditional the same pointer type.
        QTest::mouseClick(viaClose ? static_cast<QWidget *>(prompt.titleCloseButton())
                                   : static_cast<QWidget *>(prompt.quitButton()),
                          Qt::LeftButton);
        QVERIFY(!prompt.isVisible());
        QCOMPARE(answered.size(), 0);
    }
}

QTEST_MAIN(tst_Prompt)
#include "tst_prompt.moc"
