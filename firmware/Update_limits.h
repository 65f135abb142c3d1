#pragma once

// The update road's time limits, unless a face's options or a test say
// otherwise: the window, the command line and the road's plan take them
// from here.
namespace UpdateLimits {

inline constexpr int kRestartWaitMs = 10000;  // the restart command's connection
inline constexpr int kLoaderWaitMs = 60000;   // a boot loader to answer (after the restart command)
inline constexpr int kRunWaitMs = 5000;       // Run's acknowledgement
inline constexpr int kFindWaitMs = 60000;     // the exchange found again after Run
inline constexpr int kChunkTimeoutMs = 5000;  // one chunk's acknowledgement

} // namespace UpdateLimits
