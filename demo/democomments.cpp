/*
 * Answers the demo's requests for comments: listing them, adding one, the comment page, the share
 * page and the pieces of the mix. The constructor fills m_comments with samples and install()
 * registers the handlers, so nothing is answered until install() has run. The handlers that use
 * this object capture a bare pointer to it, so it must outlive their use by the service.
 * m_comments is shared between them and is read and appended to under m_lock. Track names come
 * from DemoCatalogue.
 */
#include "democomments.h"

#include <QMutexLocker>

#include "democatalogue.h"
#include "fakeanswers.h"
#include "fakeservice.h"

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";

// The title is escaped here but the body goes in as HTML, so callers must escape whatever they put
// into it. Passing both to one arg() call keeps a "%1" inside the body from being taken for a
// placeholder.
QByteArray page(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n"
                          "<link rel=\"stylesheet\" href=\"/txt/demo.css\"></head>\n<body>\n%2\n</body></html>\n")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

// An empty result means the track is unknown. Text that is not a number becomes 0, which is no
// track's id.
QString trackName(const QString &musicId)
{
    const DemoCatalogue::Track *track = DemoCatalogue::track(musicId.toInt());
    return track ? track->name : QString();
}

} // namespace

DemoComments::DemoComments(FakeService &service) : m_service(service)
{
    const QString dj = QStringLiteral("301");
    // Each entry gives the track, the second it belongs to, the writer's home id and name, and the
    // text. The ids must exist in the catalogue for the comment page to show a track name.
    m_comments = {
        {QStringLiteral("90001"), QStringLiteral("3"), dj, QStringLiteral("夜猫子"), QStringLiteral("开场就炸！")},
        {QStringLiteral("90001"), QStringLiteral("3"), QStringLiteral("302"), QStringLiteral("阿福"), QStringLiteral("前排")},
        {QStringLiteral("90001"), QStringLiteral("8"), QStringLiteral("303"), QStringLiteral("晴天"),
         QStringLiteral("这段鼓点好听")},
        {QStringLiteral("90001"), QStringLiteral("15"), dj, QStringLiteral("夜猫子"), QStringLiteral("DJ 小宇 太会了")},
        {QStringLiteral("90002"), QStringLiteral("5"), QStringLiteral("302"), QStringLiteral("阿福"),
         QStringLiteral("霓虹灯下跳起来")},
        {QStringLiteral("90003"), QStringLiteral("20"), QStringLiteral("303"), QStringLiteral("晴天"),
         QStringLiteral("第二段最好听")},
    };
}

// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane, such
// as most emoji, takes two of the 140.
int DemoComments::maxLength()
{
    return 140;
}

// Returns copies in stored order, samples first and then posts as they came in. The lock is
// released on return, so the handlers build their answers without holding it.
QList<DemoComments::Comment> DemoComments::commentsOf(const QString &musicId) const
{
    QMutexLocker locker(&m_lock);
    QList<Comment> found;
    for (const Comment &c : m_comments) {
        if (c.musicId == musicId)
            found << c;
    }
    return found;
}

int DemoComments::countOf(const QString &musicId) const
{
    return commentsOf(musicId).size();
}

