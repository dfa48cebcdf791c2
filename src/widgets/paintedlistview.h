#pragma once

#include <QFont>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <utility>

#include "widgets/listviewstate.h"

class QFontMetrics;
class Skin;

// What the painted lists (the track list, the local-list column, the radio
// and download lists) share
// besides their row state: the list font and number settings of the skinned
// look, repainting on a skin change, the autoscroll timer, and taking only
// file lists from a drag. GUI thread only.
class PaintedListBase : public QWidget
{
    Q_OBJECT
public:
    ~PaintedListBase() override;

    int firstRow() const { return m_state.firstRow; }
    int rowCount() const { return m_state.rowCount; }

    // Reads the model's rows that fit, announces the position and repaints.
    virtual void updateList() = 0;

signals:
    void positionChanged(int firstRow, int maximum);

protected:
    explicit PaintedListBase(QWidget *parent);

    // The colours of the current skin.
    virtual void loadColors() = 0;
    // Reads "pl_font" (at the program's list font size), "pl_show_numbers"
    // and "pl_align_numbers" of the "Skinned" group.
    void readFontSettings();

    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

    ListViewState m_state;
    QFont m_font;
    std::unique_ptr<QFontMetrics> m_metrics;
    bool m_showNumbers = true;
    bool m_alignNumbers = false;
    int m_numberWidth = 0;
    Skin *m_skin;
    QTimer *m_timer;

private:
    void updateSkin();
};

// Models that hand out the selected block around a row (a PlayListSelection
// pointer from getSelection) let the view drag that block and autoscroll
// it; the download queue and the radio list move their selected rows their
// own way.
template <class Model, class = void>
struct KeepsSelectionBlocks : std::false_type
{
};
template <class Model>
struct KeepsSelectionBlocks<Model, std::void_t<decltype(std::declval<Model &>().getSelection(0))>>
    : std::is_pointer<decltype(std::declval<Model &>().getSelection(0))>
{
};

// The model-bound half: which row lies under a point, scrolling by the bar
// and the wheel, keeping the current row in view, the release of a press,
// dragging the selected block and the autoscroll while the pointer is held
// outside the view. Model is FoldersModel, PlayListModel or DownloadModel.
// The model is held by a guard: a view may outlive the model it shows.
template <class Model>
class PaintedListView : public PaintedListBase
{
public:
    Model *model() const { return m_model; }
    int rowAt(int y) const { return m_state.modelRowAt(m_model.data(), y); }

    // The scroll bar asks for a first row.
    void scroll(int first)
    {
        if (m_state.scrollTo(m_model.data(), first))
            updateList();
    }

    void recenterCurrent() { m_state.recenterOn(m_model.data()); }

protected:
    explicit PaintedListView(QWidget *parent)
        : PaintedListBase(parent)
    {
        if constexpr (KeepsSelectionBlocks<Model>::value) {
            connect(m_timer, &QTimer::timeout, this, [this] {
                if (m_model)
                    m_state.autoscroll(m_model.data());
            });
        }
    }

    void resizeEvent(QResizeEvent *event) override
    {
        // A model given before the view had a height (the list column and
        // the track list at start-up) could not bring its current row into
        // view then; the first rows the view gets do, unless it was
        // scrolled meanwhile. Later resizes leave the rows where they are.
        const bool firstRows = m_state.rowCount == 0 && m_state.firstRow == 0;
        PaintedListBase::resizeEvent(event);
        if (firstRows && m_state.rowCount > 0 && m_model) {
            recenterCurrent();
            updateList();
        }
    }

    // Shows selected from its top and follows its current row and its
    // changes.
    void attachModel(Model *selected)
    {
        m_model = selected;
        m_state.showFromTop(m_model.data());
        updateList();
        if (m_model) {
            connect(m_model.data(), &Model::currentChanged, this, &PaintedListView::recenterCurrent,
                    Qt::UniqueConnection);
            connect(m_model.data(), &Model::listChanged, this, &PaintedListBase::updateList, Qt::UniqueConnection);
        }
    }

    // The start of a refresh: the first row kept inside the list and
    // announced. False without a model.
    bool announcePosition()
    {
        if (!m_model)
            return false;
        const auto announced = m_state.clampFirstRow(m_model->count());
        for (const auto &position : announced)
            emit positionChanged(position.first, position.second);
        return true;
    }

    // The pointer left the view: no row stays hovered or highlighted.
    void leaveRows()
    {
        if (m_model)
            m_state.leave(m_model.data());
        else
            m_state.hoverRow = -1;
        update();
    }

    // One drag step of the left button: moves the selected block, or starts
    // the autoscroll when the pointer is outside the view.
    void dragSelection(const QMouseEvent *event)
    {
        if (m_state.drag(m_model.data(), event->pos().y(), height()) == ListViewState::DragStep::Outside) {
            if (!m_timer->isActive())
                m_timer->start();
            return;
        }
        m_timer->stop();
    }

    void wheelEvent(QWheelEvent *event) override
    {
        if (m_state.wheelOn(m_model.data(), event->angleDelta().y()))
            updateList();
    }

    // A press on a selected row without modifiers decides at the release:
    // the pressed row is selected then (alone when selectAloneOnRelease).
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_state.selectOnRelease && m_model) {
            if (m_selectAloneOnRelease)
                m_model->clearSelection();
            m_model->setSelected(m_state.pressedRow, true);
            m_state.anchorRow = m_state.pressedRow;
            m_state.selectOnRelease = false;
        }
        m_state.release();
        m_timer->stop();
        QWidget::mouseReleaseEvent(event);
    }

    QPointer<Model> m_model;
    bool m_selectAloneOnRelease = false;
};
