/* Match-type cleaning: rewrites, in the connected database, the Match_Types lists of a
   feature table's rows that hold the entry ",11-12," (or, for lines, the lists of earlier
   versions) to the element types that suit the row's Type. One function per element type;
   each cleans the table "Table_" + the record's short name.
   Status: the failure of opening the query, else that of closing the cursor (0 when all
   went well). A failed update is logged with the driver's text and the walk goes on; a
   row whose new list would be empty keeps its list. */
#pragma once
#include "qxFeatureTable.h"

int ftm_CleanType_Cells(const FEATURE_TABLE_INFO* tableInfo);
int ftm_CleanType_Dimensions(const FEATURE_TABLE_INFO* tableInfo);
int ftm_CleanType_Lines(const FEATURE_TABLE_INFO* tableInfo);
int ftm_CleanType_Shapes(const FEATURE_TABLE_INFO* tableInfo);
int ftm_CleanType_Texts(const FEATURE_TABLE_INFO* tableInfo);
