/*
 * Turns name and text pairs into XML bytes by nesting small builders: element makes one field,
 * record wraps a run of fields, plants joins records, and document adds the declaration and the
 * root. catalog, list and serverList are fixed combinations of these. Nothing is kept between
 * calls, and fields and records appear in the answer in the order the caller gave them.
 */
#include "fakeanswers.h"

QByteArray FakeAnswers::element(const QString &name, const QString &text)
{
    if (text.isEmpty())
        return "<" + name.toUtf8() + "/>";
    return "<" + name.toUtf8() + ">" + text.toHtmlEscaped().toUtf8() + "</" + name.toUtf8() + ">";
}

QByteArray FakeAnswers::record(const QString &recordName, const Fields &fields)
{
    QByteArray out = "<" + recordName.toUtf8() + ">";
    for (const auto &field : fields)
        out += element(field.first, field.second);
    return out + "</" + recordName.toUtf8() + ">";
}

QByteArray FakeAnswers::plants(const QList<Fields> &records)
{
    QByteArray out;
    for (const Fields &fields : records)
        out += record(QStringLiteral("PLANT"), fields);
    return out;
}

QByteArray FakeAnswers::document(const QByteArray &content, const QString &root)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root.toUtf8() + ">" + content + "</" + root.toUtf8()
        + ">\n";
}

QByteArray FakeAnswers::catalog(const Fields &fields)
{
    return document(record(QStringLiteral("CATALOG"), fields), QStringLiteral("root"));
}

QByteArray FakeAnswers::list(const QList<Fields> &records)
{
    return document(plants(records));
}

QByteArray FakeAnswers::serverList(const QString &version, const QString &lowJm, const QString &highJm,
                                   const QList<Container> &containers)
{
    QByteArray content = "<HQversion>" + version.toUtf8() + "</HQversion>"
        + "<JMplay64k><JM>" + lowJm.toUtf8() + "</JM></JMplay64k>"
        + "<JMplay320k><JM>" + highJm.toUtf8() + "</JM></JMplay320k>";
    // Containers keep the caller's order, and one without servers still gives its opening and
    // closing tags with nothing between them.
    for (const Container &container : containers) {
        QList<Fields> records;
        for (const Server &server : container.servers)
            records << Fields{{QStringLiteral("Min"), server.min}, {QStringLiteral("Max"), server.max},
                              {QStringLiteral("ServerURL"), server.cipherText}};
        content += "<" + container.name.toUtf8() + ">" + plants(records) + "</" + container.name.toUtf8() + ">";
    }
    return document(content, QStringLiteral("root"));
}

QByteArray FakeAnswers::percentEncodeAll(const QByteArray &body)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(body.size() * 3);
    for (const char c : body) {
        // The cast comes before the shift because plain char may be signed, and a byte such as
        // 0xE5 would then give a negative index. '<' is 0x3C and becomes "%3C".
        const auto byte = static_cast<unsigned char>(c);
        out += '%';
        out += hex[byte >> 4];
        out += hex[byte & 0x0f];
    }
    return out;
}
