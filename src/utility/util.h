#pragma once

#include <QList>
#include <QString>

class QHostAddress;

// Small stateless helpers for texts, numbers and addresses. Any thread may
// call them, except updateText, which measures with the application font and
// so belongs to the GUI thread.
class Util
{
public:
    Util() = delete;

    static bool updateText(const QString &text, int width, QString &out);
    static QString getSkinName_dialog();
    static QString formatByteSize(double bytes);
    static QString formatSecondTime(double seconds);
    static QString formatSecondTime_Ex(double seconds);
    static QString getLastSplitValue(const QString &text, const QString &separator);
    static QString encodeUrlString(const QString &text);
    static QString getLocalHostIP();
    static bool writeInit(const QString &fileName, const QString &key, const QString &value);
    static bool readInit(const QString &fileName, const QString &key, QString &out);
    static QString getSkinName();

    // The address choice of getLocalHostIP over a given list, in list order,
    // so that the filtering can be exercised without the machine's interfaces.
    static QString firstUsableIPv4(const QList<QHostAddress> &addresses);
};
