#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <netinet/in.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

// Faults the loader shows on purpose, so the tool's error paths can be
// driven. Probabilities are 0..1, drawn from one seeded generator so that a
// run with the same options repeats exactly.
struct SimLoaderFaults final
{
    double dropRequests = 0;
    double dropReplies = 0;
    double duplicateReplies = 0;
    double lateReplies = 0;
    int lateMs = 1000;
    // Equal data this long (or longer) after the previous chunk is the
    // tool's re-send even if our answer went out: it may have reached the
    // tool after its time-out on a loaded machine. 0: off.
    int resendAfterMs = 0;
    qint64 errorOnChunk = 0;  // 1-based among new chunks; 0: never
    quint16 errorStatus = 0x0040;
    bool notInLoaderMode = false;
    bool neverComplete = false;
    bool loseRunReply = false;   // the run command is taken, its answer lost
    qint64 stopAfterChunks = 0;  // 0: never
    qint64 loseRuns = 0;         // the first N run commands never arrive
    quint32 seed = 1;
};

// The exchange's boot loader: takes a program in 24-byte chunks over UDP and
// acknowledges each one with an 18-byte status reply. Replies go out from the
// socket notifier handler itself, so a stop-and-wait upload runs as fast as
// loopback allows.
//
// A second loader id may share the socket: it answers by the same rules under
// its own id, right after the first, and keeps nothing. It stands for another
// exchange in its loader on the same LAN.
class SimBootLoader final : public QObject
{
    Q_OBJECT

public:
    enum Status : quint16 {
        NotInLoaderMode = 0x1000,
        FrameLengthError = 0x0800,
        FramingError = 0x0200,
        ChecksumError = 0x0040,
        Complete = 0x0008,
        MissingType4 = 0x0002,
    };

    explicit SimBootLoader(quint16 id, QObject* parent = nullptr);
    ~SimBootLoader() override;

    // With a group the socket binds to any address and joins it; replies
    // still leave from `address`.
    bool Listen(const QString& address, quint16 port, const QString& group, QString* error);
    bool Listening() const { return socket_ >= 0; }
    quint16 Port() const { return port_; }

    void SetSecondId(quint16 id) { secondId_ = id; }
    // The second loader answers from this address (another host on the
    // network); only with a group, where the socket is bound to any address.
    bool SetSecondAddress(const QString& address);
    void SetProgramSize(qint64 size);  // 0: unknown, every chunk counts 24 bytes
    void SetFaults(const SimLoaderFaults& faults);

    // Switching on (or on again after --stop-after-chunks) enters the loader
    // afresh: an empty program. The counters run over the whole process.
    void SetOn(bool on);
    bool On() const { return on_; }

    const std::vector<char>& Program() const { return program_; }
    bool ProgramComplete() const;
    qint64 Chunks() const { return chunks_; }
    qint64 Resends() const { return resends_; }
    qint64 Queries() const { return queries_; }
    qint64 Runs() const { return runs_; }

    // Sends a run acknowledgement carrying the sequence number of the latest
    // request that came in, to its sender, whatever state the loader is in
    // (a late or repeated answer on the wire). False before any request.
    bool AckRun();

Q_SIGNALS:
    // The tool told the loader to start the new program; the exchange leaves
    // its loader here.
    void runReceived();
    // The last byte of the program arrived (only with a program size).
    void programReceived();

private:
    using Reply = std::array<unsigned char, 18>;
    // Whether the tool can have seen the reply to the last chunk; if not, the
    // same data under a new sequence number is that chunk sent again.
    enum class LastReply { Delivered, Dropped, Late };

    void OnReadable();
    void Handle(const unsigned char* request, ssize_t length, const sockaddr_in& from);
    quint16 WriteData(const unsigned char* request, bool* received);
    void SendWithFaults(const Reply& reply, const sockaddr_in& to, bool chunk);
    void Send(const Reply& reply, const sockaddr_in& to);
    void SendFrom(const Reply& reply, const sockaddr_in& to, in_addr from);
    bool Chance(double probability);

    const quint16 id_;
    quint16 secondId_ = 0;
    qint64 programSize_ = 0;
    SimLoaderFaults faults_;
    std::mt19937 random_;

    int socket_ = -1;
    quint16 port_ = 0;
    in_addr replyFrom_{};  // set when bound to any address
    in_addr secondFrom_{};  // the second loader's own address, when it has one
    std::unique_ptr<QSocketNotifier> notifier_;

    bool on_ = false;
    bool stopped_ = false;
    std::vector<char> program_;

    // The last chunk the first loader took.
    bool haveLast_ = false;
    std::array<unsigned char, 24> lastData_{};
    unsigned char lastSequence_[2] = {};
    size_t lastStart_ = 0;
    quint16 lastStatus_ = 0;
    LastReply lastReply_ = LastReply::Delivered;
    QElapsedTimer sinceLastChunk_;
    quint64 lastSerial_ = 0;

    // The latest request that came in, and who sent it.
    bool haveRequest_ = false;
    std::array<unsigned char, 7> lastRequest_{};
    sockaddr_in lastFrom_{};

    qint64 chunks_ = 0;
    qint64 resends_ = 0;
    qint64 queries_ = 0;
    qint64 runs_ = 0;
    qint64 lostRuns_ = 0;
};
