/*
 * Lists the network interfaces as plain Card values and derives two identities from such a list.
 * Choosing works on the list passed in, not on the system, so the same cards give the same
 * network-card address. The two searches run in opposite senses: one keeps the last card matching
 * by name, the other stops at the first usable card.
 */
#include "utility/machineid.h"

#include <QNetworkInterface>
#include <QRegularExpression>

QList<MachineId::Card> MachineId::systemCards()
{
    QList<Card> cards;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        Card card;
        card.name = iface.humanReadableName();
        card.hardwareAddress = iface.hardwareAddress();
        card.loopback = iface.flags().testFlag(QNetworkInterface::IsLoopBack)
                        || iface.type() == QNetworkInterface::Loopback;
        cards.append(card);
    }
    return cards;
}

bool MachineId::isUsable(const Card &card)
{
    if (card.loopback || card.hardwareAddress.isEmpty())
        return false;
    // Only hex digits that are all zero (whatever the separators).
    static const QRegularExpression allZero(QStringLiteral("^[0:\\-\\.]*$"));
    return !allZero.match(card.hardwareAddress).hasMatch();
}

QString MachineId::networkCardAddress(const QList<Card> &cards, const QString &fallback)
{
    static const char *const words[] = {"以太网", "本地连接", "eth0", "lo", "Network", "以太網", "本地連接"};
    QString chosen = fallback;
    // The last match wins, as the installer report has always sent it.
    for (const Card &card : cards) {
        // This address is not all zeros, so isUsable lets it through and it has to be excluded
        // here.
        if (!isUsable(card) || card.hardwareAddress == QLatin1String("00:00:00:00:00:00:00:E0"))
            continue;
        for (const char *word : words) {
            // A case-sensitive substring test: "lo" also matches "wlo1".
            if (card.name.contains(QString::fromUtf8(word))) {
                chosen = card.hardwareAddress;
                // Leaves only the word loop; later cards can still replace the choice.
                break;
            }
        }
    }
    return chosen;
}

QString MachineId::pcId(const QList<Card> &cards, const QDateTime &now)
{
    if (cards.isEmpty())
        return QString();
    for (const Card &card : cards) {
        if (isUsable(card))
            return card.hardwareAddress;
    }
    return now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}
