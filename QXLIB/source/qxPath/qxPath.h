/* Path lists: elements stroked into point arrays and point arrays made into elements. */
#pragma once
#include "DgnPlatform.h"

struct QXPATH
{
    int       numPoints;
    DPoint3d* points;          /* host heap */
};

struct QXPATH_LIST
{
    int     numPaths;
    QXPATH* paths;             /* host heap, owned by the list */
};

void qxPath_initPathList(QXPATH_LIST* list);
/* appends the element's stroked outline, or one path per component of a grouped hole;
   0, or 32768 when a stroke fails or gives fewer than 2 points */
int  qxPath_buildPathListFromElmDescr(MSElementDescr* dscr, QXPATH_LIST* list, double tolerance);
int  qxPath_fullPathSize(const QXPATH_LIST* list);
void qxPath_cleanUpPathList(QXPATH_LIST* list);
/* One path: a line string, or a shape when closed (the first point appended when the path
   does not end there); above 101 points a complex chain or shape of line strings of at
   most 101 points, each starting where the one before ended. Several paths: the first a
   shape, the others its holes. 0 or a failure status; *out is set only on success. */
int  qxPath_createElemFromPathList(MSElementDescr** out, const MSElement* templ, QXPATH_LIST* list, bool closed);
