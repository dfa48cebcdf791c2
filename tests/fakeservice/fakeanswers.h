#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Builds the service's XML answers from small fixtures, so that a test
// states only the records and values it is about:
//
//   service.setRoute(path, FakeAnswers::document(FakeAnswers::record("CATALOG",
//                        {{"backValue", "1"}, {"backInfo", "ok"}})));
//
// Texts are escaped for XML; the element names are used as given. Stateless;
// any thread.
class FakeAnswers
{
public:
    FakeAnswers() = delete;

    using Fields = QList<QPair<QString, QString>>;

    // <name>text</name>; an empty text gives the self-closing <name/>.
    static QByteArray element(const QString &name, const QString &text);
    // <recordName> with one element per field, in order.
    static QByteArray record(const QString &recordName, const Fields &fields);
    // One "PLANT" record per entry.
    static QByteArray plants(const QList<Fields> &records);
    // The XML declaration and a root element (the service's lists use
    // "plants") around the given content.
    static QByteArray document(const QByteArray &content, const QString &root = QStringLiteral("plants"));

    // A single-record answer (sign-in, registration, every one-shot action):
    // one "CATALOG" in a document.
    static QByteArray catalog(const Fields &fields);
    // A list answer (tracks, folders, stations, prices, comments, trial
    // songs): one "PLANT" per entry in a "plants" document.
    static QByteArray list(const QList<Fields> &records);

    // A media-server list document. Each container is one of HQpathS,
    // path64k, TEMPHQpathS, TEMPpath64k, HQdownload; the server addresses
    // are given as the caller enciphered them.
    struct Server
    {
        QString min;
        QString max;
        QString cipherText;
    };
    struct Container
    {
        QString name;
        QList<Server> servers;
    };
    static QByteArray serverList(const QString &version, const QString &lowJm, const QString &highJm,
                                 const QList<Container> &containers);

    // Every byte of body as "%XX": the service may send the server list
    // percent-encoded as a whole.
    static QByteArray percentEncodeAll(const QByteArray &body);
};
