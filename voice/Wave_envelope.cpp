/*
 * Reduces a waveform to the lowest and highest sample of each column, scaled to -32767..32767,
 * away from the main thread. Request hands a copy of the waveform to a thread-pool task, which
 * runs ComputeEnvelope and queues the result back to the main thread, where ready is emitted. The
 * Job shared by both sides carries the cancel flag, and a new request cancels the one before.
 */
#include "Wave_envelope.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cstring>

namespace {

// One sample of each stored type as a fraction of full scale times 32767.
template <typename T>
T Load(const char* data)
{
    T value;
    std::memcpy(&value, data, sizeof(T));
    return value;
}

// The result has the same limit on both sides of zero: an 8-bit 0 gives -32767, 128 gives 0 and
// 255 gives 32511.
inline int Scaled(const char* p, SampleType type)
{
    switch (type) {
    case SampleType::UInt8: return (int(static_cast<std::uint8_t>(*p)) - 128) * 32767 / 128;
    case SampleType::Int16: return std::max(-32767, int(Load<qint16>(p)));
    case SampleType::Int24: {
        const auto* b = reinterpret_cast<const std::uint8_t*>(p);
        // The three bytes go to the top of the word so that the sign lands in bit 31: 56 34 12
        // gives 0x12345600, and the shift leaves 0x1234.
        const auto u = std::uint32_t{b[0]} << 8 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 24;
        return std::max(-32767, static_cast<std::int32_t>(u) >> 16);
    }
    case SampleType::Int32: return std::max(-32767, Load<qint32>(p) >> 16);
    case SampleType::Float32: return int(std::clamp(Load<float>(p), -1.0f, 1.0f) * 32767.0f);
    case SampleType::Float64: return int(std::clamp(Load<double>(p), -1.0, 1.0) * 32767.0);
    }
    return 0;
}

// The common 16-bit case without a switch per sample.
void Slice16(const char* data, qint64 samples, int& low, int& high)
{
    // The limits start crossed, so the first sample replaces them.
    qint16 lo = 32767, hi = -32767;
    for (qint64 i = 0; i < samples; ++i) {
        const qint16 s = Load<qint16>(data + 2 * i);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    low = std::max(-32767, int(lo));
    high = hi;
}

} // namespace

std::uint32_t WaveEnvelope::LengthMs() const
{
    return sampleRate > 0 ? static_cast<std::uint32_t>(frames * 1000 / sampleRate) : 0;
}

WaveEnvelope ComputeEnvelope(const Waveform& wave, int columns, const std::atomic<bool>* cancel)
{
    WaveEnvelope envelope;
    envelope.frames = wave.Frames();
    envelope.sampleRate = wave.format.sampleRate;
    // No more columns than frames, so each column covers at least one frame.
    const qint64 count = std::min<qint64>(std::max(columns, 0), envelope.frames);
    if (count <= 0)
        return envelope;
    envelope.low.resize(static_cast<std::size_t>(count));
    envelope.high.resize(static_cast<std::size_t>(count));
    const SampleType type = wave.format.sampleType;
    const int channels = wave.format.channels;
    const int sampleBytes = wave.format.BytesPerSample();
    const qint64 frameBytes = wave.format.BytesPerFrame();
    const char* data = wave.data.constData();
    for (qint64 c = 0; c < count; ++c) {
        if (cancel && cancel->load(std::memory_order_relaxed))
            return WaveEnvelope{};
        // Neighbouring columns meet without gap or overlap: 10 frames in 4 columns split at 0, 2,
        // 5, 7 and 10.
        const qint64 first = c * envelope.frames / count;
        const qint64 last = (c + 1) * envelope.frames / count;
        int low = 32767, high = -32767;
        if (type == SampleType::Int16) {
            Slice16(data + first * frameBytes, (last - first) * channels, low, high);
        } else {
            for (qint64 i = first * channels; i < last * channels; ++i) {
                const int s = Scaled(data + i * sampleBytes, type);
                low = std::min(low, s);
                high = std::max(high, s);
            }
        }
        envelope.low[static_cast<std::size_t>(c)] = static_cast<qint16>(low);
        envelope.high[static_cast<std::size_t>(c)] = static_cast<qint16>(high);
    }
    return envelope;
}

struct EnvelopeWorker::Job final
{
    std::atomic<bool> cancel{false};
};

EnvelopeWorker::EnvelopeWorker(QObject* parent) : QObject(parent) {}

EnvelopeWorker::~EnvelopeWorker()
{
    Cancel();
}

void EnvelopeWorker::Request(const Waveform& wave)
{
    Cancel();
    auto job = std::make_shared<Job>();
    job_ = job;
    busy_ = true;
    QPointer<EnvelopeWorker> self(this);
    QObject* home = QCoreApplication::instance();
    QThreadPool::globalInstance()->start([job, wave, self, home] {
        auto envelope = std::make_shared<const WaveEnvelope>(ComputeEnvelope(wave, kColumns, &job->cancel));
        if (job->cancel || !home)
            return;
        // Back on the main thread; the worker may be gone by then.
        QMetaObject::invokeMethod(
            home,
            [job, self, envelope] {
                // Cancel or a newer Request may have come while this call was queued.
                if (!self || job->cancel || self->job_ != job)
                    return;
                // Cleared before the signal, so that a slot may call Request again without its new
                // job being wiped.
                self->busy_ = false;
                self->job_.reset();
                Q_EMIT self->ready(envelope);
            },
            Qt::QueuedConnection);
    });
}

void EnvelopeWorker::Cancel()
{
    // Does not wait: the task holds its own reference to the job and stops at its next column.
    if (job_)
        job_->cancel = true;
    job_.reset();
    busy_ = false;
}
