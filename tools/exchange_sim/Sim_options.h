#pragma once

#include "Sim_boot_loader.h"
#include "Sim_exchange.h"
#include "Sim_ftp.h"

#include <QString>

#include <optional>
#include <vector>

class QCoreApplication;

// What the simulator is asked for on its command line.
struct SimOptions final
{
    QString listen;  // discovery, restart and FTP listen here
    quint16 discoveryPort = 0;
    int answerDelayMs = 0;  // discovery answers this long after the query
    std::vector<SimExchange> exchanges;  // at least one

    // The boot loader.
    quint16 firstId = 0;
    quint16 secondId = 0;  // 0: none
    QString secondAddress;  // empty: the second answers from the first's address
    QString loaderAddress;
    quint16 loaderPort = 0;
    QString group;
    qint64 programSize = 0;  // 0: not given
    QString record;          // empty: not kept
    SimLoaderFaults faults;
    bool loaderOn = false;       // answering from the start
    bool loaderAtStart = false;  // its socket opens at start, not at "loader-on"

    // Restart and FTP take their (fixed, privileged) ports only when asked
    // for.
    bool restartWanted = false;
    quint16 restartPort = 0;
    bool restarting = true;  // false: the command is taken, the program stays
    int backAfterMs = 0;
    int loaderAfterMs = 0;  // the loader answers this long after the restart command
    bool ftpWanted = false;
    bool ftpEach = false;
    SimFtpSetup ftp;
};

// Reads the command line. Every value is checked before anything starts: a
// typo must not quietly run a different test. --help and an unknown option
// end the process here; a bad value is printed and its exit code returned.
std::optional<int> ReadSimOptions(const QCoreApplication& app, SimOptions* options);
