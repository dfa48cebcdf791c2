#pragma once

#include <QColor>
#include <QTableWidget>

// The base of the transfer dialog's two lists: a frameless table without
// headers or grid, one row selected at a time, that tints the row under the
// pointer and hands cell clicks to listCellClicked(). It takes no focus
// unless its owner sets a policy; focused, the arrow keys move the current
// cell and Space hands it to listCellClicked() as a click does. GUI thread
// only.
class MusicAbstractTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit MusicAbstractTableWidget(QWidget *parent = nullptr);
    ~MusicAbstractTableWidget() override;

    // Removes every item and row; columns and their widths stay.
    void clear();
    // Gives every item of the row the colour as its background.
    void setRowColor(int row, const QColor &color) const;

    static QColor hoverTint() { return QColor(20, 20, 20, 20); }

public slots:
    virtual void listCellEntered(int row, int column);
    virtual void listCellClicked(int row, int column) = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override;

    QColor m_defaultBkColor;
    int m_previousColorRow = -1;
};
