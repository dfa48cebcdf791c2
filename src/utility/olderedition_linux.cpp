#include "utility/olderedition.h"

// No older edition ships for Linux: the alert explains and offers nothing.

bool OlderEdition::isOffered()
{
    return false;
}

QString OlderEdition::buttonText()
{
    return QString();
}

QString OlderEdition::serviceDownText()
{
    return QStringLiteral("系统检测到您的网络正常，但暂时无法连接到音乐服务器，请稍后再试。");
}

void OlderEdition::start()
{
}
