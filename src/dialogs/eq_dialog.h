#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "dialogs/skinneddialog.h"

class AddfolderDialog;
class PushButton;
class QListWidget;
class QListWidgetItem;
class QLabel;
class QSlider;
struct Entity_EQ;

// The equaliser: the presets of table eq_info as a picture list, a switch,
// the preamp and ten band sliders that the engine applies at once, the
// balance and surround sliders (stored with a preset, never sent to the
// engine), and save, delete and reset. The setting eq_name names the preset
// in force and is empty while the equaliser is off; choosing a preset turns
// it on.
//
// Every change is written at once. A write the store refuses changes
// neither the list nor the view ("保存失败.").
//
// GUI thread only; the name prompt opens over the dialog and answers by
// signal.
class EQ_Dialog : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit EQ_Dialog(QWidget *parent = nullptr);
    ~EQ_Dialog() override;

    QListWidget *presetView() const { return m_view; }
    PushButton *switchButton() const { return m_switch; }
    PushButton *saveButton() const { return m_save; }
    PushButton *deleteButton() const { return m_delete; }
    PushButton *resetButton() const { return m_reset; }
    QSlider *preampSlider() const { return m_preamp; }
    QSlider *bandSlider(int band) const { return m_bands.value(band); }
    QSlider *balanceSlider() const { return m_balance; }
    QSlider *surroundSlider() const { return m_surround; }
    // The bands' gain scale beside the band panel.
    QLabel *gainScale() const { return m_scale; }
    // The name prompt opened last, if any.
    AddfolderDialog *namePrompt() const;
    // The row of the current preset, -1 for none.
    int currentRow() const { return m_row; }
    bool isSwitchedOn() const;
    // The picture name a view item shows.
    static QString iconNameOf(const QListWidgetItem *item);

public slots:
    void selectedEQ(int idx);
    void EQ_Switch_Click();
    void writeEq();
    void bntEQSave_Click();
    void bntEQReset_Click();
    void bntEQDelete_Click();
    void addFolder(QString folderID, QString folderName, QString actionType);

private:
    void setSwitch(bool on);
    void storeEqName(const QString &name);
    void setItemIcon(QListWidgetItem *item, const QString &iconName, bool selected);
    void fillRecord(Entity_EQ *record) const;

    QList<Entity_EQ *> m_presets;
    QListWidget *m_view = nullptr;
    PushButton *m_switch = nullptr;
    PushButton *m_save = nullptr;
    PushButton *m_delete = nullptr;
    PushButton *m_reset = nullptr;
    QSlider *m_preamp = nullptr;
    QList<QSlider *> m_bands;
    QSlider *m_balance = nullptr;
    QSlider *m_surround = nullptr;
    QLabel *m_scale = nullptr;
    QPointer<AddfolderDialog> m_prompt;

    int m_row = -1;
    QListWidgetItem *m_item = nullptr;
    QString m_iconName;
    int m_isSystem = 1;
    bool m_loading = false;
};
