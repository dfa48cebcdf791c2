#pragma once

#include <QString>

#include <memory>

class DemoComments;
class DemoShop;
class FakeFavourites;
class FakeService;

// The fake service dressed as the online service, for a newcomer to try the
// program with (make demo): the pages of the catalogue, the radio stations
// and the member centre, the tracks and their downloads (tunes made in
// code), the demo member's favourites, the sign-in and the shop (DemoShop),
// the listener counts, the listeners' comments (DemoComments) and the
// reports the player sends.
//
// Made and installed on the main thread once the service listens; the
// service thread answers from then on.
class DemoService
{
public:
    explicit DemoService(FakeService &service);
    ~DemoService();
    DemoService(const DemoService &) = delete;
    DemoService &operator=(const DemoService &) = delete;

    void install();

private:
    void servePages();
    void serveMedia();
    void serveRadio();
    void serveFavourites();
    void serveTrackInfo();

    FakeService &m_service;
    std::unique_ptr<DemoShop> m_shop;
    std::unique_ptr<FakeFavourites> m_favourites;
    std::unique_ptr<DemoComments> m_comments;
};
