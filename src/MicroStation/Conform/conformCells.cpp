/* Walking the placed instances of one cell through a temporary Cell feature. */
#include <memory>
#include "conformEngine.h"
#include "featureKeyinBuild.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "qxData.h"
#include "scan.h"

// Builds a temporary Cell feature from a cell name and library and gives it to
// scan_processMatchingFeatures, which walks the model with callback. The checks decide what can
// match: cell headers, shared cells on request, the name, the library and optionally the library
// checksum. The callback arguments are passed through unread, and the scanner's result is
// returned.
int conform_processCells(const WChar* cellName, const WChar* cellLibrary, bool libraryChecksum,
                         bool includeSharedCells, UInt8 callbackByte, ScanFeatureFunc callback, DgnModelRefP model,
                         void* callbackPointer, bool useFence, bool useRefClip, bool handedOn, bool /*spare*/,
                         int callbackInt)
{
    /* a feature node is too large for the stack */
    std::unique_ptr<QXLIB_SYMBOLOGYFEATURE, void (*)(void*)> feature(
        static_cast<QXLIB_SYMBOLOGYFEATURE*>(dlmSystem_mdlCalloc(1, sizeof(QXLIB_SYMBOLOGYFEATURE))),
        dlmSystem_mdlFree);
    // The node is zeroed, so checks not set below stay off, and the unique_ptr frees it on every
    // return.
    if (!feature)
        return QX_ERROR;
    QXLIB_SYMBOLOGYDIALOG& d = feature->dialog;
    d.iType = QXFEATURE_TYPE_Cell;
    d.checks.iElmTypes[CELL_HEADER_ELM] = 1;
    if (includeSharedCells)
        d.checks.iElmTypes[SHARED_CELL_ELM] = 1;
    if (libraryChecksum)
        d.checks.iCellLibraryChecksum = 1;
    d.checks.iCellName = 1;
    qxData_wideToCp1252Field(d.required.cCellNameA, sizeof d.required.cCellNameA, cellName ? cellName : L"");
    d.checks.iCellLibrary = 1;
    qxData_wideToCp1252Field(d.required.cCellLibraryA, sizeof d.required.cCellLibraryA, cellLibrary ? cellLibrary : L"");
    // The key-in is derived from the finished settings, so this call has to follow the checks and
    // required values.
    featureKeyin_getKeyinFromDialog(&d, d.cKeyinA);
    return scan_processMatchingFeatures(feature.get(), model, nullptr, useFence, useRefClip, handedOn,
                                        gSettings.dialog.conform.scanType.iAllowRanges != 0, 0, 0, nullptr, callback,
                                        nullptr, false, int(callbackByte), callbackPointer, callbackInt);
}
