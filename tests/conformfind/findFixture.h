// The commands' drawing with a second Kerb line at its end.
#pragma once
#include <cstring>
#include <string>
#include <vector>
#include "featureForest.h"
#include "host/testing.h"
#include "mdlSelect.h"
#include "tests/common/conformRunFixture.h"

namespace conformfindtest {

// Adds the second Kerb line that lets a search go on past its first match, and resets the prompt
// settings and the host's records so that a test sees only its own messages. The helpers read
// those records and the selection set.
class FindRun : public conformenginetest::CommandsRun
{
public:
    UInt32 kerb2 = 0;

    void SetUp() override
    {
        CommandsRun::SetUp();
        if (HasFatalFailure())
            return;
        kerb2 = addLine(kerb, 3, 2, 9000);
        gSettings.dialog.prompts.disabled.iDisplayConformingElms = 0;
        gSettings.dialog.viewReport.biDontShowConformingElms = false;
        // Cleared last, because messageCentre() returns everything recorded since, oldest first.
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
    }


    static std::vector<std::wstring> messageCentre()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                out.push_back(e.text);
        return out;
    }

    bool selected(UInt32 pos) const { return mdlSelect_isElementSelected(pos, model); }
};

} // namespace conformfindtest
