#pragma once

#include <QItemDelegate>
#include <QString>

class QLabel;

// Paints the text of Qt::UserRole + 5 centred in each cell of its column,
// or, once setImage() gave it one, a picture instead. One off-screen label
// serves every cell; the text is drawn as plain text, never as markup.
// GUI thread only.
class MusicLabelDelegate : public QItemDelegate
{
    Q_OBJECT
public:
    explicit MusicLabelDelegate(QObject *parent = nullptr);
    ~MusicLabelDelegate() override;

    void setImage(const QString &path) { m_path = path; }
    QString image() const { return m_path; }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QLabel *m_label;
    QString m_path;
};
