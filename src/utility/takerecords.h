#pragma once

#include <QList>

// The answer readers hand out a new list of new records. takeRecords copies
// the records into a list of values (skipping null entries) and frees the
// records and the list; a null list gives an empty one.
template <typename T>
QList<T> takeRecords(QList<T *> *list)
{
    QList<T> values;
    if (!list)
        return values;
    values.reserve(list->size());
    for (const T *record : qAsConst(*list)) {
        if (record)
            values << *record;
    }
    qDeleteAll(*list);
    delete list;
    return values;
}
