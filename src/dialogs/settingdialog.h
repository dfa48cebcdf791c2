#pragma once

#include <memory>

#include "dialogs/skinneddialog.h"

class Autostart;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The options dialog "设置选项": closing behaviour, playback, the cache
// folder and size, the download folder and the number of downloads that
// run at once. The controls hold the edits until "保存", which writes the
// thirteen option columns of the settings row in one statement and, only
// when the store took them, the in-memory copy, the start-with-the-session
// entry and the folder tree. A folder text must be an absolute path where
// the program can make and write its folder ("目录不可用." otherwise, and
// nothing is saved).
//
// GUI thread only; the folder choosers run modally inside the dialog.
class SettingDialog : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;

    // Tests replace the desktop's autostart with their own.
    void setAutostart(std::unique_ptr<Autostart> autostart);

    // An absolute path that is a writable folder, or that can be made as
    // one below the nearest existing folder.
    static bool isUsableFolder(const QString &path);

    QTabWidget *tabs() const { return m_tabs; }
    QRadioButton *minimizeButton() const { return m_minimize; }
    QRadioButton *exitButton() const { return m_exit; }
    QCheckBox *autoPlayBox() const { return m_autoPlay; }
    QCheckBox *defaultPlayerBox() const { return m_defaultPlayer; }
    QLineEdit *cacheFolderEdit() const { return m_cacheFolder; }
    QPushButton *cacheFolderButton() const { return m_cacheBrowse; }
    QRadioButton *autoCacheButton() const { return m_autoCache; }
    QRadioButton *manualCacheButton() const { return m_manualCache; }
    QLineEdit *cacheSizeEdit() const { return m_cacheSize; }
    QLineEdit *downloadFolderEdit() const { return m_downloadFolder; }
    QPushButton *downloadFolderButton() const { return m_downloadBrowse; }
    QLineEdit *threadCountEdit() const { return m_threadCount; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *closeButton() const { return m_close; }

signals:
    // Kept for the openers that relay it; this dialog runs no update check.
    void signal_HasNewVersionUpdate();
    // After a save the store took: the in-memory options are the new ones.
    // An opener that shows one of them (the purchase dialogs' folder) takes
    // it again here, or its next action would undo the member's choice.
    void saved();

public slots:
    void updateConfig();
    void bntTab3_1_Click();
    void bntTab3_2_Click();
    void checkValue();

private:
    void chooseFolder(QLineEdit *field);

    std::unique_ptr<Autostart> m_autostart;
    QTabWidget *m_tabs = nullptr;
    QRadioButton *m_minimize = nullptr;
    QRadioButton *m_exit = nullptr;
    QCheckBox *m_autoPlay = nullptr;
    QCheckBox *m_defaultPlayer = nullptr;
    QLineEdit *m_cacheFolder = nullptr;
    QPushButton *m_cacheBrowse = nullptr;
    QRadioButton *m_autoCache = nullptr;
    QRadioButton *m_manualCache = nullptr;
    QLineEdit *m_cacheSize = nullptr;
    QLineEdit *m_downloadFolder = nullptr;
    QPushButton *m_downloadBrowse = nullptr;
    QLineEdit *m_threadCount = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
};
