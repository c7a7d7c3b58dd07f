// What the writer tests share: an active drawing, a zeroed feature and write request, and
// the writer driven through the host's modify calls with its status kept.
#pragma once
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "comSymbWrite.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingLevel.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"
#include "qxDialogMsgBox.h"

namespace symbwritetest {

inline const MdlResourceTable kBoxes = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};

/* what a line looks like after the write */
struct Look
{
    UInt32  colour = 0, weight = 0;
    Int32   style = 0;
    // A level of 0 means "not given": addLook then uses the default level, so a look expected back
    // from the file has to name its level.
    LevelId level = 0;
    int     elementClass = 0;
    UInt32  group = 0;
    // Compares member by member, so a field added to Look joins the comparison by itself but has
    // to be added to operator<< by hand to show in a failure.
    bool operator==(const Look&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Look& l)
{
    return os << "{colour " << l.colour << ", weight " << l.weight << ", style " << l.style << ", level " << l.level
              << ", class " << l.elementClass << ", group " << l.group << "}";
}

/* The writer as the host calls it, keeping the status it returned. */
struct Call
{
    QXLIB_SYMBOLOGYWRITE* request;
    // If the writer is not reached this stays -1, a status no test expects.
    int                   status = -1;
    int                   calls = 0;
};

// Passes the writer's status on unchanged, because the host acts on it, and keeps a copy because
// writeAt ignores the result of the modify call.
inline int recordingWriter(MSElement* el, void* params, DgnModelRefP model, MSElementDescr* dscr,
                           MSElementDescr** newDscr)
{
    auto* call = static_cast<Call*>(params);
    ++call->calls;
    call->status = qxSymb_writeToElement(el, call->request, model, dscr, newDscr);
    return call->status;
}

// GoogleTest builds a new object of this class for each test, so feature, record and request start
// zeroed. gSettings and the host's queues outlive the object, which is why SetUp puts them in a
// known state and TearDown undoes what a test left behind.
class WriterFixture : public dgntest::DgnFixture
{
protected:
    // Copied while the object is built, before SetUp changes gSettings, so TearDown can restore
    // the settings as they stood.
    std::unique_ptr<DICTIONARY_SETTINGS>    saved = std::make_unique<DICTIONARY_SETTINGS>(gSettings);
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    QXLIB_SYMBOLOGYWRITE                    request{};
    // Both references are bound to *feature, so feature has to be declared above them and must be
    // cleared in place; replacing the object would leave them dangling.
    QXLIB_SYMBOLOGYCHECKS&                  checks = feature->checks;
    QXLIB_ELEMENTSYMBOLOGY&                 required = feature->required;

    /* the product's own boxes (the create-level prompt) need their resources */
    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"SYMBWRITETEST", &kBoxes);
    }
    static inline MdlDescP app = nullptr;

    void SetUp() override
    {
        DgnFixture::SetUp();
        std::memset(gSettings.config.weighting, 0, sizeof gSettings.config.weighting);
        gSettings.dialog.tools.drawingScale.UseScale = false;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        gSettings.config.bDraftByRanges = 0;
        gSettings.config.bCheckShapesAsLinear = 0;
        gSettings.dialog.conform.scanType.iAllowRanges = 0;
        gSettings.dialog.conform.display.iPromptCellSettings = 0;   /* no Choose Cell dialog unless a test asks */
        request.pFeature = feature.get();
        request.pElementSymbology = symbology.get();
        // Mode 2 writes the checked attributes even where the element's value is acceptable. Mode
        // 1 can leave those alone, so tests of it set the mode themselves.
        request.iWriteMode = 2;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        hostTesting::resetCapabilities();
        hostTesting::failNextLevelCreate(0);
        hostTesting::clearAnswers();
        hostTesting::clearScript();
        gSettings = *saved;
        DgnFixture::TearDown();
    }

    static void setText(char* field, size_t bytes, const char* text)
    {
        // strncpy adds no terminator when the text fills the space: "ABCDEF" into a 4-byte field
        // copies "ABC" and the next line ends it. bytes must be at least 1.
        std::strncpy(field, text, bytes - 1);
        field[bytes - 1] = 0;
    }
