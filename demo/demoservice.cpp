#include "demoservice.h"

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>

#include "democatalogue.h"
#include "democomments.h"
#include "demoshop.h"
#include "demotones.h"
#include "fakeanswers.h"
#include "fakefavourites.h"
#include "fakeradio.h"
#include "fakeservice.h"

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";

QByteArray resource(const QString &name)
{
    QFile file(QStringLiteral(":/demo/pages/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray okAnswer()
{
    return FakeAnswers::catalog({{QStringLiteral("backValue"), QStringLiteral("1")},
                                 {QStringLiteral("backInfo"), QStringLiteral("操作成功。")}});
}

// A round picture of one colour with a lighter ring: the stations' and the
// DJs' pictures.
QByteArray picture(const QColor &colour, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient fill(size * 0.35, size * 0.3, size * 0.8);
    fill.setColorAt(0, colour.lighter(150));
    fill.setColorAt(1, colour.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    p.setPen(QPen(QColor(255, 255, 255, 170), size / 14.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(size / 2.0, size / 2.0), size * 0.26, size * 0.26);
    p.end();
    return FakeRadio::png(image);
}

QColor colourOf(int n)
{
    return QColor::fromHsv((n * 67) % 360, 170, 210);
}

} // namespace

DemoService::DemoService(FakeService &service)
    : m_service(service), m_shop(new DemoShop(service, service.baseUrl())), m_favourites(new FakeFavourites(service))
    , m_comments(new DemoComments(service))
{
}

DemoService::~DemoService() = default;

void DemoService::install()
{
    servePages();
    serveMedia();
    serveRadio();
    serveFavourites();
    serveTrackInfo();
    m_shop->install();
    // What the player reports (the computer, listens, popularity, votes,
    // a collected station): taken and acknowledged.
    for (const char *path : {"/updatePCid.asp", "/updateTing.asp", "/music_updateTing.asp", "/music_upVote.asp",
                             "/SC_dianTan.asp", "/yiJian.asp"})
        m_service.setRoute(QLatin1String(path), okAnswer());
}

void DemoService::servePages()
{
    m_service.setRoute(QStringLiteral("/txt/index.htm"), resource(QStringLiteral("index.htm")), 200, kHtml);
    m_service.setRoute(QStringLiteral("/txt/bang.htm"), resource(QStringLiteral("chart.htm")), 200, kHtml);
    m_service.setRoute(QStringLiteral("/txt/dianTai/index.htm"), resource(QStringLiteral("radio.htm")), 200, kHtml);
    const QByteArray station = resource(QStringLiteral("station.htm"));
    for (const DemoCatalogue::Station &s : DemoCatalogue::stations())
        m_service.setRoute(QStringLiteral("/txt/dianTai/%1.htm").arg(s.id), station, 200, kHtml);
    m_service.setRoute(QStringLiteral("/txt/zhouZhe/index.asp"), resource(QStringLiteral("uploader.htm")), 200, kHtml);
    m_service.setRoute(QStringLiteral("/userHome.asp"), resource(QStringLiteral("member.htm")), 200, kHtml);
    // The sign-out page the window shows once the member has signed out: the
    // home page again.
    m_service.setRoute(QStringLiteral("/HY_exitLogon.asp"), resource(QStringLiteral("index.htm")), 200, kHtml);
    const QByteArray pay = resource(QStringLiteral("pay.htm"));
    m_service.setRoute(QStringLiteral("/pay.asp"), pay, 200, kHtml);
    m_service.setRoute(QStringLiteral("/payJB.asp"), pay, 200, kHtml);
    // The main menus' help pages (the help centre and the VIP questions) and
    // the daily news window: one page each, so that no entry ends on the
    // page that blames the network.
    const QByteArray help = resource(QStringLiteral("help.htm"));
    for (const char *path : {"/help2014/", "/help2014/1.htm", "/help2014/2.htm", "/help2014/3.htm",
                             "/help2014/4.htm", "/help2014/6.htm"})
        m_service.setRoute(QLatin1String(path), help, 200, kHtml);
    m_service.setRoute(QStringLiteral("/miniweb/index.htm"), resource(QStringLiteral("news.htm")), 200, kHtml);
    m_service.setRoute(QStringLiteral("/txt/demo.js"), resource(QStringLiteral("demo.js")), 200,
                       "application/javascript; charset=utf-8");
    m_service.setRoute(QStringLiteral("/txt/demo.css"), resource(QStringLiteral("demo.css")), 200,
                       "text/css; charset=utf-8");
    m_service.setRoute(QStringLiteral("/txt/demo-data.js"), DemoCatalogue::pageData(), 200,
                       "application/javascript; charset=utf-8");
}

void DemoService::serveMedia()
{
    // One tune per track, at its play address and, bought, at its download
    // address. The chart's and the long folder's tracks take turns with a
    // few tunes: made at start, a tune for each would keep the service from
    // answering for seconds.
    QHash<int, QByteArray> chartTunes;
    for (const DemoCatalogue::Track &track :
         DemoCatalogue::tracks() + DemoCatalogue::chart() + DemoCatalogue::collection()) {
        QByteArray tune;
        if (track.id >= DemoCatalogue::kChartFirstId) {
            const int seed = DemoCatalogue::kChartFirstId + (track.id - DemoCatalogue::kChartFirstId) % 6;
            if (!chartTunes.contains(seed))
                chartTunes.insert(seed, DemoTones::tune(seed, track.seconds));
            tune = chartTunes.value(seed);
        } else {
            tune = DemoTones::tune(track.id, track.seconds);
        }
        m_service.setFile(QLatin1Char('/') + DemoCatalogue::playPath(track), tune, "audio/x-wav");
        m_service.setFile(QLatin1Char('/') + DemoCatalogue::downloadPath(track), tune, "audio/x-wav");
        if (track.flacPrice > 0)
            m_service.setFile(QLatin1Char('/') + DemoCatalogue::flacPath(track), tune, "audio/x-wav");
    }
    // The sound-quality test: one tune, thin (8 kHz) and full (44.1 kHz).
    const QString base = m_service.baseUrl();
    m_service.setFile(QStringLiteral("/demo/sample-64k.wav"), DemoTones::tune(9100, 20, 8000), "audio/x-wav");
    m_service.setFile(QStringLiteral("/demo/sample-320k.wav"), DemoTones::tune(9100, 20, 44100), "audio/x-wav");
    m_service.setRoute(FakeRadio::samplesPath(),
                       FakeRadio::samples({{QStringLiteral("演示小样：同一段舞曲"), base + QStringLiteral("/demo/sample-64k.wav"),
                                            base + QStringLiteral("/demo/sample-320k.wav"), QStringLiteral("00:20")}}));
}

void DemoService::serveRadio()
{
    QList<FakeRadio::Station> catalogue;
    int n = 0;
    for (const DemoCatalogue::Station &s : DemoCatalogue::stations()) {
        const QString pictureName = DemoCatalogue::stationPicture(s);
        catalogue << FakeRadio::Station{s.id, s.name, pictureName, s.likes};
        m_service.setFile(FakeRadio::picturePath(pictureName), picture(colourOf(n++), 78), "image/png");
        QList<FakeRadio::Track> list;
        for (int id : s.tracks) {
            const DemoCatalogue::Track *t = DemoCatalogue::track(id);
            const QString path = s.offAir ? QStringLiteral("demo/off-air/%1.wav").arg(t->id) : DemoCatalogue::playPath(*t);
            list << FakeRadio::Track{t->id, t->name, path, DemoCatalogue::playTime(*t), t->homeId, t->uploader};
        }
        m_service.setRoute(FakeRadio::stationPath(s.id), FakeRadio::tracks(list));
    }
    m_service.setRoute(FakeRadio::catalogPath(), FakeRadio::catalog(catalogue));
    // The DJs' pictures and the demo member's own.
    for (const QString &homeId : {QStringLiteral("300"), QStringLiteral("301"), QStringLiteral("302"),
                                  QStringLiteral("303")})
        m_service.setFile(FakeRadio::authorPicturePath(homeId), picture(colourOf(homeId.toInt()), 120), "image/png");
}

void DemoService::serveFavourites()
{
    const QString member = DemoCatalogue::accountName();
    for (const DemoCatalogue::Track &t :
         DemoCatalogue::tracks() + DemoCatalogue::chart() + DemoCatalogue::collection()) {
        m_favourites->setTrackName(t.id, t.name);
        m_favourites->setTrackPlay(t.id, DemoCatalogue::playPath(t), DemoCatalogue::playTime(t));
        m_favourites->setTrackUploader(t.id, t.uploader, t.homeId);
    }
    // Filled last folder first: the latest favourites list the newest
    // first, so the few tracks of the first folders open that list and the
    // long folder's fill the pages after.
    const QList<DemoCatalogue::Folder> &folders = DemoCatalogue::folders();
    for (const DemoCatalogue::Folder &folder : folders)
        m_favourites->addFolder(member, folder.id, folder.name);
    for (auto folder = folders.crbegin(); folder != folders.crend(); ++folder) {
        for (int id : folder->tracks)
            m_favourites->addTracks(member, folder->id, 1, id);
    }
    m_favourites->setNextFolderId(10);
}

void DemoService::serveTrackInfo()
{
    // Every track has listeners; the comment count is the track's own, and
    // a track among the member's favourites says so (the player bar's heart
    // then offers to take it out again).
    const DemoComments *comments = m_comments.get();
    const FakeFavourites *favourites = m_favourites.get();
    m_service.setResponder(QStringLiteral("/load_play.asp"), [comments, favourites](const RecordedRequest &request,
                                                                                    FakeReply *reply) {
        const QString musicId = request.queryValue(QStringLiteral("musicID"));
        const QString count = QString::number(comments->countOf(musicId));
        const bool collected =
            favourites->latest(request.queryValue(QStringLiteral("HYname"))).contains(musicId.toLongLong());
        reply->body = FakeAnswers::document(
            FakeAnswers::element(QStringLiteral("TingCount"), QStringLiteral("128"))
                + FakeAnswers::element(QStringLiteral("SCgequ"), collected ? QStringLiteral("1") : QStringLiteral("0"))
                + FakeAnswers::element(QStringLiteral("PLcount"), count)
                + FakeAnswers::element(QStringLiteral("CQcount"), QStringLiteral("0"))
                + FakeAnswers::plants({{{QStringLiteral("homeID"), QStringLiteral("301")}},
                                       {{QStringLiteral("homeID"), QStringLiteral("302")}},
                                       {{QStringLiteral("homeID"), QStringLiteral("303")}}}),
            QStringLiteral("root"));
        return true;
    });
    // Comments, their pages, the share page and the mix's pieces.
    m_comments->install();
}