void DemoComments::install()
{
    m_service.setResponder(QStringLiteral("/loadPLxml.asp"), [this](const RecordedRequest &request, FakeReply *reply) {
        QList<FakeAnswers::Fields> records;
        // A track without comments, or an unknown one, gives an empty list rather than an error.
        for (const Comment &c : commentsOf(request.queryValue(QStringLiteral("musicid"))))
            records << FakeAnswers::Fields{{QStringLiteral("HYID"), c.homeId},
                                           {QStringLiteral("PLTXT"), c.text},
                                           {QStringLiteral("playTime"), c.second}};
        reply->body = FakeAnswers::list(records);
        return true;
    });

    m_service.setResponder(QStringLiteral("/soft_PLadd.asp"), [this](const RecordedRequest &request, FakeReply *reply) {
        // The values fill Comment by position, so their order must follow its fields. The track's
        // key is spelled musicID here but musicid in the listing request.
        const Comment c{request.queryValue(QStringLiteral("musicID")), request.queryValue(QStringLiteral("playTime")),
                        request.queryValue(QStringLiteral("HYid")), request.queryValue(QStringLiteral("HYname")),
                        request.queryValue(QStringLiteral("PLtxt"))};
        // "0" stands for a refusal and becomes "1" once the comment is stored. The first check
        // that fails picks the message: a request with neither member nor text is told to sign in.
        QString value = QStringLiteral("0");
        QString info;
        if (c.member.isEmpty())
            info = QStringLiteral("请先登录再发弹幕。");
        else if (trackName(c.musicId).isEmpty())
            info = QStringLiteral("没有这首歌曲。");
        else if (c.text.trimmed().isEmpty())
            info = QStringLiteral("请输入评论内容。");
        else if (c.text.size() > maxLength())
            info = QStringLiteral("弹幕不能超过 %1 个字。").arg(maxLength());
        else {
            // The checks above touch just the request and the fixed catalogue, so the lock is
            // needed from here on; it ends with this block, before the reply is built.
            QMutexLocker locker(&m_lock);
            m_comments << c;
            value = QStringLiteral("1");
            info = QStringLiteral("发送成功。");
        }
        reply->body = FakeAnswers::catalog({{QStringLiteral("backValue"), value}, {QStringLiteral("backInfo"), info}});
        return true;
    });

    // The comment page of a track: its comments in play order.
    m_service.setResponder(QStringLiteral("/index.asp"), [this](const RecordedRequest &request, FakeReply *reply) {
        const QString id = request.queryValue(QStringLiteral("id"));
        const QString name = trackName(id);
        // An unknown id still gets a page, under a neutral heading and with an empty table.
        QString body = QStringLiteral("<h2>%1 的评论</h2>\n").arg((name.isEmpty() ? QStringLiteral("本曲") : name).toHtmlEscaped());
        const QList<Comment> comments = commentsOf(id);
        if (comments.isEmpty())
            body += QStringLiteral("<p>还没有评论，播放时在下方发一条弹幕吧。</p>");
        body += QStringLiteral("<table class=\"tracks\">\n");
        // All three values came in with a request or a sample and are escaped before they enter
        // the table.
        for (const Comment &c : comments)
            body += QStringLiteral("<tr><td>%1 秒</td><td>%2</td><td style=\"word-break:break-all\">%3</td></tr>\n")
                        .arg(c.second.toHtmlEscaped(), c.member.toHtmlEscaped(), c.text.toHtmlEscaped());
        body += QStringLiteral("</table>");
        reply->body = page(QStringLiteral("评论"), body);
        reply->contentType = kHtml;
        return true;
    });

    // The share page: the track's name and its address to pass on.
    m_service.setResponder(QStringLiteral("/fenXiang.asp"), [this](const RecordedRequest &request, FakeReply *reply) {
        const QString id = request.queryValue(QStringLiteral("id"));
        const QString name = request.queryValue(QStringLiteral("DJname"));
        // The base address is asked for at each request, not at install(). The link is escaped
        // below because it sits inside a quoted attribute, where a bare quote would end the value.
        const QString link = m_service.baseUrl() + QStringLiteral("/txt/index.htm?id=") + id;
        reply->body = page(QStringLiteral("分享"),
                           QStringLiteral("<h2>分享：%1</h2>\n<p>把这首舞曲的地址发给朋友：</p>\n"
                                          "<p><input style=\"width:90%\" readonly value=\"%2\"></p>")
                               .arg(name.toHtmlEscaped(), link.toHtmlEscaped()));
        reply->contentType = kHtml;
        return true;
    });

    // The demo's one mix ("串烧") is made of three pieces.
    const DemoCatalogue::Track *mix = DemoCatalogue::track(90003);
    // Built once and captured by value, so this handler does not depend on the object. showTime
    // and CQsecond state the same moment twice, "00:18" and 18, and must change together; the
    // starts 0, 18 and 37 lie within the mix's 56 s.
    const QByteArray pieces = FakeAnswers::list({
        {{QStringLiteral("showTime"), QStringLiteral("00:00")}, {QStringLiteral("CQsecond"), QStringLiteral("0")},
         {QStringLiteral("QSmusicName"), QStringLiteral("城市灯火")}},
        {{QStringLiteral("showTime"), QStringLiteral("00:18")}, {QStringLiteral("CQsecond"), QStringLiteral("18")},
         {QStringLiteral("QSmusicName"), QStringLiteral("高速公路")}},
        {{QStringLiteral("showTime"), QStringLiteral("00:37")}, {QStringLiteral("CQsecond"), QStringLiteral("37")},
         {QStringLiteral("QSmusicName"), QStringLiteral("午夜降落")}},
    });
    const QString mixId = mix ? QString::number(mix->id) : QString();
    m_service.setResponder(QStringLiteral("/play_QSmusicList.asp"),
                           [pieces, mixId](const RecordedRequest &request, FakeReply *reply) {
                               // Any other track gets an empty list, meaning it has no pieces to
                               // show.
                               reply->body = request.queryValue(QStringLiteral("musicID")) == mixId
                                                 ? pieces
                                                 : FakeAnswers::list({});
                               return true;
                           });
}
