/*
 * Gives the sign-in count and the VIP dates their idea of today. All of it goes through now(),
 * which asks the function held by testClock() at each call, so a clock set later takes effect at
 * once in today(), countSigninDay() and daysUntil().
 */
#include "account/accountclock.h"

#include "database/databasemanager.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"

namespace {

std::function<QDateTime()> &testClock()
{
    static std::function<QDateTime()> function;
    return function;
}

} // namespace

QDateTime AccountClock::now()
{
    return testClock() ? testClock()() : QDateTime::currentDateTime();
}

QDate AccountClock::today()
{
    return now().date();
}

void AccountClock::setClock(std::function<QDateTime()> function)
{
    testClock() = std::move(function);
}

bool AccountClock::countSigninDay()
{
    Entity_Setting *setting = GlobalVariables::systemSetting;
    const QString day = today().toString(QStringLiteral("yyyy-MM-dd"));
    if (setting->lastlogindate == day)
        return true;
    if (DatabaseManager *store = GlobalVariables::g_databaseManager) {
        // The row is given days + 1 because the copy in memory is raised only below; with no
        // database, that copy alone counts the day.
        store->updateSetting_Field(QStringLiteral("days"), QString::number(setting->days + 1));
        store->updateSetting_Field(QStringLiteral("lastlogindate"), day);
    }
    setting->days += 1;
    setting->lastlogindate = day;
    return false;
}

qint64 AccountClock::daysUntil(const QString &date)
{
    const QDate end = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!end.isValid())
        return 0;
    return today().daysTo(end);
}
