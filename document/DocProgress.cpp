/*
 * Routes a progress report by thread. From the worker it is posted to the host and answered with
 * the worker's abort request. Otherwise it goes to the host's load channel and answers the
 * document's stop request.
 */
#include "document/DocProgress.h"

#include "develop/preview/PreviewWorker.h"
#include "document/VelmoDoc.h"

namespace velmo {

int DocProgress::Report(int percent, const char* label)
{
    const PreviewWorker& worker = doc.Previews().Worker();
    CDocHost& host = doc.Host();
    if (worker.OnWorkerThread()) {
        if (host.HasMainWindow())
            host.PostWorkerProgress(percent, label != nullptr ? label : "");
        return worker.AbortRequested() ? 1 : 0;
    }
    if (host.HasMainWindow())
        host.LoadProgress().Report(percent, label);
    return stopRequest.load();
}

} // namespace velmo
