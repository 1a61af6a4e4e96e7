// The document's progress channel: percent 0..100 with a label, -1 erases
// the display, -2 shows the label alone. On the worker the report is posted
// to the host and the worker's abort request is returned; on the
// user-interface thread it goes to the host's channel (when the main window
// exists) and the stop request is returned.
#pragma once

#include "platform/core/Progress.h"

#include <atomic>

namespace velmo {

class CVelmoDoc;

class DocProgress final : public IProgress {
public:
    explicit DocProgress(CVelmoDoc& document) : doc(document) {}
    DocProgress(const DocProgress&) = delete;
    DocProgress& operator=(const DocProgress&) = delete;

    int Report(int percent, const char* label) override;

    // A stop asked from another thread (the batch's Abort) of the load or
    // save that runs outside the worker: the channel answers it, so a RAW
    // load and the development passes give up cleanly at their next report
    // (a file being written is finished). Stays until cleared.
    void RequestStop(bool on) { stopRequest.store(on ? 1 : 0); }
    int StopRequested() const { return stopRequest.load(); }
    // Reports on the user-interface thread pump pending messages (while a
    // long command of the user-interface thread runs).
    bool PumpsMessages() const { return pumpMessages.load() != 0; }
    void SetPumpMessages(bool on) { pumpMessages.store(on ? 1 : 0); }

private:
    CVelmoDoc& doc;
    std::atomic<int> stopRequest{0};
    std::atomic<int> pumpMessages{0};
};

} // namespace velmo
