#pragma once

// Helpers shared by the tests of the option dialogs: the test world of the
// web tests (a private home, the fake service as every host, start-up's
// global state with a real store), the toast's text, and a helper that
// answers the modal dialog an action opens.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "../../web/webtestsupport.h"
#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "widgets/popupwidget.h"

namespace DialogTest {

using WebTest::toastText;

inline DatabaseManager *store()
{
    return GlobalVariables::g_databaseManager;
}

inline Entity_Setting *setting()
{
    return GlobalVariables::systemSetting;
}

inline void hideToast()
{
    if (GlobalVariables::g_PopupWidget)
        GlobalVariables::g_PopupWidget->hide();
}

// Runs answer on the first modal dialog of type T that opens while action
// runs (polling the application's modal widget), or that action left open
// over its window; true when it ran.
template <typename T>
bool answerModal(const std::function<void()> &action, const std::function<void(T *)> &answer)
{
    bool answered = false;
    const ModalGuard::Expected expected;
    QTimer poll;
    poll.setInterval(10);
    const auto shown = [] {
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        return dialog && dialog->isVisible() ? dialog : nullptr;
    };
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (answered)
            return;
        if (T *dialog = shown()) {
            answered = true;
            answer(dialog);
        }
    });
    poll.start();
    action();
    // A dialog opened without a loop of its own is answered from this one.
    QElapsedTimer waited;
    waited.start();
    while (!answered && shown() && waited.elapsed() < 20000)
        QTest::qWait(10);
    poll.stop();
    return answered;
}

inline bool runSql(const QString &statement)
{
    QSqlQuery query(store()->connection());
    return query.exec(statement);
}

// Triggers that make every write of a table fail (SQLite aborts the
// statement), and their removal.
inline bool failWrites(const QString &table)
{
    bool ok = true;
    for (const char *event : {"UPDATE", "INSERT", "DELETE"})
        ok = runSql(QStringLiteral("CREATE TRIGGER IF NOT EXISTS refuse_%1_%2 BEFORE %2 ON %1 "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(table, QLatin1String(event)))
             && ok;
    return ok;
}

inline void allowWrites(const QString &table)
{
    for (const char *event : {"UPDATE", "INSERT", "DELETE"})
        runSql(QStringLiteral("DROP TRIGGER IF EXISTS refuse_%1_%2").arg(table, QLatin1String(event)));
}

// One value of the settings row, read with SQL.
inline QVariant settingColumn(const QString &column)
{
    QSqlQuery query(store()->connection());
    if (!query.exec(QStringLiteral("SELECT %1 FROM setting").arg(column)) || !query.next())
        return QVariant();
    return query.value(0);
}

} // namespace DialogTest
