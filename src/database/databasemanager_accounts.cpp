#include "database/databasemanager.h"

#include <QSqlQuery>

#include "database/entity_account.h"

QList<Entity_Account *> *DatabaseManager::getAccountList()
{
    // Names only: a list of every remembered password in plain text would
    // outlive the one choice that needs one.
    auto *list = new QList<Entity_Account *>;
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT user_name FROM users ORDER BY id ASC")))
        return list;
    while (q.next()) {
        auto *account = new Entity_Account;
        account->user_name = q.value(0).toString();
        list->append(account);
    }
    return list;
}

QString DatabaseManager::getAccountPassword(QString user_name)
{
    QSqlQuery q;
    if (!select(q, QStringLiteral("SELECT password FROM users WHERE user_name = ? ORDER BY id LIMIT 1"),
                {text(user_name)})
        || !q.next())
        return QString();
    return decipher(q.value(0).toString());
}

bool DatabaseManager::insertAccount(QString user_name, QString password)
{
    // Test and insert in one statement, so that two threads remembering the
    // same name at once cannot both add it.
    return insertedRow(QStringLiteral("INSERT INTO users (user_name, password) SELECT ?, ? "
                                      "WHERE NOT EXISTS (SELECT 1 FROM users WHERE user_name = ?)"),
                       {text(user_name), encipher(password), text(user_name)});
}

bool DatabaseManager::updateAccount(QString user_name, QString password)
{
    return execute(QStringLiteral("UPDATE users SET password = ? WHERE user_name = ?"),
                   {encipher(password), text(user_name)});
}

bool DatabaseManager::deleteAccount(QString user_name)
{
    if (user_name.isEmpty())
        return false;
    return execute(QStringLiteral("DELETE FROM users WHERE user_name = ?"), {user_name});
}
