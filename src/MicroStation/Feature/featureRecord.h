/* Feature records: table roots, copies between a feature and its settings, flag
   accessors, type names and the editor's working copy. Null records are ignored: the
   routines return 0, the predicates false. */
#pragma once
#include "mdlCExpr.h"
#include "qxFeature.h"
#include "qxTypes.h"

/* A zeroed node from the host's heap named name (cut to 254 characters), flags group and
   folder open, no links, id 0; null without memory. */
QXLIB_SYMBOLOGYFEATURE* featureTable_createList(const WChar* name);

/* zeroes the whole feature (links, flags and ids too) and copies the settings into it */
int featureDefine_featureFromDialog(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_SYMBOLOGYDIALOG* dialog);
int featureDefine_dialogFromFeature(QXLIB_SYMBOLOGYDIALOG* dialog, const QXLIB_SYMBOLOGYFEATURE* feature);

/* true when the flags share a bit with mask */
bool featureFunc_checkFlag(const QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask);
int  featureFunc_setFlag(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask);
int  featureFunc_clearFlag(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask);
int  featureFunc_toggleFlag(QXLIB_SYMBOLOGYFEATURE* feature, UInt32 mask);
/* each sets its flag when on, else clears it */
int  featureFunc_setFlagged(QXLIB_SYMBOLOGYFEATURE* feature, bool on);
int  featureFunc_setFolderOpen(QXLIB_SYMBOLOGYFEATURE* feature, bool on);
int  featureFunc_setSelected(QXLIB_SYMBOLOGYFEATURE* feature, bool on);
int  featureFunc_setSpecialOps(QXLIB_SYMBOLOGYFEATURE* feature, bool on);
int  featureFunc_setTemporary(QXLIB_SYMBOLOGYFEATURE* feature, bool on);
int  featureFunc_setNotFound(QXLIB_SYMBOLOGYFEATURE* feature, bool on);

bool feature_isGroup(const QXLIB_SYMBOLOGYFEATURE* feature);
bool feature_isDropdown(const QXLIB_SYMBOLOGYFEATURE* feature);   /* a dropdown group */
bool feature_isHidden(const QXLIB_SYMBOLOGYFEATURE* feature);     /* any hide flag */

/* true when none of the element-type switches is set (null settings: true) */
bool feature_acceptsNoElmType(const QXLIB_SYMBOLOGYDIALOG* dialog);

/* The shown name of a feature type, "Unknown" for commands, separators and any other
   value. One static buffer, overwritten by the next call. */
TChar* feature_getFeatureTypeName(int type);

/* The feature editor's working copy, published as "QXLIB_SYMBOLOGYDIALOG". */
extern QXLIB_SYMBOLOGYDIALOG symbologyDialog;

/* The record types that publication needs, the settings record and those nested in it;
   the start-up puts them among the application's resources. Their names are declared here
   so that records nesting them (the settings record) can be described elsewhere. */
CEXPR_RECORD_NAME(DPoint3d, "DPoint3d");
CEXPR_RECORD_NAME(RotMatrix, "RotMatrix");
CEXPR_RECORD_NAME(TextParamWide, "TextParamWide");
CEXPR_RECORD_NAME(TextSizeParam, "TextSizeParam");
CEXPR_RECORD_NAME(LineStyleParams, "LineStyleParams");
CEXPR_RECORD_NAME(QXLIB_TERMINATORSYMBOL, "QXLIB_TERMINATORSYMBOL");
CEXPR_RECORD_NAME(QXLIB_ELEMENTSYMBOLOGY, "QXLIB_ELEMENTSYMBOLOGY");
CEXPR_RECORD_NAME(QXLIB_SYMBOLOGYCHECKS, "QXLIB_SYMBOLOGYCHECKS");
CEXPR_RECORD_NAME(QXLIB_SYMBOLOGYDIALOG, "QXLIB_SYMBOLOGYDIALOG");
extern const CExprRecordType QXLIB_SYMBOLOGYDIALOG_cexprType;
extern const CExprRecordType QXLIB_SYMBOLOGYCHECKS_cexprType;
extern const CExprRecordType QXLIB_ELEMENTSYMBOLOGY_cexprType;
extern const CExprRecordType QXLIB_TERMINATORSYMBOL_cexprType;
extern const CExprRecordType TextParamWide_cexprType;
extern const CExprRecordType TextSizeParam_cexprType;
extern const CExprRecordType LineStyleParams_cexprType;
extern const CExprRecordType RotMatrix_cexprType;
extern const CExprRecordType DPoint3d_cexprType;
