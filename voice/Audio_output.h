#pragma once

#include <QAudioDevice>
#include <QAudioFormat>

#include <optional>

// The format the system itself mixes an output in, where it has one that a
// program can learn (Windows' shared mode): a stream in exactly that format
// goes through untouched, where any other is converted on the way by the
// system or by Qt, which may fail (wine), or be refused (an 8000 Hz, 8-bit
// stream). Nothing where the system has no such format to tell.
std::optional<QAudioFormat> SystemMixFormat(const QAudioDevice& output);
