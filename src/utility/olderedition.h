#pragma once

#include <QString>

// The older edition of the program that the network alert may offer when
// the network answers but the service does not. Whether one ships, and how
// it starts, depends on the platform (olderedition_<platform>.cpp).
// GUI thread only.
class OlderEdition
{
public:
    OlderEdition() = delete;

    // False when this platform ships no older edition: the alert then shows
    // only its cancel button.
    static bool isOffered();
    // Label of the alert's button that starts it.
    static QString buttonText();
    // The alert's text for a reachable network and an unreachable service.
    static QString serviceDownText();
    static void start();
};
