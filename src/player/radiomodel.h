#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

// One row of the radio list: a station with its id, name, picture path and
// like count, kept as texts under the key numbers below, with the row's
// display flags. The model that holds an item owns it.
class RadioItem
{
public:
    enum Key { RadioId = 0, Title = 1, ImgUrl = 2, LikeCount = 3 };
    // What happens to an item a model drops: FREE items are deleted, HELD
    // ones only marked RELEASE_PENDING (whoever holds them deletes them),
    // RELEASE_PENDING ones are left alone.
    enum FLAGS { FREE = 0, HELD = 1, RELEASE_PENDING = 2 };

    RadioItem() = default;
    // The end-marker row: every key "-1".
    static RadioItem *endMarker();

    QString value(int key) const { return m_values.value(key); }
    void setValue(int key, const QString &text) { m_values.insert(key, text); }

    QString radioID() const { return value(RadioId); }
    QString text() const { return value(Title); }
    QString imgUrl() const { return value(ImgUrl); }
    QString likeCount() const { return value(LikeCount); }
    // The end-marker row the manager puts last: inert everywhere.
    bool isEndMarker() const { return radioID() == QLatin1String("-1"); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool on) { m_current = on; }
    bool isHighlight() const { return m_highlight; }
    void setHighlight(bool on) { m_highlight = on; }
    FLAGS flag() const { return m_flag; }
    void setFlag(FLAGS flag) { m_flag = flag; }

private:
    QMap<int, QString> m_values;
    bool m_selected = false;
    bool m_current = false;
    bool m_highlight = false;
    FLAGS m_flag = FREE;
};

Q_DECLARE_METATYPE(RadioItem *)

// The selection block of a row (see RadioModel::getSelection).
struct RadioSelection
{
    int bottom = 0;
    int top = 0;
    int anchor = 0;
    QList<int> selectedRows;
};

// A named, ordered list of radio rows with a current row, per-row
// selection and highlight, and the selection block that drag-moving works
// on. It decides nothing about playing. A model the manager fills ends
// with the end-marker row; the model itself treats that row like any
// other, the view and the page keep it inert.
//
// The current row is recomputed from the current item by add() and
// moveItems(): -1 when that item is not among the rows, so a freshly
// filled model has current row -1 until someone calls setCurrent().
//
// GUI thread only.
class RadioModel : public QObject
{
    Q_OBJECT
public:
    RadioModel(const QString &name, QObject *parent = nullptr);
    // No signal leaves a model that is being destroyed.
    ~RadioModel() override;

    QString name() const { return m_name; }
    void setName(const QString &name);

    int count() const { return m_items.count(); }
    const QList<RadioItem *> &items() const { return m_items; }
    RadioItem *item(int row) const;
    int indexOf(RadioItem *item) const { return m_items.indexOf(item); }
    int currentIndex() const { return m_current; }
    RadioItem *currentItem() const { return m_currentItem; }
    // False, and nothing changes, for a row out of range or an item that is
    // not a row. Emits currentChanged() then listChanged().
    bool setCurrent(int row);
    bool setCurrent(RadioItem *item);

    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    bool isHighlighted(int row) const;
    void setHighlighted(int row, bool highlighted);
    QList<int> selectedIndexes() const;

    // The run of selected rows around row (row itself whatever its flag):
    // top, bottom, anchor row and every selected row. Valid until the next
    // call.
    const RadioSelection &getSelection(int row);
    // Moves the selected rows by to - from; a move that would carry a row
    // past either end stops at the first such row.
    void moveItems(int from, int to);

    // Texts of the rows first .. first + n - 1 (fewer at the end).
    QStringList getTitles(int first, int n) const;
    QStringList getImgUrls(int first, int n) const;
    // The like count followed by "人喜欢".
    QStringList getLikeCounts(int first, int n) const;

    void prepareForRepeatablePlaying(bool yes) { m_repeatable = yes; }
    void prepareForShufflePlaying(bool) {}
    bool isRepeatableList() const { return m_repeatable; }

public slots:
    void add(RadioItem *item);
    void add(QList<RadioItem *> items);
    // Dropped files and paths: a radio list takes nothing in.
    void add(const QString &path);
    void add(const QStringList &paths);
    void removeAt(int row);
    void clear();
    void clearSelection();
    void clearAllHighlight();

signals:
    void listChanged();
    void currentChanged();
    void itemAdded(RadioItem *item);
    void nameChanged(QString name);
    void countChanged();

private:
    QStringList window(int first, int n, int key, const QString &suffix = QString()) const;
    static void release(RadioItem *item);
    void recomputeCurrent();

    QString m_name;
    QList<RadioItem *> m_items;
    RadioItem *m_currentItem = nullptr;
    int m_current = 0;
    RadioSelection m_selection;
    bool m_repeatable = false;
};
