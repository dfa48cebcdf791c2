#pragma once

#include <QLabel>

class QTextLayout;

// A word-wrapped label of plain text that also breaks a word too long for
// its line. QLabel breaks lines only between words, so a name without
// blanks (a DJ's "Remix_Remix_…", a run of digits, an address) keeps one
// line as wide as itself and either widens its window or is cut at the
// label's edge. This label breaks such a run where it has to and keeps
// breaking between words wherever a blank allows; its size hints follow
// the same lines, so that a layout gives it height instead of width.
// Rich text and labels that do not wrap are QLabel's own.
class WrappingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WrappingLabel(QWidget *parent = nullptr);
    explicit WrappingLabel(const QString &text, QWidget *parent = nullptr);

    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool breaksWords() const;
    // Lays the text out in lines of at most width pixels; the size the
    // lines take.
    QSizeF layOut(QTextLayout &layout, qreal width) const;
    QSize textSize(int width) const;
    // What the frame, the margins and the indent take around the text.
    QSize extra() const;
};
