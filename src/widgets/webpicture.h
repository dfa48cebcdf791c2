#pragma once

#include <QNetworkAccessManager>
#include <QPixmap>
#include <QString>

class QNetworkReply;

// Loading rules shared by the picture labels.
namespace WebPicture {

// True when the path is a web address: it holds "http://" or "https://" in
// any case, or "www.", anywhere.
bool isWebAddress(const QString &path);

// The built-in picture shown when a download fails.
QPixmap fallbackPicture();

// Reads a finished reply: the built-in user picture on error or for a
// picture larger than PictureLimit allows, else the
// downloaded picture (null when the body is no picture), written to the
// images cache folder under the last part of address (the text the label
// was given).
QPixmap readReply(QNetworkReply *reply, const QString &address);

} // namespace WebPicture
