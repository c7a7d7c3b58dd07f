/* The dimension attribute rules shared by the match and the simple count. */
#include "comSymbDimRules.h"

using Checks = QXLIB_SYMBOLOGYCHECKS;
using Record = QXLIB_ELEMENTSYMBOLOGY;

/* The minimum leader is kept in text widths (it is read divided by the ratio of text width
   to height), so it is compared as a distance like the other terminator lengths. */
const SymbDimLength comSymbDim_lengths[SYMBDIM_LENGTHS] = {
    {&Checks::iDimExtOffset, &Record::dDimExtensionOffset, SYMBDIM_BY_TEXT_HEIGHT, SYMBDIM_WITH_EXTENSION_LINES, true,
     false, L"Extension line offset"},
    {&Checks::iDimExtExtension, &Record::dDimExtensionExtend, SYMBDIM_BY_TEXT_HEIGHT, SYMBDIM_WITH_EXTENSION_LINES,
     true, false, L"Extension overlap"},
    {&Checks::iDimTermWidth, &Record::dDimTerminatorWidth, SYMBDIM_BY_TEXT_HEIGHT, SYMBDIM_WITH_TERMINATORS, false,
     true, L"Terminator width"},
    {&Checks::iDimTermHeight, &Record::dDimTerminatorHeight, SYMBDIM_BY_TEXT_HEIGHT, SYMBDIM_WITH_TERMINATORS, false,
     false, L"Terminator height"},
    {&Checks::iDimMinLeader, &Record::dDimTerminatorMinLeader, SYMBDIM_BY_TEXT_WIDTH, SYMBDIM_WITH_TERMINATORS, true,
     false, L"Terminator min. leader"},
    {&Checks::iDimLeftMargin, &Record::dDimTextMargin, SYMBDIM_BY_TEXT_HEIGHT, SYMBDIM_WITH_TEXT, false, true,
     L"Text horiz margin"},
    {&Checks::iDimLowerMargin, &Record::dDimTextVerticalMargin, SYMBDIM_BY_TEXT_HEIGHT, SYMBDIM_WITH_TEXT, false, true,
     L"Text vert margin"},
};

const SymbDimLineSymbology comSymbDim_extensionLines = {
    &Checks::iDimExtColour,       &Checks::iDimExtWeight,        &Checks::iDimExtStyle,
    &Record::iDimExtensionColour, &Record::iDimExtensionWeight, &Record::cDimExtensionStyleA,
    true,                         L"Extension line colour",      L"Extension line weight",
    L"Extension style"};

const SymbDimLineSymbology comSymbDim_terminators = {
    &Checks::iDimTermColour,       &Checks::iDimTermWeight,        &Checks::iDimTermStyle,
    &Record::iDimTerminatorColour, &Record::iDimTerminatorWeight, &Record::cDimTerminatorStyleA,
    false,                         L"Terminator colour",           L"Terminator weight",
    L"Terminator style"};

double comSymbDim_lengthOf(const SymbDimLength& rule, const Record& record, const Record& element)
{
    const double unit = rule.basis == SYMBDIM_BY_TEXT_WIDTH ? element.dDimTextWidth : element.dDimTextHeight;
    return record.*rule.value * unit;
}
