#pragma once

#include <QString>

#include "dialogs/skinneddialog.h"

class QLabel;
class QPushButton;

// The about box: logo, version ("6.0.0 " followed by the build number), a
// link to the service's web site and the customer-support contacts. The
// site's text and address and the contact lines are settings of the
// deployment (INI group "About": site_text, site_address, support_1,
// support_2, telephone, email). It changes nothing.
//
// GUI thread only.
class Aboutus_Dialog : public SkinnedDialog
{
    Q_OBJECT
public:
    explicit Aboutus_Dialog(QWidget *parent = nullptr);
    ~Aboutus_Dialog() override;

    QString versionText() const { return m_version; }
    QLabel *versionLabel() const { return m_versionLabel; }
    QPushButton *siteButton() const { return m_siteButton; }
    QString siteAddress() const { return m_siteAddress; }
    QStringList contactTexts() const;

private slots:
    void bntOpenSite_Click();

private:
    QString m_version;
    QString m_siteAddress;
    QLabel *m_versionLabel = nullptr;
    QPushButton *m_siteButton = nullptr;
    QList<QLabel *> m_contacts;
};
