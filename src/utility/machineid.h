#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The two identities of this computer that the service hears about: the
// network-card address (sent with the installer-channel report) and the PC
// id (registered once and sent at sign-in).
//
// Both skip the loopback interface and hardware addresses made of zeros
// only: every Linux machine lists "lo" with 00:00:00:00:00:00 first, and such
// an address names no computer, so all machines would share it.
//
// Stateless; any thread.
class MachineId
{
public:
    MachineId() = delete;

    struct Card
    {
        QString name;             // human-readable name of the interface
        QString hardwareAddress;  // "aa:bb:..." or empty
        bool loopback = false;
    };

    // The machine's interfaces in the order the system lists them.
    static QList<Card> systemCards();

    // The network-card address: the hardware address of the last card whose
    // name holds one of the known card words ("以太网", "本地连接", "eth0",
    // "lo", "Network", "以太網", "本地連接"); fallback when none does.
    static QString networkCardAddress(const QList<Card> &cards, const QString &fallback);

    // The PC id offered to the service: the hardware address of the first
    // usable card, else the time given as "yyyy-MM-dd hh:mm:ss.zzz". Empty
    // when the machine lists no interface at all (no registration then).
    static QString pcId(const QList<Card> &cards, const QDateTime &now);

    // Neither loopback nor empty nor all zeros.
    static bool isUsable(const Card &card);
};
