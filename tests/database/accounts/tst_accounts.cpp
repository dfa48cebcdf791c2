// Remembered accounts: one row per name, passwords enciphered at rest and
// plain only for the one account the member chooses.

#include <QTemporaryDir>
#include <QtTest>

#include "../dbtestsupport.h"
#include "database/databasemanager.h"
#include "database/entity_account.h"
#include "utility/globalvariables.h"
#include "utility/simplecrypt.h"

using DbTest::Peek;

namespace {

// name|password pairs: the names as the list reader hands them out, each
// password as the call for the chosen account reads it.
QStringList accounts(DatabaseManager &manager)
{
    QList<Entity_Account *> *list = manager.getAccountList();
    QStringList out;
    for (const Entity_Account *a : *list)
        out << a->user_name + QLatin1Char('|') + manager.getAccountPassword(a->user_name);
    // The list and its entities both belong to the caller. The entities go first, while the list
    // still holds their pointers.
    qDeleteAll(*list);
    delete list;
    return out;
}

// Reads the raw column through a connection separate from the manager's, so nothing deciphers it
// on the way. Ordering by id makes first() the account inserted first.
QStringList storedPasswords()
{
    return Peek(DbTest::dbPath()).rows(QStringLiteral("SELECT password FROM users ORDER BY id"));
}

// Deciphers a stored value without going through the manager, so a test can check what is in the
// file itself.
QString decipher(const QString &stored)
{
    SimpleCrypt crypt(GlobalVariables::cipherKey());
    return crypt.decryptToString(stored);
}

} // namespace

// Each test function works on its own empty store, while the temporary home is shared by the whole
// run.
class tst_Accounts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to come before any store is made, because the home and data folders are redirected
        // here. A failure skips every test function.
        QVERIFY(DbTest::useHome(m_home));
    }
    void init()
    {
        // The data folder is emptied before the pointer is reset, so cleanup() must already have
        // destroyed the previous manager or its files would be removed while it is still alive.
        QVERIFY(DbTest::startFreshStore(m_manager));
    }
    void cleanup() { m_manager.reset(); }

    void insertKeepsOneRowPerName()
    {
        QVERIFY(m_manager->insertAccount(QStringLiteral("dj"), QStringLiteral("first")));
        // The refused insert must also leave the row alone: the list below still shows "dj|first".
        QVERIFY(!m_manager->insertAccount(QStringLiteral("dj"), QStringLiteral("second")));
        // Names are compared exactly: another letter case is another member.
        QVERIFY(m_manager->insertAccount(QStringLiteral("DJ"), QStringLiteral("third")));
        // A quote, a semicolon and a comment mark would break the statement if the name were
        // pasted into its text. The null password reads back as empty, hence the bare "|" at the
        // end.
        QVERIFY(m_manager->insertAccount(QStringLiteral("o'neil; --"), QString()));
        QCOMPARE(accounts(*m_manager), QStringList({QStringLiteral("dj|first"), QStringLiteral("DJ|third"),
                                                    QStringLiteral("o'neil; --|")}));
    }

    void updateReplacesThePassword()
    {
        QVERIFY(m_manager->insertAccount(QStringLiteral("a"), QStringLiteral("old")));
        QVERIFY(m_manager->insertAccount(QStringLiteral("b"), QStringLiteral("keep")));
        QVERIFY(m_manager->updateAccount(QStringLiteral("a"), QStringLiteral("new")));
        // A name without a row: nothing is added.
        QVERIFY(m_manager->updateAccount(QStringLiteral("nobody"), QStringLiteral("x")));
        // "b|keep" shows that the update touched only the named row.
        QCOMPARE(accounts(*m_manager), QStringList({QStringLiteral("a|new"), QStringLiteral("b|keep")}));
    }

    void deleteRemovesByExactName()
    {
        QVERIFY(m_manager->insertAccount(QStringLiteral("a"), QStringLiteral("1")));
        QVERIFY(m_manager->insertAccount(QStringLiteral("A"), QStringLiteral("2")));
        // An empty name is refused, whereas an unknown one succeeds and removes nothing, so true
        // does not prove that a row was deleted.
        QVERIFY(!m_manager->deleteAccount(QString()));
        QVERIFY(m_manager->deleteAccount(QStringLiteral("nobody")));
        QVERIFY(m_manager->deleteAccount(QStringLiteral("a")));
        QCOMPARE(accounts(*m_manager), QStringList{QStringLiteral("A|2")});
    }

    // The list the sign-in form shows carries no password, plain or
    // enciphered.
    void listHandsOutNamesOnly()
    {
        QVERIFY(m_manager->insertAccount(QStringLiteral("a"), QStringLiteral("pw-a")));
        QVERIFY(m_manager->insertAccount(QStringLiteral("b"), QStringLiteral("pw-b")));
        QList<Entity_Account *> *list = m_manager->getAccountList();
        QStringList names;
        QStringList passwords;
        for (const Entity_Account *a : *list) {
            names << a->user_name;
            passwords << a->password;
        }
        // Freed before the comparisons, since a failing QCOMPARE returns from the function at once
        // and would leak the list.
        qDeleteAll(*list);
        delete list;
        QCOMPARE(names, QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(passwords, QStringList({QString(), QString()}));
    }

    // The password is read for the one account chosen, by its exact name.
    void passwordReadForTheChosenAccount()
    {
        QVERIFY(m_manager->insertAccount(QStringLiteral("a"), QStringLiteral("pw-a")));
        QVERIFY(m_manager->insertAccount(QStringLiteral("b"), QStringLiteral("pw-b")));
        QCOMPARE(m_manager->getAccountPassword(QStringLiteral("b")), QStringLiteral("pw-b"));
        // Another letter case and an unknown name both give an empty string, the same result as an
        // account stored with an empty password.
        QCOMPARE(m_manager->getAccountPassword(QStringLiteral("B")), QString());
        QCOMPARE(m_manager->getAccountPassword(QStringLiteral("nobody")), QString());
    }

    void passwordsRestEnciphered()
    {
        QVERIFY(m_manager->insertAccount(QStringLiteral("a"), QStringLiteral("same pw")));
        QVERIFY(m_manager->insertAccount(QStringLiteral("b"), QStringLiteral("same pw")));
        const QStringList stored = storedPasswords();
        QCOMPARE(stored.size(), 2);
        for (const QString &s : stored) {
            QVERIFY(!s.contains(QLatin1String("same pw")));
            QCOMPARE(decipher(s), QStringLiteral("same pw"));
        }
        // The update path must encipher too, not just the insert. Row "a" has the lowest id, so
        // first() is its value.
        QVERIFY(m_manager->updateAccount(QStringLiteral("a"), QStringLiteral("changed")));
        QVERIFY(!storedPasswords().first().contains(QLatin1String("changed")));
        QCOMPARE(decipher(storedPasswords().first()), QStringLiteral("changed"));

        // A damaged stored value gives an empty password, not its text.
        QVERIFY(Peek(DbTest::dbPath()).exec(QStringLiteral("UPDATE users SET password = 'plain text' WHERE user_name = 'b'")));
        // The damaged row stays in the list, and "a" still deciphers beside it.
        QCOMPARE(accounts(*m_manager), QStringList({QStringLiteral("a|changed"), QStringLiteral("b|")}));
    }

private:
    // Declared before the manager, so it is destroyed after it and the folder outlasts any open
    // store.
    QTemporaryDir m_home;
    QScopedPointer<DatabaseManager> m_manager;
};

QTEST_GUILESS_MAIN(tst_Accounts)
#include "tst_accounts.moc"
