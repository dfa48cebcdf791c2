#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringRef>
#include <QXmlStreamReader>

#include <functional>
#include <type_traits>

// The rules every answer reader walks the service's XML by. The service's
// documents are loose (names at any depth, empty or odd elements, answers
// cut short), so nothing here tests the nesting: a reader looks only at the
// start elements it knows and keeps whatever it read before an error.
//
// Stateless; any thread.
class AnswerWalker
{
public:
    AnswerWalker() = delete;

    using FieldSetter = std::function<void(const QStringRef &name, const QString &text)>;

    // Reads one record, from just after its start element to the end
    // element named recordName (letter for letter), the end of the
    // document or an error. Every start element inside is a field: exactly
    // one more token is read, and only if it is character data is
    // setField called with the element's name and that text. An empty
    // element, or one whose first child is an element, sets nothing, and
    // the token read is not looked at again.
    static void readRecord(QXmlStreamReader &xml, const QString &recordName, const FieldSetter &setField);

    // Walks the document from where xml stands: every start element is
    // handed to onElement by its name, with xml placed on it, so that the
    // handler may read on (readValue, readRecord). A handler that returns a
    // bool ends the walk by returning false. The walk also ends at the end of
    // the document or at the first error, which xml keeps for the caller.
    template <typename OnElement>
    static void forEachElement(QXmlStreamReader &xml, OnElement onElement)
    {
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if constexpr (std::is_void_v<decltype(onElement(xml.name()))>) {
                onElement(xml.name());
            } else {
                if (!onElement(xml.name()))
                    return;
            }
        }
    }

    // Every record named recordName at any depth of the document, in
    // document order: a new T is filled by readRecord, each field through
    // setField(record, name, text), and then handed to keep, which owns it
    // from then on. The walk stops at the end of the document or at the
    // first error; a record cut short is still kept with what it had.
    template <typename T, typename SetField, typename Keep>
    static void readRecords(const QByteArray &body, const QString &recordName, SetField setField, Keep keep)
    {
        QXmlStreamReader xml(body);
        forEachElement(xml, [&](const QStringRef &element) {
            if (element != recordName)
                return;
            auto *record = new T;
            readRecord(xml, recordName, [&setField, record](const QStringRef &name, const QString &text) {
                setField(record, name, text);
            });
            keep(record);
        });
    }

    // The same, every record appended to a new list owned by the caller.
    template <typename T, typename SetField>
    static QList<T *> *readRecordList(const QByteArray &body, const QString &recordName, SetField setField)
    {
        auto *list = new QList<T *>;
        readRecords<T>(body, recordName, setField, [list](T *record) { list->append(record); });
        return list;
    }

    // A value element outside records: the text of the very next token,
    // whatever it is (empty for an empty element).
    static QString readValue(QXmlStreamReader &xml);

    // Base-10 value of a number field; 0 when the text is not a number.
    static int number(const QString &text);
    static qint64 number64(const QString &text);
};
