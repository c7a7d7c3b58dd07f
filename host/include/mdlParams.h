/* The session's active parameters by number. */
#pragma once
#include "mdlTypes.h"

struct DPoint3d;
struct LineStyleParams;

/* Each number holds one kind of value; the typed calls below reach it. */
#define ACTIVEPARAM_COLOR            1    /* UInt32 colour */
#define ACTIVEPARAM_LINESTYLE        3    /* Int32 line-style number */
#define ACTIVEPARAM_LINEWEIGHT       4    /* UInt32 weight */
#define ACTIVEPARAM_LEVEL            5    /* UInt32 level id */
#define ACTIVEPARAM_ANGLE            6    /* double, degrees */
#define ACTIVEPARAM_FONT             7    /* UInt32 font number */
#define ACTIVEPARAM_TEXTHEIGHT       10   /* double, units of resolution */
#define ACTIVEPARAM_TEXTWIDTH        11   /* double, units of resolution */
#define ACTIVEPARAM_TEXTJUST         13   /* UInt32 */
#define ACTIVEPARAM_NODEJUST         14   /* UInt32 */
#define ACTIVEPARAM_CELLNAME         15   /* text: the active cell's name */
#define ACTIVEPARAM_LINESPACING      17   /* double, units of resolution */
#define ACTIVEPARAM_TERMINATOR       18   /* text: terminator cell */
#define ACTIVEPARAM_POINTCELL        25   /* text: point cell */
#define ACTIVEPARAM_PATTERNANGLE     28   /* DPoint3d: three angles, degrees */
#define ACTIVEPARAM_PATTERNSCALE     29   /* double */
#define ACTIVEPARAM_PATTERNCELL      30   /* text */
#define ACTIVEPARAM_CLASS            33   /* UInt32 */
#define ACTIVEPARAM_FILLMODE         37   /* UInt32 */
#define ACTIVEPARAM_SCALE            38   /* DPoint3d, 1,1,1 until set */
#define ACTIVEPARAM_TERMINATORSCALE  39   /* double, 1 until set */
#define ACTIVEPARAM_LINESTYLENAME    44   /* text */
#define ACTIVEPARAM_LINESTYLEPARAMS  45   /* LineStyleParams */
#define ACTIVEPARAM_FILLCOLOR        46   /* UInt32 */
#define ACTIVEPARAM_GRAPHICGROUP     59   /* UInt32: the active graphic group */
#define ACTIVEPARAM_TEXTSLANT        61   /* double, degrees */
#define ACTIVEPARAM_CELLLIB          66   /* text: the attached cell library's file */
#define ACTIVEPARAM_TEXTSTYLE        73   /* text: the active text style's name */

/* session locks by number (520: annotation scale), off until set */
bool mdlParams_getLock(int lock);
void mdlParams_setLock(int lock, bool on);

/* the active graphic group; advancing gives the next unused number */
UInt32 mdlParams_getActiveGraphicGroup();
void   mdlParams_advanceGraphicGroup();

/* Active hatching and patterning, kept as the host keeps them: one pair of pattern deltas
   (units of resolution) and one pair of pattern angles (radians). A hatch uses the first of
   each, a cross hatch both, an area pattern the deltas as its row and column spacing and the
   first angle. The pattern scale is the value of ACTIVEPARAM_PATTERNSCALE. A spacing below 0,
   a scale of 0 or less, or a value that is not a number is refused with MDLERR_BADARG and
   nothing changes. Unset deltas and angles are 0. */
StatusInt mdlParams_setActiveHatchSpacing(double spacing);
StatusInt mdlParams_setActiveCrossHatchSpacing(double first, double second);
StatusInt mdlParams_setActiveHatchAngle(double radians);
StatusInt mdlParams_setActiveCrossHatchAngle(double first, double second);
StatusInt mdlParams_setActivePatternSpacing(double row, double column);
StatusInt mdlParams_setActivePatternAngle(double radians);
StatusInt mdlParams_setActivePatternScale(double scale);
void      mdlParams_getActivePatternDeltas(double* first, double* second);   /* each may be null */
void      mdlParams_getActivePatternAngles(double* first, double* second);   /* each may be null */
double    mdlParams_getActivePatternScale();

/* The store is the session's: values stay across design files. Every call gives SUCCESS, or
   MDLERR_BADARG (value untouched, nothing stored) for a number that holds another kind or
   none. Unset values are 0, empty or zeroed, except where noted above. */
class ActiveParams
{
public:
    static StatusInt GetValue(WString& value, int param);
    static StatusInt GetValue(double& value, int param);
    static StatusInt GetValue(Int32& value, int param);
    static StatusInt GetValue(UInt32& value, int param);
    static StatusInt GetValue(DPoint3d& value, int param);
    static StatusInt GetValue(LineStyleParams& value, int param);

    static StatusInt SetValue(const WString& value, int param);
    static StatusInt SetValue(const MSWChar* value, int param);     /* null: empty */
    static StatusInt SetValue(double value, int param);
    static StatusInt SetValue(Int32 value, int param);
    static StatusInt SetValue(UInt32 value, int param);
    static StatusInt SetValue(const DPoint3d& value, int param);
    static StatusInt SetValue(const LineStyleParams& value, int param);
};
