#pragma once

#include "Wave_audio.h"

#include <QObject>
#include <QString>

#include <cstdint>

// The stateless wrapper of the wave-audio device. The caller keeps the
// device identifier (0 = none) and passes it, with its notification window,
// to every operation. Positions and lengths are milliseconds. Recording,
// playing and deleting end with an MciNotifyEvent posted to the window.
class MciWave final
{
public:
    using DeviceId = std::uint32_t;

    // A play bound that is not given.
    static constexpr std::uint32_t kNotGiven = 0xFFFFFFFFu;

    // The recording format of new recordings.
    static constexpr int kRecordSampleRate = 44100;
    static constexpr int kRecordChannels = 1;
    static constexpr int kRecordBitsPerSample = 16;

    // Opens a WAV file, or a new, empty waveform for the empty element.
    // Returns the new device, or 0 on any error.
    static DeviceId Open(QObject* window, const QString& element);
    // 44.1 kHz, 16 bits, mono, milliseconds; only while the waveform is empty.
    static bool SetRecordFormat(QObject* window, DeviceId device);
    // Records from the default input until stopped; silent on failure.
    static void Record(QObject* window, DeviceId device);
    // True without doing anything for device 0.
    static bool Stop(QObject* window, DeviceId device);
    // Writes the whole waveform, after all deletions, in its own format.
    static bool Save(QObject* window, DeviceId device, const QString& path);
    static bool Close(QObject* window, DeviceId device);
    // Plays [from, to) in the background; kNotGiven for either bound means the
    // start or the end. Silent on failure.
    static void Play(QObject* window, DeviceId device, std::uint32_t from, std::uint32_t to);
    // Removes [from, to) from the waveform; no file changes.
    static bool Delete(QObject* window, DeviceId device, std::uint32_t from, std::uint32_t to);
    // Leaves `length` untouched when it fails.
    static bool GetLength(QObject* window, DeviceId device, std::uint32_t& length);

    // The error code of the last operation that reached a device (0 = none).
    static std::uint32_t LastError();
};
