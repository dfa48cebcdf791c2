/*
 * Pulls field texts out of a forward-only XML reader, each read leaving it further on, and turns
 * such texts into numbers.
 */
#include "service/answerwalker.h"

#include <QXmlStreamReader>

void AnswerWalker::readRecord(QXmlStreamReader &xml, const QString &recordName, const FieldSetter &setField)
{
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.hasError())
            return;
        if (xml.isEndElement() && xml.name() == recordName)
            return;
        if (!xml.isStartElement())
            continue;
        // Copied because the reader's name reference does not outlive the next readNext().
        const QString name = xml.name().toString();
        xml.readNext();
        if (xml.isCharacters())
            setField(QStringRef(&name), xml.text().toString());
    }
}

QString AnswerWalker::readValue(QXmlStreamReader &xml)
{
    xml.readNext();
    return xml.text().toString();
}

int AnswerWalker::number(const QString &text)
{
    // Overflow fails too: "3000000000" gives 0 here but its full value in number64().
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

qint64 AnswerWalker::number64(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? value : 0;
}
