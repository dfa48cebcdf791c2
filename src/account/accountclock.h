#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

// The one clock of the member's sign-in days and VIP dates, shared by the
// sign-in dialog, the automatic sign-in, the account card, the VIP reminder
// and the welcome panel, so that a test can move them all to another day at
// once.
//
// GUI thread only (the clock is set before any window is made).
class AccountClock
{
public:
    AccountClock() = delete;

    // The local date and time; the system clock unless a test set another.
    static QDateTime now();
    static QDate today();
    // An empty function returns to the system clock.
    static void setClock(std::function<QDateTime()> clock);

    // Counts a day of use at the first sign-in attempt of a day, before its
    // request goes out and whatever its answer: "days" one up and
    // "lastlogindate" today, in GlobalVariables::systemSetting and in the
    // settings row. Returns true when today had already been counted (the
    // request then says so with dayLogon 1).
    static bool countSigninDay();

    // Whole calendar days from today to a "yyyy-MM-dd" date: negative for a
    // past date, 0 for today and for a text that is no such date.
    static qint64 daysUntil(const QString &date);

    // A VIP end date this far ahead or further means a membership for life.
    static constexpr qint64 kLifelongDays = 20001;
};
