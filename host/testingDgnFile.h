/* Test hooks of the stand-in's design files and models. Only tests and the runner call
   these; product code never does. */
#pragma once
#include <string>
#include <vector>
#include "DgnPlatform.h"

namespace hostTesting {

/* Sets the model's annotation-scale flag (model flag 38) and its scale; false without a model. */
bool setAnnotationScale(DgnModelRefP model, bool flag, double scale);

} // namespace hostTesting

namespace hostTesting {

/* The session's DGN libraries, in the order mdlDgnLib_traverse walks them. */
void setDgnLibraries(const std::vector<std::wstring>& files);

} // namespace hostTesting

namespace hostTesting {

/* A stream of a compound file named by its path ("Dgn-Md/Levels", "\005SummaryInformation"),
   read or replaced, for tests that damage one. writeCompoundStream keeps everything else
   the file holds; both are false when the file or the stream is missing. */
bool readCompoundStream(const std::wstring& file, const std::string& stream, std::vector<UInt8>& bytes);
bool writeCompoundStream(const std::wstring& file, const std::string& stream, const std::vector<UInt8>& bytes);

} // namespace hostTesting

namespace hostTesting {

/* Shows or hides a reference attachment (REFERENCE_DISPLAY) for as long as its master file
   stays open; the flag is not stored. Reference handles of that master are reloaded, so
   they are invalid afterwards. False for what is no attachment. */
bool setRefDisplay(DgnModelRefP ref, bool display);

} // namespace hostTesting

namespace hostTesting {

/* The name of the geographic coordinate system the model carries; "" for none. False
   without a model. Not stored with the file. */
bool setCoordinateSystem(DgnModelRefP model, const std::wstring& name);

} // namespace hostTesting
