#pragma once

#include "Wav_file.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

// The peak envelope of a waveform: its frames cut into equal slices, and for
// each slice the lowest and the highest sample over all channels, as
// fractions of full scale scaled to -32767..32767.
struct WaveEnvelope final
{
    qint64 frames = 0;
    int sampleRate = 0;
    std::vector<qint16> low;
    std::vector<qint16> high;

    int Columns() const { return static_cast<int>(low.size()); }
    std::uint32_t LengthMs() const;
};

// Slices the waveform into `columns` parts (fewer when it has fewer frames).
// Stops early, with an empty result, once `cancel` is set.
WaveEnvelope ComputeEnvelope(const Waveform& wave, int columns, const std::atomic<bool>* cancel = nullptr);

// Computes envelopes off the main thread, one waveform at a time: a new
// request cancels the one before, and only the newest result is delivered,
// on the thread the worker lives in.
class EnvelopeWorker final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnvelopeWorker)

public:
    static constexpr int kColumns = 4096;

    explicit EnvelopeWorker(QObject* parent = nullptr);
    ~EnvelopeWorker() override;

    // Shares the samples with the caller; they are never copied.
    void Request(const Waveform& wave);
    void Cancel();
    bool Busy() const { return busy_; }

Q_SIGNALS:
    void ready(std::shared_ptr<const WaveEnvelope> envelope);

private:
    struct Job;
    std::shared_ptr<Job> job_;
    bool busy_ = false;
};
