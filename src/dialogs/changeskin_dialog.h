#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class PushButton;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSlider;
class QStackedWidget;
struct Entity_Skin;

// The skin chooser of the title bar: the built-in picture skins and the
// member's own pictures (page 0, the last tile imports a picture), the
// colour skins (page 2) and the opacity slider. It applies nothing itself:
// skinClicked(path), skinColorClicked(name) and skinOpacity(value) go to
// its opener, which relays them to the main window. It hides when its
// window is deactivated, and on Escape.
//
// An imported picture is refused ("图片无法使用.") when it does not load
// or its header names a side above 16384 px; otherwise it is kept at most
// 1280 px wide, with a thumbnail at most 69 px wide, in the background
// folder, under names no other skin holds; the skin keeps both paths. A
// picture of the member's own is deleted by its path, with the two files
// it stored.
//
// GUI thread only; the picture chooser runs modally.
class ChangeSkin_Dialog : public QWidget
{
    Q_OBJECT
public:
    explicit ChangeSkin_Dialog(QWidget *parent = nullptr);
    ~ChangeSkin_Dialog() override;

    // While true, choosing a picture or a colour does nothing; the openers
    // set it around show().
    bool ignoreSelection = false;

    // The largest side an imported picture's header may name.
    static const int kLargestSide = 16384;

    void refreshData();

    QListWidget *pictureList() const { return m_picList; }
    QListWidget *colourList() const { return m_colorList; }
    QStackedWidget *pages() const { return m_pages; }
    PushButton *pictureButton() const { return m_bntPic; }
    PushButton *colourButton() const { return m_bntColor; }
    QSlider *opacitySlider() const { return m_opacity; }
    QLabel *opacityLabel() const { return m_opacityLabel; }
    QListWidgetItem *markedItem() const { return m_marked; }
    QString chosenName() const { return m_chosenName; }
    QString chosenPath() const { return m_chosenPath; }
    // Whether a right-click now offers "Delete".
    bool offersDelete() const;

signals:
    void skinClicked(QString path);
    void skinColorClicked(QString name);
    void skinOpacity(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void selectedSkin(int row);
    void selectedSkinColor(int row);
    void bntPic_Click();
    void bntColor_Click();
    void prgbarOpacy_ValueChanged();
    void on_picList_customContextMenuRequested(QPoint pos);
    void deleteSeedSlot();

private:
    void importPicture();

    QString m_chosenName;
    QString m_chosenPath;
    QList<Entity_Skin *> m_skins;
    QList<Entity_Skin *> m_colours;
    QListWidgetItem *m_marked = nullptr;
    PushButton *m_bntPic = nullptr;
    PushButton *m_bntColor = nullptr;
    QStackedWidget *m_pages = nullptr;
    QListWidget *m_picList = nullptr;
    QListWidget *m_netList = nullptr;
    QListWidget *m_colorList = nullptr;
    QSlider *m_opacity = nullptr;
    QLabel *m_opacityLabel = nullptr;
};
