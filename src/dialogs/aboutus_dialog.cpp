/*
 * Builds a fixed-size box once, in the constructor: the build number and the settings are read
 * first, then the title row, the logo with the version, the site button and two contact rows are
 * stacked from top to bottom. Contact labels are collected as they are made, so contactTexts()
 * reads back what is on show. A click on the site button hands the stored address to LinkPolicy.
 */
#include "dialogs/aboutus_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

#include "utility/configfile.h"
#include "utility/entity_setting.h"
#include "utility/globalvariables.h"
#include "webview/linkpolicy.h"

namespace {
QLabel *pictureLabel(const QString &name)
{
    // Made without a parent; the label gets one when the layout that holds it is added to the
    // dialog's own.
    auto *label = new QLabel;
    label->setPixmap(QPixmap(name));
    return label;
}

QLabel *textLabel(const QString &text)
{
    auto *label = new QLabel(text);
    // Contact values come from a settings file. With QLabel's automatic format, a value that looks
    // like HTML would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Defaults point at no real site or person; a deployment sets its own.
QString aboutValue(const QSettings &settings, const char *key, const char *fallback)
{
    const QString value = settings.value(QStringLiteral("About/") + QLatin1String(key)).toString();
    // An entry that is present but empty counts as missing. The fallback is decoded as UTF-8
    // because the literals passed in include Chinese text.
    return value.isEmpty() ? QString::fromUtf8(fallback) : value;
}
} // namespace

Aboutus_Dialog::Aboutus_Dialog(QWidget *parent)
    : SkinnedDialog(35, parent)
{
    setObjectName(QStringLiteral("Aboutus_Dialog"));
    setFixedSize(400, 337);
    setStyleSheet(QStringLiteral("font-size:12px;"));

    // Without loaded settings the build number shows as 0.
    const int build = GlobalVariables::systemSetting ? GlobalVariables::systemSetting->version : 0;
    // The two parts are joined without a separator, so a blank between them has to come from
    // g_global_version: "6.0.0 " and build 12 give "6.0.0 12". Both go into one arg() call, so
    // that text inserted first is not searched for placeholders again.
    m_version = QStringLiteral("%0%1").arg(GlobalVariables::g_global_version, QString::number(build));

    const QSettings settings(ConfigFile::path(), QSettings::IniFormat);
    const QString siteText = aboutValue(settings, "site_text", "访问官方网站 www.sonvi.example");
    m_siteAddress = aboutValue(settings, "site_address", "https://www.sonvi.example/");
    const QString support1 = aboutValue(settings, "support_1", "10001");
    const QString support2 = aboutValue(settings, "support_2", "10002");
    const QString telephone = aboutValue(settings, "telephone", "000-0000-0000");
    const QString email = aboutValue(settings, "email", "kefu@sonvi.example");

    QHBoxLayout *titleRow = makeTitleRow(QStringLiteral("关于"), 30);

    m_versionLabel = textLabel(m_version);
    // The top padding lowers the version text against the logo, as both are centred on the same
    // row.
    m_versionLabel->setStyleSheet(QStringLiteral("font-size:25px;font-weight:bold;color:#4973a8;padding-top:75px;"));
    auto *logoRow = new QHBoxLayout;
    logoRow->setContentsMargins(0, 0, 0, 0);
    logoRow->setSpacing(0);
    logoRow->addStretch();
    logoRow->addWidget(pictureLabel(QStringLiteral(":/dialogui/about_logo")), 0, Qt::AlignCenter);
    logoRow->addSpacing(5);
    logoRow->addWidget(m_versionLabel, 0, Qt::AlignCenter);
    logoRow->addStretch();

    m_siteButton = new QPushButton(siteText);
    // Flat, blue and with a hand cursor, the button looks like a link but keeps a button's
    // keyboard handling.
    m_siteButton->setFlat(true);
    m_siteButton->setCursor(Qt::PointingHandCursor);
    m_siteButton->setStyleSheet(QStringLiteral("color:blue;;background-color:transparent;"));
    connect(m_siteButton, &QPushButton::clicked, this, &Aboutus_Dialog::bntOpenSite_Click);

    auto contactRow = [this](const QString &account, int gap, const QString &icon, const QString &value) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addSpacing(50);
        row->addWidget(pictureLabel(QStringLiteral(":/dialogui/about_qq")));
        row->addSpacing(5);
        QLabel *accountLabel = textLabel(account);
        row->addWidget(accountLabel);
        row->addSpacing(gap);
        row->addWidget(pictureLabel(icon));
        row->addSpacing(5);
        QLabel *valueLabel = textLabel(value);
        row->addWidget(valueLabel);
        row->addStretch();
        // The account goes in before the value, so the order of the two calls below fixes what
        // contactTexts() returns: first account, telephone, second account, email. The account
        // texts include their captions.
        m_contacts << accountLabel << valueLabel;
        return row;
    };

    auto *center = new QVBoxLayout;
    center->setContentsMargins(0, 0, 0, 0);
    center->addSpacing(20);
    center->addLayout(logoRow);
    center->addSpacing(20);
    center->addWidget(m_siteButton, 0, Qt::AlignHCenter);
    center->addSpacing(30);
    center->addLayout(contactRow(QStringLiteral("一号客服：") + support1, 30, QStringLiteral(":/dialogui/about_tel"),
                                 telephone));
    center->addSpacing(20);
    center->addLayout(contactRow(QStringLiteral("二号客服：") + support2, 40, QStringLiteral(":/dialogui/about_email"),
                                 email));
    center->addStretch();

    // This layout belongs to the dialog, so adding the nested layouts makes their widgets children
    // of the dialog. They are deleted with it, which is why the destructor has nothing to free.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 0, 6, 6);
    layout->addSpacing(5);
    layout->addLayout(titleRow);
    layout->addLayout(center);
    layout->addStretch();
}

Aboutus_Dialog::~Aboutus_Dialog() = default;

QStringList Aboutus_Dialog::contactTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_contacts)
        texts << label->text();
    return texts;
}

void Aboutus_Dialog::bntOpenSite_Click()
{
    // Only a web address leaves for the browser; the box stays open.
    LinkPolicy::openInBrowserOrSay(QUrl(m_siteAddress));
}
