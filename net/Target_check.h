#pragma once

#include "Datagram_socket.h"
#include "Neighbour_table.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QSocketNotifier;

// The six bytes a MAC text names, whatever its letter case and separators
// ("00:1A:2B:3C:4D:5E", "00-1a-2b-3c-4d-5e", "001a.2b3c.4d5e",
// "001A2B3C4D5E"); empty when the text names none.
QByteArray HardwareAddress(const QByteArray& text);

// Asks one exchange at its own address, by a discovery query sent to that
// address alone, whether it is still the exchange a person chose:
// - Confirm(): just before the restart command. It must answer there with
//   the chosen name and MAC, on the interface it was heard on, and this PC's
//   neighbour table must give that address the same MAC (where the table
//   holds the address at all: not for loopback).
// - WatchGone(): after the restart command, until it stops answering there.
//   Only an exchange seen gone may later count as back with a new program.
class TargetCheck final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TargetCheck)

public:
    enum class Verdict {
        Confirmed,
        NoAnswer,            // nothing answered at that address
        OtherDevice,         // another name or MAC answered there
        OtherInterface,      // the answer came in on another interface than before
        NeighbourDisagrees,  // the neighbour table gives the address another MAC
    };
    Q_ENUM(Verdict)

    struct Result final
    {
        Verdict verdict = Verdict::NoAnswer;
        QString key;               // the exchange's name, as the device list decodes it
        QString ip;
        QByteArray mac;            // the MAC text the exchange was chosen with
        QString answeredName;      // what answered there (OtherDevice)
        QByteArray answeredMac;
        QByteArray neighbourMac;   // the neighbour table's (NeighbourDisagrees)
        int arrivedOn = 0;         // the interface the answer came in on
        int expectedOn = 0;        // the interface the exchange was heard on
    };

    explicit TargetCheck(QObject* parent = nullptr);
    ~TargetCheck() override;

    // `key`: the name as the device list decodes it; `interfaceIndex` 0 when
    // unknown. `checked` follows (also at once when the socket cannot open).
    void Confirm(const QString& key, const QString& ip, const QByteArray& mac, int interfaceIndex, std::uint16_t port);
    // `gone` follows once `goneAfterProbes` queries in a row went unanswered.
    void WatchGone(const QString& key, const QString& ip, const QByteArray& mac, std::uint16_t port);
    void Stop();
    bool Busy() const { return mode_ != Mode::Idle; }

    // Confirm asks every `repeatMs` and gives up after `answerWaitMs`.
    int answerWaitMs = 1000;
    int repeatMs = 250;
    // The watch asks every `probeMs`.
    int probeMs = 40;
    int goneAfterProbes = 3;
    // The neighbour table; tests put another in.
    std::function<NeighbourTable::Entry(std::uint32_t ipv4, int interfaceIndex)> lookUp = NeighbourTable::LookUp;

Q_SIGNALS:
    void checked(const TargetCheck::Result& result);
    void gone();

private:
    enum class Mode { Idle, Confirming, Watching };
    bool Open(const QString& ip, std::uint16_t port);
    void Ask();
    void OnReadable();
    void OnTick();
    void Finish(Verdict verdict);

    Mode mode_ = Mode::Idle;
    QString key_;
    QByteArray mac_;
    std::uint32_t address_ = 0;
    DatagramSocket socket_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer tick_;
    QElapsedTimer since_;
    int unanswered_ = 0;
    Result result_;
};
