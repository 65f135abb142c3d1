#pragma once

// How the two halves of an update ended, as plain values: the programming
// run (ProgrammingSession::ending) and the configuration upload
// (ConfigUpload::ending). Their words are in Update_texts.h.

enum class ProgrammingEnding {
    None,             // no run has ended since the latest began
    NotInLoaderMode,  // the loader says the exchange is not in its loader
    LoaderError,      // the loader refused a record (its status says why)
    Completed,        // every byte acknowledged, the complete bit set
    Incomplete,       // the data ran out without the complete bit
    Timeout,          // a chunk went unanswered through every sending
};

enum class UploadEnding {
    None,           // no upload has ended yet
    PrepareFailed,  // the image or script could not be written
    StartFailed,    // the client could not be started
    Stopped,        // the client was stopped (the window closing, the person)
    Broken,         // the client ended well but said the transfer broke off
    Succeeded,
    Failed,         // the client failed, or the image was not whole
};
