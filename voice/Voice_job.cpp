/*
 * Takes a voice message through the wave device and the tool chain: Open puts a source on a
 * device, Cut trims it there, and Make checks the destination and has the chain build the file. A
 * default Result means success, so `return {}` is the good end of a step. When a chain call fails,
 * its reason is read at once from the chain's own fields, which describe only the last run. Open
 * also records its source in `inputs`, which CheckDestination compares with the target, so Make
 * refuses to overwrite a source unless `replaceInput` is set.
 */
#include "Voice_job.h"

#include "File_system.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

VoiceJob::VoiceJob(VoiceChain& chain) : chain_(chain) {}

QString VoiceJob::Result::LastLine() const
{
    const QStringList lines = why.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Goes from the end and skips lines of nothing but spaces: "reading\nbad header\n  \n" gives
    // "bad header". A null string comes back when no line has text.
    for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
        const QString text = line->trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

bool VoiceJob::NeedsDecoding(const QString& path)
{
    // Only the file name counts, so a dot in a folder's name is ignored. "a.b.wav" opens directly;
    // "take.WAV" and "take" are decoded.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 || name.mid(dot) != QLatin1String(".wav");
}

bool VoiceJob::SameFile(const QString& a, const QString& b)
{
    return FileSystem::SameFile(a, b);
}

namespace {

// Both real paths (FileSystem::RealPath).
bool SameRealPlace(const QString& a, const QString& b)
{
    // Identity settles files that exist. The name test below is for a target that is not there yet
    // but would land on the other path.
    if (FileSystem::SameFile(a, b))
        return true;
    const QFileInfo one(a);
    const QFileInfo other(b);
    if (!FileSystem::SameName(one.fileName(), other.fileName()))
        return false;
    // One folder, also under two spellings of its name where the file
    // system tells neither case nor its entries apart by more than the name
    // (FAT through FUSE gives each spelling a number of its own).
    const QString folder = one.absolutePath();
    const QString otherFolder = other.absolutePath();
    return folder == otherFolder || FileSystem::SameFile(folder, otherFolder)
           || FileSystem::SameName(folder, otherFolder);
}

} // namespace

bool VoiceJob::SamePlace(const QString& a, const QString& b)
{
    // An empty path names no place, so it matches nothing, not even another empty one.
    if (a.isEmpty() || b.isEmpty())
        return false;
    return SameRealPlace(FileSystem::RealPath(a), FileSystem::RealPath(b));
}

QString VoiceJob::OutputName(const QString& given)
{
    // Asked before ".wav" is added, so CheckDestination later meets the same FIFO or device and
    // answers NotAFile.
    if (!given.isEmpty() && FileSystem::KindOf(given) == FileSystem::Kind::Other)
        return given;
    return VoiceChain::WithWavExtension(given);
}

VoiceJob::Result VoiceJob::Open(QObject* window, const QString& source, MciWave::DeviceId& device,
                                const std::function<void(bool)>& decoding)
{
    // The id is zeroed at once because the failure returns below do not touch `device` again; the
    // caller would otherwise keep an id that is already closed.
    if (device != 0) {
        MciWave::Close(window, device);
        device = 0;
    }
    // Recorded before anything can fail, so a source that does not open still counts as an input.
    // The test is by text; a second spelling only adds an entry.
    if (!inputs.contains(source))
        inputs.append(source);
    // The file the system opens under that name: "sub/.." through a linked
    // "sub" is not the folder the text suggests.
    QString file = FileSystem::RealPath(source);
    if (NeedsDecoding(source)) {
        if (decoding)
            decoding(true);
        const bool decoded = chain_.DecodeToWav(file);
        if (decoding)
            decoding(false);
        // `decoding(false)` has already been called here, so the caller's display is reset after a
        // failure too.
        if (!decoded) {
            // Asked first, since an interrupted tool also leaves a failed decoding that would
            // otherwise be reported as the decoder's fault.
            if (chain_.InterruptRequested())
                return {Outcome::Interrupted, source, QString()};
            const VoiceChain::DecodeReport& report = chain_.lastDecode;
            if (report.kind == VoiceChain::DecodeReport::Kind::DiskFull)
                return {Outcome::DiskFull, report.where, report.why};
            // Our own reason as the last line, after what the decoder said.
            QString why = chain_.LastToolOutput().trimmed();
            // LastLine then finds this reason. It is not added when the output already ends with
            // it, which would show it twice.
            if (!report.why.isEmpty() && !why.endsWith(report.why))
                why += (why.isEmpty() ? QString() : QStringLiteral("\n")) + report.why;
            return {Outcome::CannotDecode, source, why};
        }
        file = chain_.files.DecodedFile;
    }
    device = MciWave::Open(window, file);
    if (device == 0)
        return {Outcome::CannotOpen, source, QString()};
    return {};
}

VoiceJob::Result VoiceJob::Cut(QObject* window, MciWave::DeviceId device, qint64 startMs, qint64 endMs)
{
    // Id 0 stands for no device; an id that finds no device gets the same answer as a bad range.
    WaveAudioDevice* wave = device != 0 ? WaveDevices::Find(device) : nullptr;
    if (!wave)
        return {Outcome::CannotCut, QString(), QString()};
    const Waveform& message = wave->Wave();
    const qint64 length = message.LengthMs();
    // `endMs` may equal the length, and equal positions pass here to become EmptyRange below. The
    // check also keeps both values within 32 bits, because LengthMs is a 32-bit count, so the
    // casts below lose nothing.
    if (startMs < 0 || startMs > endMs || endMs > length)
        return {Outcome::CannotCut, QString(), QString()};
    // Both on the uncut message: cutting the tail first would shift where
    // the start's millisecond falls.
    const qint64 first = message.FrameAt(static_cast<std::uint32_t>(startMs));
    // At the full length FrameAt gives every frame, so a tail shorter than a millisecond is kept:
    // 8004 frames at 8000 Hz are 1000 ms long, and an end of 1000 keeps all 8004.
    const qint64 last = message.FrameAt(static_cast<std::uint32_t>(endMs));
    if (first >= last)
        return {Outcome::EmptyRange, QString(), QString()};
    wave->KeepFrames(first, last);
    // Posted, not sent: the window gets it from the event loop, after the frames have changed. Qt
    // takes ownership of the event.
    if (window)
        QCoreApplication::postEvent(window, new MciNotifyEvent(MCI_NOTIFY_SUCCESSFUL, device));
    return {};
}

VoiceJob::Result VoiceJob::CheckDestination(const QString& target, bool replaceInput) const
{
    const QString written = FileSystem::RealPath(target);
    if (!replaceInput) {
        for (const QString& input : inputs) {
            // Resolved anew on each call, so a link is judged by where it points now, not where it
            // pointed when it was opened.
            const QString read = FileSystem::RealPath(input);
            if (!SameRealPlace(written, read))
                continue;
            // Said apart when only letter case makes them one.
            const bool byCase = !FileSystem::SameFile(written, read)
                                && QFileInfo(written).fileName() != QFileInfo(read).fileName();
            return {Outcome::IsInput, written, byCase ? input : QString()};
        }
    }
    const FileSystem::Kind kind = FileSystem::KindOf(written);
    if (kind == FileSystem::Kind::Folder)
        return {Outcome::IsFolder, written, QString()};
    // A FIFO would be replaced by a plain file, a device never is one.
    if (kind == FileSystem::Kind::Other)
        return {Outcome::NotAFile, written, QString()};
    // A missing "out/" asks for a folder by its last character, so it is refused, not written as a
    // file called "out". The slash is looked for in the text as given.
    if (kind == FileSystem::Kind::Missing && QDir::fromNativeSeparators(target).endsWith(QLatin1Char('/')))
        return {Outcome::IsFolder, written, QString()};
    return {};
}

VoiceJob::Result VoiceJob::ChainFailure(const QString& target) const
{
    // Comes before the write trouble and the tool's failure, since a stopped chain is reported as
    // stopped whatever else it left behind.
    if (chain_.InterruptRequested())
        return {Outcome::Interrupted, target, QString()};
    const VoiceChain::WriteTrouble& trouble = chain_.lastWrite;
    switch (trouble.kind) {
    case VoiceChain::WriteTrouble::Kind::CannotWrite:
        return {Outcome::CannotWrite, trouble.where, trouble.why};
    case VoiceChain::WriteTrouble::Kind::DiskFull:
        return {Outcome::DiskFull, trouble.where, chain_.LastToolOutput()};
    // The target was not the cause, so the tool's output is the explanation.
    case VoiceChain::WriteTrouble::Kind::None:
        break;
    }
    return {Outcome::Failed, target, chain_.LastToolOutput()};
}

VoiceJob::Result VoiceJob::Make(MciWave::DeviceId device, int level, const QString& target, bool replaceInput)
{
    if (!target.isEmpty()) {
        const Result destination = CheckDestination(target, replaceInput);
        if (!destination.Ok())
            return destination;
    }
    const WaveAudioDevice* wave = device != 0 ? WaveDevices::Find(device) : nullptr;
    // Tested before the length, which is 0 for an empty message as well. At 44100 Hz, 44 frames
    // are 0 ms and give TooShort, while 45 frames make 1 ms and pass. A device that is not found
    // skips both tests and is left to the chain.
    if (wave && wave->Wave().Frames() == 0)
        return {Outcome::EmptyMessage, QString(), QString()};
    if (wave && wave->Wave().LengthMs() == 0)
        return {Outcome::TooShort, QString(), QString()};
    // The resolved path goes both to the chain and into the failure result, so the report names
    // the file really concerned. It stays empty for the test file.
    const QString written = target.isEmpty() ? QString() : FileSystem::RealPath(target);
    if (!chain_.BuildVoiceFile(device, level, written))
        return ChainFailure(written);
    return {};
}
