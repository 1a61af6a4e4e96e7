// The document's test environment: a recording document host, a recorder of
// a document's image events and of an edit state's changes (with the helpers
// of support/TestBasics.h, which need no document).
#pragma once

#include "document/DocHost.h"
#include "document/VelmoDoc.h"
#include "tests/support/TestBasics.h"

#include <memory>
#include <string>
#include <vector>

namespace velmo::test {

// A document host with a main window whose calls are counted.
class RecordingHost : public CDocHost {
public:
    bool HasMainWindow() const override { return mainWindow; }
    ScreenSize DesktopSize() const override { return desktop; }
    void RecalcLayout() override { ++layouts; }

    bool mainWindow = true;
    ScreenSize desktop{1920, 1080};
    int layouts = 0;
};

// Records the events a document tells its image listeners, for as long as
// it lives.
class ImageEventLog {
public:
    explicit ImageEventLog(const CVelmoDoc& doc)
        : subscription(doc.Subscribe([this](DocImageEvent event) { events.push_back(event); }))
    {
    }
    int Count(DocImageEvent event) const
    {
        int n = 0;
        for (DocImageEvent e : events)
            n += e == event ? 1 : 0;
        return n;
    }

    std::vector<DocImageEvent> events;

private:
    DocImageSubscription subscription;
};

// What an edit state tells its listeners while the log lives: every change,
// and the user's feature switches with the flag after each.
class EditLog {
public:
    explicit EditLog(EditState& state);
    int Count(EditTarget target) const;
    // The document's refreshes (OnParametersChanged).
    int Refreshes() const { return Count(EditTarget::Refresh); }
    // The tables replaced, by feature, in order.
    std::vector<FeatureKind> Tables() const;

    std::vector<EditChange> changes;
    std::vector<std::pair<FeatureKind, bool>> toggles;

private:
    EditSubscription token;
};

// Changes doc's image through a copy handed over whole (AdoptImage, which
// also stops the worker and drops the previews and the cached image).
template <class Edit>
void EditImage(CVelmoDoc& doc, Edit&& edit)
{
    RawImage img = doc.Image();
    // The copy keeps the family the document uses, as SetCameraFamily left it.
    img.cameraFamily = doc.Camera().Family();
    edit(img);
    doc.AdoptImage(std::move(img));
}

} // namespace velmo::test