// The field must be an array; for a pointer, sizeof gives the pointer's size and the text would be
// cut to that.
#define SET_FIELD(field, text) setText(field, sizeof(field), text)

    LevelId createLevel(const wchar_t* name)
    {
        LevelId id = 0;
        EXPECT_EQ(SUCCESS, mdlLevel_create(model3d, name, LEVEL_NULL_CODE, &id));
        return id;
    }

    /* a line of that look in the 3-D model; its position */
    UInt32 addLook(const Look& look)
    {
        MSElement el;
        DPoint3d pts[2] = {{0, 0, 0}, {1000, 500, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
        mdlElement_setSymbology(&el, &look.colour, &look.weight, &look.style);
        LevelId level = look.level ? look.level : LEVEL_DEFAULT_LEVEL_ID;
        mdlElement_setProperties(&el, &level, &look.group, &look.elementClass, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
        // Tests turn this position into an id before the write and search by id afterwards, so
        // they do not depend on the element keeping its position.
        return mdlElement_addByModelRef(&el, model3d);
    }

    ElementId idAt(UInt32 pos)
    {
        MSElement el;
        EXPECT_EQ(SUCCESS, mdlElement_read(&el, model3d, pos));
        return mdlElement_getID(&el);
    }

    /* the element of that id as it is now in the file */
    bool readById(MSElement* el, ElementId id)
    {
        ElementRefP ref = dgnModel_findElemByID(mdlModelRef_getDgnModel(model3d), id);
        return ref && mdlElement_read(el, model3d, elementRef_getFilePos(ref)) == SUCCESS;
    }

    Look lookOf(ElementId id)
    {
        MSElement el;
        Look look;
        if (!readById(&el, id))
            return look;
        mdlElement_getSymbology(&look.colour, &look.weight, &look.style, &el);
        mdlElement_getProperties(&look.level, &look.group, &look.elementClass, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &el);
        return look;
    }

    /* reads the element's symbology into the request's record */
    void readSymbology(UInt32 pos)
    {
        MSElementDescr* d = nullptr;
        // A failed ASSERT leaves just this function; the caller goes on with whatever the record
        // held before.
        ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model3d, 0, nullptr));
        std::memset(symbology.get(), 0, sizeof *symbology);
        qxSymb_readFromElement(d, &d->el, pos, model3d, symbology.get());
        mdlElmdscr_freeAll(&d);
    }

    /* the writer through mdlModify_elementSingle on the element at pos; its status */
    int writeAt(UInt32 pos, bool readFirst = true)
    {
        // Pass false when the test has altered the record after reading it, as the size test does;
        // a second read would overwrite those values.
        if (readFirst)
            readSymbology(pos);
        Call call{&request};
        mdlModify_elementSingle(model3d, pos, 0, MODIFY_REQUEST_HEADERS, recordingWriter, &call, 0);
        EXPECT_EQ(1, call.calls);
        return call.status;
    }

    static std::vector<hostTesting::MessageBoxRecord> boxes() { return hostTesting::messageBoxes(); }

    /* the titled create-level prompt: its toggle set, then OK or Cancel; *shown counts it */
    static void answerPrompt(bool dontShow, bool ok, int* shown = nullptr)
    {
        // The step has to be queued before the write that opens the prompt. The lambda copies its
        // captures, so the counter behind shown must still exist when the prompt runs.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=](MSDialog*) {
            if (shown)
                ++*shown;
            std::string error;
            EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton,
                                                  QXLIB_ITEMID_MsgBoxToggle1, dontShow ? L"1" : L"0", &error))
                << error;
            EXPECT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio,
                                                 ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel, &error))
                << error;
        });
    }

    static int commandsQueued(UInt64 number)
    {
        int n = 0;
        for (const auto& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::CommandQueued && e.number == number;
        return n;
    }
};

} // namespace symbwritetest
