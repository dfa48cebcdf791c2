#pragma once

#include <QString>

// The INI group "Transfer" of the program's settings file:
//   listen_address   the address the phone link listens on; empty for every
//                    address, IPv4 and IPv6
//   listen_port      8488 (0 lets the system choose; tests use it)
//   phone_port       8488, where the phone listens for the tracks we send
//   max_file_mb      4096, the largest file accepted from the phone
//   idle_timeout_ms  60000, how long a transfer may stay silent
// The environment variable SONVI_TRANSFER_LISTEN ("127.0.0.1:0") overrides
// the listen address and port. Read once by the phone link when it starts.
// Any thread.
struct TransferSettings
{
    QString listenAddress;
    int listenPort = 8488;
    int phonePort = 8488;
    qint64 maxFileMb = 4096;
    int idleTimeoutMs = 60000;

    static TransferSettings load();

    // The address the phone is told to reach us at (the QR picture): the
    // listen address when it names one address, otherwise the machine's
    // first usable IPv4 address (Util::getLocalHostIP()).
    QString advertisedAddress() const;
};
