/*
 * Asks Windows for the format an output is mixed in and puts it in Qt's terms. COM is entered for
 * the call, the interfaces are obtained one from another, and the wave format they yield is
 * converted before its memory is freed. A failed step or a format without a match here gives an
 * empty result.
 */
#include "Audio_output.h"

#include <QString>

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

namespace {

// Owns one COM reference and drops it at the end of the scope, if it was ever filled. Not to be
// copied: both copies would release it.
template <typename T>
struct Released final
{
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

// KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT: the wave format tag in the
// first field of a fixed GUID.
bool IsSubtype(const GUID& guid, WORD tag)
{
    static const GUID base = {0, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
    GUID expected = base;
    expected.Data1 = tag;
    return IsEqualGUID(guid, expected);
}

std::optional<QAudioFormat> FromWaveFormat(const WAVEFORMATEX& wfx)
{
    bool isFloat = wfx.wFormatTag == WAVE_FORMAT_IEEE_FLOAT;
    bool isPcm = wfx.wFormatTag == WAVE_FORMAT_PCM;
    // The real sample type sits in the extension, which is there only if cbSize covers its 22
    // bytes.
    if (wfx.wFormatTag == WAVE_FORMAT_EXTENSIBLE && wfx.cbSize >= 22) {
        const auto& ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(wfx);
        isFloat = IsSubtype(ext.SubFormat, WAVE_FORMAT_IEEE_FLOAT);
        isPcm = IsSubtype(ext.SubFormat, WAVE_FORMAT_PCM);
    }
    QAudioFormat format;
    format.setSampleRate(int(wfx.nSamplesPerSec));
    format.setChannelCount(int(wfx.nChannels));
    // Type and width must both match; a 24-bit PCM mix, for one, yields nothing.
    if (isFloat && wfx.wBitsPerSample == 32)
        format.setSampleFormat(QAudioFormat::Float);
    else if (isPcm && wfx.wBitsPerSample == 8)
        format.setSampleFormat(QAudioFormat::UInt8);
    else if (isPcm && wfx.wBitsPerSample == 16)
        format.setSampleFormat(QAudioFormat::Int16);
    else if (isPcm && wfx.wBitsPerSample == 32)
        format.setSampleFormat(QAudioFormat::Int32);
    else
        return std::nullopt;
    if (format.sampleRate() <= 0 || format.channelCount() <= 0)
        return std::nullopt;
    return format;
}

} // namespace

std::optional<QAudioFormat> SystemMixFormat(const QAudioDevice& output)
{
    // The thread may have COM already, in either model; either will do.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::optional<QAudioFormat> result;
    {
        // The inner scope ends before CoUninitialize, so client, device and enumerator are
        // released while COM is still there.
        Released<IMMDeviceEnumerator> enumerator;
        Released<IMMDevice> device;
        Released<IAudioClient> client;
        WAVEFORMATEX* mix = nullptr;
        const std::wstring id = QString::fromUtf8(output.id()).toStdWString();
        // Each step runs only if the one before succeeded; when the ID leads to no device, the
        // default output is asked instead.
        if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                       __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator.p)))
            && (SUCCEEDED(enumerator.p->GetDevice(id.c_str(), &device.p))
                || SUCCEEDED(enumerator.p->GetDefaultAudioEndpoint(eRender, eConsole, &device.p)))
            && SUCCEEDED(device.p->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                            reinterpret_cast<void**>(&client.p)))
            && SUCCEEDED(client.p->GetMixFormat(&mix)) && mix) {
            result = FromWaveFormat(*mix);
            CoTaskMemFree(mix);
        }
    }
    // Only a successful CoInitializeEx is balanced, S_FALSE included. If the thread already has
    // the other model, the call fails and leaves nothing to undo.
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}
