#include "Voice_job.h"

#include <QFileInfo>

VoiceJob::VoiceJob(VoiceChain& chain) : chain_(chain) {}

bool VoiceJob::NeedsDecoding(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 || name.mid(dot) != QLatin1String(".wav");
}

VoiceJob::Result VoiceJob::ChainFailure() const
{
    if (chain_.InterruptRequested())
        return {Outcome::Interrupted, QString()};
    return {Outcome::Failed, chain_.LastToolOutput()};
}

VoiceJob::Result VoiceJob::Open(QObject* window, const QString& source, MciWave::DeviceId& device,
                                const std::function<void(bool)>& decoding)
{
    if (device != 0) {
        MciWave::Close(window, device);
        device = 0;
    }
    QString file = source;
    if (NeedsDecoding(source)) {
        if (decoding)
            decoding(true);
        const bool decoded = chain_.DecodeToWav(source);
        if (decoding)
            decoding(false);
        if (!decoded) {
            if (chain_.InterruptRequested())
                return {Outcome::Interrupted, QString()};
            return {Outcome::CannotDecode, chain_.LastToolOutput()};
        }
        file = chain_.files.DecodedFile;
    }
    device = MciWave::Open(window, file);
    if (device == 0)
        return {Outcome::CannotOpen, QString()};
    return {};
}

VoiceJob::Result VoiceJob::Cut(QObject* window, MciWave::DeviceId device, qint64 startMs, qint64 endMs)
{
    std::uint32_t length = 0;
    if (!MciWave::GetLength(window, device, length) || startMs < 0 || startMs > endMs || endMs > length)
        return {Outcome::CannotCut, QString()};
    if (!MciWave::Delete(window, device, static_cast<std::uint32_t>(endMs), length))
        return {Outcome::CannotCut, QString()};
    MciWave::Delete(window, device, 0, static_cast<std::uint32_t>(startMs));
    return {};
}

VoiceJob::Result VoiceJob::Make(MciWave::DeviceId device, int level, const QString& target)
{
    if (!chain_.BuildVoiceFile(device, level, target))
        return ChainFailure();
    return {};
}
